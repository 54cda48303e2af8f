// The game's command line: the arguments separated by NUL bytes. Every input is parsed or
// refused with an error text; the usage text is always there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameOptions.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yolkara::fuzz::QuietLogs();
    const std::vector<std::string> args = yolkara::fuzz::SplitAtNul(yolkara::fuzz::Bytes(data, size));
    yolkara::app::GameOptions options;
    yolkara::app::CommandLine cli("yolkara", "fuzz");
    yolkara::app::DescribeGameOptions(cli, options);
    if (!cli.Parse(args) && cli.Error().empty()) yolkara::fuzz::Fail("refused arguments without an error text");
    if (cli.Usage().empty()) yolkara::fuzz::Fail("no usage text");
    return 0;
}
