// One round of a stage as plain numbers: the five-minute timer and what holds it, the score and
// its counting display, the combo, the fever gauge and fever time, the correct and wrong counts,
// the items' effects and the round's end. The stage screen, the board, the blocks and the items
// drive it (a match, a wrong pair, a frame, an item press) and show what it hands back.
//
// Design note: nothing here knows a scene object, a tween or a singleton, so the rules can be
// tested as tables and a whole round can be replayed from its inputs. A round ends once: the
// first end (the twentieth match or the time-out) wins, nothing scores after it, and every item
// effect ends with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace K7v::Yolkara {

class YkRound {
public:
    enum class eItemType : int32_t { BonusScore = 0, StopTimer = 1, Hint = 2, Max = 3 };
    enum class eEnd : int32_t { None = 0, Success = 1, TimeOut = 2 };

    // Combo and fever.
    struct NFever {
        bool IsFever = false;
        float BaseDelay = 0.0f;  // seconds of fever time elapsed
        float BaseReductionDelay = 0.0f;
        int32_t Combo = 0;
        float ComboDelay = 0.0f;  // seconds since the last correct match
        float Rate = 0.1f;        // the gauge, 0 to 1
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

    // Timer and score. The three holds and the score factor are worked out by the round from its
    // inputs; IsTracking and TrackingDelay belong to the trailing gauge the screen draws.
    struct NState {
        bool IsTracking = false;
        float Timer = 300.0f;
        float TrackingDelay = 0.0f;
        int32_t Score = 0;
        int32_t PrevScore = 0;
        int32_t GoalScore = 0;  // the score as displayed, counting from PrevScore up to Score
        float ScoreLerpDelay = 0.0f;
        int32_t CorrectCount = 0;
        float ScoreBonusRate = 1.0f;
        bool IsStopTimer = false;
        bool IsCorretionTimer = false;  // the board is turning: timer, combo idle and fever time held
        static constexpr int32_t ScoreBonus = 100;
        static constexpr float InitTimer = 300.0f;

        void Reset();
    };

    // What a call did, in the order it happened.
    enum class eEvent : int32_t {
        Gain = 0,      // Value: points scored by a match
        Wrong = 1,     // a wrong pair was counted
        ComboEnd = 2,  // the combo ended (idle, or a wrong pair outside fever)
        FeverOn = 3,
        FeverOff = 4,
        ItemOn = 5,   // Value: the item type
        ItemOff = 6,  // Value: the item type
        End = 7,      // Value: the eEnd
    };
    struct Event {
        eEvent Kind = eEvent::Gain;
        int32_t Value = 0;
    };
    using Events = std::vector<Event>;

    static constexpr int32_t DefaultAnswerCount = 20;

    // A new round: full time, no score, the gauge at 0.1, no effect running, not ended.
    void Start(int32_t allAnswerCount = DefaultAnswerCount);
    // The countdown holds the timer until it has counted down.
    void SetCountdownHold(bool hold);
    // The board is turning or shuffling: timer, combo idle time and fever time stand still.
    void SetTurning(bool turning);

    // A correct match, scored (the screen calls this when its scoring step runs).
    Events OnMatch();
    // The same into `out` (emptied first), whose storage the caller keeps from call to call.
    void OnMatch(Events& out);
    // A wrong pair.
    Events OnWrong();
    // One frame of the stage's time.
    Events Step(float dt);
    void Step(float dt, Events& out);
    // An item's effect starts for `duration` seconds; refused (empty) once the round is over.
    Events UseItem(eItemType type, float duration);

    bool IsOver() const { return _end != eEnd::None; }
    eEnd End() const { return _end; }
    bool IsItemOn(eItemType type) const;
    bool IsTimerHeld() const { return State.IsStopTimer || State.IsCorretionTimer; }
    int32_t AllAnswerCount() const { return _allAnswerCount; }
    int32_t WrongCount() const { return _wrongCount; }
    int32_t ComboPeak() const { return _comboPeak; }
    int32_t FeverCount() const { return _feverCount; }
    // What part of the round's matches are made, 0 to 1, for the egg.
    float Progress() const;

    // Stars of a finished round: 3 for a success; after a time-out 0 up to 30 % of the matches,
    // 1 up to 65 %, else 2.
    static int32_t Stars(bool success, int32_t correctCount, int32_t allAnswerCount);

    // A running hash (FNV-1a) of every event handed back since Start, with the timer and the
    // score at that moment: two rounds played alike hash alike, and anything that changes how a
    // round plays changes it.
    uint64_t EventHash() const { return _hash; }
    int32_t EventCount() const { return _eventCount; }

    // The round's records, read by the screen, the result panel and the summary. Only the
    // trailing gauge's tracking fields are the screen's to write.
    NFever Fever;
    NState State;

private:
    void emit(Events& out, eEvent kind, int32_t value = 0);
    void startFever(Events& out);
    void endFever(Events& out);
    void finish(Events& out, eEnd end);
    void updateHolds();
    void countUp(float dt);

    static constexpr uint64_t FnvOffset = 14695981039346656037ull;
    static constexpr uint64_t FnvPrime = 1099511628211ull;

    std::array<float, static_cast<std::size_t>(eItemType::Max)> _effectLeft{};
    std::array<bool, static_cast<std::size_t>(eItemType::Max)> _effectOn{};
    int32_t _allAnswerCount = DefaultAnswerCount;
    int32_t _wrongCount = 0;
    int32_t _comboPeak = 0;
    int32_t _feverCount = 0;
    bool _countdownHold = false;
    bool _turning = false;
    eEnd _end = eEnd::None;
    uint64_t _hash = FnvOffset;
    int32_t _eventCount = 0;
};

}  // namespace K7v::Yolkara
