// The game: parses the command line, builds the engine and runs it in a window or headless.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/DemoUi.h"
#include "app/GameContent.h"
#include "app/GameOptions.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RunLoop.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/platform/SdlWindow.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiRenderSystem.h"
#include "framework/runtime/KMainThreadAwaiter.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkNetDataCenter.h"
#include "game/content/YkNetData_Quiz.h"
#include "game/content/YkNetData_StageInfo.h"
#include "game/scene/YkGameSceneBuilder.h"
#include "game/scene/YkLobbyBot.h"
#include "game/scene/YkStageBot.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "game/screens/YkRankBook.h"
#include "game/screens/YkScene_Lobby.h"
#include "game/server/DeepLinkManager.h"
#include "game/server/NetworkManager.h"
#include "game/server/YkReportOutbox.h"
#include "game/server/YkSchoolSession.h"
#include "game/stage/YkBoardPreview.h"
#include "game/stage/YkScene_MainGame.h"
#include "game/stage/YkStageItem.h"
#include "game/stage/YkStageQuiz.h"

namespace {

constexpr double FixedStep = 1.0 / 60.0;
// A stalled window (dragged, minimised) must not hand the game one enormous frame.
constexpr double MaxRealStep = 0.1;

// Headless screenshots are drawn at the reference size of the canvas unless --window says otherwise.
constexpr int32_t ShotWidth = 1920;
constexpr int32_t ShotHeight = 1080;
// A headless run with screenshots and no frame limit ends after its last picture; this bounds
// it when game time stands still (a time scale of 0) and that picture never comes.
constexpr double MaxShotWaitSeconds = 600.0;

// Prints what the renderer wrote; false when a picture could not be written.
bool ReportCaptures(engine::SdlRenderer& renderer) {
    bool ok = true;
    for (const auto& [file, error] : renderer.TakeCaptureResults()) {
        if (error.empty()) {
            std::printf("yolkara: wrote %s\n", file.c_str());
        } else {
            std::fprintf(stderr, "yolkara: %s: %s\n", file.c_str(), error.c_str());
            ok = false;
        }
    }
    return ok;
}

const char* RoleName(K7v::Yolkara::eBlockType role) {
    switch (role) {
        case K7v::Yolkara::eBlockType::Trap:
            return "trap";
        case K7v::Yolkara::eBlockType::Ice:
            return "ice";
        case K7v::Yolkara::eBlockType::IceNeighbor:
            return "iceNeighbor";
        default:
            return "none";
    }
}

// --dump-boards: the boards of one grade, stage and sub-stage as JSON on standard output.
int DumpBoards(const yolkara::app::GameOptions::Choice& choice) {
    using namespace K7v::Yolkara;
    YkNetDataCenter::InitDatas();
    nlohmann::ordered_json out;
    out["grade"] = choice.Grade;
    out["stage"] = choice.Stage;
    out["subStage"] = choice.SubStage;
    out["boards"] = nlohmann::ordered_json::array();
    try {
        for (const YkPreviewBoard& b :
             PreviewBoards(static_cast<eGrade>(choice.Grade), choice.Stage, choice.SubStage)) {
            nlohmann::ordered_json board;
            board["board"] = b.Index;
            board["columns"] = b.Columns;
            board["rows"] = b.Rows;
            board["instruction"] = b.Instruction;
            board["answerCount"] = b.AnswerCount;
            board["traps"] = b.TrapBlockCount;
            board["ice"] = b.IceBlockCount;
            board["cells"] = nlohmann::ordered_json::array();
            for (const YkPreviewCell& c : b.Cells) {
                nlohmann::ordered_json cell;
                cell["cell"] = c.Cell;
                if (c.Empty) {
                    cell["type"] = "empty";
                } else {
                    cell["type"] = c.IsExpression ? "expression" : "answer";
                    cell["face"] = c.Face;
                    cell["role"] = RoleName(c.Role);
                    cell["partner"] = c.Partner;
                }
                board["cells"].push_back(std::move(cell));
            }
            board["accepts"] = nlohmann::ordered_json::array();
            for (const auto& [expression, answer] : b.Accepts) board["accepts"].push_back({expression, answer});
            out["boards"].push_back(std::move(board));
        }
    } catch (const YkQuestionQueueEmpty&) {
        std::fprintf(stderr, "yolkara: grade %d stage %d holds too few questions for its boards\n", choice.Grade,
                     choice.Stage);
        return 1;
    }
    std::puts(out.dump(2).c_str());
    return 0;
}

// The stage started from the command line, and what the summary reads back from it.
struct StageRun {
    yolkara::app::GameOptions::Choice Choice;
    engine::Ref<K7v::Yolkara::YkScene_MainGame> MainGame;
    engine::Ref<K7v::Yolkara::YkStageQuiz> Board;
    engine::Ref<K7v::Yolkara::YkStageBot> Bot;
    engine::Ref<K7v::Yolkara::YkLobbyBot> LobbyBot;
    bool FromLobby = false;
};

// The stage bot of a run; `lobby`: the round is reached through the lobby, which ends the run.
void AddStageBot(const yolkara::app::GameOptions& o, const K7v::Yolkara::YkStageScene& scene, StageRun& run,
                 bool lobby) {
    using namespace K7v::Yolkara;
    {
        auto* bot = engine::CreateObject("YkStageBot")->AddComponent<YkStageBot>();
        bot->Mode = o.Autoplay.value_or(YkStageBot::eMode::Idle);
        bot->UseOwnItems = o.Items.empty();
        for (const auto& press : o.Items) bot->ItemPresses.push_back({static_cast<int32_t>(press.Item), press.At});
        bot->Then = o.Then;
        bot->PauseAt = o.PauseAt;
        bot->HelpAt = o.HelpAt;
        // With screenshots the run ends after the last one, which may come after the round.
        bot->QuitWhenFinished =
            o.Headless && o.Screenshots.empty() && (!lobby || o.Then != YkStageBot::eResultButton::Exit);
        bot->Seed(o.Seed.value_or(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())));
        for (size_t i = 0; i < scene.Items.size(); ++i) bot->Items[i] = scene.Items[i];
        run.Bot = bot;
    }
}

