// A bot that plays the stage through the same taps a pupil makes: it wins (an expression, then
// its answer, found from the board's data), stays idle, or taps wrong pairs, pausing between
// taps as a person would and now and then using an item. Items and the result panel's buttons
// can also be pressed at chosen moments, so that a run reaches every screen repeatably.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "game/stage/YkBaseObject.h"

namespace K7v::Yolkara {

class YkScene_MainGame;
class YkStageItem;
class YkStageQuizBlock;

class YkStageBot : public YkBaseObject {
public:
    enum class eMode : int32_t { Win = 0, Idle = 1, Miss = 2 };

    eMode Mode = eMode::Win;
    // Seconds of game time between two taps.
    float MinPause = 0.35f;
    float MaxPause = 0.8f;
    // An item is tried after this many correct matches.
    int32_t MatchesPerItem = 4;
    std::array<engine::Ref<YkStageItem>, 3> Items;
    // Off: items are pressed only as ItemPresses asks.
    bool UseOwnItems = true;
    // An item pressed at a moment of game time: the press waits until the item takes it (taps
    // allowed, no cool-down running), so it never falls on a refused moment.
    struct ItemPress {
        int32_t Index = 0;
        double At = 0.0;
    };
    std::vector<ItemPress> ItemPresses;
    // The result panel's button pressed ThenDelay seconds (unscaled) after the panel opens.
    enum class eResultButton : int32_t { None = 0, Rank = 1, Replay = 2, Exit = 3 };
    eResultButton Then = eResultButton::None;
    // The pause or the help button pressed once taps are allowed from this game time on
    // (negative: never).
    double PauseAt = -1.0;
    double HelpAt = -1.0;
    float ThenDelay = 1.0f;
    // Ends the program a second after the result panel is shown, or a second after Then's press
    // (headless runs end with their round).
    bool QuitWhenFinished = false;

    void Seed(uint32_t seed) { _random.seed(seed); }
    int32_t Taps() const { return _taps; }
    int32_t ItemsTried() const { return _itemsTried; }
    // The result panel of this round has been shown (it may have been left since).
    bool SawResult() const { return _sawResult; }

protected:
    void Update() override;

private:
    bool tappable(const YkStageQuizBlock* block) const;
    bool choosePair();
    void tap(YkStageQuizBlock* block);
    void tryItem();
    void pressDueItems();
    void pressResultButton(YkScene_MainGame& scene);
    float nextPause();

    std::mt19937 _random{1};
    // Reused between choices so that a tap allocates nothing once they have grown.
    std::vector<YkStageQuizBlock*> _open;
    std::vector<std::pair<YkStageQuizBlock*, YkStageQuizBlock*>> _pairs;
    float _wait = 0.0f;
    engine::Ref<YkStageQuizBlock> _first;
    engine::Ref<YkStageQuizBlock> _second;
    int32_t _taps = 0;
    int32_t _itemsTried = 0;
    int32_t _matchesSeen = 0;
    int32_t _nextItem = 0;
    float _resultShownFor = 0.0f;
    bool _thenDone = false;
    bool _sawResult = false;
};

}  // namespace K7v::Yolkara
