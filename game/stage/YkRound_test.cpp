// The round's rules without a world: the scoring, gauge, combo and star tables, fever time, the
// timer's holds, item effects, and a round that ends once.
#include "game/stage/YkRound.h"

#include <gtest/gtest.h>

#include <string>

namespace K7v::Yolkara {
namespace {

using eEvent = YkRound::eEvent;
using eItemType = YkRound::eItemType;

// A negative value stands for any Value, so the default looks for the kind alone. A caller that
// needs a particular item or end passes the enum cast to int32_t.
bool Has(const YkRound::Events& events, eEvent kind, int32_t value = -1) {
    for (const auto& e : events)
        if (e.Kind == kind && (value < 0 || e.Value == value)) return true;
    return false;
}

// Seconds of play in frames of 1/60 s; the events of all of them.
YkRound::Events Play(YkRound& round, double seconds) {
    // The half added before the cast rounds to the nearest frame, because a product such as 0.7 *
    // 60 may land just under 42 and would be cut to 41. Events gather in step order, so a test
    // sees them as the round gave them.
    YkRound::Events all;
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i)
        for (const auto& e : round.Step(1.0f / 60.0f)) all.push_back(e);
    return all;
}

struct ScoreCase {
    const char* name;
    int32_t comboBefore;
    bool isFever;
    bool bonusItem;
    int32_t gain;
};

class RoundScoring : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(RoundScoring, GainFollowsRunFeverAndBonusItem) {
    const ScoreCase& c = GetParam();
    YkRound round;
    round.Start();
    // Written straight into the round, which spares each row the matches that would lead there.
    // Start has to come first, since a new round drops the run and the effects of the last one.
    round.Fever.Combo = c.comboBefore;
    round.Fever.IsFever = c.isFever;
    if (c.bonusItem) round.UseItem(eItemType::BonusScore, 5.0f);
    round.State.Score = 50;
    const YkRound::Events events = round.OnMatch();
    // The indexing below needs an event, so the test stops here if none came. The gain has to be
    // the first one the match reports.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].Kind, eEvent::Gain);
    // The rows fit 100 + 20 * comboBefore, doubled by fever and doubled again by the bonus: 10
    // before with both on gives 300 * 2 * 2 = 1200.
    EXPECT_EQ(events[0].Value, c.gain);
    EXPECT_EQ(round.State.Score, 50 + c.gain);
    EXPECT_EQ(round.State.PrevScore, 50);
    EXPECT_EQ(round.Fever.Combo, c.comboBefore + 1);
    EXPECT_EQ(round.State.CorrectCount, 1);
}

// The first match of a run scores 100, the sixth 200, the eleventh 300; fever doubles; the
// bonus item doubles the base.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundScoring,
    ::testing::Values(ScoreCase{"First", 0, false, false, 100}, ScoreCase{"Second", 1, false, false, 120},
                      ScoreCase{"Sixth", 5, false, false, 200}, ScoreCase{"Eleventh", 10, false, false, 300},
                      ScoreCase{"FirstInFever", 0, true, false, 200}, ScoreCase{"SixthInFever", 5, true, false, 400},
                      ScoreCase{"FirstWithBonus", 0, false, true, 200},
                      ScoreCase{"EleventhInFeverWithBonus", 10, true, true, 1200}),
    [](const auto& info) { return std::string(info.param.name); });

struct GaugeCase {
    const char* name;
    float rateBefore;
    int32_t comboBefore;
    bool isFever;
    bool correct;  // a match, else a wrong pair
    float rateAfter;
    bool feverAfter;
    int32_t comboAfter;
};

class RoundGauge : public ::testing::TestWithParam<GaugeCase> {};

TEST_P(RoundGauge, MatchesFillItWrongPairsDrainIt) {
    const GaugeCase& c = GetParam();
    YkRound round;
    round.Start();
    round.Fever.Rate = c.rateBefore;
    round.Fever.Combo = c.comboBefore;
    round.Fever.IsFever = c.isFever;
    const YkRound::Events events = c.correct ? round.OnMatch() : round.OnWrong();
    EXPECT_NEAR(round.Fever.Rate, c.rateAfter, 1e-5f);
    EXPECT_EQ(round.Fever.IsFever, c.feverAfter);
    EXPECT_EQ(round.Fever.Combo, c.comboAfter);
    // FeverOn marks the change into fever, so a match made while fever already runs must not
    // report it again.
    EXPECT_EQ(Has(events, eEvent::FeverOn), c.feverAfter && !c.isFever);
    if (!c.correct) {
        // The wrong pair is counted even in the fever row, where it costs neither gauge nor combo.
        EXPECT_EQ(round.WrongCount(), 1);
    }
}

