// What the stage asks of the result panel and the rank screen. Both screens live above the
// stage (they read its state and call its buttons), so the stage reaches them only through
// these two interfaces, which the screens implement.
#pragma once

namespace K7v::Yolkara {

class IYkResultPanel {
public:
    virtual ~IYkResultPanel() = default;
    // Shows crown or skull and updates the stars and locks of the catalogue.
    virtual void SetResult(bool isSuccess) = 0;
    // A button of the panel has been pressed and its step is running.
    virtual bool IsSelectButton() const = 0;
    virtual void ResetSelectButton() = 0;
};

class IYkRankScreen {
public:
    virtual ~IYkRankScreen() = default;
    // lobby true: the replay and result buttons are hidden.
    virtual void initButton(bool lobby) = 0;
};

}  // namespace K7v::Yolkara
