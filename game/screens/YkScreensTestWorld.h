// Test support for the result and rank screens: the stage's test world with a result panel in
// the stage screen, a rank screen and a lobby under a scene manager, every part plain.
#pragma once

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/runtime/KSceneManager.h"
#include "game/content/YkNetDataCenter.h"
#include "game/screens/YkRankBook.h"
#include "game/screens/YkScene_Rank.h"
#include "game/screens/YkScene_Result.h"
#include "game/screens/YkScreenPlainTemplates.h"
#include "game/stage/YkStageTestWorld.h"

namespace K7v::Yolkara::screenstest {

// Adds a result panel, a rank screen and a lobby to the stage's test world and wires them to the
// stage screen and the root, so tests run the screens together. The constructor first resets the
// static data that outlives a world, then builds the objects, and at the end adds the stage screen
// to the manager and ticks once. A test then calls Choose, plays or sets a result, and reads the
// progress grid through Info, which hands out the live entries.
class ScreensWorld : public stagetest::StageWorld {
public:
    YkScene_Result* Result = nullptr;
    YkScene_Rank* Rank = nullptr;
    KScene* Lobby = nullptr;
    KSceneManager* Manager = nullptr;
    // Raised by the hook that the constructor installs, so a test can tell how often the lobby's
    // stage select was asked for.
    int LobbyStageSelectShown = 0;

    ScreensWorld() {
        YkScene_Rank::ShowLobbyStageSelect = [this] { ++LobbyStageSelectShown; };
        // The rank book and the progress grid are static, so without these resets one test would
        // see what the last one left.
        YkRankBook::Close();
        YkNetDataCenter::ResetStageInfo();
        YkNetDataCenter::IsGuest = false;
        {
            // The scope closes with this block, before the stage screen is added to the manager
            // and the first tick runs.
            engine::BuildScope build;
            engine::SceneObject* canvas = Scene->Owner().Parent();

            engine::SceneObject* resultObject = engine::CreateUIObject("YkScene_Result", &Scene->Owner());
            // Switched off before the component is added, so the panel's OnEnable waits until
            // SetResult wakes it.
            resultObject->SetActive(false);
            Result = resultObject->AddComponent<YkScene_Result>();
            Result->Setting.CrownRoot = engine::CreateUIObject("CrownRoot", resultObject);
            Result->Setting.SkullRoot = engine::CreateUIObject("SkullRoot", resultObject);
            Result->Setting.Lables[0] = engine::CreateUIObject("SuccessLabel", resultObject);
            Result->Setting.Lables[1] = engine::CreateUIObject("FailLabel", resultObject);
            // Each glow hangs under its own root and so disappears together with the crown or the
            // skull.
            Result->Setting.CrownGrowImage = GrowImage("CrownGrow", *Result->Setting.CrownRoot);
            Result->Setting.SkullGrowImage = GrowImage("SkullGrow", *Result->Setting.SkullRoot);
            Scene->GuiSetting.YkScene_Result = Result;

            engine::SceneObject* managerObject = engine::CreateUIObject("KSceneManager", canvas);
            Manager = managerObject->AddComponent<KSceneManager>();
            engine::SceneObject* lobbyObject = engine::CreateUIObject("YkScene_Lobby", managerObject);
            lobbyObject->SetActive(false);
            Lobby = lobbyObject->AddComponent<KScene>();

            engine::SceneObject* rankObject = engine::CreateUIObject("YkScene_Rank", managerObject);
            rankObject->SetActive(false);
            Rank = rankObject->AddComponent<YkScene_Rank>();
            YkScene_Rank::NSetting& s = Rank->Setting;
            s.ListItem = YkScreenPlainTemplates::RankListItem();
            s.ScrollViewGo = engine::CreateUIObject("ScrollView", rankObject);
            // The rows are counted as children of this object, so nothing else may be put under
            // it.
            s.ContentGo = engine::CreateUIObject("Content", s.ScrollViewGo.Get());
            s.MyID = engine::CreateUIObject("MyID", rankObject)->AddComponent<engine::Text>();
            s.MyRank = engine::CreateUIObject("MyRank", rankObject)->AddComponent<engine::Text>();
            s.MyScore = engine::CreateUIObject("MyScore", rankObject)->AddComponent<engine::Text>();
            s.Exit = engine::CreateUIObject("Exit", rankObject)->AddComponent<engine::Button>();
            s.Replay = engine::CreateUIObject("Replay", rankObject)->AddComponent<engine::Button>();
            s.Result = engine::CreateUIObject("Result", rankObject)->AddComponent<engine::Button>();

            Root->Manager.SceneManager = Manager;
            Root->Manager.Scene_Lobby = Lobby;
            Root->Manager.Scene_Rank = Rank;
            // The stage screen is the one already showing; the root's start change keeps it.
            Root->GameSetting.StartScene = "YkScene_MainGame";
        }
        // The stage screen is not a child of the manager as the lobby and the rank screen are, so
        // it is added by hand.
        Manager->AddScene(Scene);
        World.Tick();
    }

    // The hook captured this world's address; left in place, it would call into a destroyed
    // object.
    ~ScreensWorld() { YkScene_Rank::ShowLobbyStageSelect = nullptr; }

    using SubStageRow = std::array<std::shared_ptr<YkNetData_StageInfo>, YkNetDataCenter::MaxSubStage>;
    // The grade's enum value is the index itself, while stage counts from 1 and is lowered by one.
    // Nothing checks the range, so stage must be at least 1.
    static SubStageRow& SubStages(eGrade grade, int32_t stage) {
        return YkNetDataCenter::StageInfos[static_cast<size_t>(grade)][static_cast<size_t>(stage - 1)];
    }
    // Plays as grade `grade`, `stage`, `subStage` with every sub-stage of that stage locked but
    // the first, and no stars.
    static void Choose(eGrade grade, int32_t stage, int32_t subStage) {
        YkNetDataCenter::Grade = grade;
        YkNetDataCenter::Stage = stage;
        YkNetDataCenter::SubStage = subStage;
        for (auto& info : SubStages(grade, stage)) {
            // The entry's own SubStage counts from 0, unlike the subStage argument, so the entry
            // with 0 is the first and the one left open.
            info->IsLock = info->SubStage != 0;
            info->StarCount = 0;
        }
    }
    static YkNetData_StageInfo& Info(eGrade grade, int32_t stage, int32_t subStage) {
        // Returns the entry itself, not a copy, so tests can also set locks and stars through it.
        // subStage counts from 1.
        return *SubStages(grade, stage)[static_cast<size_t>(subStage - 1)];
    }

    // The stage screen's own step starts once its opening fade would have ended.
    void PassOpening() { World.Advance(2.1); }

    // Counts the objects really present instead of the rank screen's list, so rows left over from
    // an earlier filling show up too.
    size_t RowObjects() const { return Rank->Setting.ContentGo->ChildCount(); }

private:
    static engine::Image* GrowImage(const char* name, engine::SceneObject& parent) {
        auto* image = engine::CreateUIObject(name, &parent)->AddComponent<engine::Image>();
        // Starts at alpha 1, above the panel's cap of 0.55, so any alpha within the bounds shows
        // that Update has run.
        image->SetColor(engine::Color{1.0f, 0.8f, 0.2f, 1.0f});
        return image;
    }
};

}  // namespace K7v::Yolkara::screenstest
