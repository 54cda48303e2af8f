// The device's best scores on disk: kept per sub-stage up to the limit, written whole through a
// temporary file, read back in order, and a damaged line skipped with a warning naming it.
#include "game/screens/YkRankBook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/World.h"

namespace K7v::Yolkara {
namespace {

// Runs the book against a real folder under the system's temporary directory, named after the test
// so that tests do not share files. The book's state is static, so TearDown closes it before
// deleting the folder. Tests record scores, then look at the entries in memory, at the raw text of
// the file, or at a book closed and opened again.
class RankBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("yk-rankbook-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        // The "data" folder is left uncreated, so the first save has to make it.
        file = dir / "data" / YkRankBook::FileName;
    }
    void TearDown() override {
        YkRankBook::Close();
        std::filesystem::remove_all(dir);
    }
    std::string Read() const {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    yktest::World world;
    std::filesystem::path dir;
    std::filesystem::path file;
};

TEST_F(RankBookTest, TheBestOfEachSubStageAreKeptAndReadBackInOrder) {
    YkRankBook::Open(file);
    EXPECT_TRUE(YkRankBook::Entries().empty()) << "a missing file is an empty book";
    // Twelve rising scores for ten places: 1100 pushes out 100 and 1200 pushes out 200, leaving
    // 300 as the lowest.
    for (int32_t score = 100; score <= 1200; score += 100) YkRankBook::Record(4, 2, 1, score);
    YkRankBook::Record(4, 2, 1, 50);  // below the tenth best
    YkRankBook::Record(4, 2, 2, 70);
    YkRankBook::Record(4, 2, 2, 0);   // no result
    YkRankBook::Record(7, 2, 2, 90);  // no such grade
    const auto best = YkRankBook::Best(4, 2, 1);
    ASSERT_EQ(best.size(), YkRankBook::MaxPerSubStage);
    EXPECT_EQ(best.front().Score, 1200);
    EXPECT_EQ(best.back().Score, 300);
    EXPECT_EQ(YkRankBook::Best(4, 2, 2).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp")) << "the temporary file was moved into place";

    // Closing empties the memory, so what follows can only have come from the file.
    YkRankBook::Close();
    YkRankBook::Open(file);
    EXPECT_EQ(YkRankBook::Best(4, 2, 1).size(), YkRankBook::MaxPerSubStage);
    EXPECT_EQ(YkRankBook::Best(4, 2, 1).front().Score, 1200);
    // Ten scores of the first sub-stage and one of the second.
    EXPECT_EQ(YkRankBook::Best(0, 0, 0).size(), 11u) << "every sub-stage";
}

TEST_F(RankBookTest, EqualScoresKeepTheOrderTheyCameInAndAFullSubStageTakesOnlyAHigherOne) {
    YkRankBook::Open(file);
    YkRankBook::Record(4, 2, 1, 500);
    YkRankBook::Record(4, 2, 2, 500);
    YkRankBook::Record(4, 2, 1, 800);
    YkRankBook::Record(3, 1, 1, 500);
    EXPECT_EQ(Read(), "4 2 1 800\n4 2 1 500\n4 2 2 500\n3 1 1 500\n");

    // Two scores are kept already, so eight more fill the sub-stage to ten.
    for (size_t i = 2; i < YkRankBook::MaxPerSubStage; ++i) YkRankBook::Record(4, 2, 1, 500);
    ASSERT_EQ(YkRankBook::Best(4, 2, 1).size(), YkRankBook::MaxPerSubStage);
    YkRankBook::Record(4, 2, 1, 500);
    // Ten of this sub-stage plus one each of two others make twelve; the refused tie adds nothing.
    EXPECT_EQ(YkRankBook::Entries().size(), YkRankBook::MaxPerSubStage + 2) << "not above the lowest kept";
    YkRankBook::Record(4, 2, 1, 600);
    const auto best = YkRankBook::Best(4, 2, 1);
    ASSERT_EQ(best.size(), YkRankBook::MaxPerSubStage);
    EXPECT_EQ(best[0].Score, 800);
    EXPECT_EQ(best[1].Score, 600);
    EXPECT_EQ(best.back().Score, 500);
    EXPECT_EQ(YkRankBook::Entries().size(), YkRankBook::MaxPerSubStage + 2) << "the other sub-stages keep theirs";
    // Highest first; equal scores in the order they came, whatever their sub-stage.
    const auto& all = YkRankBook::Entries();
    // The order is now 800, 600, then the 500s as they came: the first of 4-2-1 at index 2, 4-2-2
    // at index 3, 3-1-1 at index 4, and the seven later ones of 4-2-1 behind them.
    EXPECT_EQ(all[3].SubStage, 2);
    EXPECT_EQ(all[4].Grade, 3);
    EXPECT_EQ(all.back().Score, 500);
}

TEST_F(RankBookTest, DamagedLinesAreSkippedWithAWarningNamingThem) {
    std::filesystem::create_directories(file.parent_path());
    {
        std::ofstream out(file);
        out << "4 2 1 900\n4 2 x 100\n9 9 9 9\n4 2 1 300 extra\n\n3 1 1 250\n";
    }
    YkRankBook::Open(file);
    ASSERT_EQ(YkRankBook::Entries().size(), 2u);
    EXPECT_EQ(YkRankBook::Entries()[0].Score, 900);
    EXPECT_EQ(YkRankBook::Entries()[1].Score, 250);
    EXPECT_TRUE(world.Log().Contains(file.string() + ":2: not a best score"));
    EXPECT_TRUE(world.Log().Contains(file.string() + ":4: not a best score"));
    YkRankBook::Record(3, 1, 1, 400);
    EXPECT_EQ(Read(), "4 2 1 900\n3 1 1 400\n3 1 1 250\n") << "rewritten without the damaged lines";
}

TEST_F(RankBookTest, AnUnwritableFolderKeepsTheScoresInMemoryAndSaysSo) {
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "data") << "a file where the folder should be"; }
    YkRankBook::Open(file);
    YkRankBook::Record(5, 1, 1, 700);
    EXPECT_EQ(YkRankBook::Best(5, 1, 1).size(), 1u);
    EXPECT_TRUE(world.Log().Contains("Could not write the best scores"));
}

}  // namespace
}  // namespace K7v::Yolkara
