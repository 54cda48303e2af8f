// The yolkara-school command line.
#include "school/admin/Admin.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "school/api/GameApi.h"
#include "school/api/HttpService.h"
#include "school/auth/Clock.h"
#include "school/auth/Passwords.h"
#include "school/store/Store.h"
#include "school/teacher/TeacherRoutes.h"
#include "school/teacher/TeacherSite.h"

namespace school {
namespace {

// Exit statuses that Run hands back. Failed is for a command that was understood but could not be
// carried out; BadUsage is for a command line that has to be typed differently.
constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int BadUsage = 2;

// Thrown for mistakes in the command line itself. Run catches it ahead of std::exception, adds a
// hint to try --help and returns BadUsage; other exceptions end in Failed. It must stay derived
// from a std::exception type, because ImportPupils and Run both read its what().
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const char* const MainHelp = R"(usage: yolkara-school [--database PATH|postgresql://...] COMMAND [ARGUMENTS]

The school service of Yolkara: pupils sign in from the game, their progress and minutes are kept.
The database is an SQLite file (default: school.db in the user's data folder) or a PostgreSQL
connection string.

commands:
  init                                   create the database (or bring its schema up to date)
  add-school NAME [--window HH:mm-HH:mm] add a school (and its guest account)
  add-class SCHOOL GRADE CLASS --teacher NAME
                                         add a class to a school
  add-teacher LOGIN NAME --class SCHOOL GRADE-CLASS [--class ...]
                                         a teacher's account for the teacher's page; prints
                                         login,password
  import-pupils SCHOOL CSV               add the pupils of a CSV file; prints their passwords
  reset-password LOGIN                   give a pupil a new password (printed)
  set-window SCHOOL HH:mm-HH:mm|none     set or clear the daily time the game may not be played
  suspend LOGIN|SCHOOL                   stop a pupil or a whole school from signing in
  restore LOGIN|SCHOOL                   undo a suspend
  progress SCHOOL [--class GRADE-CLASS]  cleared sub-stages per stage and minutes this week
  demo                                   a demo school with a class, three accounts and a teacher
  serve [--listen 127.0.0.1:8460]        answer the game's requests and serve the teacher's page

`yolkara-school COMMAND --help` tells more about one command.
)";

// One command's detailed help. Name has to equal the word that Dispatch compares with, since
// ShowHelp finds the text by that string; a command without an entry would answer --help with
// nothing.
struct CommandHelp {
    const char* Name;
    const char* Text;
};

const CommandHelp Helps[] = {
    {"init",
     "usage: yolkara-school [--database ...] init\n\n"
     "Creates the database if it is missing and applies every schema migration it lacks.\n"},
    {"add-school",
     "usage: yolkara-school [--database ...] add-school NAME [--window HH:mm-HH:mm]\n\n"
     "Adds a school and its guest account, and prints the guest's login id and password\n"
     "(the game's guest settings). --window sets the daily time in which the game may not be\n"
     "played, as 22:00-06:00 (it may run over midnight).\n"},
    {"add-class",
     "usage: yolkara-school [--database ...] add-class SCHOOL GRADE CLASS --teacher NAME\n\n"
     "Adds class CLASS of grade GRADE (3 to 6) to the school named SCHOOL.\n"},
    {"add-teacher",
     "usage: yolkara-school [--database ...] add-teacher LOGIN NAME --class SCHOOL GRADE-CLASS [--class ...]\n\n"
     "Adds a teacher who signs in at /teacher/ of the running service with the login id LOGIN\n"
     "and sees the classes given (--class 한빛초등학교 3-1; repeat it for more classes, which must\n"
     "exist). Prints login,password once as CSV on standard output; the password is kept only as a\n"
     "hash.\n"},
    {"import-pupils",
     "usage: yolkara-school [--database ...] import-pupils SCHOOL CSV\n\n"
     "Adds the pupils listed in the UTF-8 CSV file CSV, whose first line is the header\n"
     "login_id,name,grade,class,number. Their classes must exist. A pupil whose login id the school\n"
     "already has is left as it is, so the same file may be imported again. Prints login_id,password\n"
     "of each new pupil as CSV on standard output and nothing else there; the passwords are not\n"
     "kept anywhere else. A bad row stops the import before any pupil is added.\n"},
    {"reset-password",
     "usage: yolkara-school [--database ...] reset-password LOGIN\n\n"
     "Gives the pupil a new password, prints it, and signs the pupil out everywhere.\n"},
    {"set-window",
     "usage: yolkara-school [--database ...] set-window SCHOOL HH:mm-HH:mm|none\n\n"
     "Sets the daily time in which the game may not be played (22:00-06:00 runs over\n"
     "midnight), or clears it with none.\n"},
    {"suspend",
     "usage: yolkara-school [--database ...] suspend [--pupil|--school] LOGIN|SCHOOL\n\n"
     "Stops a pupil (by login id) or a whole school (by name) from signing in; signed-in\n"
     "sessions are refused from their next request on. --pupil or --school says which is\n"
     "meant when a pupil and a school have the same name.\n"},
    {"restore",
     "usage: yolkara-school [--database ...] restore [--pupil|--school] LOGIN|SCHOOL\n\n"
     "Lets a suspended pupil or school sign in again.\n"},
    {"progress",
     "usage: yolkara-school [--database ...] progress SCHOOL [--class GRADE-CLASS]\n\n"
     "Prints a table of the school's pupils (or one class's, as --class 3-1): the sub-stages\n"
     "cleared in each stage played (columns GRADE-STAGE, 0 to 9) and the minutes played this\n"
     "week (from Monday).\n"},
    {"demo",
     "usage: yolkara-school [--database ...] demo\n\n"
     "Creates the database if needed and adds a demo school with class 3-1 and three accounts:\n"
     "a new pupil, a pupil with progress and the guest, and the class's teacher for the teacher's\n"
     "page. Prints their login ids and passwords.\n"},
    {"serve",
     "usage: yolkara-school [--database ...] serve [--listen HOST:PORT] [--cert FILE --key FILE]\n"
     "                      [--insecure-http] [--session-idle SECONDS] [--threads N]\n"
     "                      [--login-delay SECONDS]\n\n"
     "Answers the game's requests under /api/ and serves the teacher's page at /teacher/ (default\n"
     "address 127.0.0.1:8460; port 0 picks a free\n"
     "one). With --cert and --key it speaks HTTPS. Plain HTTP is only allowed on a loopback\n"
     "address, unless --insecure-http is given (behind a TLS proxy, say). Sessions end after\n"
     "--session-idle seconds without a request (default 7200). Plain HTTP serves up to 1024\n"
     "connections on one thread; over HTTPS, --threads is how many are served at once (default 64).\n"
     "After five failed logins in a row for an id (or twenty from one\n"
     "address) further attempts are refused for --login-delay seconds (default 1), doubling with each\n"
     "further failure up to 15 minutes. Stops on SIGINT or SIGTERM.\n"},
};

// One command's arguments: positionals in order, options with a value, flags.
struct Arguments {
    std::vector<std::string> Positional;
    // Keyed by the option's full name with its dashes, as "--window". An option given twice keeps
    // its last value, because ParseArguments assigns through operator[].
    std::map<std::string, std::string> Values;
    std::set<std::string> Flags;
    // When set, ParseArguments has skipped the positional count check, so Positional may be
    // shorter than the command expects. Handlers therefore call ShowHelp before they index it.
    bool Help = false;

