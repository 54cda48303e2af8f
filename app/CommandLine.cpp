// Parsing and the --help text.
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace yolkara::app {

// Matches program arguments against a list of entries and prints the same list as help text. The
// registration methods append entries; Parse then looks up options by name and gives loose words
// to the positional entries in the order they were registered. Values leave through the caller's
// callbacks or bool pointers, so only the error text and the help flag are kept here. Registration
// has to come before Parse, which stops at the first problem and does not undo what earlier
// callbacks stored.
CommandLine::CommandLine(std::string program, std::string synopsis)
    : _program(std::move(program)), _synopsis(std::move(synopsis)) {}

// The pointer is kept and written during Parse, so the bool must outlive the last Parse call.
// Parse only sets it to true; the caller supplies the starting value.
void CommandLine::Flag(std::string name, std::string help, bool* target) {
    // The braces fill Entry by position: kind, name, metavars, help, flag, parse, parseMulti. A
    // field added or moved in Entry has to be matched in each registration method.
    _entries.push_back({Entry::Kind::Flag, std::move(name), {}, std::move(help), target, {}, {}});
}

void CommandLine::Option(std::string name, std::string metavar, std::string help,
                         std::function<std::string(const std::string&)> parse) {
    _entries.push_back(
        {Entry::Kind::Option, std::move(name), {std::move(metavar)}, std::move(help), nullptr, std::move(parse), {}});
}

void CommandLine::OptionalValue(std::string name, std::string metavar, std::string help,
                                std::function<std::string(const std::string&)> parse) {
    _entries.push_back({Entry::Kind::OptionalValue,
                        std::move(name),
                        {std::move(metavar)},
                        std::move(help),
                        nullptr,
                        std::move(parse),
                        {}});
}

void CommandLine::Multi(std::string name, std::vector<std::string> metavars, std::string help,
                        std::function<std::string(const std::vector<std::string>&)> parse) {
    _entries.push_back(
        {Entry::Kind::Multi, std::move(name), std::move(metavars), std::move(help), nullptr, {}, std::move(parse)});
}

void CommandLine::Positional(std::string metavar, std::string help,
                             std::function<std::string(const std::string&)> parse) {
    _entries.push_back(
        {Entry::Kind::Positional, {}, {std::move(metavar)}, std::move(help), nullptr, std::move(parse), {}});
}

// Returns the first entry with that name, so a second registration of the same name is not
// reached. Positional entries have an empty name and are skipped, otherwise a bare "--" would
// match one. The pointer goes into _entries and is good only until the next registration.
const CommandLine::Entry* CommandLine::Find(const std::string& name) const {
    for (const auto& e : _entries)
        if (e.kind != Entry::Kind::Positional && e.name == name) return &e;
    return nullptr;
}

bool CommandLine::Parse(const std::vector<std::string>& args) {
    _error.clear();
    _help = false;
    size_t positionalIndex = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help does not end the loop: later words are still checked, so Parse can return false
        // while HelpRequested() is true.
        if (arg == "--help" || arg == "-h") {
            _help = true;
            continue;
        }
        if (arg.rfind("--", 0) == 0) {
            std::string name = arg.substr(2);
            std::optional<std::string> inlineValue;
            // Only the first '=' splits, so --link=a=b gives the name link and the value a=b. With
            // --name= the value is present but empty, which differs from no value at all.
            if (const size_t eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
            const Entry* e = Find(name);
            if (!e) {
                _error = "unknown option --" + name;
                return false;
            }
            std::string problem;
            switch (e->kind) {
                case Entry::Kind::Flag:
                    if (inlineValue) {
                        _error = "--" + name + " takes no value";
                        return false;
                    }
                    *e->flag = true;
                    break;
                case Entry::Kind::Option: {
                    std::string value;
                    if (inlineValue) {
                        value = *inlineValue;
                    } else if (i + 1 < args.size()) {
                        // The next word is taken whatever it looks like, so --offset -5 works, and
                        // --offset --help passes --help on as the value.
                        value = args[++i];
                    } else {
                        _error = "--" + name + " needs a value (" + e->metavars[0] + ")";
                        return false;
                    }
                    problem = e->parse(value);
                    break;
                }
                case Entry::Kind::OptionalValue:
                    if (inlineValue) {
                        problem = e->parse(*inlineValue);
                        break;
                    }
                    // "--name VALUE" as well, when the next word is one of the option's values;
                    // any other word (a launch link) is left to what follows.
                    if (i + 1 < args.size() && args[i + 1].rfind('-', 0) != 0 && e->parse(args[i + 1]).empty()) {
                        // The trial parse above has already handed the value over, so only the
                        // index moves on. A word starting with a dash is not tried; such a value
                        // needs the '=' form.
                        ++i;
                        break;
                    }
                    // A refusal of the next word is dropped; only the answer to this empty value
                    // can become an error.
                    problem = e->parse("");
                    break;
                case Entry::Kind::Multi: {
                    if (inlineValue) {
                        _error = "--" + name + " takes " + std::to_string(e->metavars.size()) + " values";
                        return false;
                    }
                    std::vector<std::string> values;
                    for (size_t k = 0; k < e->metavars.size(); ++k) {
                        if (i + 1 >= args.size()) {
                            _error = "--" + name + " needs " + std::to_string(e->metavars.size()) + " values";
                            return false;
                        }
                        values.push_back(args[++i]);
                    }
                    problem = e->parseMulti(values);
                    break;
                }
                case Entry::Kind::Positional:
                    break;
            }
            if (!problem.empty()) {
                _error = "--" + name + ": " + problem;
                return false;
            }
            continue;
        }
        // A positional word.
        size_t seen = 0;
        const Entry* target = nullptr;
        for (const auto& e : _entries) {
            if (e.kind != Entry::Kind::Positional) continue;
            if (seen++ == positionalIndex) {
                target = &e;
                break;
            }
        }
        if (!target) {
            _error = "unexpected argument '" + arg + "'";
            return false;
        }
        ++positionalIndex;
        if (std::string problem = target->parse(arg); !problem.empty()) {
            _error = target->metavars[0] + ": " + problem;
            return false;
        }
    }
    // Positional words left out are not an error; their callbacks are simply not called.
    return true;
}

std::string CommandLine::Usage() const {
    std::ostringstream out;
    out << "usage: " << _program << " [options]";
    for (const auto& e : _entries)
        if (e.kind == Entry::Kind::Positional) out << " [" << e.metavars[0] << "]";
    out << "\n\n" << _synopsis << "\n\noptions:\n";
    auto line = [&](const std::string& left, const std::string& help) {
        out << "  " << left;
        // Pads to 34 characters: "-h, --help" has 10 and gets 24 spaces. At 34 or more the help
        // moves to its own line, which also keeps the unsigned subtraction from wrapping.
        if (left.size() < 34) {
            out << std::string(34 - left.size(), ' ');
        } else {
            out << "\n  " << std::string(34, ' ');
        }
        out << help << "\n";
    };
    line("-h, --help", "show this help and exit");
    for (const auto& e : _entries) {
        std::string left;
        switch (e.kind) {
            case Entry::Kind::Flag:
                left = "--" + e.name;
                break;
            case Entry::Kind::Option:
                left = "--" + e.name + " " + e.metavars[0];
                break;
            case Entry::Kind::OptionalValue:
                left = "--" + e.name + " [" + e.metavars[0] + "]";
                break;
            case Entry::Kind::Multi:
                left = "--" + e.name;
                for (const auto& m : e.metavars) left += " " + m;
                break;
            case Entry::Kind::Positional:
                left = e.metavars[0];
                break;
        }
        line(left, e.help);
    }
    return out.str();
}

// Accepts the whole text or nothing, and leaves `out` untouched on error. Both bounds are
// included.
std::string CommandLine::ReadInt(const std::string& text, int64_t min, int64_t max, int64_t& out) {
    if (text.empty()) return "expected a whole number";
    // strtoll reports overflow through errno and does not clear it on success, so an old value
    // would look like a failure.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // No digits, trailing text as in 12a, and numbers too big for long long all end here, before
    // the range check.
    if (errno != 0 || end == text.c_str() || *end != '\0') return "'" + text + "' is not a whole number";
    if (v < min || v > max)
        return "'" + text + "' is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
    out = v;
    return {};
}

std::string CommandLine::ReadDouble(const std::string& text, double min, double max, double& out) {
    if (text.empty()) return "expected a number";
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod reads "nan" and "inf" as numbers; NaN would also pass the range check below, since
    // both comparisons are false for it.
    if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(v)) return "'" + text + "' is not a number";
    if (v < min || v > max) {
        std::ostringstream range;
        range << "'" << text << "' is out of range (" << min << " to " << max << ")";
        return range.str();
    }
    out = v;
    return {};
}

}  // namespace yolkara::app
