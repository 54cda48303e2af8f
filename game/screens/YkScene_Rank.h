// The rank screen: the pupil's own best above the list of the best scores made on this device,
// for the sub-stage just played (or every sub-stage, opened from the lobby); for a signed-in pupil
// the class ranking of the school service replaces it once it arrives. It opens over the lobby or
// over the result panel and its back button returns to whichever it came from.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

    // One row of the class ranking.
    struct NRankRow {
        int32_t Rank = 0;
        std::string Name;
        int32_t Score = 0;
    };
    struct NClassRanking {
        std::vector<NRankRow> Ranks;  // best first
        std::optional<NRankRow> Me;   // none: the pupil has no score there yet
    };
    using RankingFill = std::function<void(const NClassRanking&)>;
    // Asks the school service for the class ranking of a sub-stage and calls `fill` when it
    // comes; false when there is none to ask (a guest, nobody signed in). Set by the school
    // session; a fill that never comes leaves this device's list.
    static inline std::function<bool(int32_t grade, int32_t stage, int32_t subStage, RankingFill fill)> ClassRanking;

    // The name shown for a guest's rows.
    static inline const std::string GuestName = "게스트";
    // The lobby shows its stage-select panel through this when the rank screen returns to it.
    static inline std::function<void()> ShowLobbyStageSelect;

    NSetting Setting;
    std::vector<engine::Ref<YkListItem_Rank>> RankLst;  // the rows of the last fill

    void initButton(bool lobby) override;
    void InitRankScene();
    // Replaces the rows with the class ranking.
    void ShowClassRanking(const NClassRanking& ranking);
    // Whether the rows shown now are the class ranking.
    bool ShowsClassRanking() const { return _classRanking; }

    // The name on the pupil's rows: the signed-in pupil's (their login until the service has
    // named them), or GuestName.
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
    // One row of the list under `content`, kept in RankLst.
    void addRow(engine::SceneObject& content, int32_t rank, const std::string& id, int32_t score);
    void clearRows();

    bool _classRanking = false;
    // Counts the openings, so that a ranking asked by an earlier one is not shown.
    int32_t _opening = 0;
};

}  // namespace K7v::Yolkara
