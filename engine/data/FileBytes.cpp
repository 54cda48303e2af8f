// The capped whole-file read. POSIX calls rather than a stream: a stream opens a directory and
// then throws from deep inside its first read, and cannot say why a read failed.
#include "engine/data/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

constexpr size_t Chunk = 64 * 1024;

[[noreturn]] void Fail(const std::filesystem::path& path, int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            throw FileReadError(path, eFileReadFault::Missing, "is missing");
        case EISDIR:
            throw FileReadError(path, eFileReadFault::Directory, "is a directory, not a file");
        case EACCES:
        case EPERM:
            throw FileReadError(path, eFileReadFault::Denied, "cannot be read: permission denied");
        default:
            throw FileReadError(path, eFileReadFault::ReadError,
                                std::string("cannot be read: ") + std::strerror(error));
    }
}

class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return _fd; }

private:
    int _fd;
};

}  // namespace

FileReadError::FileReadError(const std::filesystem::path& path, eFileReadFault fault, const std::string& reason)
    : std::runtime_error(path.string() + " " + reason), _fault(fault) {}

std::string ByteSizeText(size_t bytes) {
    constexpr size_t KiB = 1024, MiB = 1024 * KiB;
    if (bytes >= MiB && bytes % MiB == 0) return std::to_string(bytes / MiB) + " MiB";
    if (bytes >= KiB && bytes % KiB == 0) return std::to_string(bytes / KiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string ReadFileBytes(const std::filesystem::path& path, size_t maxBytes) {
    // Non-blocking open: a named pipe without a writer must not hang the program here.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) Fail(path, errno);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) Fail(path, errno);
    if (S_ISDIR(info.st_mode)) Fail(path, EISDIR);
    const auto tooLarge = [&] {
        return FileReadError(path, eFileReadFault::TooLarge, "is larger than " + ByteSizeText(maxBytes));
    };
    // A regular file's size may refuse it early; it never decides how much is read.
    if (S_ISREG(info.st_mode) && static_cast<uintmax_t>(info.st_size) > maxBytes) throw tooLarge();
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);

    std::string bytes;
    for (;;) {
        const size_t had = bytes.size();
        // One byte past the cap is enough to know the file is longer than it.
        const size_t want = std::min(Chunk, maxBytes - had) + 1;
        bytes.resize(had + want);
        const ssize_t got = ::read(fd.Get(), bytes.data() + had, want);
        if (got < 0) {
            const int error = errno;
            bytes.resize(had);
            if (error == EINTR) continue;
            Fail(path, error);
        }
        bytes.resize(had + static_cast<size_t>(got));
        if (got == 0) break;
        if (bytes.size() > maxBytes) throw tooLarge();
    }
    return bytes;
}

}  // namespace engine