    std::optional<std::string> Value(const std::string& name) const {
        const auto found = Values.find(name);
        if (found == Values.end()) return std::nullopt;
        return found->second;
    }
};

// Sorts the arguments after the command into positionals, valued options and flags, starting at
// index from. The caller passes the option names it accepts and the exact number of positionals;
// anything else throws UsageError before the command touches the database. Add a new option to the
// right set in Dispatch, or it is rejected here as unknown.
Arguments ParseArguments(const std::vector<std::string>& args, size_t from, const std::set<std::string>& valued,
                         const std::set<std::string>& flags, size_t positionals) {
    Arguments parsed;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after --help, so an unknown option later on the line still throws.
            // Only the count of positionals is waived.
            parsed.Help = true;
        } else if (arg.starts_with("--") && arg.size() > 2) {
            std::string name = arg;
            std::optional<std::string> value;
            // Splits at the first equals sign, so --window=22:00-06:00 gives the name --window and
            // the value 22:00-06:00, and a value may itself contain further equals signs.
            if (const size_t equals = arg.find('='); equals != std::string::npos) {
                name = arg.substr(0, equals);
                value = arg.substr(equals + 1);
            }
            if (valued.contains(name)) {
                if (!value) {
                    if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
                    // The next argument is taken as the value whatever it looks like, even if it
                    // begins with dashes. The increment keeps the loop from reading it again as an
                    // argument of its own.
                    value = args[++i];
                }
                parsed.Values[name] = *value;
            } else if (flags.contains(name) && !value) {
                parsed.Flags.insert(name);
            } else {
                throw UsageError("unknown option " + arg);
            }
        } else {
            // Lands here for everything that is not --help, -h or a longer word starting with two
            // dashes. A bare "--" or a word with a single dash such as -x therefore counts as a
            // positional.
            parsed.Positional.push_back(arg);
        }
    }
    if (!parsed.Help && parsed.Positional.size() != positionals) {
        throw UsageError("expected " + std::to_string(positionals) + " argument" + (positionals == 1 ? "" : "s") +
                         ", got " + std::to_string(parsed.Positional.size()));
    }
    return parsed;
}

// Reads a whole decimal number between low and high, both included; what names the value in the
// error text. from_chars takes no leading space or plus sign and reports overflow as an error, and
// comparing end with the end of the text refuses trailing characters: "3" passes as a grade, "3a"
// and " 3" do not.
int32_t ParseInt(const std::string& text, const std::string& what, int32_t low, int32_t high) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        throw UsageError(what + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                         ", not '" + text + "'");
    }
    return value;
}

// Accepts exactly HH:mm with two digits on each side. The length is checked first so that the
// fixed indices exist. "23:59" gives 23 and 59 and passes; "24:00" fails the hour limit and "9:00"
// the length.
bool IsTimeOfDay(const std::string& text) {
    if (text.size() != 5 || text[2] != ':') return false;
    for (size_t i : {0, 1, 3, 4}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return (text[0] - '0') * 10 + (text[1] - '0') < 24 && (text[3] - '0') * 10 + (text[4] - '0') < 60;
}

// Cuts at the first dash: "22:00-06:00" becomes Start "22:00" and End "06:00". A second dash would
// fall into the end part and fail IsTimeOfDay. Start may be later than End, which is how a window
// runs over midnight, so no order is checked here.
BlockedWindow ParseWindow(const std::string& text) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos || !IsTimeOfDay(text.substr(0, dash)) || !IsTimeOfDay(text.substr(dash + 1))) {
        throw UsageError("a window is written HH:mm-HH:mm (as 22:00-06:00), not '" + text + "'");
    }
    const BlockedWindow window{text.substr(0, dash), text.substr(dash + 1)};
    // Equal times could be read as an empty window or as a whole day, so they are refused.
    // Clearing a window is done with the word none, which SetWindow handles before it calls this.
    if (window.Start == window.End) throw UsageError("the window " + text + " starts and ends at the same time");
    return window;
}

