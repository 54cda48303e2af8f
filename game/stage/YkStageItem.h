// Items beside the board: double score, stopped timer, hint; stocks, cool-downs and the use count.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "framework/runtime/KEventHandler.h"
#include "game/stage/YkBaseObject.h"
#include "game/stage/YkRound.h"

namespace engine {
class Image;
class SceneObject;
class Text;
}  // namespace engine

namespace K7v::Yolkara {

class YkStageItem : public YkBaseObject {
public:
    using eItemType = YkRound::eItemType;

    // Set in the scene. Two uses of five seconds each, fifteen seconds apart: a pupil feels
    // every item (five seconds covers two or three matches, doubled; or a board turn's worth of
    // held time), yet even all six uses together hold the five-minute clock for no more than
    // ten seconds and cannot carry a round on their own. The cool-down keeps one item from
    // being chained into a permanent effect.
    int32_t BaseItemCount = 2;
    float CoolTime = 15.0f;
    float Duration = 5.0f;
    engine::Ref<engine::Text> ItemCountText;       // optional
    engine::Ref<engine::Image> ItemDurationImage;  // optional
    engine::Ref<engine::SceneObject> EffectRoot;   // optional
    // Greyed once the uses are spent, so a pupil sees at a glance what is left; a press still
    // takes its click sound, as with any spent item.
    engine::Ref<engine::Image> ItemIconImage;   // optional
    engine::Ref<engine::Image> ItemCountImage;  // optional: the badge behind the count

    static constexpr engine::Color UsedUpTint{0.42f, 0.42f, 0.46f, 0.75f};

    // Uses of all items in the current stage, for the result panel.
    static inline int32_t UseItemCount = 0;

    int32_t CurrentItemCount() const { return _itemCount; }
    void SetCurrentItemCount(int32_t count) {
        _itemCount = count;
        showCount();
    }
    float RemainingCoolTime() const { return _coolTime; }
    float RemainingDuration() const { return _duration; }

    // Bound to the item's button with its type number.
    void OnSelectItem(int32_t index);
    void OnMainGameStart();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void showCount();
    void showCoolTime();

    int32_t _itemCount = 0;
    float _coolTime = 0.0f;
    float _duration = 0.0f;
    std::function<void()> _updater;
    eItemType _type = eItemType::BonusScore;
    KEventHandle _startHandle;
};

}  // namespace K7v::Yolkara
