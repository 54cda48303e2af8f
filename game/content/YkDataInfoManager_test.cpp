// Question import from a workbook saved by openpyxl, the cache in file and byte form, and the
// ways a cache can be unusable.
#include "game/content/YkDataInfoManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "engine/data/BinaryArchive.h"
#include "engine/net/HttpListener.h"
#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

using testing::HasSubstr;

// Takes the question table through import, cache writing and cache loading, and checks what it
// holds after each. The fixture gives its tests a log capture and a working folder that is deleted
// again with its content. A manager made on the stack acts as the framework singleton while in
// scope, so the static accessors read its table; where LoadAll is to make a manager of its own,
// the earlier one must have gone out of scope. Contents are compared through Rows, which turns
// shared records into plain values. The last test uses no fixture and reads the cache asset from
// the build folder.
std::filesystem::path ImportFixture() {
    return std::filesystem::path(YK_SOURCE_DIR) / "game/content/testdata/import_fixture.xlsx";
}

// The fields of a question as plain values. The table holds shared pointers, and comparing those
// would tell whether two records are the same object, not whether they say the same.
struct Row {
    int32_t Grade, Stage;
    eQuestionType Type;
    std::string Question;
    bool operator==(const Row&) const = default;
};

// Copies the fields out, so the result stays usable after the table is replaced. A grade that is
// not in the table gives an empty list, which shows up as a failed comparison instead of an
// exception.
std::vector<Row> Rows(const YkQuestionTable& table, int32_t grade) {
    std::vector<Row> rows;
    auto it = table.find(grade);
    if (it == table.end()) return rows;
    for (const auto& q : it->second) rows.push_back({q->Grade, q->Stage, q->QuestionType, q->Question});
    return rows;
}