// A run's first match adds 0.12, its third 0.18 and its tenth 0.32, where the extra part has
// reached its cap of 0.20. A wrong pair takes 0.03 and stops at zero, so 0.02 ends at 0.0. The row
// with 0.88 + 0.12 checks that reaching 1.0 exactly is enough for fever.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundGauge,
    ::testing::Values(GaugeCase{"FirstMatch", 0.1f, 0, false, true, 0.22f, false, 1},
                      GaugeCase{"ThirdMatchOfARun", 0.1f, 2, false, true, 0.28f, false, 3},
                      GaugeCase{"ExtraGainCappedFromTheEighth", 0.1f, 9, false, true, 0.42f, false, 10},
                      GaugeCase{"ExactlyFullStartsFever", 0.88f, 0, false, true, 1.0f, true, 1},
                      GaugeCase{"MatchDuringFeverLeavesTheGauge", 1.0f, 3, true, true, 1.0f, true, 4},
                      GaugeCase{"WrongPairCostsGaugeAndCombo", 0.5f, 4, false, false, 0.47f, false, 0},
                      GaugeCase{"WrongPairNeverBelowEmpty", 0.02f, 1, false, false, 0.0f, false, 0},
                      GaugeCase{"WrongPairDuringFeverCostsNothing", 1.0f, 4, true, false, 1.0f, true, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoundFever, LastsSixSecondsOfUnheldTimeAndEmptiesTheGauge) {
    YkRound round;
    round.Start();
    round.Fever.Rate = 0.88f;
    ASSERT_TRUE(Has(round.OnMatch(), eEvent::FeverOn));
    round.SetTurning(true);
    // Eight seconds would outlast fever if the turn did not hold it. Afterwards 5.9 s and 0.2 s
    // enclose the six-second limit, which leaves room for rounding in the summed frame times.
    EXPECT_FALSE(Has(Play(round, 8.0), eEvent::FeverOff)) << "the board's turn holds fever time";
    round.SetTurning(false);
    EXPECT_FALSE(Has(Play(round, 5.9), eEvent::FeverOff));
    EXPECT_TRUE(Has(Play(round, 0.2), eEvent::FeverOff));
    EXPECT_FALSE(round.Fever.IsFever);
    EXPECT_EQ(round.Fever.Rate, 0.0f);
    EXPECT_EQ(round.FeverCount(), 1);
}

TEST(RoundGaugeDecrease, OneThousandthEverySecondOutsideFever) {
    YkRound round;
    round.Start();
    round.Fever.Rate = 0.5f;
    Play(round, 10.2);  // "above one second": every 61st frame at 60 frames a second
    // 10.2 s are 612 frames, and 612 / 61 gives ten whole steps of 0.001: 0.5 - 0.01 = 0.49. The
    // tolerance is a tenth of a step, so nine or eleven steps would fail.
    EXPECT_NEAR(round.Fever.Rate, 0.49f, 1e-4f);
    EXPECT_TRUE(round.State.IsTracking);
}

TEST(RoundCombo, EndsAfterTenIdleSecondsButNotWhileTheBoardTurns) {
    YkRound round;
    round.Start();
    round.OnMatch();
    round.SetTurning(true);
    // Twelve seconds pass the ten-second limit, so the run survives because of the turn alone. The
    // idle time counted after it comes to 9.5 s, still inside, and then 10.2 s, outside.
    Play(round, 12.0);
    EXPECT_EQ(round.Fever.Combo, 1);
    round.SetTurning(false);
    EXPECT_FALSE(Has(Play(round, 9.5), eEvent::ComboEnd));
    EXPECT_TRUE(Has(Play(round, 0.7), eEvent::ComboEnd));
    EXPECT_EQ(round.Fever.Combo, 0);
    EXPECT_EQ(round.ComboPeak(), 1);
}

TEST(RoundTimer, EveryHoldStopsItAndTheTimeOutWaitsForATurn) {
    YkRound round;
    round.Start();
    round.SetCountdownHold(true);
    Play(round, 3.0);
    // The full time is 300 s, and the comparison is exact because a held timer must not move at
    // all. The near comparison further down allows for the rounding of sixty subtractions.
    EXPECT_EQ(round.State.Timer, 300.0f);
    round.SetCountdownHold(false);
    Play(round, 1.0);
    EXPECT_NEAR(round.State.Timer, 299.0f, 1e-3f);

    round.State.Timer = 0.5f;
    round.SetTurning(true);
    EXPECT_FALSE(Has(Play(round, 2.0), eEvent::End));
    EXPECT_EQ(round.State.Timer, 0.5f);
    round.SetTurning(false);
    // 0.6 s are 36 frames, six more than the remaining 0.5 s needs, and the timer must stop at
    // exactly 0 rather than go below.
    const YkRound::Events events = Play(round, 0.6);
    EXPECT_TRUE(Has(events, eEvent::End, static_cast<int32_t>(YkRound::eEnd::TimeOut)));
    EXPECT_EQ(round.End(), YkRound::eEnd::TimeOut);
    EXPECT_EQ(round.State.Timer, 0.0f);
}

TEST(RoundItems, EachEffectRunsItsDurationOnStageTime) {
    YkRound round;
    round.Start();
    for (eItemType t : {eItemType::BonusScore, eItemType::StopTimer, eItemType::Hint})
        EXPECT_TRUE(Has(round.UseItem(t, 5.0f), eEvent::ItemOn, static_cast<int32_t>(t)));
    EXPECT_EQ(round.State.ScoreBonusRate, 2.0f);
    EXPECT_TRUE(round.State.IsStopTimer);
    // The three effects run side by side, and their durations go on while the stop-timer item
    // holds the timer; otherwise that item could not run out. 4.9 s and then 0.2 s enclose the 5
    // s.
    Play(round, 4.9);
    EXPECT_EQ(round.State.Timer, 300.0f) << "held by the stop-timer item";
    const YkRound::Events off = Play(round, 0.2);
    for (eItemType t : {eItemType::BonusScore, eItemType::StopTimer, eItemType::Hint}) {
        EXPECT_TRUE(Has(off, eEvent::ItemOff, static_cast<int32_t>(t)));
        EXPECT_FALSE(round.IsItemOn(t));
    }
    EXPECT_EQ(round.State.ScoreBonusRate, 1.0f);
    EXPECT_FALSE(round.State.IsStopTimer);
    EXPECT_LT(round.State.Timer, 300.0f);
}

TEST(RoundItems, AStopTimerEndingAfterSuccessKeepsTheTimerHeld) {
    YkRound round;
    round.Start(1);
    round.UseItem(eItemType::StopTimer, 5.0f);
    round.OnMatch();
    ASSERT_EQ(round.End(), YkRound::eEnd::Success);
    // Six seconds outlast the item's five, so what holds the timer afterwards is the success
    // itself.
    Play(round, 6.0);
    EXPECT_TRUE(round.State.IsStopTimer);
    EXPECT_EQ(round.State.Timer, 300.0f);
}

// A round ends once: whichever end comes first stands, nothing scores or starts after it, and
// fever and every item effect end with it, as they do when the next round starts.
TEST(RoundEnd, TheFirstEndWinsAndTakesEveryEffectWithIt) {
    YkRound round;
    round.Start();
    round.UseItem(eItemType::BonusScore, 5.0f);
    round.UseItem(eItemType::Hint, 5.0f);
    round.Fever.Rate = 0.95f;
    // The gauge goes 0.95 - 0.03 = 0.92, then past 1.0 with the 0.12 of the match.
    round.OnWrong();
    round.OnMatch();  // fills the gauge: fever starts
    ASSERT_TRUE(round.Fever.IsFever);
    // One match short of the goal of twenty, so a late match that still counted would show as a
    // success. The 0.01 s set next is less than a frame of about 0.0167 s, so a single step runs
    // the time out.
    round.State.CorrectCount = 19;
    round.State.Timer = 0.01f;
    const YkRound::Events end = round.Step(1.0f / 60.0f);
    EXPECT_TRUE(Has(end, eEvent::FeverOff));
    EXPECT_TRUE(Has(end, eEvent::ItemOff, static_cast<int32_t>(eItemType::BonusScore)));
    EXPECT_TRUE(Has(end, eEvent::ItemOff, static_cast<int32_t>(eItemType::Hint)));
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end.back().Kind, eEvent::End) << "the end comes last, after what it ended";
    EXPECT_EQ(round.State.ScoreBonusRate, 1.0f);

    const int32_t score = round.State.Score;
    EXPECT_TRUE(round.OnMatch().empty()) << "a match judged before the time-out scores nothing after it";
    EXPECT_TRUE(round.OnWrong().empty());
    EXPECT_TRUE(round.UseItem(eItemType::StopTimer, 5.0f).empty());
    EXPECT_TRUE(Play(round, 2.0).empty());
    EXPECT_EQ(round.End(), YkRound::eEnd::TimeOut);
    EXPECT_EQ(round.State.Score, score);
    EXPECT_EQ(round.State.CorrectCount, 19);

    // Used on a finished round, the item has no effect. The match after Start must then score the
    // plain 100, which also needs the old run and fever to be gone.
    round.UseItem(eItemType::BonusScore, 5.0f);
    round.Start();
    EXPECT_FALSE(round.IsOver());
    EXPECT_EQ(round.State.ScoreBonusRate, 1.0f);
    EXPECT_EQ(round.OnMatch()[0].Value, 100) << "a new round scores without the last one's bonus";
}

