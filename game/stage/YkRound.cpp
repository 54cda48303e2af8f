// The rules of a round: scoring, combo, fever, the timer's holds, item effects and the end.
#include "game/stage/YkRound.h"

#include <algorithm>
#include <cmath>

namespace K7v::Yolkara {

// Plays a round as a state machine: calls for matches, wrong pairs, items and frames change the
// fever and score records and return the events they caused. Start must come first for a fresh
// round. Inputs that hold the timer or double the score are turned into State fields by
// updateHolds, and each event also passes through emit into the running hash. Both ways of ending
// go through finish, after which scoring, items and the timer no longer move.
void YkRound::NFever::Reset() {
    IsFever = false;
    BaseDelay = 0.0f;
    BaseReductionDelay = 0.0f;
    Combo = 0;
    ComboDelay = 0.0f;
    Rate = 0.1f;
    ReductionDelay = 0.0f;
}

// Leaves the hold flags and the score factor alone; Start works them out again through
// updateHolds.
void YkRound::NState::Reset() {
    IsTracking = false;
    GoalScore = 0;
    ScoreLerpDelay = 0.0f;
    Score = 0;
    PrevScore = 0;
    Timer = InitTimer;
    TrackingDelay = 0.0f;
    CorrectCount = 0;
}

void YkRound::Start(int32_t allAnswerCount) {
    Fever.Reset();
    State.Reset();
    _effectLeft.fill(0.0f);
    _effectOn.fill(false);
    _allAnswerCount = allAnswerCount;
    _wrongCount = 0;
    _comboPeak = 0;
    _feverCount = 0;
    _countdownHold = false;
    _end = eEnd::None;
    _hash = FnvOffset;
    _eventCount = 0;
    // Comes after the clearing above, as it reads those flags. The turning flag is not cleared, so
    // a board already turning holds the new round's timer too.
    updateHolds();
}

void YkRound::SetCountdownHold(bool hold) {
    _countdownHold = hold;
    updateHolds();
}

void YkRound::SetTurning(bool turning) {
    _turning = turning;
    updateHolds();
}

// Must run after any change to the countdown, turning, item or end flags, or the timer and score
// would go by old values.
void YkRound::updateHolds() {
    State.IsStopTimer = _countdownHold || IsItemOn(eItemType::StopTimer) || IsOver();
    State.IsCorretionTimer = _turning;
    State.ScoreBonusRate = IsItemOn(eItemType::BonusScore) ? 2.0f : 1.0f;
}

bool YkRound::IsItemOn(eItemType type) const {
    const auto i = static_cast<size_t>(type);
    // A negative type becomes a huge index in the cast, so this one test covers both ends of the
    // range.
    return i < _effectOn.size() && _effectOn[i];
}

float YkRound::Progress() const {
    if (_allAnswerCount <= 0) return 1.0f;
    return static_cast<float>(State.CorrectCount) / static_cast<float>(_allAnswerCount);
}

int32_t YkRound::Stars(bool success, int32_t correctCount, int32_t allAnswerCount) {
    if (success) return 3;
    // A board without answers counts as nothing found rather than as a division by zero.
    const float ratio =
        allAnswerCount > 0 ? static_cast<float>(correctCount) / static_cast<float>(allAnswerCount) : 0.0f;
    // Both limits belong to the lower step: of 20 matches, 6 give no star, 7 to 13 give one, and
    // 14 or more give two.
    if (ratio <= 0.3f) return 0;
    if (ratio <= 0.65f) return 1;
    return 2;
}

// Hashes the timer and score as they stand now, so callers change State before emitting. Words go
// in lowest byte first by shifting, which keeps the hash independent of the machine's byte order.
void YkRound::emit(Events& out, eEvent kind, int32_t value) {
    out.push_back({kind, value});
    // The timer in milliseconds: fine enough to tell frames apart, coarse enough to be exact.
    const auto timerMs = static_cast<int32_t>(std::lround(static_cast<double>(State.Timer) * 1000.0));
    for (const int32_t word : {static_cast<int32_t>(kind), value, timerMs, State.Score}) {
        auto bits = static_cast<uint32_t>(word);
        for (int byte = 0; byte < 4; ++byte, bits >>= 8) {
            _hash ^= bits & 0xffu;
            _hash *= FnvPrime;
        }
    }
    ++_eventCount;
}

void YkRound::startFever(Events& out) {
    Fever.IsFever = true;
    Fever.BaseDelay = 0.0f;
    Fever.Rate = 1.0f;
    Fever.ReductionDelay = 0.0f;
    ++_feverCount;
    emit(out, eEvent::FeverOn);
}

void YkRound::endFever(Events& out) {
    Fever.IsFever = false;
    Fever.BaseDelay = 0.0f;
    // Fever leaves the gauge empty, below the 0.1 a new round starts with.
    Fever.Rate = 0.0f;
    Fever.ReductionDelay = 0.0f;
    emit(out, eEvent::FeverOff);
}

void YkRound::finish(Events& out, eEnd end) {
    // Set before updateHolds so that the timer counts as stopped. Closing events keep a fixed
    // order: fever off, items off by index, then End last.
    _end = end;
    if (Fever.IsFever) endFever(out);
    for (size_t i = 0; i < _effectOn.size(); ++i) {
        if (!_effectOn[i]) continue;
        _effectOn[i] = false;
        _effectLeft[i] = 0.0f;
        emit(out, eEvent::ItemOff, static_cast<int32_t>(i));
    }
    updateHolds();
    emit(out, eEvent::End, static_cast<int32_t>(end));
}

YkRound::Events YkRound::OnMatch() {
    Events out;
    OnMatch(out);
    return out;
}

void YkRound::OnMatch(Events& out) {
    out.clear();
    if (IsOver()) return;
    const int32_t previousCombo = Fever.Combo;
    Fever.Combo += 1;
    _comboPeak = std::max(_comboPeak, Fever.Combo);
    State.CorrectCount += 1;
    State.ScoreLerpDelay = 0.0f;
    // The display counts from the full previous score, even if it had not yet reached it.
    State.PrevScore = State.Score;
    const auto base = static_cast<int32_t>(State.ScoreBonusRate * static_cast<float>(NState::ScoreBonus));
    // Uses the combo before this match, so the first match earns no bonus. The third earns 100 + 2
    // * 100 / 5 = 140, or 280 in fever; with the score item as well, 200 + 80 is doubled to 560.
    const int32_t bonus = previousCombo * base / 5;
    const auto gain =
        static_cast<int32_t>((Fever.IsFever ? NFever::ScoreBonusRate : 1.0f) * static_cast<float>(base + bonus));
    State.Score += gain;
    Fever.ComboDelay = 0.0f;
    emit(out, eEvent::Gain, gain);

    if (!Fever.IsFever) {
        // The first match adds 0.12 and each further one in the combo 0.03 more, up to 0.32 from
        // the eighth on. From 0.1, four quick matches give 0.22, 0.37, 0.55 and 0.76.
        Fever.Rate += NFever::BaseBonusRate +
                      std::min(NFever::ComboBonusRate * static_cast<float>(Fever.Combo - 1), NFever::MaxComboBonusRate);
        if (Fever.Rate >= 1.0f) startFever(out);
    }
    // Checked last, so a final match that fills the gauge reports fever on and off before the end.
    if (State.CorrectCount >= _allAnswerCount) finish(out, eEnd::Success);
}

YkRound::Events YkRound::OnWrong() {
    Events out;
    if (IsOver()) return out;
    ++_wrongCount;
    emit(out, eEvent::Wrong);
    // During fever a wrong pair costs nothing.
    if (Fever.IsFever) return out;
    State.TrackingDelay = 0.0f;
    State.IsTracking = true;
    Fever.StopCombo();
    Fever.Rate = std::max(Fever.Rate - NFever::WrongBonusRate, 0.0f);
    emit(out, eEvent::ComboEnd);
    return out;
}

YkRound::Events YkRound::UseItem(eItemType type, float duration) {
    Events out;
    const auto i = static_cast<size_t>(type);
    if (IsOver() || i >= _effectOn.size()) return out;
    _effectOn[i] = true;
    // Using a running item again replaces its remaining time; the two durations are not added.
    _effectLeft[i] = duration;
    updateHolds();
    emit(out, eEvent::ItemOn, static_cast<int32_t>(type));
    return out;
}

void YkRound::countUp(float dt) {
    State.ScoreLerpDelay = std::min(State.ScoreLerpDelay + 2.0f * dt, 1.0f);
    State.GoalScore =
        static_cast<int32_t>(static_cast<float>(State.PrevScore) + static_cast<float>(State.Score - State.PrevScore) *
                                                                       std::clamp(State.ScoreLerpDelay, 0.0f, 1.0f));
}

YkRound::Events YkRound::Step(float dt) {
    Events out;
    Step(dt, out);
    return out;
}

void YkRound::Step(float dt, Events& out) {
    out.clear();
    // The displayed score counts up to the score over half a second, the last gain's too.
    countUp(dt);
    // The display has already moved by now, so the last gain still counts up after the end.
    if (IsOver()) return;

    State.Timer = std::max(State.Timer - (IsTimerHeld() ? 0.0f : dt), 0.0f);
    if (State.Timer <= 0.0f) {
        finish(out, eEnd::TimeOut);
        return;
    }

    if (Fever.Combo > 0) {
        // Only turning pauses the combo's idle time; the countdown and the timer item do not.
        if (!_turning) Fever.ComboDelay += dt;
        if (Fever.ComboDelay > NFever::ComboRemainTime) {
            Fever.StopCombo();
            emit(out, eEvent::ComboEnd);
        }
    }

    if (Fever.IsFever) {
        if (!_turning) Fever.BaseDelay += dt;
        if (Fever.BaseDelay > NFever::BaseRemainTime) endFever(out);
    } else {
        if (!_turning) Fever.ReductionDelay += dt;
        // Outside fever the gauge loses 0.001 about once a second; time beyond the interval is
        // dropped, not carried over.
        if (Fever.ReductionDelay > NFever::ReductionItv) {
            Fever.Rate = std::max(Fever.Rate - NFever::ReductionRate, 0.0f);
            State.IsTracking = true;
            Fever.ReductionDelay = 0.0f;
        }
    }

    // Effects run on the stage's time, so they pause with it, but not with the timer's holds.
    for (size_t i = 0; i < _effectOn.size(); ++i) {
        if (!_effectOn[i]) continue;
        // The timer was settled earlier in this step, so a timer item that expires now has still
        // held it for this whole frame.
        _effectLeft[i] -= dt;
        if (_effectLeft[i] > 0.0f) continue;
        _effectOn[i] = false;
        _effectLeft[i] = 0.0f;
        updateHolds();
        emit(out, eEvent::ItemOff, static_cast<int32_t>(i));
    }
}

}  // namespace K7v::Yolkara
