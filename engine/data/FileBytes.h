// Reading a whole file that a person named (a cache, a workbook): in chunks up to a cap, never
// trusting the size the file system reports, with an error that names the file and the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace engine {

enum class eFileReadFault : int32_t { Missing = 0, Directory = 1, Denied = 2, TooLarge = 3, ReadError = 4 };

// what() is the path followed by the reason: "/x/q.bytes is a directory, not a file".
class FileReadError : public std::runtime_error {
public:
    FileReadError(const std::filesystem::path& path, eFileReadFault fault, const std::string& reason);
    eFileReadFault Fault() const { return _fault; }

private:
    eFileReadFault _fault;
};

// The whole of `path`, at most `maxBytes` of it; a longer (or endless) file is refused once the
// cap is passed, before more is held. Throws FileReadError.
std::string ReadFileBytes(const std::filesystem::path& path, size_t maxBytes);

// "64 MiB", "512 KiB", "100 bytes": how a cap reads in a message.
std::string ByteSizeText(size_t bytes);

}  // namespace engine
