// Log fan-out and the terminal sink with colour-tag rendering.
#include "engine/core/Log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "engine/core/ProcessReset.h"

namespace engine {

namespace {

// Hands every log line first to a terminal printer on stderr and then to the registered sinks, in
// the order they were added. Info, Warning and Error all funnel into Write, which applies the
// level filter and colour rendering to the terminal alone. One mutex guards the sink list and the
// terminal settings and stays held while the sinks run, so a sink's Write must not log, nor add or
// remove sinks: the mutex is not recursive.
struct LogState {
    std::mutex mutex;
    std::vector<LogSink*> sinks;
    bool terminal = true;
    LogLevel terminalLevel = LogLevel::Info;
};

// Built on first use, so static initialisers in other files can log or add sinks before this
// file's own statics are set up.
LogState& State() {
    static LogState state;
    return state;
}

// The terminal prints as it does at start-up; sinks are borrowed and leave by themselves.
const bool s_resetRegistered = ProcessReset::Register("engine::Log terminal", [] {
    std::lock_guard lock(State().mutex);
    State().terminal = true;
    State().terminalLevel = LogLevel::Info;
});

const char* AnsiFor(std::string_view name) {
    struct Entry {
        std::string_view name;
        const char* code;
    };
    static constexpr Entry table[] = {
        {"black", "\033[30m"}, {"red", "\033[31m"},   {"green", "\033[32m"},   {"yellow", "\033[33m"},
        {"blue", "\033[34m"},  {"cyan", "\033[36m"},  {"gray", "\033[90m"},    {"grey", "\033[90m"},
        {"clear", "\033[0m"},  {"white", "\033[37m"}, {"magenta", "\033[35m"},
    };
    for (const auto& e : table)
        if (e.name == name) return e.code;
    // An unknown name, such as a hex value, gives no escape: the tag still vanishes but the text
    // keeps its current colour. Matching is case-sensitive.
    return "";
}

}  // namespace

std::string Log::RenderColourTags(std::string_view text, bool colour) {
    std::string out;
    out.reserve(text.size() + 16);
    size_t i = 0;
    while (i < text.size()) {
        // compare cuts the range at the end of the text, so a short tail simply fails to match
        // instead of being read past.
        if (text.compare(i, 7, "<color=") == 0) {
            const size_t close = text.find('>', i + 7);
            // Without a closing bracket the tag is no tag: control falls through and its
            // characters are copied as ordinary text.
            if (close != std::string_view::npos) {
                // For "<color=red>" at i = 0, close is 10 and the name is the 3 characters from 7.
                std::string_view name = text.substr(i + 7, close - i - 7);
                if (!name.empty() && (name.front() == '"' || name.front() == '\'')) name.remove_prefix(1);
                // Emptiness is tested again because a name of one lone quote is used up by the
                // line above.
                if (!name.empty() && (name.back() == '"' || name.back() == '\'')) name.remove_suffix(1);
                if (colour) out += AnsiFor(name);
                i = close + 1;
                continue;
            }
        }
        if (text.compare(i, 8, "</color>") == 0) {
            // This resets the colour altogether rather than going back to an enclosing one, so
            // text after a nested closing tag prints plain.
            if (colour) out += "\033[0m";
            i += 8;
            continue;
        }
        out += text[i++];
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The comparison relies on LogLevel being declared from least to most severe.
    if (s.terminal && level >= s.terminalLevel) {
        // Asked once, at the first line that gets printed; redirecting stderr later does not
        // change the choice.
        static const bool tty = isatty(fileno(stderr)) != 0;
        const char* prefix = level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
        const std::string line = RenderColourTags(text, tty);
        std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
    }
    for (LogSink* sink : s.sinks) sink->Write(level, text);
}

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::AddSink(LogSink* sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Erases every copy of the pointer, so a sink added twice is gone after one call; an unknown
    // sink changes nothing.
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::SetTerminalEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().terminal = enabled;
}

void Log::SetTerminalLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().terminalLevel = level;
}

}  // namespace engine
