// The outbox file across runs: what is kept, what a broken file does, and a disk that refuses.
#include "game/server/YkReportOutbox.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Runs the outbox against real files in a folder of its own for each test. Since the outbox is
// static, closing and reopening it stands in for a new run: whatever comes back must have come
// from the file. The tests cover reports kept across runs, texts that Decode refuses, a leftover
// temporary file and a target that cannot be replaced, and they check the log and the files left
// behind as well as the list.
class OutboxFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folder.
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("yk-outbox-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run with the same process id may have left files here.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        file = folder / YkReportOutbox::FileName;
    }
    void TearDown() override {
        // Without this the next test would start with this one's reports and path.
        YkReportOutbox::Close();
        std::filesystem::remove_all(folder);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before Open reads it.
    void write(const std::string& text) { std::ofstream(file) << text; }
    std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Id 0 is only a filler that Add replaces. The other values lie within Decode's ranges for
    // levels 1 to 9, and the score follows the level: level 2 gives 1002.
    static YkReportOutbox::NReport report(const std::string& userNo, int32_t level) {
        return {0, userNo, 3, 1, level, 1000 + level, 3};
    }

    yktest::LogCapture log;
    std::filesystem::path folder;
    std::filesystem::path file;
};

TEST_F(OutboxFile, ReportsSurviveTheRunInTheOrderTheyWereMade) {
    YkReportOutbox::Open(file);
    EXPECT_EQ(YkReportOutbox::Size(), 0u) << "no file yet: empty";
    const int64_t first = YkReportOutbox::Add(report("7", 1));
    const int64_t second = YkReportOutbox::Add(report("8", 2));
    ASSERT_TRUE(std::filesystem::exists(file)) << "on the disk when Add returns";

    YkReportOutbox::Close();
    YkReportOutbox::Open(file);
    ASSERT_EQ(YkReportOutbox::Size(), 2u);
    EXPECT_EQ(YkReportOutbox::Reports()[0].Id, first);
    EXPECT_EQ(YkReportOutbox::Reports()[0].UserNo, "7");
    EXPECT_EQ(YkReportOutbox::Reports()[1].Level, 2);
    EXPECT_EQ(YkReportOutbox::Reports()[1].Score, 1002);
    // The reopened file holds ids 1 and 2, so this one gets 3.
    EXPECT_GT(YkReportOutbox::Add(report("7", 3)), second) << "a later report sorts after the kept ones";

    EXPECT_TRUE(YkReportOutbox::Remove(first));
    EXPECT_FALSE(YkReportOutbox::Remove(first));
    YkReportOutbox::Close();
    YkReportOutbox::Open(file);
    // Three were added and one removed; the refused second Remove changed nothing.
    EXPECT_EQ(YkReportOutbox::Size(), 2u);
    // Loops over a copy, because Remove erases from the list that Reports refers to.
    for (const auto& r : std::vector(YkReportOutbox::Reports())) YkReportOutbox::Remove(r.Id);
    EXPECT_FALSE(std::filesystem::exists(file)) << "an empty outbox leaves no file";
}

TEST_F(OutboxFile, AFileThatIsNotAnOutboxIsKeptAsideAndNeverWrittenOver) {
    // A good first entry, so that the grade case fails at the second one and shows that a single
    // bad report rejects the whole file.
    const std::string valid = R"({"id":1,"userNo":"7","grade":3,"stageNum":1,"level":1,"score":10,"stars":3})";
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    } const cases[] = {
        {"cut short", R"({"version":1,"reports":[)", "not JSON"},
        {"another version", R"({"version":2,"reports":[]})", "not version 1"},
        {"a version in words", R"({"version":"1","reports":[]})", "not version 1"},
        {"a list, not an object", R"([1,2])", "not version 1"},
        {"no list", R"({"version":1})", "no list of reports"},
        {"a grade out of range",
         R"({"version":1,"reports":[)" + valid + R"(,{"id":2,"userNo":"7","grade":9,)" +
             R"("stageNum":1,"level":1,"score":10,"stars":3}]})",
         "report 2 is not a progress report"},
        {"no pupil", R"({"version":1,"reports":[{"id":1,"grade":3,"stageNum":1,"level":1,"score":1,"stars":0}]})",
         "report 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that the count of one error below belongs to this text alone.
        log.Clear();
        write(c.text);
        YkReportOutbox::Open(file);
        EXPECT_EQ(YkReportOutbox::Size(), 0u);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, c.reason), 1u);
        EXPECT_TRUE(log.Contains(file.string()));
        std::filesystem::path aside = file;
        aside += ".unreadable";
        EXPECT_EQ(read(aside), c.text) << "kept for whoever looks into it";
        // This writes a new outbox under the original name; the file set aside must not change
        // with it.
        YkReportOutbox::Add(report("7", 4));
        EXPECT_EQ(read(aside), c.text);
        YkReportOutbox::Close();
        std::filesystem::remove(file);
    }
}

TEST_F(OutboxFile, AWriteThatCrashedHalfWayLeavesTheOldOutbox) {
    YkReportOutbox::Open(file);
    YkReportOutbox::Add(report("7", 1));
    const std::string before = read(file);
    YkReportOutbox::Close();
    // What a run killed between writing and renaming leaves beside the outbox.
    std::ofstream(folder / (YkReportOutbox::FileName + ".tmp-1")) << R"({"version":1,"repo)";
    // Open reads only the exact name it is given, so the half-written neighbour plays no part.
    YkReportOutbox::Open(file);
    ASSERT_EQ(YkReportOutbox::Size(), 1u);
    EXPECT_EQ(read(file), before);
}

TEST_F(OutboxFile, ADiskThatRefusesIsLoggedAndTheReportStaysForThisRun) {
    // A folder where the file should be: the rename over it fails.
    std::filesystem::create_directories(file / "in-the-way");
    YkReportOutbox::Open(file);
    YkReportOutbox::Add(report("7", 1));
    EXPECT_EQ(YkReportOutbox::Size(), 1u);
    EXPECT_NE(YkReportOutbox::LastError(), "");
    // Open has already logged that the path is not a file, so the count looks for the rename error
    // alone.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "YkReportOutbox: cannot rename"), 1u);
    // The same name that WriteDurably builds; it must have unlinked it after the failed rename.
    std::filesystem::path temporary = file;
    temporary += ".tmp-" + std::to_string(getpid());
    EXPECT_FALSE(std::filesystem::exists(temporary)) << "no temporary file left behind";
}

}  // namespace
}  // namespace K7v::Yolkara
