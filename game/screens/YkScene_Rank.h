// The rank screen: the pupil's own best above the list of the best scores made on this device,
// for the sub-stage just played (or every sub-stage, opened from the lobby). It opens over the
// lobby or over the result panel and its back button returns to whichever it came from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "framework/runtime/KScene.h"
#include "game/stage/YkResultScreens.h"

namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

namespace K7v::Yolkara {

class YkListItem_Rank;

class YkScene_Rank : public KScene, public IYkRankScreen {
public:
    struct NSetting {
        engine::TemplatePtr ListItem;  // one list row, carrying a YkListItem_Rank
        engine::Ref<engine::SceneObject> ScrollViewGo;
        engine::Ref<engine::SceneObject> ContentGo;  // parent of the rows
        engine::Ref<engine::Text> MyID;
        engine::Ref<engine::Text> MyRank;
        engine::Ref<engine::Text> MyScore;
        engine::Ref<engine::Button> Exit;
        engine::Ref<engine::Button> Replay;
        engine::Ref<engine::Button> Result;
    };

    // The name shown for a guest's rows.
    static inline const std::string GuestName = "게스트";
    // The lobby shows its stage-select panel through this when the rank screen returns to it.
    static inline std::function<void()> ShowLobbyStageSelect;

    NSetting Setting;
    std::vector<engine::Ref<YkListItem_Rank>> RankLst;  // the rows of the last fill

    void initButton(bool lobby) override;
    void InitRankScene();

    // The name on the pupil's rows: the signed-in pupil's, or GuestName.
    static std::string PupilName();

    void OnClick_Back();
    void OnClick_Replay();
    void OnClick_Result() {}

protected:
    void OnEnable() override;

private:
    // rank 0: no result yet, shown as "-".
    void initMyInfo(int32_t rank, int32_t score, const std::string& id);
    void initRankList();
};

}  // namespace K7v::Yolkara
