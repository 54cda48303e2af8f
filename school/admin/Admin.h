// The yolkara-school command line: set up schools, classes and pupils, read progress, serve.
//
//   yolkara-school [--database PATH|postgresql://…] COMMAND [ARGUMENTS]
// Exit status: 0 done, 1 the command failed (a missing database, a taken port, a refused
// change), 2 a bad command line. Only what a command is for goes to `out` (the passwords of
// import-pupils as CSV, say); everything else goes to `err`.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace school {

// `args` are the program's arguments after its name.
int RunAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// school.db in the user's data folder ($XDG_DATA_HOME/yolkara, else ~/.local/share/yolkara).
std::string DefaultDatabasePath();

}  // namespace school
