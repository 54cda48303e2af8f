// The game's command line: every option the game understands, described once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "game/scene/YkStageBot.h"
#include "game/stage/YkStageItem.h"

namespace yolkara::app {

struct Screenshot {
    std::string File;
    double At = 0.0;  // seconds of game time
};

struct GameOptions {
    bool Headless = false;
    std::optional<int64_t> Frames;
    std::optional<double> Seconds;
    std::optional<uint32_t> Seed;
    int32_t WindowWidth = 1280;
    int32_t WindowHeight = 720;
    bool Fullscreen = false;
    bool WindowSizeGiven = false;  // --window was given: it sizes headless screenshots too
    // --renderer: who draws the window (auto: the graphics card, or the processor without one).
    enum class eRenderer : int32_t { Auto = 0, Gpu = 1, Software = 2 };
    eRenderer Renderer = eRenderer::Auto;
    // In the order given; each --at applies to the --screenshot before it.
    std::vector<Screenshot> Screenshots;
    std::string Demo;
    // --dump-boards GRADE STAGE SUBSTAGE
    struct Choice {
        int32_t Grade = 0;
        int32_t Stage = 0;
        int32_t SubStage = 0;
    };
    std::optional<Choice> DumpBoards;
    // --stage GRADE STAGE SUBSTAGE: start in that sub-stage as a guest.
    std::optional<Choice> Stage;
    // --autoplay[=win|idle|miss]; unset: nobody plays.
    std::optional<K7v::Yolkara::YkStageBot::eMode> Autoplay;
    // --item NAME@SECONDS (repeatable): the bot presses that item at the first moment from then
    // on that the item takes a press; with any of them the bot uses no items of its own.
    struct ItemPress {
        K7v::Yolkara::YkStageItem::eItemType Item = K7v::Yolkara::YkStageItem::eItemType::BonusScore;
        double At = 0.0;  // seconds of game time
    };
    std::vector<ItemPress> Items;
    // --then rank|replay|exit: the result panel's button pressed a second after it opens.
    K7v::Yolkara::YkStageBot::eResultButton Then = K7v::Yolkara::YkStageBot::eResultButton::None;
    // The bot presses the pause or the help button at this game time (negative: never).
    double PauseAt = -1.0;
    double HelpAt = -1.0;
    bool Summary = false;
    // --guest: the bot goes through the splash and the lobby as a guest.
    bool Guest = false;
    // --sign-in LOGIN: the bot signs in (the password comes from YOLKARA_PASSWORD).
    std::string SignIn;
    // --server URL: the school service's address, in place of the one in the settings file.
    std::string Server;
    // yolkara://launch?uuid=KEY: a launch link from the school's page; it signs the pupil in.
    std::string LaunchLink;
    // --pick GRADE STAGE SUBSTAGE: what the lobby bot chooses.
    std::optional<Choice> Pick;
    // --tutorial=ok|cancel: the bot answers the tutorial's question; empty: it is skipped.
    std::string Tutorial;
    // --open info|options|soon|notepad: the lobby bot opens that panel for a while on its way.
    std::string Open;
    // --fps: the frame-rate read-out is shown.
    bool Fps = false;
    std::string QuestionsFile;  // empty: the built question cache
};

// Reads GRADE STAGE SUBSTAGE (3-6, 1-6, 1-9); an error text or empty.
std::string ReadChoice(const std::vector<std::string>& values, GameOptions::Choice& out);

void DescribeGameOptions(CommandLine& cli, GameOptions& options);

}  // namespace yolkara::app
