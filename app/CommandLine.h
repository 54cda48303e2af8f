// A small command-line parser shared by the programs: named flags and options described once,
// so that --help always lists exactly what the program understands.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace yolkara::app {

class CommandLine {
public:
    CommandLine(std::string program, std::string synopsis);

    // --name
    void Flag(std::string name, std::string help, bool* target);
    // --name VALUE or --name=VALUE; `parse` returns an error text or an empty string.
    void Option(std::string name, std::string metavar, std::string help,
                std::function<std::string(const std::string&)> parse);
    // --name[=VALUE] or --name VALUE: the value is optional. A separate next word is taken when
    // `parse` accepts it; otherwise `parse` gets an empty value and the word stays for what
    // follows. `parse` must leave the options as they were when it refuses a value.
    void OptionalValue(std::string name, std::string metavar, std::string help,
                       std::function<std::string(const std::string&)> parse);
    // --name A B C: a fixed number of values.
    void Multi(std::string name, std::vector<std::string> metavars, std::string help,
               std::function<std::string(const std::vector<std::string>&)> parse);
    // A word that is not a flag.
    void Positional(std::string metavar, std::string help, std::function<std::string(const std::string&)> parse);

    // Parses the arguments after the program name; false with Error() on bad input.
    bool Parse(const std::vector<std::string>& args);
    const std::string& Error() const { return _error; }
    bool HelpRequested() const { return _help; }
    std::string Usage() const;

    // Readers for the usual value kinds; they write to `out` and return an error text.
    static std::string ReadInt(const std::string& text, int64_t min, int64_t max, int64_t& out);
    static std::string ReadDouble(const std::string& text, double min, double max, double& out);

private:
    struct Entry {
        enum class Kind { Flag, Option, OptionalValue, Multi, Positional } kind;
        std::string name;
        std::vector<std::string> metavars;
        std::string help;
        bool* flag = nullptr;
        std::function<std::string(const std::string&)> parse;
        std::function<std::string(const std::vector<std::string>&)> parseMulti;
    };
    const Entry* Find(const std::string& name) const;

    std::string _program;
    std::string _synopsis;
    std::vector<Entry> _entries;
    std::string _error;
    bool _help = false;
};

}  // namespace yolkara::app
