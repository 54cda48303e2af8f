// The items' uses: refusals, the stock, the effect and its per-frame step.
#include "game/stage/YkStageItem.h"

#include <algorithm>
#include <string>

#include "engine/core/ProcessReset.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/stage/YkBase.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageQuiz.h"
#include "game/stage/YkStageQuizBlock.h"

namespace K7v::Yolkara {

namespace {
// Runs one item button: a press that passes the refusals takes one from the stock, starts the
// cool-down and hands the effect to the scene. Update then drains the times on the stage's scaled
// clock, so they stand still while its TimeScale is 0, and keeps the glow only as long as the
// round reports the effect. OnMainGameStart restores the stock, once on waking and again at each
// start event. UseItemCount is shared by all items, and each one zeroes it there.
const bool s_resetRegistered =
    engine::ProcessReset::RegisterInitial("YkStageItem use count", YkStageItem::UseItemCount);
}  // namespace

namespace {
void Show(const engine::Ref<engine::SceneObject>& obj, bool shown) {
    if (engine::SceneObject* o = obj.Get(); o && o->ActiveSelf() != shown) o->SetActive(shown);
}
}  // namespace

void YkStageItem::Awake() {
    // The handler holds a Ref and looks it up at each call, so an event that finds the item gone
    // does nothing.
    engine::Ref<YkStageItem> self(this);
    _startHandle = KEventHandler::RegisterEvent(YkScene_MainGame::OnMainGameStart, [self] {
        if (YkStageItem* item = self.Get()) item->OnMainGameStart();
    });
    OnMainGameStart();
}

void YkStageItem::OnDestroy() {
    KEventHandler::UnregisterEvent(YkScene_MainGame::OnMainGameStart, _startHandle);
    Show(EffectRoot, false);
}

void YkStageItem::showCount() {
    // SetCurrentItemCount stores what it is given, so the stock can be negative; it then shows as
    // "0" and greyed.
    if (engine::Text* t = ItemCountText.Get()) t->SetText(std::to_string(std::max(_itemCount, 0)));
    const bool usable = _itemCount > 0;
    for (const auto* image : {&ItemIconImage, &ItemCountImage})
        if (engine::Image* i = image->Get()) i->SetColor(usable ? engine::Color::White() : UsedUpTint);
}

void YkStageItem::showCoolTime() {
    // The fill is the share of the cool-down still to wait: 6 s left of 15 gives 0.4. A CoolTime
    // of 0 gives an empty fill instead of a division by zero.
    if (engine::Image* i = ItemDurationImage.Get())
        i->SetFillAmount(CoolTime > 0.0f ? std::max(_coolTime / CoolTime, 0.0f) : 0.0f);
}

void YkStageItem::OnMainGameStart() {
    Show(EffectRoot, false);
    _itemCount = std::max(BaseItemCount, 0);
    _coolTime = 0.0f;
    _duration = 0.0f;
    _updater = nullptr;
    showCount();
    showCoolTime();
    UseItemCount = 0;
}

void YkStageItem::OnSelectItem(int32_t index) {
    YkBase::PlayEffect(YkBase::ItemClickSoundFileName, 0.9f);
    if (index < 0 || index >= static_cast<int32_t>(eItemType::Max)) return;
    if (!YkStageQuizBlock::s_canClick || _coolTime > 0.0f) return;
    YkScene_MainGame* scene = Scene_MainGame();
    if (scene && scene->Round().IsOver()) return;
    if (_itemCount <= 0) {
        _itemCount = 0;
        return;
    }
    _itemCount -= 1;
    _coolTime = CoolTime;
    _duration = Duration;
    showCount();
    UseItemCount += 1;
    Show(EffectRoot, true);

    // Kept for Update, which asks the round about this type to decide whether the glow stays.
    _type = static_cast<eItemType>(index);
    // The effect itself belongs to the round, which ends it after Duration or with the round.
    if (scene) scene->UseItem(_type, Duration);
    _updater = [this] {
        _coolTime -= YkScene_MainGame::DeltaTime;
        showCoolTime();
        if (_coolTime <= 0.0f) {
            _coolTime = 0.0f;
            _updater = nullptr;
        }
    };
}

void YkStageItem::Update() {
    if (_updater) _updater();
    // The glow shows while the round runs this item's effect.
    if (engine::SceneObject* glow = EffectRoot.Get(); glow && glow->ActiveSelf()) {
        YkScene_MainGame* scene = Scene_MainGame();
        if (!scene || !scene->Round().IsItemOn(_type)) {
            glow->SetActive(false);
            // The round can end the effect early, so the remaining time is dropped with the glow.
            _duration = 0.0f;
        }
    }
    // This count only feeds RemainingDuration; reaching 0 here does not end the effect.
    if (_duration > 0.0f) _duration = std::max(_duration - YkScene_MainGame::DeltaTime, 0.0f);
}

}  // namespace K7v::Yolkara
