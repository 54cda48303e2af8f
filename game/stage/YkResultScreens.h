// What the stage asks of the result panel, the rank screen and the lobby. These screens live
// above the stage (they read its state and call its buttons), so the stage reaches them only
// through these interfaces, which the screens implement.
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
    // Makes ready for drawing what only the panel's opening shows (the filled stars), while the
    // round is played.
    virtual void PrepareAhead() {}
};

class IYkRankScreen {
public:
    virtual ~IYkRankScreen() = default;
    // lobby true: the replay and result buttons are hidden.
    virtual void initButton(bool lobby) = 0;
};

class IYkLobbyScreen {
public:
    virtual ~IYkLobbyScreen() = default;
    // Hides the stage-select popup (the pupil left for the lobby's first page).
    virtual void HideStageSelect() = 0;
    // Refills the nine sub-stage buttons from the catalogue and shows the sub-stage popup.
    virtual void ShowSubStageSelect() = 0;
};

}  // namespace K7v::Yolkara