void BuildStageScene(const yolkara::app::GameOptions& o, const engine::TextAssetPtr& questions, StageRun& run) {
    using namespace K7v::Yolkara;
    const auto& c = *o.Stage;
    YkStageScene scene = YkStageSceneBuilder::Build({c.Grade, c.Stage, c.SubStage}, questions, !o.Headless);
    YkScene_MainGame::s_quitOnLeave = true;
    run.Choice = c;
    run.MainGame = scene.MainGame;
    run.Board = scene.Board;
    // A headless stage always has a bot, if only an idle one, so that the run ends with the round.
    if (o.Autoplay || o.Headless || !o.Items.empty() || o.Then != YkStageBot::eResultButton::None)
        AddStageBot(o, scene, run, false);
}

// The game as it ships, from the lobby; with --guest or --sign-in a bot goes through it.
void BuildLobbyScene(const yolkara::app::GameOptions& o, const engine::TextAssetPtr& questions, StageRun& run) {
    using namespace K7v::Yolkara;
    YkGameScene scene = YkGameSceneBuilder::Build(questions, !o.Headless);
    run.MainGame = scene.Stage.MainGame;
    run.Board = scene.Stage.Board;
    if (o.Pick) run.Choice = *o.Pick;
    if (o.Fps) YkGameSceneBuilder::AddFpsReadOut();
    // A pupil's best scores stay on this device; a bot's rounds are not the pupil's and stay in memory.
    // A launch link with a pick is a bot's run too: the link signs it in.
    if (!o.Guest && o.SignIn.empty() && (o.LaunchLink.empty() || !o.Pick)) {
        YkRankBook::Open(engine::Application::DataPath() / YkRankBook::FileName);
        return;
    }
    AddStageBot(o, scene.Stage, run, true);
    auto* lobbyBot = engine::CreateObject("YkLobbyBot")->AddComponent<YkLobbyBot>();
    lobbyBot->Guest = o.Guest;
    lobbyBot->SignIn = o.SignIn;
    if (const char* password = std::getenv("YOLKARA_PASSWORD")) lobbyBot->Password = password;
    if (o.Pick) {
        lobbyBot->Grade = o.Pick->Grade;
        lobbyBot->Stage = o.Pick->Stage;
        lobbyBot->SubStage = o.Pick->SubStage;
    }
    lobbyBot->Tutorial = o.Tutorial == "ok"       ? YkLobbyBot::eTutorial::Ok
                         : o.Tutorial == "cancel" ? YkLobbyBot::eTutorial::Cancel
                                                  : YkLobbyBot::eTutorial::Skip;
    lobbyBot->Visit = o.Open == "info"      ? YkLobbyBot::eVisit::Info
                      : o.Open == "options" ? YkLobbyBot::eVisit::Options
                      : o.Open == "soon"    ? YkLobbyBot::eVisit::ComingSoon
                      : o.Open == "notepad" ? YkLobbyBot::eVisit::NotePad
                                            : YkLobbyBot::eVisit::None;
    lobbyBot->StageBot = run.Bot;
    lobbyBot->QuitWhenDone = o.Headless && o.Screenshots.empty() && o.Then == YkStageBot::eResultButton::Exit;
    run.LobbyBot = lobbyBot;
}

