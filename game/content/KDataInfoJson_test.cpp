// The JSON form of the question table, and loading a workbook without blocking.
#include "game/content/KDataInfoJson.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/net/HttpListener.h"
#include "game/content/YkDataInfoManager.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Checks that records and whole managers survive the trip through JSON, that unusable text is
// refused, and that a workbook can be fetched over HTTP while the world keeps ticking. The manager
// tests build managers as local variables; the constructor makes each the singleton, which is how
// the static read calls find them. The HTTP test serves the fixture workbook from a loopback
// listener, so it needs no outside network.
std::filesystem::path Fixture() {
    return std::filesystem::path(YK_SOURCE_DIR) / "game/content/testdata/import_fixture.xlsx";
}

TEST(RecordJson, RoundTripsEveryFieldAndToleratesStrangers) {
    YkDataInfo_Question q;
    q.Grade = 5;
    q.Stage = 3;
    q.QuestionType = eQuestionType::Vf;
    q.Question = "(1)1/2 + 3/4";
    q.SetGuid(42);
    const engine::Json j = RecordToJson(q);
    EXPECT_EQ(j["Question"], "(1)1/2 + 3/4");
    EXPECT_EQ(j["Guid"], 42);

    YkDataInfo_Question back;
    engine::Json edited = j;
    edited["Unknown"] = true;   // ignored
    edited["Stage"] = "three";  // wrong shape: the field keeps its value
    ASSERT_TRUE(RecordFromJson(back, edited));
    EXPECT_EQ(back.Grade, 5);
    // 0 is what a fresh record holds: "three" is not an integer, so the setter was not called,
    // while the fields around it were still read.
    EXPECT_EQ(back.Stage, 0);
    EXPECT_EQ(back.QuestionType, eQuestionType::Vf);
    EXPECT_EQ(back.Question, "(1)1/2 + 3/4");
    EXPECT_EQ(back.Guid(), 42);
    EXPECT_FALSE(RecordFromJson(back, engine::Json::array()));

    edited["QuestionType"] = "Df";  // members may be named too
    ASSERT_TRUE(RecordFromJson(back, edited));
    EXPECT_EQ(back.QuestionType, eQuestionType::Df);
}

class ManagerJson : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory, which TearDown deletes whole.
        _dir = std::filesystem::temp_directory_path() / ("yk_json_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }
    yktest::World world;
    std::filesystem::path _dir;
};

TEST_F(ManagerJson, WrittenFileReadsBackIntoTheSingleton) {
    std::filesystem::path file = _dir / "questions.json";
    size_t count = 0;
    {
        // The scope ends the source manager before the target is made, so the records counted
        // below can only have come from the file.
        YkDataInfoManager source;
        source.ImportExcelDatas(KDataInfoManager::LoadExcel(Fixture().string()));
        for (const auto& [grade, list] : source.Questions()) count += list.size();
        source.WriteAllJsonFile(file);
    }
    // Without this check an empty import would let the final comparison pass as 0 == 0.
    ASSERT_GT(count, 0u);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    YkDataInfoManager target;
    KDataInfoManager::ReadAllJsonText(text);
    KDataInfoManager::ReadAllJsonText(text);  // replaces, never appends
    size_t read = 0;
    for (const auto& [grade, list] : YkDataInfoManager::QuestionDatas()) {
        for (const auto& q : list) EXPECT_EQ(q->Grade, grade);
        read += list.size();
    }
    EXPECT_EQ(read, count);
}

TEST_F(ManagerJson, TextThatIsNoManagerIsRefused) {
    // Needed although it is not used by name: with no singleton both calls would throw the same
    // error type for that reason, and the text would not be tested at all.
    YkDataInfoManager target;
    // This text is cut short and fails in the parser; the next one is valid JSON but an array, so
    // it fails the object check.
    EXPECT_THROW(KDataInfoManager::ReadAllJsonText("{\"_questionDatas\": "), KDataCacheError);
    EXPECT_THROW(KDataInfoManager::ReadAllJsonText("[1, 2]"), KDataCacheError);
}

// The address is taken by value so that the coroutine keeps its own copy while suspended. The two
// results are references, so the caller's variables must outlive the task.
engine::Task<> LoadInto(std::string address, size_t& grades, std::string& error) {
    try {
        engine::Workbook book = co_await KDataInfoManager::LoadExcelAsync(address);
        YkDataInfoManager manager;
        manager.ImportExcelDatas(book);
        grades = manager.Questions().size();
    } catch (const engine::WorkbookError& e) {
        error = e.what();
    }
}

TEST_F(ManagerJson, AsyncLoadFetchesWithoutBlockingTheFrame) {
    std::ifstream in(Fixture(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The handler refers to `bytes` in place, so `bytes` is declared before the server and
    // outlives it.
    engine::net::HttpListener server([&](const engine::net::HttpRequestInfo& request) {
        engine::net::HttpReply reply;
        if (request.Path == "/q.xlsx") {
            reply.Body = bytes;
        } else {
            reply.Status = 404;
        }
        return reply;
    });
    // Port 0 lets the system pick a free port, which Port() reports once the server has started.
    ASSERT_TRUE(server.Start(0, "127.0.0.1")) << server.Error();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());

    size_t grades = 0;
    std::string error;
    auto ok = LoadInto(base + "/q.xlsx", grades, error);
    // Both tasks can share the result variables: the successful one writes only `grades`, the
    // failing one only `error`.
    auto missing = LoadInto(base + "/none.xlsx", grades, error);
    // Ticking lets the awaited requests complete. The bound of 600 rounds at 5 ms or more gives
    // them at least 3 seconds, after which the test fails instead of hanging.
    for (int i = 0; i < 600 && !(ok.IsDone() && missing.IsDone()); ++i) {
        world.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(ok.IsDone() && missing.IsDone());
    EXPECT_GT(grades, 0u);
    EXPECT_THAT(error, testing::HasSubstr("HTTP status 404"));

    size_t localGrades = 0;
    std::string localError;
    // A local path is read without suspending, so the task is expected to be done before a single
    // further tick.
    auto local = LoadInto(Fixture().string(), localGrades, localError);
    EXPECT_TRUE(local.IsDone()) << "a local file needs no network round";
    EXPECT_GT(localGrades, 0u);
}

}  // namespace
}  // namespace K7v::Yolkara
