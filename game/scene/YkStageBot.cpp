// The bot's choice of blocks and its pacing.
#include "game/scene/YkStageBot.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "game/content/YkBlockData.h"
#include "game/screens/YkScene_Result.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageItem.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"
#include "game/stage/YkStageQuizData.h"

namespace K7v::Yolkara {

// The range is read at each call, so changed pauses apply from the next tap. The same generator
// also picks the pairs, so an equal seed and equal play give an equal run. MinPause must not
// exceed MaxPause.
float YkStageBot::nextPause() {
    return std::uniform_real_distribution<float>(MinPause, MaxPause)(_random);
}

// Accepts null, so callers can pass an emptied reference. It serves twice: to collect candidates,
// and to check the second block again just before its tap, since the board may have changed during
// the pause.
bool YkStageBot::tappable(const YkStageQuizBlock* block) const {
    if (!block || block->IsAnswer || block->IsBack() || block->IsTurning() || !block->BlockData()) return false;
    if (!block->GetSceneObject()->ActiveInHierarchy()) return false;
    return block->BlockData()->BlockType != eBlockType::Ice;
}

// Leaves the choice in _first and _second. On false both keep their former values, so the caller
// must not tap then.
bool YkStageBot::choosePair() {
    YkStageQuiz* board = StageQuiz();
    if (!board) return false;
    std::vector<YkStageQuizBlock*>& open = _open;
    auto& pairs = _pairs;
    open.clear();
    pairs.clear();
    for (const auto& ref : board->Blocks())
        if (YkStageQuizBlock* b = ref.Get(); tappable(b)) open.push_back(b);
    for (YkStageQuizBlock* a : open) {
        for (YkStageQuizBlock* b : open) {
            if (a == b) continue;
            const bool match = YkStageQuizData::Compare(a->BlockData(), b->BlockData());
            // The loops visit both orders of a pair, but this test passes just one: with the
            // expression 2+3 and the answer 5, only (2+3, 5) is kept, so the expression is tapped
            // first. Two expressions of equal value are not paired.
            if (Mode == eMode::Win && match && a->BlockData()->IsExpression() && !b->BlockData()->IsExpression())
                pairs.emplace_back(a, b);
            // Keeps one of the two orders, so a wrong pair isn't listed twice: four blocks without
            // a match give 6 pairs, not 12.
            if (Mode == eMode::Miss && !match && a < b) pairs.emplace_back(a, b);
        }
    }
    // Must come before the draw below, where size() - 1 would wrap around for an empty list.
    if (pairs.empty()) return false;
    const auto pick = std::uniform_int_distribution<size_t>(0, pairs.size() - 1)(_random);
    _first = pairs[pick].first;
    _second = pairs[pick].second;
    return true;
}

void YkStageBot::tap(YkStageQuizBlock* block) {
    ++_taps;
    block->OnClick_Item();
}

// Goes round the slots from _nextItem and presses the first item that is in stock and cooled down.
// With _nextItem at 2 and that item cooling, slot 0 is pressed and the next try starts at 1. If
// none is ready, the cursor ends where it began.
void YkStageBot::tryItem() {
    for (size_t n = 0; n < Items.size(); ++n) {
        YkStageItem* item = Items[static_cast<size_t>(_nextItem)].Get();
        const int32_t index = _nextItem;
        _nextItem = (_nextItem + 1) % static_cast<int32_t>(Items.size());
        if (item && item->CurrentItemCount() > 0 && item->RemainingCoolTime() <= 0.0f) {
            ++_itemsTried;
            item->OnSelectItem(index);
            return;
        }
    }
}

void YkStageBot::pressDueItems() {
    const double now = engine::Engine::Current().TimeSinceStart();
    for (auto it = ItemPresses.begin(); it != ItemPresses.end();) {
        const bool known = it->Index >= 0 && it->Index < static_cast<int32_t>(Items.size());
        YkStageItem* item = known ? Items[static_cast<size_t>(it->Index)].Get() : nullptr;
        if (!item || item->CurrentItemCount() <= 0) {
            it = ItemPresses.erase(it);  // nothing there to press, now or later
            continue;
        }
        // The small tolerance absorbs rounding in the summed frame times: a press due at 2.0 still
        // goes off at 1.9999995 and not a frame later. Taps are checked anew for each entry, so a
        // press that bars them makes the later ones wait.
        if (now + 1e-6 < it->At || !YkStageQuizBlock::s_canClick || item->RemainingCoolTime() > 0.0f) {
            ++it;
            continue;
        }
        ++_itemsTried;
        item->OnSelectItem(it->Index);
        it = ItemPresses.erase(it);
    }
}

void YkStageBot::pressResultButton(YkScene_MainGame& scene) {
    auto* result = dynamic_cast<YkScene_Result*>(scene.GuiSetting.YkScene_Result.Get());
    if (!result) return;
    switch (Then) {
        case eResultButton::Rank:
            result->OnClick_Rank();
            break;
        case eResultButton::Replay:
            result->OnClick_Replay();
            break;
        case eResultButton::Exit:
            result->OnClick_Exit();
            break;
        case eResultButton::None:
            break;
    }
}

// One step per frame: the result panel first, then timed presses, then at most one tap or item of
// the bot's own. A pair takes two such steps, with a pause between its taps.
void YkStageBot::Update() {
    YkScene_MainGame* scene = Scene_MainGame();
    // A stage that cannot start has no round to finish: a run that ends with the round ends now.
    if (scene && !scene->StartError().empty()) {
        if (QuitWhenFinished) engine::Engine::Current().RequestQuit();
        return;
    }
    // A second on the result panel first, so that a run can picture it.
    if (scene && scene->IsResultShown()) {
        _sawResult = true;
        // Unscaled time keeps the panel's clock running even if the game's time scale is zero.
        _resultShownFor += engine::Engine::Current().UnscaledDeltaTime();
        if (Then != eResultButton::None && !_thenDone && _resultShownFor >= ThenDelay) {
            // Never cleared again, so after a replay the next result panel is left unpressed.
            _thenDone = true;
            pressResultButton(*scene);
        }
        // With ThenDelay at 1 the program ends after 2 seconds, so the screen opened by the press
        // is visible for a second too.
        const float quitAfter = Then == eResultButton::None ? 1.0f : ThenDelay + 1.0f;
        if (QuitWhenFinished && _resultShownFor > quitAfter) engine::Engine::Current().RequestQuit();
    } else {
        _resultShownFor = 0.0f;  // a replayed round earns its own second on the panel
        if (scene && !scene->RunRecord().Finished) _sawResult = false;
    }
    if (!scene || !scene->IsActiveAndEnabled() || scene->RunRecord().Finished) return;
    pressDueItems();
    for (auto [at, press] : {std::pair{&PauseAt, &YkScene_MainGame::OnClick_PauseGame},
                             std::pair{&HelpAt, &YkScene_MainGame::OnClick_Help}}) {
        // A request that comes due while taps are barred stays set and is tried again next frame;
        // setting it to -1 makes it fire once.
        if (*at < 0.0 || !YkStageQuizBlock::s_canClick || engine::Engine::Current().TimeSinceStart() + 1e-6 < *at)
            continue;
        if (YkScene_MainGame* scene = Scene_MainGame()) {
            *at = -1.0;
            (scene->*press)();
        }
    }
    // Idle stops here and not earlier, so timed items, pause and help work in that mode as well.
    if (Mode == eMode::Idle) return;
    if (!YkStageQuizBlock::s_canClick) return;
    _wait -= engine::Engine::Current().DeltaTime();
    if (_wait > 0.0f) return;
    // Drawn before anything is chosen, so a search that finds no pair also waits a full pause
    // before the next one.
    _wait = nextPause();

    // Asks the block itself whether the first tap took. If it isn't selected, the old choice is
    // dropped and a new one made below.
    if (_first && _first->IsSelected()) {
        YkStageQuizBlock* second = _second.Get();
        if (tappable(second)) {
            tap(second);
        } else {
            tap(_first.Get());  // the pair went away (a shuffle, a turn): take the first tap back
        }
        _first.Reset();
        _second.Reset();
        return;
    }
    // A replayed round counts its matches from zero again.
    if (scene->State.CorrectCount < _matchesSeen * MatchesPerItem) _matchesSeen = 0;
    if (Mode == eMode::Win && UseOwnItems && scene->State.CorrectCount >= (_matchesSeen + 1) * MatchesPerItem) {
        // Counted even if no item turns out to be ready. With MatchesPerItem at 4 the tries come
        // at 4, 8 and 12 matches, and a missed one is not made up.
        _matchesSeen += 1;
        tryItem();
        return;
    }
    if (choosePair()) tap(_first.Get());
}

}  // namespace K7v::Yolkara