class YkDataInfoManagerTest : public testing::Test {
protected:
    // The process id in the folder name keeps test processes that run side by side out of each
    // other's files.
    void SetUp() override {
        _dir = std::filesystem::temp_directory_path() / ("yk_cache_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    // The cache bytes of the fixture workbook, made by a manager that is gone again.
    std::string FixtureCache() {
        YkDataInfoManager manager;
        manager.ImportExcelDatas(KDataInfoManager::LoadExcel(ImportFixture().string()));
        return manager.WriteAllBinaryDataInfos();
    }

    // Made anew with the fixture for each test, so the line counts below start from zero.
    yktest::LogCapture _log;
    std::filesystem::path _dir;
};

TEST_F(YkDataInfoManagerTest, ImportGroupsByTheGradeColumn) {
    YkDataInfoManager manager;
    manager.ImportExcelDatas(KDataInfoManager::LoadExcel("file://" + ImportFixture().string()));
    const auto& table = YkDataInfoManager::QuestionDatas();
    // Compares addresses, not contents: the static accessor must hand out this manager's own table
    // and no copy.
    EXPECT_EQ(&table, &manager.Questions());
    EXPECT_THAT(Rows(table, 3),
                testing::ElementsAre(Row{3, 1, eQuestionType::Int, "12 × 3"}, Row{3, 2, eQuestionType::Vf, "1/2 + 1/3"},
                                     Row{3, 3, eQuestionType::Int, "3/4 - 1/4"}));
    // "100 - 1" stands on the sheet Grade5 but has 4 in its grade column. It lands in grade 4,
    // behind the rows of the sheet Grade4, because sheets are read in order and the column decides
    // the group.
    EXPECT_THAT(Rows(table, 4),
                testing::ElementsAre(Row{4, 1, eQuestionType::Df, "0.5 + 0.25"}, Row{4, 6, eQuestionType::Int, "7 ÷ 2"},
                                     Row{4, 2, eQuestionType::Int, "100 - 1"}));
    EXPECT_THAT(Rows(table, 5), testing::ElementsAre(Row{5, 4, eQuestionType::Vf, "(2)1/3 + 1/3"}));
    EXPECT_EQ(Rows(table, 6).size(), 1u);
    EXPECT_EQ(table.size(), 4u) << "grades 7 and 0 are dropped";

    // Every sheet reports its rows once, in blue; the header row is not counted.
    EXPECT_TRUE(_log.Contains("<color=blue>[Excel]Load [Grade3]-3Rows</color>"));
    // The number counts rows read, not questions kept: the row with the empty grade is among these
    // four although the import drops its question.
    EXPECT_TRUE(_log.Contains("[Excel]Load [Grade5]-4Rows"));
    EXPECT_EQ(_log.Count("[Excel]Load ["), 4u);
}

TEST_F(YkDataInfoManagerTest, AWorkbookCanComeFromAWebAddress) {
    std::ifstream in(ImportFixture(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The handler refers to `bytes`, which is declared before the server and therefore destroyed
    // after it.
    engine::net::HttpListener server([&](const engine::net::HttpRequestInfo& request) {
        engine::net::HttpReply reply;
        if (request.Path == "/questions.xlsx") {
            reply.Body = bytes;
            reply.ContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
        } else {
            reply.Status = 404;
        }
        return reply;
    });
    // Port 0 lets the system pick a free port, which Port() reports afterwards. Nothing below can
    // work without the listener, hence the ASSERT.
    ASSERT_TRUE(server.Start(0, "127.0.0.1")) << server.Error();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());

    YkDataInfoManager manager;
    manager.ImportExcelDatas(KDataInfoManager::LoadExcel(base + "/questions.xlsx"));
    EXPECT_EQ(Rows(manager.Questions(), 4).size(), 3u);
    // A failed download must surface as a WorkbookError that carries both the address and the
    // status, not as an empty workbook.
    EXPECT_THAT([&] { KDataInfoManager::LoadExcel(base + "/other.xlsx"); },
                testing::ThrowsMessage<engine::WorkbookError>(HasSubstr("/other.xlsx: HTTP status 404")));
}

TEST_F(YkDataInfoManagerTest, SheetRecordsAreMadeOnlyAsTheyAreAsked) {
    engine::Workbook book = KDataInfoManager::LoadExcel(ImportFixture().string());
    // Sets the reader up without reading a row; the first Next() does that. The log stays empty
    // until the rows have run out.
    auto records = KDataInfoManager::LoadExcelSheet<YkDataInfo_Question>(book, "Grade5");
    EXPECT_EQ(_log.Count("[Excel]Load"), 0u);
    auto first = records.Next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Question, "100 - 1");
    // Row 0 is the skipped header, so the first record comes from row 1.
    EXPECT_EQ(records.Row(), 1);
    EXPECT_EQ(_log.Count("[Excel]Load"), 0u) << "nothing is logged before the rows end";
    int rest = 0;
    while (records.Next()) ++rest;
    // One record was taken above and three follow, which makes the four rows of the log line. The
    // Next() that returns null is the call that writes it.
    EXPECT_EQ(rest, 3);
    EXPECT_EQ(_log.Count("[Excel]Load [Grade5]-4Rows"), 1u);

    // Asking for a sheet that does not exist succeeds; the error comes with the first Next(). Code
    // that never asks for a record would not notice the wrong name.
    auto missing = KDataInfoManager::LoadExcelSheet<YkDataInfo_Question>(book, "Grade7");
    EXPECT_THAT([&] { missing.Next(); }, testing::ThrowsMessage<engine::WorkbookError>(HasSubstr("Grade7")));
}

// A record that is valid only with a grade: the sheet stops at the first row without one.
class GradedRow : public KDataInfo {
public:
    int32_t Grade = 0;
    std::string Question;
    std::unique_ptr<KNetData> Clone() const override { return std::make_unique<GradedRow>(*this); }
    // An empty grade cell ends up as 0, so this is what makes the reader stop. The question record
    // stays valid there, which is why the same sheet gives it four rows.
    bool IsValid() const override { return Grade != 0; }
    const KDataTable& DataTable() const override {
        static const KDataTable table = [] {
            KDataTable t;
            t.IsTable = true;
            t.IgnoreRows = {0};
            t.Fields.push_back(MakeField<GradedRow>(0, "Grade", &GradedRow::Grade));
            // Columns 1 and 2 stay unbound: a record may take just the columns it needs, as the
            // index and not the position in `Fields` selects the cell.
            t.Fields.push_back(MakeField<GradedRow>(3, "Question", &GradedRow::Question));
            return t;
        }();
        return table;
    }
};

TEST_F(YkDataInfoManagerTest, AnInvalidRecordEndsTheSheet) {
    engine::Workbook book = KDataInfoManager::LoadExcel(ImportFixture().string());
    std::vector<std::string> read;
    for (const auto& row : KDataInfoManager::LoadExcelSheet<GradedRow>(book, "Grade5")) read.push_back(row->Question);
    EXPECT_THAT(read, testing::ElementsAre("100 - 1", "1 + 1")) << "the row after the empty grade is never reached";
    // The invalid row is not counted, and stopping early still writes the closing log line.
    EXPECT_TRUE(_log.Contains("[Excel]Load [Grade5]-2Rows"));
}

TEST_F(YkDataInfoManagerTest, CacheFileRoundTripsAndASecondLoadAllDoesNotDouble) {
    {
        // The inner block ends the writer's life before the checks below, so that LoadAll later
        // has to make its own manager.
        YkDataInfoManager writer;
        writer.ImportExcelDatas(KDataInfoManager::LoadExcel(ImportFixture().string()));
        // SetUp made only the outer folder, so the write has to create Data/00. DataInfo itself.
        writer.WriteAllBinaryDataInfos(_dir / "Data/00. DataInfo/QuestionTable.txt");
    }
    EXPECT_TRUE(_log.Contains("[DataInfoManager] WriteAllBinaryDataInfos:" +
                              (_dir / "Data/00. DataInfo/QuestionTable.txt").string()));
    EXPECT_EQ(KDataInfoManager::Instance(), nullptr) << "a destroyed manager leaves no dangling singleton";
    std::vector<std::string> leftovers;
    for (const auto& e : std::filesystem::directory_iterator(_dir / "Data/00. DataInfo"))
        leftovers.push_back(e.path().filename().string());
    EXPECT_THAT(leftovers, testing::ElementsAre("QuestionTable.txt")) << "no temporary file stays behind";

    std::ifstream in(_dir / "Data/00. DataInfo/QuestionTable.txt", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    YkDataInfoManager::LoadAll(bytes);
    ASSERT_NE(YkDataInfoManager::Instance(), nullptr);
    // A copy of the map, not a reference: a reference would follow the second load and compare the
    // new table with itself.
    const auto once = YkDataInfoManager::QuestionDatas();
    YkDataInfoManager::LoadAll(bytes);
    const auto& twice = YkDataInfoManager::QuestionDatas();
    ASSERT_EQ(twice.size(), 4u);
    for (int32_t grade : {3, 4, 5, 6}) EXPECT_EQ(Rows(twice, grade), Rows(once, grade)) << grade;
    // Three as after the import. A load that appended to the held table would give six.
    EXPECT_EQ(Rows(twice, 4).size(), 3u);
    // Two loads, two reads: LoadAll does not skip bytes it already holds. A caller who wants to
    // save the work asks HoldsTableOf first.
    EXPECT_EQ(_log.Count("<color=cyan>[DataInfoManager] ReadAllBinaryDataInfos:</color>"), 2u);
    EXPECT_TRUE(YkDataInfoManager::HoldsTableOf(bytes)) << "the table read from these bytes is held";
    // The copy has equal content in another buffer. The check goes by the buffer, so equal text
    // elsewhere does not count.
    EXPECT_FALSE(YkDataInfoManager::HoldsTableOf(std::string(bytes))) << "other bytes are not known to be the same";

    // The file form reads into the same singleton and names the file in its log line.
    YkDataInfoManager::Instance()->ReadAllBinaryDataInfos(_dir / "Data/00. DataInfo/QuestionTable.txt");
    EXPECT_EQ(Rows(YkDataInfoManager::QuestionDatas(), 3), Rows(once, 3));
    EXPECT_TRUE(_log.Contains("ReadAllBinaryDataInfos:" + (_dir / "Data/00. DataInfo/QuestionTable.txt").string()));
    // Loaded again so that the bytes are held at this point and the refusal below can come only
    // from Add.
    YkDataInfoManager::LoadAll(bytes);
    ASSERT_TRUE(YkDataInfoManager::HoldsTableOf(bytes));
    // Adding a question that is already there is change enough. Add takes the pointer by value, so
    // the list may grow although the argument was read from it.
    YkDataInfoManager::Instance()->Add(YkDataInfoManager::QuestionDatas().at(3).front());
    EXPECT_FALSE(YkDataInfoManager::HoldsTableOf(bytes)) << "a table changed since is not what the bytes hold";
}

TEST_F(YkDataInfoManagerTest, UnusableCachesAreRejectedNamingTheFile) {
    const std::string good = FixtureCache();
    // Returns a copy of the good cache with a single bit turned over in the byte at `at`.
    auto flipped = [&](size_t at) {
        std::string b = good;
        b[at] = static_cast<char>(b[at] ^ 0x10);
        return b;
    };
    std::string newer = good;
    // Byte 8 is where the format version starts, so this raises it from 1 to 2 and leaves the rest
    // as it was.
    newer[8] = 2;
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The cuts follow the layout: 12 bytes of header start, 8 of payload size, 8 of checksum, then
    // the payload. Twenty bytes end before the checksum. A flip in byte 13, the second of the
    // size, changes the size by 0x1000 = 4096, so more bytes are promised than follow. A flip
    // three bytes before the end leaves the size right and only the checksum catches it.
    const Case cases[] = {
        {"empty", "", "is not a data cache"},
        {"a workbook", "PK\x03\x04 not a cache at all", "is not a data cache"},
        {"header only", good.substr(0, 20), "is truncated"},
        {"cut in the payload", good.substr(0, good.size() - 7), "is truncated"},
        {"bit flipped in a question", flipped(good.size() - 3), "checksum does not match"},
        {"bit flipped in the size", flipped(13), "is truncated"},
        {"newer format", newer, "format version 2, newer than this program reads (1)"},
        {"extra bytes", good + "x", "bytes after the payload"},
    };
    for (const auto& c : cases) {
        std::filesystem::path file = _dir / "QuestionTable.bytes";
        {
            // The block closes the stream, so the bytes are on disk before the manager reads the
            // file.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        YkDataInfoManager manager;
        EXPECT_THAT(
            [&] { manager.ReadAllBinaryDataInfos(file); },
            testing::ThrowsMessage<KDataCacheError>(testing::AllOf(HasSubstr(file.string()), HasSubstr(c.message))))
            << c.name;
        EXPECT_THAT([&] { YkDataInfoManager::LoadAll(c.bytes, "assets/QuestionTable.bytes"); },
                    testing::ThrowsMessage<KDataCacheError>(HasSubstr("assets/QuestionTable.bytes")))
            << c.name;
        // Checked after both refused loads, so neither may leave part of a table behind.
        EXPECT_TRUE(manager.Questions().empty()) << c.name;
    }
    YkDataInfoManager manager;
    EXPECT_THAT([&] { manager.ReadAllBinaryDataInfos(_dir / "absent.bytes"); },
                testing::ThrowsMessage<KDataCacheError>(HasSubstr("absent.bytes is missing")));
}

// A cache (or JSON text) that is refused takes nothing away: the questions loaded before it stay.
TEST_F(YkDataInfoManagerTest, ARefusedLoadLeavesTheQuestionsLoadedBeforeIt) {
    const std::string good = FixtureCache();
    YkDataInfoManager::LoadAll(good, "first.bytes");
    const std::vector<Row> grade3 = Rows(YkDataInfoManager::QuestionDatas(), 3);
    // Makes sure there is something to lose; two empty lists would compare equal below.
    ASSERT_EQ(grade3.size(), 3u);

    // A header that checks out in front of a payload that is no manager.
    const std::string junk = "not a serialized manager";
    std::string header = good.substr(0, 12);
    // Size first, then checksum, each as eight bytes with the lowest first. The junk is 24
    // characters long, so its size is written as 24 followed by seven zero bytes.
    for (uint64_t v : {uint64_t{junk.size()}, engine::Checksum(junk)})
        for (int i = 0; i < 8; ++i) header.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    const std::string wrongPayload = header + junk;

    const std::filesystem::path file = _dir / "refused.bytes";
    // Every way of loading goes through the same loop, so a new one needs just a line here. The
    // lambdas refer to the locals above and run while those are alive.
    const struct {
        const char* name;
        std::function<void()> load;
    } cases[] = {
        {"LoadAll of a cut cache", [&] { YkDataInfoManager::LoadAll(good.substr(0, good.size() - 1), "cut"); }},
        {"LoadAll of a payload that is no manager", [&] { YkDataInfoManager::LoadAll(wrongPayload, "junk"); }},
        {"LoadAll of nothing", [&] { YkDataInfoManager::LoadAll("", "empty"); }},
        {"the file form",
         [&] {
             // The unnamed stream is closed at the end of this statement, before the next line
             // reads the file.
             std::ofstream(file, std::ios::binary) << wrongPayload;
             YkDataInfoManager::Instance()->ReadAllBinaryDataInfos(file);
         }},
        {"JSON cut short", [] { KDataInfoManager::ReadAllJsonText("{\"_questionDatas\": {\"3\": ["); }},
        {"JSON without the question table", [] { KDataInfoManager::ReadAllJsonText("{\"questions\": {}}"); }},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(c.load(), KDataCacheError) << c.name;
        EXPECT_EQ(Rows(YkDataInfoManager::QuestionDatas(), 3), grade3) << c.name;
        // Grade 3 is compared in full above; the count shows that no other grade was lost or
        // added.
        EXPECT_EQ(YkDataInfoManager::QuestionDatas().size(), 4u) << c.name;
    }
}

TEST_F(YkDataInfoManagerTest, AFailedWriteLeavesTheOldCacheWhole) {
    std::filesystem::path file = _dir / "QuestionTable.bytes";
    {
        std::ofstream out(file, std::ios::binary);
        out << "previous cache";
    }
    YkDataInfoManager manager;
    // A directory where the temporary file should go makes the write fail before any rename.
    std::filesystem::create_directories(_dir / ("QuestionTable.bytes.tmp-" + std::to_string(::getpid())) / "x");
    // The name is taken by a folder that is not empty, so it can neither be opened as a file nor
    // simply removed. The manager holds no questions, which does not matter because the write
    // never gets as far as the real file.
    EXPECT_THROW(manager.WriteAllBinaryDataInfos(file), KDataCacheError);
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "previous cache");
}

// The cache asset the build imported from the committed workbook: the game's whole question pool.
TEST(YkDataInfoManagerShipped, TheBuiltCacheHoldsEveryStage) {
    const std::filesystem::path cache = std::filesystem::path(YK_BINARY_DIR) / "assets/QuestionTable.bytes";
    std::ifstream in(cache, std::ios::binary);
    // Stops here with the name of the build target, as otherwise the failure would look like a
    // damaged cache.
    ASSERT_TRUE(in) << cache << " is missing: build the question_cache target";
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    YkDataInfoManager::LoadAll(bytes, cache.string());

    const auto& table = YkDataInfoManager::QuestionDatas();
    ASSERT_EQ(table.size(), 4u);
    for (int32_t grade = 3; grade <= 6; ++grade) {
        ASSERT_TRUE(table.contains(grade)) << grade;
        std::map<int32_t, int> perStage;
        for (const auto& q : table.at(grade)) {
            EXPECT_EQ(q->Grade, grade);
            ++perStage[q->Stage];
        }
        // Indexing the map adds a stage that has no questions with the count 0, which then fails
        // the bound of 60. After the loop the stages 1 to 6 are therefore present in any case, and
        // a size other than 6 means there are further ones.
        for (int32_t stage = 1; stage <= 6; ++stage)
            EXPECT_GE(perStage[stage], 60) << "grade " << grade << " stage " << stage;
        EXPECT_EQ(perStage.size(), 6u) << "grade " << grade << " has questions outside stages 1-6";
    }
}

}  // namespace
}  // namespace K7v::Yolkara
