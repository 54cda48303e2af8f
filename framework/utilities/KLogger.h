// The framework's logger: information, warning and error lines with composite formatting
// ("{0}", "{1,5}", "{0:F2}") and colour tags, written to the engine's log.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"
#include "framework/utilities/KEnum.h"

namespace K7v {

enum class eLogColor : int32_t {
    BLACK = 0,
    RED = 1,
    YELLOW = 2,
    BLUE = 3,
    GRAY = 4,
    GREEN = 5,
    CYAN = 6,
    CLEAR = 7,
    WHITE = 8
};

const KEnumInfo& EnumInfo(eLogColor);

// One formatting argument: its text, and its number where a numeric format ("F2", "D3") applies.
struct KFormatArg {
    std::string Text;
    bool IsInteger = false;
    bool IsReal = false;
    int64_t Integer = 0;
    double Real = 0.0;

    template <class T>
    static KFormatArg From(const T& value) {
        KFormatArg a;
        using V = std::decay_t<T>;
        if constexpr (std::is_same_v<V, bool>) {
            a.Text = value ? "True" : "False";
        } else if constexpr (KNamedEnum<V>) {
            a.Text = EnumToString(value);
        } else if constexpr (std::is_same_v<V, char>) {
            a.Text = std::string(1, value);
        } else if constexpr (std::is_same_v<V, char16_t> || std::is_same_v<V, char32_t>) {
            a.Text = FromCodePoint(static_cast<char32_t>(value));
        } else if constexpr (std::is_integral_v<V>) {
            a.IsInteger = true;
            a.Integer = static_cast<int64_t>(value);
            a.Text = std::to_string(value);
        } else if constexpr (std::is_enum_v<V>) {
            a.IsInteger = true;
            a.Integer = static_cast<int64_t>(value);
            a.Text = std::to_string(a.Integer);
        } else if constexpr (std::is_floating_point_v<V>) {
            a.IsReal = true;
            a.Real = static_cast<double>(value);
            a.Text = ShortestText(value);
        } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
            a.Text = std::string(std::string_view(value));
        } else {
            std::ostringstream s;
            s << value;
            a.Text = s.str();
        }
        return a;
    }

    // The shortest text that reads back as the same value ("0.1", "2", "1E+20").
    static std::string ShortestText(float value);
    static std::string ShortestText(double value);
    static std::string FromCodePoint(char32_t cp);
};

class KLogger {
public:
    // Composite formatting: "{index[,alignment][:format]}", "{{" and "}}" for braces. A hole that
    // names no argument is written as it stands.
    static std::string Format(std::string_view log, const std::vector<KFormatArg>& args);

    template <class... Args>
    static std::string FormatText(std::string_view log, const Args&... args) {
        return Format(log, {KFormatArg::From(args)...});
    }

    template <class... Args>
    static void Write(std::string_view log, const Args&... args) {
        engine::Log::Info(FormatText(log, args...));
    }
    template <class... Args>
    static void WriteFormat(std::string_view log, const Args&... args) {
        engine::Log::Info(FormatText(log, args...));
    }
    template <class... Args>
    static void WriteWarning(std::string_view log, const Args&... args) {
        engine::Log::Warning(FormatText(log, args...));
    }
    template <class... Args>
    static void WriteError(std::string_view log, const Args&... args) {
        engine::Log::Error(FormatText(log, args...));
    }

    // The same, only when `flag` is true (an exact bool, so a text is never taken for a flag).
    template <std::same_as<bool> Flag, class... Args>
    static void Write(Flag flag, std::string_view log, const Args&... args) {
        if (flag) Write(log, args...);
    }
    template <std::same_as<bool> Flag, class... Args>
    static void WriteWarning(Flag flag, std::string_view log, const Args&... args) {
        if (flag) WriteWarning(log, args...);
    }
    template <std::same_as<bool> Flag, class... Args>
    static void WriteError(Flag flag, std::string_view log, const Args&... args) {
        if (flag) WriteError(log, args...);
    }

    template <class... Args>
    static void ColorWrite(eLogColor col, std::string_view log, const Args&... args) {
        engine::Log::Info(FormatText(ColorTagged(col, log), args...));
    }

    // `log` wrapped in the colour's tag; a colour without a tag (WHITE) leaves the text bare.
    static std::string ColorTagged(eLogColor col, std::string_view log);
};

}  // namespace K7v
