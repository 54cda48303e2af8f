// Cell-text conversion. Numbers that do not parse read as 0; a value that has no sensible
// reading for its type is nothing, so the field keeps what it had.
#include "game/content/KDataInfoConvert.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace K7v {

namespace {

// Gives back a view into the same buffer, so nothing is copied and the result lives only as long
// as the text behind it. Blank text must return early: substr on a start of npos would throw.
std::string_view TrimSpaces(std::string_view text) {
    const char* ws = " \t\r\n";
    auto first = text.find_first_not_of(ws);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
}

// Folds ASCII letters only, independent of locale. Nothing is trimmed, so " true" does not equal
// "true".
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

// Optional sign and decimal digits only; out of range is no number.
template <class Int>
bool ParseInteger(std::string_view text, Int& out) {
    text = TrimSpaces(text);
    // std::from_chars takes a leading minus but no plus, so one plus is dropped here to let "+7"
    // read as 7.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Success alone is not enough: from_chars stops at the first character it cannot use, so "3.5"
    // would pass as 3 if the end were not compared.
    return ec == std::errc() && end == text.data() + text.size();
}

// Sign, digits and "." as the decimal point (an exponent is accepted, as spreadsheets write very
// large and small numbers that way); words such as inf or nan are no numbers.
template <class Real>
bool ParseReal(std::string_view text, Real& out) {
    text = TrimSpaces(text);
    bool negative = false;
    // The sign is taken off by hand so that the next check sees the first character of the number
    // itself. "-.5" becomes ".5", reads as 0.5 and is negated at the end; a second sign is
    // refused.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would accept "inf" and "nan", so the number has to begin with a digit or a point.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.')) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    if (negative) out = -out;
    return true;
}

// One scalar into `out`; false for nothing. `converted` tells a real reading from the fallback
// value (false, 0).
bool ConvertScalar(const KScalarType& type, std::string_view text, KScalarValue& out, bool& converted) {
    // The return value and `converted` answer different questions. "abc" for an Int32 returns true
    // with 0 in `out` and `converted` false, while an unknown enumeration name returns false.
    // Plain scalars and map entries go by the return value alone; arrays and lists need both.
    converted = false;
    switch (type.Kind) {
        case eFieldKind::Bool: {
            bool isTrue = EqualsIgnoreCase(text, "true");
            converted = isTrue || EqualsIgnoreCase(text, "false");
            out = isTrue;
            return true;
        }
        case eFieldKind::Int32: {
            int32_t v = 0;
            converted = ParseInteger(text, v);
            // A failed parse may already have written to `v`: "3.5" leaves 3 there. The fallback
            // is therefore chosen by the flag, not by trusting `v`.
            out = converted ? v : 0;
            return true;
        }
        case eFieldKind::Int64: {
            int64_t v = 0;
            converted = ParseInteger(text, v);
            out = converted ? v : int64_t{0};
            return true;
        }
        case eFieldKind::Float: {
            float v = 0;
            converted = ParseReal(text, v);
            out = converted ? v : 0.0f;
            return true;
        }
        case eFieldKind::Double: {
            double v = 0;
            converted = ParseReal(text, v);
            out = converted ? v : 0.0;
            return true;
        }
        case eFieldKind::String:
            converted = true;
            // The text is kept exactly as written, outer spaces included, and copied because the
            // view does not own it.
            out = std::string(text);
            return true;
        case eFieldKind::Enum: {
            if (!type.Enum) return false;
            auto v = type.Enum->ValueOf(text);
            if (!v) return false;
            converted = true;
            out = *v;
            return true;
        }
        case eFieldKind::Vector3: {
            // Quotes around the whole vector are stripped first; otherwise the first and last
            // components would not parse.
            std::string_view t = text;
            while (!t.empty() && t.front() == '"') t.remove_prefix(1);
            while (!t.empty() && t.back() == '"') t.remove_suffix(1);
            std::vector<std::string_view> parts;
            size_t start = 0;
            // Running one step past the last character closes the final part, which has no comma
            // after it.
            for (size_t i = 0; i <= t.size(); ++i) {
                if (i == t.size() || t[i] == ',') {
                    parts.push_back(t.substr(start, i - start));
                    start = i + 1;
                }
            }
            engine::Vector3 v;
            // Parts past the third are ignored, and a component that does not parse becomes 0:
            // "1,x,3,9" gives (1, 0, 3) and still counts as converted. With fewer than three parts
            // the default vector is returned with `converted` false.
            if (parts.size() >= 3) {
                float c[3] = {0, 0, 0};
                for (int k = 0; k < 3; ++k)
                    if (!ParseReal(parts[static_cast<size_t>(k)], c[k])) c[k] = 0;
                v = {c[0], c[1], c[2]};
                converted = true;
            }
            out = v;
            return true;
        }
        default:
            return false;
    }
}

// Split at every one of `separators`, empty parts kept.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Double and Vector3 are not accepted as elements, so an array or list of them converts to nothing
// and its field stays unchanged. Map keys and values are not held to this rule.
bool IsSequenceElement(eFieldKind kind) {
    switch (kind) {
        case eFieldKind::Bool:
        case eFieldKind::Int32:
        case eFieldKind::Int64:
        case eFieldKind::Float:
        case eFieldKind::String:
        case eFieldKind::Enum:
            return true;
        default:
            return false;
    }
}

// The zero must sit in the variant alternative the element type expects. The field setter looks
// for exactly that type and refuses the whole sequence if one element holds another. The default
// branch serves Int32 and Enum, both carried as int32_t.
KScalarValue ZeroOf(const KScalarType& type) {
    switch (type.Kind) {
        case eFieldKind::Bool:
            return false;
        case eFieldKind::Int64:
            return int64_t{0};
        case eFieldKind::Float:
            return 0.0f;
        case eFieldKind::String:
            return std::string();
        default:
            return int32_t{0};  // an enumeration's zero value, as a cast-in 0 would be
    }
}

}  // namespace

