// Option table of the game.
#include "app/GameOptions.h"

#include <array>
#include <limits>
#include <string_view>
#include <utility>

namespace yolkara::app {

namespace {

using K7v::Yolkara::YkStageBot;
using K7v::Yolkara::YkStageItem;

// The words of the command line and the values they stand for, in the order --help lists them.
template <class E, size_t N>
using NameTable = std::array<std::pair<std::string_view, E>, N>;

// Turns the words of the command line into fields of a GameOptions. One function registers every
// option with the CommandLine, each with its help text and, unless it is a plain flag, a callback
// that checks the value and stores it. A callback answers with an empty string when it accepts the
// value and with the error text when it refuses. The name tables serve both the lookup of a word
// and the list of choices in its error, so the two cannot drift apart. Options that name a grade,
// stage and sub-stage share one reader.
constexpr NameTable<YkStageBot::eMode, 3> AutoplayNames{{
    {"win", YkStageBot::eMode::Win},
    {"idle", YkStageBot::eMode::Idle},
    {"miss", YkStageBot::eMode::Miss},
}};
constexpr NameTable<YkStageItem::eItemType, 3> ItemNames{{
    {"bonus", YkStageItem::eItemType::BonusScore},
    {"stop", YkStageItem::eItemType::StopTimer},
    {"hint", YkStageItem::eItemType::Hint},
}};
constexpr NameTable<YkStageBot::eResultButton, 3> ThenNames{{
    {"rank", YkStageBot::eResultButton::Rank},
    {"replay", YkStageBot::eResultButton::Replay},
    {"exit", YkStageBot::eResultButton::Exit},
}};

// "a, b or c" for the error text.
template <class E, size_t N>
std::string Choices(const NameTable<E, N>& table) {
    // The separator is chosen before each entry but the first: " or " before the last, ", " before
    // the others. Three entries give "win, idle or miss".
    std::string out;
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) out += i + 1 == N ? " or " : ", ";
        out += table[i].first;
    }
    return out;
}

// The match is exact, case included, and an unknown or empty word gives nullopt. The value is
// returned as a copy, so the result does not depend on how long `word` lives.
template <class E, size_t N>
std::optional<E> Lookup(const NameTable<E, N>& table, std::string_view word) {
    for (const auto& [name, value] : table)
        if (name == word) return value;
    return std::nullopt;
}

}  // namespace

