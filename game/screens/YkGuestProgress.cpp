// Locks of a fresh catalogue.
#include "game/screens/YkGuestProgress.h"

#include "game/content/YkNetDataCenter.h"

namespace K7v::Yolkara {

// Sets each lock afresh from the three stars that count as cleared: with stars 3, 2, 0 the first
// two sub-stages are open and the third is locked. An empty slot locks the one after it.
void YkGuestProgress::ApplyLocks() {
    for (auto& grade : YkNetDataCenter::StageInfos)
        for (auto& stage : grade)
            for (size_t i = 0; i < stage.size(); ++i)
                if (stage[i]) stage[i]->IsLock = i > 0 && !(stage[i - 1] && stage[i - 1]->StarCount == 3);
}

}  // namespace K7v::Yolkara