std::optional<KFieldValue> AutoConvert(const KFieldType& type, std::string_view text) {
    bool converted = false;
    switch (type.Kind) {
        case eFieldKind::Bool:
        case eFieldKind::Int32:
        case eFieldKind::Int64:
        case eFieldKind::Float:
        case eFieldKind::Double:
        case eFieldKind::String:
        case eFieldKind::Enum:
        case eFieldKind::Vector3: {
            KScalarValue v;
            // `converted` is ignored here, so an unreadable number overwrites the field with 0;
            // only an enumeration text without a member leaves it alone.
            if (!ConvertScalar({type.Kind, type.Enum}, text, v, converted)) return std::nullopt;
            // The two variants are distinct types, so the held value is unpacked and rewrapped
            // under its own type.
            return std::visit([](auto&& s) { return KFieldValue(std::move(s)); }, std::move(v));
        }
        case eFieldKind::Array: {
            if (!IsSequenceElement(type.Element.Kind)) return std::nullopt;
            KFieldSequence out;
            // Without this, the single empty part from Split would turn an empty cell into an
            // array of one zero element.
            if (text.empty()) return KFieldValue(std::move(out));
            // Each separator cuts on its own, so "1, 2" has an empty part between comma and space
            // and becomes 1, 0, 2.
            for (auto part : Split(text, "#, ")) {
                KScalarValue v;
                bool some = ConvertScalar(type.Element, part, v, converted);
                out.push_back(some && converted ? std::move(v) : ZeroOf(type.Element));
            }
            return KFieldValue(std::move(out));
        }
        case eFieldKind::List: {
            // An empty cell keeps the list the field had, whereas an empty array cell clears its
            // field.
            if (!IsSequenceElement(type.Element.Kind) || text.empty()) return std::nullopt;
            KFieldSequence out;
            for (auto part : Split(text, "#, ")) {
                // An empty part would count as a converted String, so it has to be skipped before
                // conversion: "a,,b" gives two elements.
                if (part.empty()) continue;
                KScalarValue v;
                if (ConvertScalar(type.Element, part, v, converted) && converted) out.push_back(std::move(v));
            }
            return KFieldValue(std::move(out));
        }
        case eFieldKind::Map: {
            KFieldEntries out;
            // Empty text gives one entry with a single part, which the size check drops, so the
            // result is an empty map that replaces the field's content.
            for (auto entry : Split(text, "#")) {
                auto kv = Split(entry, ",");
                if (kv.size() != 2) continue;
                bool keyOk = false, valueOk = false;
                KScalarValue key, value;
                // The flags are not consulted, so "d,x" with an Int32 value is kept as d with 0.
                // An entry is dropped when a side returns false, as an unknown enumeration name
                // does. Repeated keys stay in `out`, and the last one wins when the map field is
                // set.
                if (ConvertScalar(type.Element, kv[0], key, keyOk) &&
                    ConvertScalar(type.MapValue, kv[1], value, valueOk))
                    out.emplace_back(std::move(key), std::move(value));
            }
            return KFieldValue(std::move(out));
        }
        default:
            return std::nullopt;
    }
}

}  // namespace K7v
