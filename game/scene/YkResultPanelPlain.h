// A plain result panel for the stage screen: success or failure in words, the stars earned and
// the next sub-stage unlocked in the session's progress, and the exit, rank and replay buttons.
#pragma once

#include "engine/core/Ref.h"
#include "framework/runtime/KScene.h"
#include "game/stage/YkResultScreens.h"

namespace engine {
class Text;
}

namespace K7v::Yolkara {

class YkResultPanelPlain : public KScene, public IYkResultPanel {
public:
    engine::Ref<engine::Text> Title;
    engine::Ref<engine::Text> Stars;

    void SetResult(bool isSuccess) override;
    bool IsSelectButton() const override { return _isSelect; }
    void ResetSelectButton() override { _isSelect = false; }

    void OnClick_Exit();
    void OnClick_Rank();
    void OnClick_Replay();

    // Stars of a stage: 3 on success, else by the share of correct matches.
    static int32_t StarsFor(bool isSuccess, int32_t correct, int32_t allAnswers);

protected:
    // A panel inside the stage screen: showing it does not make it the current screen.
    void OnEnable() override {}

private:
    bool select();
    bool _isSelect = false;
};

}  // namespace K7v::Yolkara
