// The result panel inside the stage screen: crown or skull, the stars earned and the next
// sub-stage unlocked in the progress grid, a pulsing glow, and the exit, rank and replay buttons.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/Texture.h"
#include "framework/runtime/KScene.h"
#include "game/stage/YkResultScreens.h"

namespace engine {
class Image;
class SceneObject;
}  // namespace engine

namespace K7v::Yolkara {

class YkScene_Result : public KScene, public IYkResultPanel {
public:
    struct NSetting {
        engine::Ref<engine::SceneObject> CrownRoot;  // shown for success
        engine::Ref<engine::SceneObject> SkullRoot;  // shown for failure
        // 0 the success label, 1 the failure label.
        std::array<engine::Ref<engine::SceneObject>, 2> Lables{};
        engine::Ref<engine::Image> CrownGrowImage;
        engine::Ref<engine::Image> SkullGrowImage;
        // The stars of the panel, filled for the stars this stage earned (all optional).
        std::array<engine::Ref<engine::Image>, 3> Stars{};
        engine::SpritePtr StarSprite;
        engine::SpritePtr EmptyStarSprite;
    };

    static constexpr float MaxAlpha = 0.55f;
    static constexpr float MinAlpha = 0.2f;

    NSetting Setting;

    void SetResult(bool isSuccess) override;
    void PrepareAhead() override;
    bool IsSelectButton() const override { return _isSelect; }
    void ResetSelectButton() override { _isSelect = false; }

    void OnClick_Exit();
    void OnClick_Rank();
    void OnClick_Replay();

    // Stars of a failed sub-stage from the share of its answers found.
    static int32_t FailureStars(int32_t correctCount, int32_t allAnswerCount);
    // The stars the last result earned, as the panel shows them.
    int32_t EarnedStars() const { return _earnedStars; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    enum class eButton : int32_t { Exit = 0, Rank = 1, Replay = 2 };
    // Each button leaves its step to the stage screen; a pressed one holds the others off.
    void onButton(eButton button);
    // Stars of this result: 3 for a success, by the answers found for a failure; -1 when a
    // failure has no stage screen to count them on.
    static int32_t countStars(bool isSuccess);
    void updateStageInfo(bool isSuccess, int32_t stars);
    void showStars(int32_t stars);

    float _radian = 0.0f;
    bool _isSelect = false;
    int32_t _earnedStars = 0;
};

}  // namespace K7v::Yolkara
