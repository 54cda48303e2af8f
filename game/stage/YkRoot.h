// The game root: the one component through which every game object reaches the shared managers,
// the scene's settings, the number-glyph templates and the nine sub-stage board rules; it loads
// the question table and opens the start screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/core/Texture.h"
#include "game/content/YkQuizEnums.h"
#include "game/stage/YkGlyphPool.h"
#include "game/stage/YkStageSetting.h"

namespace engine {
class SceneObject;
}

namespace K7v {
class KScene;
class KSceneManager;
class KSoundManager;
}  // namespace K7v

namespace K7v::Yolkara {

class YkScene_MainGame;
class YkStageQuiz;

class YkRoot : public engine::Component {
public:
    // Set in the scene. The lobby and rank screens are screens of the layer above the stage, so
    // they are held here as screens.
    struct NManager {
        engine::Ref<KSceneManager> SceneManager;
        engine::Ref<KSoundManager> SoundManager;
        engine::Ref<KScene> Scene_Lobby;
        engine::Ref<YkScene_MainGame> Scene_MainGame;
        engine::Ref<KScene> Scene_Rank;
        engine::Ref<YkStageQuiz> StageQuiz;
    };

    struct NGameSetting {
        bool Sound = true;
        int32_t StartStage = 1;
        float GameSpeed = 1.0f;
        std::string StartScene = "YkScene_Lobby";
        engine::TextAssetPtr DataInfoJson;  // the question table's cache bytes
    };

    struct NResourceSetting {
        // One glyph template per eFontType.
        std::array<engine::TemplatePtr, static_cast<size_t>(eFontType::Max)> NumberFonts{};
        // Pictures a round's code shows later (the glyphs of the board's faces), made ready for
        // drawing while its countdown runs.
        std::vector<engine::TexturePtr> AheadPictures;
    };

    static YkRoot* Instance() { return s_instance.Get(); }

    // "+", "-", "×", "÷".
    static constexpr const char16_t (&Separator)[4] = QuizSeparator;

    NManager Manager;
    NGameSetting GameSetting;
    NResourceSetting ResourceSetting;
    StageSettingTable StageSetting{};
    engine::Ref<engine::SceneObject> Paint;  // the note pad
    // Glyphs of the board's faces, kept between faces; the kept ones wait under GlyphHolder, an
    // inactive child of the root made when first asked for.
    YkGlyphPool Glyphs;
    engine::SceneObject& GlyphHolder();

    KScene* Scene_Lobby() const { return Manager.Scene_Lobby.Get(); }
    YkScene_MainGame* Scene_MainGame() const { return Manager.Scene_MainGame.Get(); }
    KScene* Scene_Rank() const { return Manager.Scene_Rank.Get(); }
    YkStageQuiz* StageQuiz() const { return Manager.StageQuiz.Get(); }

    void OnClick_OpenPaint();
    void OnClick_ClosePaint();
    // While a tutorial runs, its two pointer objects hide while the note pad is open. The tutorial
    // lives above the stage and registers them here.
    static inline engine::Ref<engine::SceneObject> s_tutorialPaintActing;
    static inline engine::Ref<engine::SceneObject> s_tutorialBrushActing;

    static constexpr const char* GuiPathValue = "Assets/Data/04. Yolkara/02. Gui/Prefabs/";

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void changeStartScene();

    engine::Ref<engine::SceneObject> _glyphHolder;

    static inline engine::Ref<YkRoot> s_instance;
};

}  // namespace K7v::Yolkara