// The school session as it stood at the end; never its key.
void AddSessionSummary(nlohmann::ordered_json& out) {
    using K7v::Yolkara::NetworkManager;
    out["signedIn"] = NetworkManager::isLogin;
    out["isGuest"] = NetworkManager::isLogin ? NetworkManager::isGuestLogin : K7v::Yolkara::YkNetDataCenter::IsGuest;
    out["userNo"] = NetworkManager::userNo;
    out["pendingReports"] = NetworkManager::PendingReports();
    out["blocked"] = NetworkManager::BlockedShown;
}

void PrintSummary(const StageRun& run, const engine::Engine& engine) {
    using namespace K7v::Yolkara;
    nlohmann::ordered_json out;
    out["grade"] = run.Choice.Grade;
    out["stage"] = run.Choice.Stage;
    out["subStage"] = run.Choice.SubStage;
    const YkScene_MainGame* game = run.MainGame.Get();
    // A round is over once its result panel is shown; leaving from that panel keeps the result.
    const YkStageBot* bot = run.Bot.Get();
    const bool finished = game && game->RunRecord().Finished && (game->IsResultShown() || (bot && bot->SawResult()));
    const bool success = finished && game->RunRecord().Success;
    out["result"] = !finished ? "unfinished" : success ? "success" : "timeout";
    out["score"] = game ? game->State.Score : 0;
    out["correctCount"] = game ? game->State.CorrectCount : 0;
    out["comboPeak"] = game ? game->RunRecord().ComboPeak : 0;
    out["feverCount"] = game ? game->RunRecord().FeverCount : 0;
    out["itemsUsed"] = YkStageItem::UseItemCount;
    out["timeLeft"] = game ? std::round(static_cast<double>(game->State.Timer) * 100.0) / 100.0 : 0.0;
    const auto& row =
        YkNetDataCenter::StageInfos[static_cast<size_t>(run.Choice.Grade)][static_cast<size_t>(run.Choice.Stage - 1)];
    const auto& info = row[static_cast<size_t>(run.Choice.SubStage - 1)];
    out["stars"] = finished && info ? info->StarCount : 0;
    const bool hasNext = run.Choice.SubStage < YkNetDataCenter::MaxSubStage;
    const auto& next = hasNext ? row[static_cast<size_t>(run.Choice.SubStage)] : info;
    out["nextUnlocked"] = success && hasNext && next && !next->IsLock;
    out["frames"] = engine.FrameCount();
    if (run.FromLobby) {
        out["screen"] = YkLobbyBot::VisibleScreen();
        nlohmann::ordered_json catalogue = nlohmann::ordered_json::array();
        for (int32_t i = 0; i < YkNetDataCenter::MaxSubStage; ++i) {
            const auto& entry = row[static_cast<size_t>(i)];
            nlohmann::ordered_json e;
            e["subStage"] = i + 1;
            e["locked"] = entry ? entry->IsLock : true;
            e["stars"] = entry ? entry->StarCount : 0;
            catalogue.push_back(std::move(e));
        }
        out["catalogue"] = std::move(catalogue);
        AddSessionSummary(out);
    }
    std::puts(out.dump().c_str());
}

// Where a plain start-up stands: the screen on top after the run's frames.
void PrintStartSummary(const engine::Engine& engine) {
    nlohmann::ordered_json out;
    out["screen"] = K7v::Yolkara::YkLobbyBot::VisibleScreen();
    out["frames"] = engine.FrameCount();
    AddSessionSummary(out);
    std::puts(out.dump().c_str());
}

