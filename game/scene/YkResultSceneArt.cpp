// The result panel and the rank screen.
#include "game/scene/YkResultSceneArt.h"

#include <string>
#include <tuple>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/GridLayoutGroup.h"
#include "game/scene/YkSceneKit.h"
#include "game/screens/YkScene_Rank.h"
#include "game/screens/YkScene_Result.h"
#include "game/screens/YkScreenPlainTemplates.h"
#include "game/stage/YkScene_MainGame.h"

namespace K7v::Yolkara {

using namespace SceneKit;

void YkResultSceneArt::BuildResultPanel(YkScene_MainGame* game, engine::SceneObject* screen) {
    auto& gui = game->GuiSetting;
    engine::SceneObject* result = Full("YkScene_Result", screen);
    AddImage(result, Shade, true);
    auto* panel = result->AddComponent<YkScene_Result>();
    engine::SceneObject* box = Box("Panel", result, 0.0f, 0.0f, 900.0f, 700.0f);
    AddImage(box, Panel);
    auto& setting = panel->Setting;
    for (const auto& [name, label, color, root, grow] :
         {std::tuple{"CrownRoot", "★ ★ ★", Gauge, &setting.CrownRoot, &setting.CrownGrowImage},
          std::tuple{"SkullRoot", "✕", GaugeShadow, &setting.SkullRoot, &setting.SkullGrowImage}}) {
        engine::SceneObject* mark = Box(name, box, 0.0f, 250.0f, 500.0f, 130.0f);
        *grow = AddImage(Full("Grow", mark), color);
        AddText(Full("Mark", mark), label, 96);
        mark->SetActive(false);
        *root = mark;
    }
    for (size_t i = 0; i < setting.Lables.size(); ++i) {
        engine::SceneObject* label = Box(i == 0 ? "LabelClear" : "LabelTimeOut", box, 0.0f, 130.0f, 800.0f, 90.0f);
        AddText(label, i == 0 ? "클리어!" : "시간 종료", 72);
        label->SetActive(false);
        setting.Lables[i] = label;
    }
    gui.ResultScore = AddText(Box("ResultScore", box, 0.0f, 40.0f, 800.0f, 70.0f), "0");
    gui.ResultUseItemCount = AddText(Box("ResultUseItemCount", box, 0.0f, -40.0f, 800.0f, 70.0f), "0");
    gui.ResultRemainTime = AddText(Box("ResultRemainTime", box, 0.0f, -120.0f, 800.0f, 70.0f), "0 : 00");
    engine::Ref<YkScene_Result> panelRef(panel);
    const auto panelCall = [panelRef](void (YkScene_Result::*fn)()) {
        return [panelRef, fn] {
            if (YkScene_Result* p = panelRef.Get()) (p->*fn)();
        };
    };
    int32_t column = -1;
    for (const auto& [name, label, fn] : {std::tuple{"ExitButton", "나가기", &YkScene_Result::OnClick_Exit},
                                          std::tuple{"RankButton", "순위", &YkScene_Result::OnClick_Rank},
                                          std::tuple{"ReplayButton", "다시하기", &YkScene_Result::OnClick_Replay}}) {
        engine::SceneObject* b = Box(name, box, 280.0f * static_cast<float>(column++), -260.0f, 240.0f, 100.0f);
        AddImage(b, Shade, true);
        AddText(Full("Label", b), label, 40);
        AddButton(b, panelCall(fn));
    }
    result->SetActive(false);
    gui.YkScene_Result = panel;
}

YkScene_Rank* YkResultSceneArt::BuildRankScreen(engine::SceneObject* canvas) {
    engine::SceneObject* screen = Full("YkScene_Rank", canvas);
    AddImage(screen, Backdrop, true);
    auto* rank = screen->AddComponent<YkScene_Rank>();
    auto& setting = rank->Setting;
    setting.ListItem = YkScreenPlainTemplates::RankListItem();
    engine::SceneObject* mine = Box("MyInfo", screen, 0.0f, 420.0f, 1200.0f, 90.0f);
    AddImage(mine, Panel);
    setting.MyRank = AddText(Box("MyRank", mine, -450.0f, 0.0f, 200.0f, 80.0f), "");
    setting.MyID = AddText(Box("MyID", mine, 0.0f, 0.0f, 500.0f, 80.0f), "");
    setting.MyScore = AddText(Box("MyScore", mine, 450.0f, 0.0f, 300.0f, 80.0f), "");
    engine::SceneObject* scroll = Box("ScrollView", screen, 0.0f, -40.0f, 1200.0f, 760.0f);
    setting.ScrollViewGo = scroll;
    engine::SceneObject* content = Box("Content", scroll, 0.0f, 0.0f, 1200.0f, 760.0f);
    auto* grid = content->AddComponent<engine::GridLayoutGroup>();
    grid->CellSize = {1200.0f, 80.0f};
    grid->Constraint = engine::GridLayoutGroup::eConstraint::FixedColumnCount;
    grid->ConstraintCount = 1;
    setting.ContentGo = content;
    engine::Ref<YkScene_Rank> ref(rank);
    const auto call = [ref](void (YkScene_Rank::*fn)()) {
        return [ref, fn] {
            if (YkScene_Rank* r = ref.Get()) (r->*fn)();
        };
    };
    int32_t row = 0;
    for (const auto& [name, label, fn, slot] :
         {std::tuple{"Exit", "뒤로", &YkScene_Rank::OnClick_Back, &setting.Exit},
          std::tuple{"Replay", "다시하기", &YkScene_Rank::OnClick_Replay, &setting.Replay},
          std::tuple{"Result", "결과", &YkScene_Rank::OnClick_Result, &setting.Result}}) {
        engine::SceneObject* b = Box(name, screen, 800.0f, 300.0f - 140.0f * static_cast<float>(row++), 220.0f, 100.0f);
        AddImage(b, Panel, true);
        AddText(Full("Label", b), label, 40);
        *slot = AddButton(b, call(fn));
    }
    screen->SetActive(false);
    return rank;
}

}  // namespace K7v::Yolkara
