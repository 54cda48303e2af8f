// The screen of a running stage: its own time factor, the timer and fever state the board
// holds while it turns, and the verdict of every tap turned into sound, score, combo and fever.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "framework/runtime/KScene.h"
#include "framework/runtime/KScheduledEvent.h"

namespace engine {
class SceneObject;
}

namespace K7v::Yolkara {

class YkScene_MainGame : public KScene {
public:
    static inline const std::string OnMainGameStart = "OnMainGameStart";

    // The stage's own time factor: 0 during the countdown and after the result, else 1.
    static inline float TimeScale = 1.0f;
    // This frame's scaled frame time × TimeScale.
    static inline float DeltaTime = 0.0f;

    struct NGuiSetting {
        engine::Ref<engine::SceneObject> IgnoreInputPanel;  // a full-screen blocker
        // At every fever colour swap; the fever screen elements come with the stage screen.
        void ShakeFeverGui() {}
    };

    struct NFever {
        bool IsFever = false;
        float BaseDelay = 0.0f;
        float BaseReductionDelay = 0.0f;
        int32_t Combo = 0;
        float ComboDelay = 0.0f;
        float Rate = 0.1f;
        float ReductionDelay = 0.0f;
        static constexpr float BaseRemainTime = 6.0f;
        static constexpr float BaseReductionItv = 1.0f;
        static constexpr float BaseBonusRate = 0.12f;
        static constexpr float ScoreBonusRate = 2.0f;
        static constexpr float WrongBonusRate = 0.03f;
        static constexpr float ComboRemainTime = 10.0f;
        static constexpr float ComboBonusRate = 0.03f;
        static constexpr float MaxComboBonusRate = 0.2f;
        static constexpr float ReductionItv = 1.0f;
        static constexpr float ReductionRate = 0.001f;

        void Reset();
        void StopCombo() { Combo = 0, ComboDelay = 0.0f, ReductionDelay = 0.0f; }
        bool IsCombo() const { return Combo > 0; }
    };

    struct NState {
        bool IsTracking = false;
        float Timer = 300.0f;
        float TrackingDelay = 0.0f;
        int32_t Score = 0;
        int32_t PrevScore = 0;
        int32_t GoalScore = 0;
        float ScoreLerpDelay = 0.0f;
        int32_t CorrectCount = 0;
        float ScoreBonusRate = 1.0f;
        bool IsStopTimer = false;
        // The board is turning: timer, combo idle time and fever time are held.
        bool IsCorretionTimer = false;
        static constexpr int32_t ScoreBonus = 100;
        static constexpr float InitTimer = 300.0f;

        void Reset();
    };

    NGuiSetting GuiSetting;
    NFever Fever;
    NState State;

    static inline bool s_isFailed = false;

    // Judges the blocks selected now; true for a correct match. Called after every tap.
    bool CheckQuizAnswer();

protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void scoreStep();

    KScheduledEventPtr _scoreSE;
};

}  // namespace K7v::Yolkara