// The callbacks keep a reference to `o` and run when the command line is parsed, so `o` must
// outlive that parse. Fields whose option is not given keep the defaults of GameOptions, which is
// how later code can tell "not given" from a value.
void DescribeGameOptions(CommandLine& cli, GameOptions& o) {
    cli.Flag("headless", "run without a window, in fixed steps of 1/60 s", &o.Headless);
    cli.Option("frames", "N", "stop after N frames", [&o](const std::string& v) {
        int64_t n = 0;
        // Read into a local first: Frames stays unset when the number is refused. 0 is accepted,
        // and differs from unset.
        std::string e = CommandLine::ReadInt(v, 0, std::numeric_limits<int32_t>::max(), n);
        if (e.empty()) o.Frames = n;
        return e;
    });
    cli.Option("seconds", "S", "stop after S seconds of game time", [&o](const std::string& v) {
        double s = 0;
        std::string e = CommandLine::ReadDouble(v, 0.0, 1e7, s);
        if (e.empty()) o.Seconds = s;
        return e;
    });
    cli.Option("seed", "N", "seed the shared random source, for a repeatable run", [&o](const std::string& v) {
        int64_t n = 0;
        // The seed starts at 1, so 0 is refused. The 64-bit local holds the full range of
        // uint32_t, which makes the cast below lossless.
        std::string e = CommandLine::ReadInt(v, 1, std::numeric_limits<uint32_t>::max(), n);
        if (e.empty()) o.Seed = static_cast<uint32_t>(n);
        return e;
    });
    cli.Option("window", "WxH", "size of the window (default 1280x720), or of headless screenshots (default 1920x1080)",
               [&o](const std::string& v) {
                   // Splits at the first lower-case x: "1024x768" gives "1024" and "768", while
                   // "1024" alone has no x and gets the example as its error.
                   const size_t x = v.find('x');
                   if (x == std::string::npos) return std::string("expected WIDTHxHEIGHT, for example 1024x768");
                   int64_t w = 0;
                   int64_t h = 0;
                   std::string e = CommandLine::ReadInt(v.substr(0, x), 320, 16384, w);
                   // The height is read only if the width passed, so the error is about the first
                   // number that fails.
                   if (e.empty()) e = CommandLine::ReadInt(v.substr(x + 1), 240, 16384, h);
                   // Neither field is written until both numbers are good; "1024x10" leaves the
                   // whole default size in place.
                   if (!e.empty()) return e;
                   o.WindowWidth = static_cast<int32_t>(w);
                   o.WindowHeight = static_cast<int32_t>(h);
                   // The size alone cannot tell an explicit 1280x720 from the default, and
                   // headless screenshots have a different default of 1920x1080.
                   o.WindowSizeGiven = true;
                   return std::string();
               });
    cli.Flag("fullscreen", "open the window full screen", &o.Fullscreen);
    cli.Option("renderer", "auto|gpu|software",
               "who draws the window: the graphics card, or the processor (auto, the default: the card when "
               "there is one)",
               [&o](const std::string& v) {
                   if (v == "auto")
                       o.Renderer = GameOptions::eRenderer::Auto;
                   else if (v == "gpu")
                       o.Renderer = GameOptions::eRenderer::Gpu;
                   else if (v == "software")
                       o.Renderer = GameOptions::eRenderer::Software;
                   else
                       return std::string("expected auto, gpu or software");
                   return std::string();
               });
    cli.Option("screenshot", "FILE", "write a PNG of the frame at the time given by --at (repeatable)",
               [&o](const std::string& v) {
                   if (v.empty()) return std::string("expected a file name");
                   // Time 0 is the default; an --at that follows overwrites it in this entry.
                   o.Screenshots.push_back({v, 0.0});
                   return std::string();
               });
    cli.Option("at", "SECONDS", "game time of the screenshot before it (default 0: the first frame)",
               [&o](const std::string& v) {
                   // --at changes the last entry of the list, so there must be one already. This
                   // makes the order of the two options matter.
                   if (o.Screenshots.empty()) return std::string("--at follows a --screenshot FILE");
                   double s = 0;
                   std::string e = CommandLine::ReadDouble(v, 0.0, 1e7, s);
                   // A second --at after the same screenshot replaces the first. A refused time
                   // leaves the entry as it was.
                   if (e.empty()) o.Screenshots.back().At = s;
                   return e;
               });
    cli.Option("demo", "NAME", "show a demo instead of the game (ui, framework)", [&o](const std::string& v) {
        if (v != "ui" && v != "framework") return std::string("the demos are 'ui' and 'framework'");
        o.Demo = v;
        return std::string();
    });
    cli.Multi("dump-boards", {"GRADE", "STAGE", "SUBSTAGE"},
              "print the boards a stage would build, as JSON (with --seed for a repeatable draw)",
              [&o](const std::vector<std::string>& v) {
                  GameOptions::Choice choice;
                  std::string e = ReadChoice(v, choice);
                  // Assigned only when all three numbers passed, so DumpBoards never holds a
                  // partly read choice.
                  if (e.empty()) o.DumpBoards = choice;
                  return e;
              });
    cli.Multi("stage", {"GRADE", "STAGE", "SUBSTAGE"}, "start in a sub-stage as a guest (skips the lobby)",
              [&o](const std::vector<std::string>& v) {
                  GameOptions::Choice choice;
                  std::string e = ReadChoice(v, choice);
                  if (e.empty()) o.Stage = choice;
                  return e;
              });
    cli.OptionalValue("autoplay", "win|idle|miss", "a bot plays: wins, never taps, or taps wrong pairs (default win)",
                      [&o](const std::string& v) {
                          // A bare --autoplay arrives as an empty string and means "win". The
                          // conditional makes a temporary string, which lasts until Lookup has
                          // returned its copy of the mode.
                          const auto mode = Lookup(AutoplayNames, v.empty() ? "win" : v);
                          if (!mode) return "expected " + Choices(AutoplayNames);
                          o.Autoplay = mode;
                          return std::string();
                      });
    cli.Option("item", "NAME@S",
               "the bot presses an item (bonus, stop or hint) once it can from S seconds of game time on "
               "(repeatable; the bot then uses no items of its own)",
               [&o](const std::string& v) {
                   const size_t at = v.find('@');
                   if (at == std::string::npos) return std::string("expected NAME@SECONDS, for example hint@12");
                   const std::string name = v.substr(0, at);
                   const auto item = Lookup(ItemNames, name);
                   if (!item) return "unknown item '" + name + "': expected " + Choices(ItemNames);
                   double s = 0;
                   // For "hint@" the rest is an empty string, which ReadDouble refuses, so a time
                   // has to be written out even when it is 0.
                   std::string e = CommandLine::ReadDouble(v.substr(at + 1), 0.0, 1e7, s);
                   // Presses are kept in the order given, not sorted by time.
                   if (e.empty()) o.Items.push_back({*item, s});
                   return e;
               });
    cli.Option("then", "rank|replay|exit", "the bot presses that button of the result panel a second after it opens",
               [&o](const std::string& v) {
                   const auto button = Lookup(ThenNames, v);
                   if (!button) return "expected " + Choices(ThenNames);
                   o.Then = *button;
                   return std::string();
               });
    // The range starts at 0, so no accepted value can collide with the negative default that means
    // never. The same holds for --help-at.
    cli.Option("pause-at", "S", "the bot presses the pause button once it can from S seconds of game time on",
               [&o](const std::string& v) { return CommandLine::ReadDouble(v, 0.0, 1e7, o.PauseAt); });
    cli.Option("help-at", "S", "the bot presses the help button once it can from S seconds of game time on",
               [&o](const std::string& v) { return CommandLine::ReadDouble(v, 0.0, 1e7, o.HelpAt); });
    cli.Flag("summary", "print a JSON summary of the run on exit", &o.Summary);
    cli.Flag("guest", "the bot goes through the splash and the lobby as a guest", &o.Guest);
    cli.Option("sign-in", "LOGIN", "the bot signs in as LOGIN (the password comes from YOLKARA_PASSWORD)",
               [&o](const std::string& v) {
                   if (v.empty()) return std::string("expected a login");
                   o.SignIn = v;
                   return std::string();
               });
    cli.Option("server", "URL", "the school service's address (default: schoolServer of the settings file)",
               [&o](const std::string& v) {
                   // rfind with position 0 can match only at the very start, so this is a prefix
                   // test. A bare host and port is refused because the scheme is missing.
                   if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
                       return std::string("expected an http:// or https:// address");
                   o.Server = v;
                   return std::string();
               });
    cli.Positional("LINK", "a launch link (yolkara://launch?uuid=KEY) from the school's page",
                   [&o](const std::string& v) {
                       // Only the scheme is tested here; the link is stored whole, as it was
                       // typed.
                       if (v.rfind("yolkara:", 0) != 0) return std::string("expected a yolkara:// link");
                       o.LaunchLink = v;
                       return std::string();
                   });
    cli.Multi("pick", {"GRADE", "STAGE", "SUBSTAGE"}, "the lobby bot picks that grade, stage and sub-stage",
              [&o](const std::vector<std::string>& v) {
                  GameOptions::Choice choice;
                  std::string e = ReadChoice(v, choice);
                  if (e.empty()) o.Pick = choice;
                  return e;
              });
    cli.OptionalValue("tutorial", "ok|cancel", "the bot answers the tutorial's question and walks its pages (ok)",
                      [&o](const std::string& v) {
                          // A bare --tutorial is stored as "ok", never as an empty string, since
                          // an empty Tutorial means that the option was not given.
                          const std::string answer = v.empty() ? "ok" : v;
                          if (answer != "ok" && answer != "cancel") return std::string("expected ok or cancel");
                          o.Tutorial = answer;
                          return std::string();
                      });
    cli.Option("open", "info|options|soon|notepad",
               "the lobby bot opens that panel for two seconds before choosing a grade (for pictures)",
               [&o](const std::string& v) {
                   if (v != "info" && v != "options" && v != "soon" && v != "notepad")
                       return std::string("expected info, options, soon or notepad");
                   o.Open = v;
                   return std::string();
               });
    cli.Flag("fps", "show the frame rate in a corner", &o.Fps);
    cli.Option("questions", "FILE", "the question cache to load (default: the one the build made)",
               [&o](const std::string& v) {
                   // An empty name is refused because an empty QuestionsFile already stands for
                   // the default cache.
                   if (v.empty()) return std::string("expected a file name");
                   o.QuestionsFile = v;
                   return std::string();
               });
}

// Reads the numbers in order and stops at the first bad one, putting its name before the reader's
// message so the user knows which of the three to correct. `out` is written only after all three
// pass: "5 3 4" gives {5, 3, 4}, while "5 7 4" returns an error starting with "STAGE " and leaves
// `out` alone. `values` must hold at least three entries, as at() throws for a missing one.
std::string ReadChoice(const std::vector<std::string>& values, GameOptions::Choice& out) {
    int64_t grade = 0;
    int64_t stage = 0;
    int64_t subStage = 0;
    std::string e = CommandLine::ReadInt(values.at(0), 3, 6, grade);
    if (!e.empty()) return "GRADE " + e;
    e = CommandLine::ReadInt(values.at(1), 1, 6, stage);
    if (!e.empty()) return "STAGE " + e;
    e = CommandLine::ReadInt(values.at(2), 1, 9, subStage);
    if (!e.empty()) return "SUBSTAGE " + e;
    out = {static_cast<int32_t>(grade), static_cast<int32_t>(stage), static_cast<int32_t>(subStage)};
    return {};
}

}  // namespace yolkara::app