// Opens the window or, for a headless run with screenshots, an off-screen target, and drives the
// engine through the run loop until a stop condition holds.
int Run(engine::Engine& engine, const yolkara::app::GameOptions& o) {
    engine::RunLoopOptions loopOptions;
    loopOptions.Clock = o.Headless ? engine::eRunClock::Fixed : engine::eRunClock::Real;
    loopOptions.FixedStep = FixedStep;
    loopOptions.MaxStep = MaxRealStep;
    // Without vsync (a software renderer) a window would draw as fast as the processor allows.
    loopOptions.MaxFrameRate = 60.0;
    loopOptions.MaxFrames = o.Frames;
    // Both clocks count --seconds in unscaled time; --frames wins when both are given.
    if (!o.Frames) loopOptions.MaxSeconds = o.Seconds;
    const bool limited = o.Frames || o.Seconds;
    if (o.Headless && !limited && !o.Screenshots.empty()) {
        loopOptions.StopAfterLastCapture = true;
        loopOptions.MaxSeconds = MaxShotWaitSeconds;
    }

    engine::SdlWindow window;
    std::unique_ptr<engine::SdlRenderer> renderer;
    std::string error;
    if (!o.Headless) {
        // Without --window the first window fits the display it opens on.
        if (!window.Open("Yolkara", o.WindowSizeGiven ? o.WindowWidth : 0, o.WindowSizeGiven ? o.WindowHeight : 0,
                         o.Fullscreen)) {
            std::fprintf(stderr, "yolkara: %s; to play without a screen, use --headless\n", window.Error().c_str());
            return 1;
        }
        // Escape pauses a round (and resumes it), closes the lobby's top popup, and only with
        // neither closes the window.
        window.OnEscape = [] {
            return K7v::Yolkara::YkScene_MainGame::OnBackKey() || K7v::Yolkara::YkScene_Lobby::OnBackKey();
        };
        // The close button asks first during a round; the lobby and the result panel close at once.
        window.OnClose = [] { return K7v::Yolkara::YkScene_MainGame::OnCloseRequest(); };
        using Choice = yolkara::app::GameOptions::eRenderer;
        using Driver = engine::SdlRenderer::eDriver;
        const Driver driver = o.Renderer == Choice::Gpu        ? Driver::Gpu
                              : o.Renderer == Choice::Software ? Driver::Software
                                                               : Driver::Auto;
        renderer = engine::SdlRenderer::ForWindow(window.Native(), error, driver);
        if (renderer) {
            engine::Screen::SetSize(renderer->Width(), renderer->Height());
            engine::Log::Info("yolkara: " + renderer->Description());
        } else
            engine::Log::Warning("yolkara: " + error + "; the window stays empty");
    } else if (!o.Screenshots.empty()) {
        renderer = engine::SdlRenderer::Offscreen(o.WindowSizeGiven ? o.WindowWidth : ShotWidth,
                                                  o.WindowSizeGiven ? o.WindowHeight : ShotHeight, error);
        if (!renderer) {
            std::fprintf(stderr, "yolkara: %s\n", error.c_str());
            return 1;
        }
    }
    auto& render = engine::UiRenderSystem::Current();
    render.SetRenderer(renderer.get());
    // A window shows the last frame until told otherwise: a still screen is not drawn again.
    render.SkipUnchangedFrames = window.IsOpen();

    engine::RunLoop loop(engine, loopOptions);
    for (const auto& shot : o.Screenshots) loop.CaptureAt(shot.File, shot.At);
    if (window.IsOpen()) loop.PumpEvents = [&window] { return window.PumpEvents(); };
    bool ok = true;
    loop.BeforeFrame = [&](const engine::FramePlan& plan) {
        // A hidden or minimised window draws nothing, unless a picture of the frame is wanted.
        const bool seen = !window.IsOpen() || window.IsShown() || !plan.Captures.empty();
        render.SetDrawing(renderer && plan.Draw && seen);
        if (!plan.Captures.empty()) render.Invalidate();
        for (const auto& capture : plan.Captures) {
            if (renderer) {
                renderer->CaptureNextFrame(capture.Name);
            } else {
                std::fprintf(stderr, "yolkara: %s: nothing draws in this window\n", capture.Name.c_str());
                ok = false;
            }
        }
    };
    loop.AfterFrame = [&](const engine::FramePlan&) {
        if (renderer) ok = ReportCaptures(*renderer) && ok;
        // While the school service is asked, a headless run goes no faster than a window, so that
        // its answer comes after as much game time as a pupil would wait, not after minutes of it.
        if (o.Headless && K7v::Yolkara::NetworkManager::RequestsInFlight > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(FixedStep));
    };
    const engine::RunResult ran = loop.Run();
    // What a window's frames cost, for the windowed benchmark (bench/windowed_round.sh).
    if (o.Summary && window.IsOpen())
        std::fprintf(stderr, "yolkara: %lld frames in %.2f s, %lld drawn, %lld over their share of the frame rate\n",
                     static_cast<long long>(ran.Frames), ran.Seconds, static_cast<long long>(render.DrawnFrames()),
                     static_cast<long long>(ran.SlowFrames));

    // A window closed before its pictures only fails a run that was meant to reach them.
    if (loop.PendingCaptures() > 0 && (o.Headless || limited)) {
        std::fprintf(stderr, "yolkara: the run ended before every screenshot's time\n");
        ok = false;
    }
    render.SetRenderer(nullptr);
    renderer.reset();
    window.Close();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    yolkara::app::GameOptions options;
    yolkara::app::CommandLine cli("yolkara", "Yolkara: arithmetic practice for pupils of grades 3 to 6.");
    yolkara::app::DescribeGameOptions(cli, options);
    if (!cli.Parse(args)) {
        std::fprintf(stderr, "yolkara: %s\nTry 'yolkara --help' for the options.\n", cli.Error().c_str());
        return 2;
    }
    if (cli.HelpRequested()) {
        std::fputs(cli.Usage().c_str(), stdout);
        return 0;
    }
    engine::Application::SetName("yolkara");
    engine::Application::SetArguments(args);

    engine::Engine engine(engine::EngineOptions{options.Seed.value_or(0), options.Headless});
    // A seeded run repeats exactly: the framework's shuffles have a generator of their own.
    if (options.Seed) K7v::KUtil::SeedRandom(*options.Seed);
    K7v::KMainContextUtil::Install();
    // The game refuses to start without its content or its questions, naming what it looked for.
    std::string contentError;
    if (!yolkara::app::MountGameContent(yolkara::app::GameDataFolder(), contentError)) {
        std::fprintf(stderr, "yolkara: %s\n", contentError.c_str());
        return 1;
    }

    engine::TextAssetPtr questions;
    if (options.Demo.empty()) {
        std::string error;
        questions = yolkara::app::LoadQuestionCache(options.QuestionsFile, error);
        if (!questions) {
            std::fprintf(stderr, "yolkara: %s\n", error.c_str());
            return 1;
        }
    }
    if (options.DumpBoards) return DumpBoards(*options.DumpBoards);
    {
        using namespace K7v::Yolkara;
        NNetworkSettings settings = NetworkManager::ReadSettings();
        if (!options.Server.empty()) settings.ServerUrl = options.Server;
        NetworkManager::Configure(settings);
        if (NetworkManager::IsConfigured())
            NetworkManager::OpenOutbox(engine::Application::DataPath() / YkReportOutbox::FileName);
        InstallSchoolSession();
        if (!options.LaunchLink.empty()) DeepLinkManager::HandleLaunchLink(options.LaunchLink);
    }
    StageRun stageRun;
    std::string first = "Game";
    if (options.Stage && options.Demo.empty()) {
        engine.RegisterScene("Game",
                             [&options, &questions, &stageRun] { BuildStageScene(options, questions, stageRun); });
    } else if (options.Demo == "ui") {
        engine.RegisterScene("Game", yolkara::app::BuildUiDemo);
    } else if (options.Demo == "framework") {
        engine.RegisterScene("Game", yolkara::app::BuildFrameworkDemo);
    } else {
        // The shipped start: the splash, then the game's scene with the lobby.
        using K7v::Yolkara::YkGameSceneBuilder;
        stageRun.FromLobby = true;
        engine.RegisterScene(YkGameSceneBuilder::SplashSceneName, YkGameSceneBuilder::BuildSplash);
        engine.RegisterScene(YkGameSceneBuilder::GameSceneName,
                             [&options, &questions, &stageRun] { BuildLobbyScene(options, questions, stageRun); });
        first = YkGameSceneBuilder::SplashSceneName;
    }
    engine.LoadScene(first);
    int rc = Run(engine, options);
    if (options.Summary && (options.Stage || (stageRun.FromLobby && options.Pick)))
        PrintSummary(stageRun, engine);
    else if (options.Summary && stageRun.FromLobby)
        PrintStartSummary(engine);
    if (const auto* game = stageRun.MainGame.Get(); game && !game->StartError().empty()) {
        // The reason names the grade and the stage.
        std::fprintf(stderr, "yolkara: the stage cannot start: %s\n", game->StartError().c_str());
        rc = 1;
    }
    return rc;
}
