// The capped whole-file read against real files, a directory, an endless device and a file
// without read permission (read by an ordinary user when the tests run as root).
#include "engine/data/FileBytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using engine::eFileReadFault;
using engine::FileReadError;
using engine::ReadFileBytes;
using testing::HasSubstr;

// Runs the capped read against files written to a folder that SetUp creates and TearDown removes
// around each test. Write puts a file there, and Refusal turns the exception of a refused read
// into a fault and message pair, so that a table of cases or a child process can compare both.
// Accepted reads are checked with the cap at the exact size and one byte above it.
class FileBytes : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test runs on one machine out of each other's folder.
        _dir = std::filesystem::temp_directory_path() / ("yk_filebytes_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override {
        std::error_code ec;
        // Without a "locked" file this call fails; the error code overload keeps that from
        // throwing out of the teardown.
        std::filesystem::permissions(_dir / "locked", std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(_dir, ec);
    }
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const auto path = _dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The fault and the message of a refused read.
    static std::pair<eFileReadFault, std::string> Refusal(const std::filesystem::path& path, size_t cap) {
        try {
            ReadFileBytes(path, cap);
        } catch (const FileReadError& e) {
            return {e.Fault(), e.what()};
        }
        // ADD_FAILURE does not leave the function, so a pair must still follow; its ReadError and
        // empty text match no expected refusal.
        ADD_FAILURE() << path << " was read";
        return {eFileReadFault::ReadError, ""};
    }

    std::filesystem::path _dir;
};

TEST_F(FileBytes, ReadsAWholeFileUpToTheCapAcrossChunks) {
    // 204807 bytes exceed three full requests of 65537, so at least four reads must be joined.
    const std::string big(200 * 1024 + 7, 'q');
    for (const auto& [name, bytes] :
         {std::pair{"empty", std::string()}, std::pair{"small", std::string("abc\0d", 5)}, std::pair{"big", big}}) {
        const auto path = Write(name, bytes);
        EXPECT_EQ(ReadFileBytes(path, bytes.size()), bytes) << name;  // exactly at the cap
        EXPECT_EQ(ReadFileBytes(path, bytes.size() + 1), bytes) << name;
    }
}

TEST_F(FileBytes, NamesTheFileAndTheReason) {
    std::filesystem::create_directories(_dir / "folder");
    // One byte over the cap of 1024 used below. The same file also stands in the place of a folder
    // in "toobig/inside".
    const auto tooBig = Write("toobig", std::string(1025, 'x'));
    const struct {
        std::filesystem::path Path;
        size_t Cap;
        eFileReadFault Fault;
        std::string Reason;
    } cases[] = {
        {_dir / "no-such.bytes", 100, eFileReadFault::Missing, "no-such.bytes is missing"},
        {_dir / "toobig" / "inside", 100, eFileReadFault::Missing, "inside is missing"},
        {_dir / "folder", 100, eFileReadFault::Directory, "folder is a directory, not a file"},
        {tooBig, 1024, eFileReadFault::TooLarge, "toobig is larger than 1 KiB"},
        // Reports a size of 0 and never ends.
        {"/dev/zero", 3 * 64 * 1024 + 5, eFileReadFault::TooLarge, "/dev/zero is larger than 196613 bytes"},
    };
    for (const auto& c : cases) {
        const auto [fault, message] = Refusal(c.Path, c.Cap);
        EXPECT_EQ(fault, c.Fault) << c.Path;
        EXPECT_THAT(message, HasSubstr(c.Reason));
    }
}

TEST_F(FileBytes, AFileWithoutReadPermissionIsDeniedNotMissing) {
    const auto path = Write("locked", "secret");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const auto check = [&] {
        const auto [fault, message] = Refusal(path, 100);
        return fault == eFileReadFault::Denied &&
               message.find("locked cannot be read: permission denied") != std::string::npos;
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    // Root reads every file: the read is tried by a child that has become an ordinary user.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it never runs the fixture's teardown. Its exit code
    // carries the result: 0 denied as expected, 1 another outcome, 2 privileges not dropped.
    if (child == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group.
        const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(!dropped ? 2 : check() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Only a normal exit has an exit code; a child killed by a signal stops here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "the child could not become an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a file without read permission was not refused as denied";
}

}  // namespace
