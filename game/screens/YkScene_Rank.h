// The rank screen: the pupil's own row above a list of sample rows. It opens over the lobby or
// over the result panel and its back button returns to whichever it came from.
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

    // There is no rank service yet: the pupil's row and every list row show this name.
    static inline const std::string SampleName = "욜카라";
    static constexpr int32_t SampleRank = 1;
    static constexpr int32_t SampleScore = 999999;
    static constexpr int32_t RowCount = 99;
    // The lobby shows its stage-select panel through this when the rank screen returns to it.
    static inline std::function<void()> ShowLobbyStageSelect;

    NSetting Setting;
    std::vector<engine::Ref<YkListItem_Rank>> RankLst;  // the rows of the last fill

    void initButton(bool lobby) override;
    void InitRankScene();

    void OnClick_Back();
    void OnClick_Replay();
    void OnClick_Result() {}

protected:
    void OnEnable() override;

private:
    void initMyInfo(int32_t rank, int32_t score, const std::string& id);
    void initRankList();
};

}  // namespace K7v::Yolkara