// Looks a school up by name and turns a missing one into a StoreError, so the command fails
// without the usage hint. The result is a copy, independent of the store's lookup.
School RequireSchool(Store& store, const std::string& name) {
    auto school = store.FindSchool(name);
    if (!school) throw StoreError("no school named " + name);
    return *school;
}

// Splits one CSV record (RFC 4180 quoting); fields may not run over lines.
std::optional<std::vector<std::string>> SplitCsv(const std::string& line) {
    // Starts with one empty field, so there is always a back() to append to. An empty line would
    // give one empty field, and a trailing comma gives an empty last field. For example a,"b
    // ""c"", d", splits into three: a, then b "c", d, then an empty one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote character. This test has to come
            // before the single-quote test below, which would otherwise end the field at the first
            // of the two.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    // Still inside quotes at the end of the line means the closing quote is missing. The caller
    // reports this with the line number, as a field is not continued on the next line.
    if (quoted) return std::nullopt;
    return fields;
}

// Allows 1 to 64 ASCII letters, digits and the four signs. With no comma, quote or space among
// them, an imported id can be written unquoted into the login_id,password output of ImportPupils.
bool IsLoginId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-' || c == '@')) {
            return false;
        }
    }
    return true;
}

// Columns of a terminal a text takes: Hangul and other wide characters take two.
size_t DisplayWidth(const std::string& text) {
    size_t width = 0;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        uint32_t code = byte;
        size_t length = 1;
        if (byte >= 0xF0) {
            length = 4;
            code = byte & 0x07;
        } else if (byte >= 0xE0) {
            length = 3;
            code = byte & 0x0F;
        } else if (byte >= 0xC0) {
            length = 2;
            code = byte & 0x1F;
        }
        // The second condition stops at the end of a text cut off in mid-sequence. Each following
        // byte adds its low six bits. After such a cut, i may pass text.size(), which simply ends
        // the outer loop.
        for (size_t k = 1; k < length && i + k < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += length;
        const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                          (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                          (code >= 0xFF00 && code <= 0xFF60) || (code >= 0xFFE0 && code <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

// Fills with spaces up to width columns, not bytes: 이새싹 is 9 bytes but 6 columns, so a width of 8
// adds two spaces. A text that is already wider is returned whole, never cut. With right set, the
// spaces go in front, as for numbers.
std::string Pad(const std::string& text, size_t width, bool right = false) {
    const size_t have = DisplayWidth(text);
    const std::string fill(have < width ? width - have : 0, ' ');
    return right ? fill + text : text + fill;
}

// Runs one command for each call of RunAdmin. Run reads the options before the command, Dispatch
// picks the handler, and the handler opens the store through OpenDatabase. Results a caller may
// want to capture, such as passwords and tables, go to _out; messages and errors go to _err, so
// that redirected output stays clean CSV.
class Admin {
public:
    Admin(std::ostream& out, std::ostream& err) : _out(out), _err(err) {}

    // Options before the command are handled here, and those after it belong to the command.
    // Exceptions derived from std::exception that are thrown in the loop or the command become a
    // message on _err and an exit status.
    int Run(const std::vector<std::string>& args) {
        size_t at = 0;
        std::string database = DefaultDatabasePath();
        bool databaseGiven = false;
        try {
            while (at < args.size() && args[at].starts_with("-")) {
                if (args[at] == "--help" || args[at] == "-h") {
                    _out << MainHelp;
                    return Done;
                }
                if (args[at] == "--database" || args[at].starts_with("--database=")) {
                    if (args[at] == "--database") {
                        if (at + 1 >= args.size()) throw UsageError("--database needs a value");
                        database = args[++at];
                    } else {
                        database = args[at].substr(std::string("--database=").size());
                    }
                    databaseGiven = true;
                    ++at;
                    continue;
                }
                throw UsageError("unknown option " + args[at]);
            }
            // Reached with at on the first argument that does not start with a dash, or past the
            // end. The check must precede the indexing below.
            if (at >= args.size()) throw UsageError("no command given");
            // Set only now, so an error among the leading options finds _command empty and the
            // hint points to the general help.
            _command = args[at];
            _database = database;
            _databaseGiven = databaseGiven;
            return Dispatch(args, at + 1);
        } catch (const UsageError& e) {
            _err << "yolkara-school: " << e.what() << "\n";
            _err << (_command.empty() ? "Try `yolkara-school --help`."
                                      : "Try `yolkara-school " + _command + " --help`.")
                 << "\n";
            return BadUsage;
        } catch (const std::exception& e) {
            _err << "yolkara-school " << _command << ": " << e.what() << "\n";
            return Failed;
        }
    }

private:
    // Returns true if help was asked for and printed, in which case the handler returns Done at
    // once. Each handler calls it first, before reading positionals or opening a database, so
    // --help works without either.
    bool ShowHelp(const Arguments& arguments) {
        if (!arguments.Help) return false;
        for (const CommandHelp& help : Helps) {
            if (_command == help.Name) _out << help.Text;
        }
        return true;
    }

    // Opens the store, brings its schema up to date and returns a reference into _store. Each
    // command calls this once; a second call would replace the store and leave earlier references
    // dangling. Only init and demo pass create as true.
    Store& OpenDatabase(bool create) {
        // Folders are made only for the default path, where the program chose the place. A path
        // given with --database must have its folder already, and a connection string has no
        // folder to make.
        if (create && !_databaseGiven) {
            std::filesystem::create_directories(std::filesystem::path(_database).parent_path());
        }
        // Keeps a mistyped path from being taken for a new database: without create, a missing
        // file is an error. Connection strings beginning with postgres skip the test, since they
        // are not file names.
        if (!create && !_database.starts_with("postgres") && !std::filesystem::exists(_database)) {
            throw StoreError("no database at " + _database + " (create it with `yolkara-school init`)");
        }
        _store = OpenStore(_database, create);
        // Runs for every command that opens the database, not just init, so the handlers can count
        // on the current schema.
        _store->Migrate();
        return *_store;
    }

    // Matches the command's name and states its grammar in the same line: the valued options, the
    // flags and the number of positionals. The numbers matter to the handlers, which index
    // Positional up to that count without checking again. AddTeacher gets the raw arguments
    // instead.
    int Dispatch(const std::vector<std::string>& args, size_t from) {
        if (_command == "init") return Init(ParseArguments(args, from, {}, {}, 0));
        if (_command == "add-school") return AddSchool(ParseArguments(args, from, {"--window"}, {}, 1));
        if (_command == "add-class") return AddClass(ParseArguments(args, from, {"--teacher"}, {}, 3));
        if (_command == "add-teacher") return AddTeacher(args, from);
        if (_command == "import-pupils") return ImportPupils(ParseArguments(args, from, {}, {}, 2));
        if (_command == "reset-password") return ResetPassword(ParseArguments(args, from, {}, {}, 1));
        if (_command == "set-window") return SetWindow(ParseArguments(args, from, {}, {}, 2));
        if (_command == "suspend") return Suspend(ParseArguments(args, from, {}, {"--pupil", "--school"}, 1), true);
        if (_command == "restore") return Suspend(ParseArguments(args, from, {}, {"--pupil", "--school"}, 1), false);
        if (_command == "progress") return Progress(ParseArguments(args, from, {"--class"}, {}, 1));
        if (_command == "demo") return Demo(ParseArguments(args, from, {}, {}, 0));
        if (_command == "serve") {
            return Serve(ParseArguments(args, from,
                                        {"--listen", "--cert", "--key", "--session-idle", "--threads", "--login-delay"},
                                        {"--insecure-http"}, 0));
        }
        // Copied before _command is cleared, since the message still needs the name. Clearing
        // makes Run suggest the general --help; there is no help text for an unknown command.
        const std::string unknown = _command;
        _command.clear();
        throw UsageError("unknown command " + unknown);
    }

    int Init(const Arguments& arguments) {
        if (ShowHelp(arguments)) return Done;
        Store& store = OpenDatabase(true);
        _err << "database " << _database << " ready (schema version " << store.SchemaVersion() << ")\n";
        return Done;
    }

    // A school with its guest account; the guest's login goes to standard output.
    std::pair<int64_t, std::string> CreateSchool(Store& store, const std::string& name,
                                                 const std::optional<BlockedWindow>& window) {
        if (name.empty()) throw UsageError("a school needs a name");
        // The school comes first because its id goes into the guest's login and SchoolId: id 7
        // gives the login guest-7. That keeps guest logins different from school to school.
        const int64_t id = store.AddSchool(name, window);
        const std::string password = NewPassword();
        Pupil guest;
        guest.SchoolId = id;
        guest.LoginId = "guest-" + std::to_string(id);
        guest.PasswordHash = Hasher().Hash(password);
        guest.Name = "게스트";
        guest.IsGuest = true;
        store.AddPupil(guest);
        // The only place the guest's plain password leaves this method; the pupil record holds
        // just the hash. The string is ready to print as login_id,password, and the caller has to
        // print it or the password is lost.
        return {id, guest.LoginId + "," + password};
    }

    int AddSchool(const Arguments& arguments) {
        if (ShowHelp(arguments)) return Done;
        std::optional<BlockedWindow> window;
        // Parsed before the database is opened, so a badly written window adds nothing.
        if (const auto text = arguments.Value("--window")) window = ParseWindow(*text);
        Store& store = OpenDatabase(false);
        const auto [id, guest] = CreateSchool(store, arguments.Positional[0], window);
        _err << "school " << arguments.Positional[0] << " added; its guest account (login_id,password):\n";
        _out << guest << "\n";
        return Done;
    }

    int AddClass(const Arguments& arguments) {
        if (ShowHelp(arguments)) return Done;
        const int32_t grade = ParseInt(arguments.Positional[1], "GRADE", 3, 6);
        const int32_t classNo = ParseInt(arguments.Positional[2], "CLASS", 1, 99);
        const auto teacher = arguments.Value("--teacher");
        if (!teacher || teacher->empty()) throw UsageError("add-class needs --teacher NAME");
        Store& store = OpenDatabase(false);
        const School school = RequireSchool(store, arguments.Positional[0]);
        store.AddClass(SchoolClass{0, school.Id, grade, classNo, *teacher});
        _err << "class " << grade << "-" << classNo << " added to " << school.Name << "\n";
        return Done;
    }

    // --class takes two values (the school, then GRADE-CLASS) and may repeat, so this command
    // reads its own arguments.
    int AddTeacher(const std::vector<std::string>& args, size_t from) {
        std::vector<std::string> positional;
        std::vector<std::pair<std::string, std::string>> classes;
        for (size_t i = from; i < args.size(); ++i) {
            if (args[i] == "--help" || args[i] == "-h") {
                Arguments help;
                help.Help = true;
                ShowHelp(help);
                return Done;
            }
            if (args[i] == "--class") {
                // Needs two more arguments after --class. With i at 2 and five arguments, 3 and 4
                // are the school and the class, and the test 4 >= 5 lets them pass; with four
                // arguments it throws.
                if (i + 2 >= args.size())
                    throw UsageError("--class needs a school and GRADE-CLASS, as --class 한빛초등학교 3-1");
                classes.emplace_back(args[i + 1], args[i + 2]);
                i += 2;
            } else if (args[i].starts_with("--")) {
                throw UsageError("unknown option " + args[i]);
            } else {
                positional.push_back(args[i]);
            }
        }
        if (positional.size() != 2) {
            throw UsageError("expected 2 arguments (LOGIN NAME), got " + std::to_string(positional.size()));
        }
        if (classes.empty()) throw UsageError("add-teacher needs at least one --class SCHOOL GRADE-CLASS");
        // Runs parallel to classes: wanted[i] holds the grade and class number read from
        // classes[i], so "3-1" becomes {3, 1}. All of them are read before the database is opened.
        std::vector<std::pair<int32_t, int32_t>> wanted;
        for (const auto& [schoolName, text] : classes) {
            const size_t dash = text.find('-');
            if (dash == std::string::npos)
                throw UsageError("a class is written GRADE-CLASS, as 3-1, not '" + text + "'");
            wanted.emplace_back(ParseInt(text.substr(0, dash), "the grade of --class", 3, 6),
                                ParseInt(text.substr(dash + 1), "the class of --class", 1, 99));
        }
        Store& store = OpenDatabase(false);
        // Every class is looked up before CreateTeacher is called, so one unknown school or class
        // stops the command with no teacher added.
        std::vector<int64_t> classIds;
        for (size_t i = 0; i < classes.size(); ++i) {
            const School school = RequireSchool(store, classes[i].first);
            const auto found = store.FindClass(school.Id, wanted[i].first, wanted[i].second);
            if (!found)
                throw StoreError(school.Name + " has no class " + classes[i].second + " (add it with add-class)");
            classIds.push_back(found->Id);
        }
        const auto created = teacher::CreateTeacher(store, Hasher(), positional[0], positional[1], classIds);
        _out << "login,password\n" << positional[0] << "," << created.Password << "\n";
        _err << "teacher " << positional[1] << " added with " << classIds.size() << " class"
             << (classIds.size() == 1 ? "" : "es") << "; signs in at /teacher/\n";
        return Done;
    }

    // Works in two passes. The first reads and checks the whole file and collects the new pupils
    // in rows; the second makes passwords and adds them. Keep anything that can reject a row in
    // the first pass, or a bad line could leave the file half imported.
    int ImportPupils(const Arguments& arguments) {
        if (ShowHelp(arguments)) return Done;
        const std::string& file = arguments.Positional[1];
        std::ifstream input(file, std::ios::binary);
        if (!input) throw StoreError("cannot read " + file);
        Store& store = OpenDatabase(false);
        const School school = RequireSchool(store, arguments.Positional[0]);

        struct Row {
            Pupil ThePupil;
            // The line number the pupil was read from, counted from 1 with the header and blank
            // lines included.
            int32_t Line;
        };
        std::vector<Row> rows;
        std::set<std::string> seen;
        // Counts rows whose login this school already has. They are checked like the others but
        // not added or changed, and get no new password.
        size_t known = 0;
        std::string line;
        int32_t lineNo = 0;
        // Builds the exception but does not throw it, so the callers write throw bad(...). It
        // captures lineNo by reference and so names the line being read at that moment.
        const auto bad = [&](const std::string& why) {
            return StoreError(file + " line " + std::to_string(lineNo) + ": " + why);
        };
        while (std::getline(input, line)) {
            ++lineNo;
            // The file is opened in binary mode, so a CRLF line ending leaves its carriage return
            // here. Left in place, it would break the header comparison and stick to the number
            // field of each row.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (lineNo == 1) {
                // Spreadsheet programs may put a UTF-8 byte order mark, three bytes, in front of
                // the first line. It is removed so that the exact header comparison can succeed.
                if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
                if (line != "login_id,name,grade,class,number") {
                    throw bad("the header must be login_id,name,grade,class,number");
                }
                continue;
            }
            if (line.empty()) continue;
            const auto fields = SplitCsv(line);
            if (!fields) throw bad("a quoted field is not closed");
            if (fields->size() != 5) throw bad("expected 5 fields, found " + std::to_string(fields->size()));
            Pupil pupil;
            pupil.SchoolId = school.Id;
            pupil.LoginId = (*fields)[0];
            pupil.Name = (*fields)[1];
            if (!IsLoginId(pupil.LoginId)) {
                throw bad("login_id '" + pupil.LoginId + "' must be 1 to 64 letters, digits or . _ - @");
            }
            if (pupil.Name.empty()) throw bad("the name is empty");
            // ParseInt throws UsageError, which would blame the command line. It is turned into
            // the file's own error here, with the line number, so the import ends as Failed rather
            // than BadUsage.
            try {
                pupil.Grade = ParseInt((*fields)[2], "grade", 3, 6);
                pupil.ClassNo = ParseInt((*fields)[3], "class", 1, 99);
                pupil.Number = ParseInt((*fields)[4], "number", 1, 999);
            } catch (const UsageError& e) {
                throw bad(e.what());
            }
            // Checked before the lookup in the store, so a login repeated in the file is reported
            // even when the school already has that pupil. insert returns false in second when the
            // id was there before.
            if (!seen.insert(pupil.LoginId).second) throw bad("login_id " + pupil.LoginId + " appears twice");
            if (!store.FindClass(school.Id, pupil.Grade, pupil.ClassNo)) {
                throw bad("the school has no class " + std::to_string(pupil.Grade) + "-" +
                          std::to_string(pupil.ClassNo) + " (add it with add-class)");
            }
            // The lookup is by login alone, across schools. A match in this school is skipped,
            // which is what makes importing the same file again possible; a match in another
            // school is an error.
            if (const auto existing = store.FindPupilByLogin(pupil.LoginId)) {
                if (existing->SchoolId != school.Id) throw bad("login_id " + pupil.LoginId + " is another school's");
                ++known;
                continue;
            }
            rows.push_back(Row{pupil, lineNo});
        }
        // Zero only if not a single line could be read. A file with just the header passes, adds
        // nobody and still prints the output's header.
        if (lineNo == 0) throw StoreError(file + " is empty; it needs the header login_id,name,grade,class,number");

        const PasswordHasher& hasher = Hasher();
        _out << "login_id,password\n";
        for (Row& row : rows) {
            const std::string password = NewPassword();
            row.ThePupil.PasswordHash = hasher.Hash(password);
            // The password is printed after AddPupil returns, so a throw there prints no password
            // for an account that was not added. The plain password exists only in this loop and
            // the output.
            store.AddPupil(row.ThePupil);
            _out << row.ThePupil.LoginId << "," << password << "\n";
        }
        _out.flush();
        _err << rows.size() << " pupils added to " << school.Name;
        if (known) _err << ", " << known << " already there";
        _err << "\n";
        return Done;
    }

    int ResetPassword(const Arguments& arguments) {
        if (ShowHelp(arguments)) return Done;
        Store& store = OpenDatabase(false);
        const auto pupil = store.FindPupilByLogin(arguments.Positional[0]);
        if (!pupil) throw StoreError("no pupil with the login id " + arguments.Positional[0]);
        const std::string password = NewPassword();
        // The new hash is stored before the sessions are deleted. In the other order, someone
        // could sign in with the old password between the two steps and keep that session.
        store.SetPupilPassword(pupil->Id, Hasher().Hash(password));
        store.DeletePupilSessions(pupil->Id);
        _out << password << "\n";
        return Done;
    }

    int SetWindow(const Arguments& arguments) {
        if (ShowHelp(arguments)) return Done;
        // Stays empty for none, and passing the empty value to the store is what clears the
        // window.
        std::optional<BlockedWindow> window;
        if (arguments.Positional[1] != "none") window = ParseWindow(arguments.Positional[1]);
        Store& store = OpenDatabase(false);
        const School school = RequireSchool(store, arguments.Positional[0]);
        store.SetSchoolWindow(school.Id, window);
        _err << school.Name << ": " << (window ? "no play from " + window->Start + " to " + window->End : "no window")
             << "\n";
        return Done;
    }

    // Serves both suspend and restore; the flag is the value stored. A name may mean a pupil's
    // login or a school, so both are looked up unless --pupil or --school rules one out. A name
    // that matches both is refused, so that a whole school is not suspended by accident.
    int Suspend(const Arguments& arguments, bool suspend) {
        if (ShowHelp(arguments)) return Done;
        const std::string& name = arguments.Positional[0];
        const bool onlyPupil = arguments.Flags.contains("--pupil");
        const bool onlySchool = arguments.Flags.contains("--school");
        if (onlyPupil && onlySchool) throw UsageError("--pupil and --school exclude each other");
        Store& store = OpenDatabase(false);
        const auto pupil = onlySchool ? std::nullopt : store.FindPupilByLogin(name);
        const auto school = onlyPupil ? std::nullopt : store.FindSchool(name);
        if (pupil && school) {
            throw UsageError("both a pupil and a school are called " + name + "; say --pupil or --school");
        }
        const char* done = suspend ? "suspended" : "restored";
        if (pupil) {
            store.SetPupilSuspended(pupil->Id, suspend);
            _err << "pupil " << name << " " << done << "\n";
        } else if (school) {
            store.SetSchoolSuspended(school->Id, suspend);
            _err << "school " << name << " " << done << "\n";
        } else {
            throw StoreError("no pupil or school called " + name);
        }
        return Done;
    }

    int Progress(const Arguments& arguments) {
        if (ShowHelp(arguments)) return Done;
        // Zero means that no --class was given. ParseInt accepts grades 3 to 6 only, so a real
        // class can never be mistaken for it.
        int32_t grade = 0;
        int32_t classNo = 0;
        if (const auto text = arguments.Value("--class")) {
            const size_t dash = text->find('-');
            if (dash == std::string::npos) throw UsageError("--class is written GRADE-CLASS, as 3-1");
            grade = ParseInt(text->substr(0, dash), "the grade of --class", 3, 6);
            classNo = ParseInt(text->substr(dash + 1), "the class of --class", 1, 99);
        }
        Store& store = OpenDatabase(false);
        const School school = RequireSchool(store, arguments.Positional[0]);
        if (grade != 0 && !store.FindClass(school.Id, grade, classNo)) {
            throw StoreError(school.Name + " has no class " + std::to_string(grade) + "-" + std::to_string(classNo));
        }
        // Read once, so that the Monday and the current day come from the same moment. Two
        // readings around midnight could disagree.
        const int64_t now = SystemClock().Now();
        const std::string monday = LocalWeekStart(now);
        const std::string today = LocalDay(now);

        struct Line {
            Pupil ThePupil;
            std::map<std::pair<int32_t, int32_t>, int32_t> Cleared;  // (grade, stage) → sub-stages
            int32_t Minutes = 0;
        };
        std::vector<Line> lines;
        // Every stage that at least one listed pupil has cleared something in; these become the
        // columns. The set keeps them in order of grade and then stage, so 3-2 comes before 4-1.
        std::set<std::pair<int32_t, int32_t>> stages;
        for (const Pupil& pupil : store.Pupils(school.Id, grade, classNo)) {
            if (pupil.IsGuest) continue;
            Line line{pupil, {}, store.Minutes(pupil.Id, monday, today)};
            for (const Clear& clear : store.Clears(pupil.Id)) {
                // operator[] starts a missing stage at 0, so each Clear adds one to its stage:
                // clears of 3-1-1, 3-1-2 and 3-2-1 give 3-1 the count 2 and 3-2 the count 1.
                ++line.Cleared[{clear.Where.Grade, clear.Where.Stage}];
                stages.insert({clear.Where.Grade, clear.Where.Stage});
            }
            lines.push_back(std::move(line));
        }

        // Start at the widths of the headings "login" and "name", so that the columns still fit
        // them when the values are shorter or there are no pupils.
        size_t loginWidth = 5;
        size_t nameWidth = 4;
        for (const Line& line : lines) {
            loginWidth = std::max(loginWidth, DisplayWidth(line.ThePupil.LoginId));
            nameWidth = std::max(nameWidth, DisplayWidth(line.ThePupil.Name));
        }
        std::ostringstream table;
        table << Pad("class", 6) << Pad("no", 4, true) << "  " << Pad("login", loginWidth) << "  "
              << Pad("name", nameWidth);
        for (const auto& [g, s] : stages) table << "  " << Pad(std::to_string(g) + "-" + std::to_string(s), 3, true);
        table << "  minutes\n";
        for (const Line& line : lines) {
            const Pupil& p = line.ThePupil;
            table << Pad(std::to_string(p.Grade) + "-" + std::to_string(p.ClassNo), 6)
                  << Pad(std::to_string(p.Number), 4, true) << "  " << Pad(p.LoginId, loginWidth) << "  "
                  << Pad(p.Name, nameWidth);
            // Walks the shared column list rather than the pupil's own map, so each row has the
            // same columns in the same order. A stage the pupil has not cleared anything in shows
            // 0.
            for (const auto& stage : stages) {
                const auto found = line.Cleared.find(stage);
                table << "  " << Pad(std::to_string(found == line.Cleared.end() ? 0 : found->second), 3, true);
            }
            table << "  " << Pad(std::to_string(line.Minutes), 7, true) << "\n";
        }
        _out << table.str();
        _err << lines.size() << " pupils; minutes from " << monday << " to " << today
             << "; a stage column counts its cleared sub-stages (of 9)\n";
        return Done;
    }

    // Fills a database with sample accounts, creating it if needed. The order follows the ids: the
    // school first, then its class, then the teacher, who needs the class's id, and the pupils.
    int Demo(const Arguments& arguments) {
        if (ShowHelp(arguments)) return Done;
        Store& store = OpenDatabase(true);
        const std::string name = "데모초등학교";
        // Stops a second run before it adds anything, since the logins below are fixed names.
        if (store.FindSchool(name)) throw StoreError("the demo school " + name + " is already there");
        // A plain variable, not a structured binding: older clang cannot capture one in the lambda.
        const auto created = CreateSchool(store, name, std::nullopt);
        const int64_t schoolId = created.first;
        const std::string& guest = created.second;
        const int64_t classId = store.AddClass(SchoolClass{0, schoolId, 3, 1, "김선생"});

        const PasswordHasher& hasher = Hasher();
        const auto teacherAccount = teacher::CreateTeacher(store, hasher, "demo-teacher", "김선생", {classId});
        const auto addPupil = [&](const std::string& login, const std::string& pupilName, int32_t number) {
            Pupil pupil;
            pupil.SchoolId = schoolId;
            pupil.LoginId = login;
            pupil.Name = pupilName;
            pupil.Number = number;
            pupil.Grade = 3;
            pupil.ClassNo = 1;
            const std::string password = NewPassword();
            pupil.PasswordHash = hasher.Hash(password);
            // Returns the new pupil's id together with the plain password, which is needed for the
            // printout at the end and is not in the record.
            return std::pair{store.AddPupil(pupil), password};
        };
        const auto [newId, newPassword] = addPupil("demo-new", "이새싹", 1);
        const auto [starId, starPassword] = addPupil("demo-star", "박별님", 2);
        (void)newId;
        // Five sub-stages of grade 3's first stage, so that the game resumes at the sixth.
        const int64_t now = SystemClock().Now();
        for (int32_t level = 1; level <= 5; ++level) {
            store.RecordClear(starId, SubStage{3, 1, level}, 1200 + 100 * level, 3, now);
        }
        _out << "login_id,password,who\n"
             << "demo-new," << newPassword << ",new pupil (3-1 no. 1)\n"
             << "demo-star," << starPassword << ",pupil with progress (3-1 no. 2, cleared 3-1-1 to 3-1-5)\n"
             << guest << ",guest\n"
             << "demo-teacher," << teacherAccount.Password << ",teacher of 3-1 (at /teacher/)\n";
        _err << "demo school " << name << " with class 3-1 added to " << _database << "\n";
        return Done;
    }

    // Checks all its options first, then blocks the signals, opens the store, builds the game API
    // and the teacher's site, and runs the server until it stops. The objects refer to one another
    // and live on this stack frame, so the order of declaration matters: whatever is used by
    // reference is declared earlier.
    int Serve(const Arguments& arguments) {
        if (ShowHelp(arguments)) return Done;
        HttpSettings http;
        const std::string listen = arguments.Value("--listen").value_or("127.0.0.1:8460");
        // The last colon separates the port, because an IPv6 host has colons of its own.
        // "[::1]:8460" gives the host "[::1]", whose brackets are then stripped to "::1", the form
        // the loopback test compares with.
        const size_t colon = listen.rfind(':');
        if (colon == std::string::npos || colon == 0) throw UsageError("--listen is written HOST:PORT, not " + listen);
        http.Host = listen.substr(0, colon);
        if (http.Host.size() > 2 && http.Host.front() == '[' && http.Host.back() == ']') {
            http.Host = http.Host.substr(1, http.Host.size() - 2);
        }
        http.Port = ParseInt(listen.substr(colon + 1), "the port of --listen", 0, 65535);
        http.CertFile = arguments.Value("--cert").value_or("");
        http.KeyFile = arguments.Value("--key").value_or("");
        // True when exactly one of the two is empty. After this, a certificate alone is enough to
        // tell that HTTPS is wanted.
        if (http.CertFile.empty() != http.KeyFile.empty()) throw UsageError("--cert and --key go together");
        const bool tls = !http.CertFile.empty();
        const bool loopback = http.Host == "localhost" || http.Host == "::1" || http.Host.starts_with("127.");
        if (!tls && !loopback && !arguments.Flags.contains("--insecure-http")) {
            throw UsageError("plain HTTP on " + http.Host +
                             " would send passwords in the clear; give --cert and --key, or --insecure-http "
                             "behind a TLS proxy");
        }
        GameApiSettings api;
        if (const auto idle = arguments.Value("--session-idle")) {
            // The upper limit is 2,592,000 seconds, which is 30 days.
            api.SessionIdle = ParseInt(*idle, "--session-idle", 1, 30 * 24 * 3600);
        }
        if (const auto delay = arguments.Value("--login-delay")) {
            api.Throttle.FirstDelay = ParseInt(*delay, "--login-delay", 1, 900);
        }
        if (const auto threads = arguments.Value("--threads")) {
            http.Threads = static_cast<size_t>(ParseInt(*threads, "--threads", 1, 1024));
        }

        // Signals go to one thread that stops the server. Every other thread, the store's writer
        // included, must have them blocked, so the mask is set before any thread starts.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

        Store& store = OpenDatabase(false);
        std::mutex logMutex;
        // Shared by the API, the HTTP service, the teacher's site and the watcher thread, so the
        // mutex keeps lines from mixing. It holds references to logMutex and this object, which
        // must outlive everything that logs. endl flushes each line at once.
        const auto log = [this, &logMutex](const std::string& line) {
            std::lock_guard lock(logMutex);
            _err << line << std::endl;
        };
        api.Log = log;
        http.Log = log;
        SystemClock clock;
        const PasswordHasher& hasher = Hasher();
        GameApi game(store, hasher, clock, api);
        teacher::TeacherSiteSettings pages;
        // Behind a TLS proxy (--insecure-http) the browser still speaks HTTPS.
        pages.SecureCookie = tls || arguments.Flags.contains("--insecure-http");
        // Copied after --login-delay has been applied to api, so the teacher's page uses the same
        // delay as the game's login.
        pages.Throttle = api.Throttle;
        pages.Log = log;
        teacher::TeacherSite site(store, hasher, clock, pages);
        // Captures site by reference, so site has to outlive the service; being declared before
        // it, it is destroyed after it.
        http.Routes = [&site](HttpService& service) { teacher::AddTeacherRoutes(service, site); };

        HttpService service(game, http);
        // Bound before the watcher starts and before the address is logged. With port 0 the real
        // port is known only from this return value, and a throw here leaves no thread running.
        const int port = service.Bind();
        std::atomic<bool> signalled{false};
        std::thread watcher([&] {
            int signal = 0;
            // Waits for a signal that is blocked in all threads; the new thread inherits the mask
            // set above. Handling it in an ordinary thread allows logging and locking, which a
            // signal handler may not do.
            sigwait(&stopSignals, &signal);
            // Set before Stop, so that when Run returns because of it, the main thread sees true
            // and sends no second signal.
            signalled = true;
            if (signal == SIGINT || signal == SIGTERM) log("stopping on signal " + std::to_string(signal));
            service.Stop();
        });
        log(std::string("listening on ") + (tls ? "https://" : "http://") +
            (http.Host.find(':') != std::string::npos ? "[" + http.Host + "]" : http.Host) + ":" +
            std::to_string(port) + " with " + (_database.starts_with("postgres") ? "PostgreSQL" : _database));
        service.Run();
        // The server can only have stopped on its own (a failed accept loop): wake the watcher.
        if (!signalled) pthread_kill(watcher.native_handle(), SIGTERM);
        // The watcher uses service, log and the flag by reference, so it must have ended before
        // they are destroyed on return.
        watcher.join();
        return Done;
    }

    // Makes the hasher on first use, so commands that handle no password never build one. The same
    // object is kept for the rest of the run, and the references handed out stay valid as long as
    // this Admin does.
    const PasswordHasher& Hasher() {
        if (!_hasher) _hasher = std::make_unique<PasswordHasher>();
        return *_hasher;
    }

    std::ostream& _out;
    std::ostream& _err;
    std::string _command;
    std::string _database;
    // Tells a path typed by the user from the default one, which the string in _database alone
    // cannot show. OpenDatabase needs it to decide about creating folders.
    bool _databaseGiven = false;
    // Owns the store whose reference OpenDatabase returns; empty until a command opens the
    // database.
    std::unique_ptr<Store> _store;
    std::unique_ptr<PasswordHasher> _hasher;
};

}  // namespace

// Prefers XDG_DATA_HOME, then HOME, then the current folder; a variable that is set but empty
// counts as missing. With HOME=/home/u and no XDG_DATA_HOME the result is
// /home/u/.local/share/yolkara/school.db. Nothing is created here; OpenDatabase does that.
std::string DefaultDatabasePath() {
    std::filesystem::path folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        folder = data;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folder = std::filesystem::path(home) / ".local" / "share";
    } else {
        folder = ".";
    }
    return (folder / "yolkara" / "school.db").string();
}

int RunAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // A fresh Admin for each call, so no command name, store or hasher carries over from one call
    // to the next. The store is released when the temporary ends, before the status reaches the
    // caller.
    return Admin(out, err).Run(args);
}

}  // namespace school
