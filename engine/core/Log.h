// The engine's log: information, warning and error lines sent to every registered sink.
// Text may carry colour tags (<color=cyan>…</color>); the terminal sink turns them into
// terminal colours and every other sink receives the text as it was written.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Sinks are borrowed: remove one before it goes away. The terminal sink is on by default.
    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
    static void SetTerminalEnabled(bool enabled);
    // Lowest level the terminal prints (tests quieten information lines).
    static void SetTerminalLevel(LogLevel level);

    // The text with colour tags replaced by ANSI escapes (colour) or removed (no colour).
    static std::string RenderColourTags(std::string_view text, bool colour);
};

}  // namespace engine