TEST(RoundEnd, TheTwentiethMatchSucceedsAndHoldsTheTimer) {
    YkRound round;
    round.Start();
    YkRound::Events last;
    for (int i = 0; i < YkRound::DefaultAnswerCount; ++i) {
        EXPECT_FALSE(round.IsOver()) << "after " << i << " matches";
        last = round.OnMatch();
    }
    EXPECT_TRUE(Has(last, eEvent::End, static_cast<int32_t>(YkRound::eEnd::Success)));
    EXPECT_EQ(round.Progress(), 1.0f);
    // The shown score lags behind the real one and must catch up within 0.6 s although the round
    // is over.
    Play(round, 0.6);
    EXPECT_EQ(round.State.GoalScore, round.State.Score) << "the last gain still counts up on the screen";
    Play(round, 400.0);
    EXPECT_EQ(round.End(), YkRound::eEnd::Success) << "no time-out after a success";
}

struct StarCase {
    bool success;
    int32_t correct, all, stars;
};

class RoundStars : public ::testing::TestWithParam<StarCase> {};

TEST_P(RoundStars, FollowTheShareOfMatchesMade) {
    // Success gives three stars whatever the counts. Otherwise 30 % gives none, 40 % and 65 % one,
    // 66 % and 95 % two, and a total of zero counts as none.
    const StarCase& c = GetParam();
    EXPECT_EQ(YkRound::Stars(c.success, c.correct, c.all), c.stars);
}

INSTANTIATE_TEST_SUITE_P(Table, RoundStars,
                         ::testing::Values(StarCase{true, 20, 20, 3}, StarCase{true, 0, 20, 3},
                                           StarCase{false, 3, 10, 0}, StarCase{false, 4, 10, 1},
                                           StarCase{false, 65, 100, 1}, StarCase{false, 66, 100, 2},
                                           StarCase{false, 19, 20, 2}, StarCase{false, 5, 0, 0}));

TEST(RoundHash, TwoRoundsPlayedAlikeHashAlikeAndADifferenceShows) {
    // Each call plays a fresh round with the same frame steps, so the lone difference is the wrong
    // pair before the first match. That pair has to reach the hash.
    const auto play = [](bool wrongFirst) {
        YkRound round;
        round.Start();
        Play(round, 1.0);
        if (wrongFirst) round.OnWrong();
        round.OnMatch();
        Play(round, 2.0);
        round.OnMatch();
        return round.EventHash();
    };
    EXPECT_EQ(play(false), play(false));
    EXPECT_NE(play(false), play(true));
}

}  // namespace
}  // namespace K7v::Yolkara
