// Locks and stars of a sub-stage button.
#include "game/screens/YkSubStageInfo.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/content/YkNetData_StageInfo.h"

namespace K7v::Yolkara {

// Puts one progress entry on a sub-stage button: the lock decides whether it can be pressed and
// whether the mark shows, the star count how many pictures light up.
void YkSubStageInfo::InitInfo(const YkNetData_StageInfo* netData) {
    if (!netData) return;
    if (engine::Button* button = Button.Get()) button->SetInteractable(!netData->IsLock);
    if (engine::SceneObject* lock = LockMark.Get()) lock->SetActive(netData->IsLock);
    // Stars past the count are dimmed again, so refilling a button drops old ones: a count of 2
    // lights indexes 0 and 1 and dims 2.
    for (size_t i = 0; i < StarImages.size(); ++i)
        if (engine::Image* star = StarImages[i].Get())
            star->SetColor(static_cast<int32_t>(i) < netData->StarCount ? engine::Color{1.0f, 1.0f, 1.0f, 1.0f}
                                                                        : DefaultStarColor);
}

}  // namespace K7v::Yolkara
