// The game's loading of its question cache: every file it cannot use is refused with the file
// and the reason, and so is a cache too small for some stage's boards.
#include "app/GameContent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/content/YkDataInfoManager.h"

namespace {

using K7v::Yolkara::YkDataInfo_Question;
using K7v::Yolkara::YkDataInfoManager;
using testing::HasSubstr;
using testing::Not;

class QuestionCacheLoad : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = std::filesystem::temp_directory_path() / ("yk_gamecontent_" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir / "folder");
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    // A cache with `perStage` questions in every grade and stage, but `shortCount` in grade 5 stage 3.
    std::filesystem::path StockedCache(int32_t perStage, int32_t shortCount) {
        const auto path = _dir / "stocked.bytes";
        YkDataInfoManager manager;
        for (int32_t grade = 3; grade <= 6; ++grade)
            for (int32_t stage = 1; stage <= 6; ++stage)
                for (int32_t i = 0; i < (grade == 5 && stage == 3 ? shortCount : perStage); ++i) {
                    auto q = std::make_shared<YkDataInfo_Question>();
                    q->Grade = grade;
                    q->Stage = stage;
                    q->Question = std::to_string(i + 1) + " + " + std::to_string(stage);
                    manager.Add(std::move(q));
                }
        manager.WriteAllBinaryDataInfos(path);
        return path;
    }
    std::string Refusal(const std::filesystem::path& path) {
        std::string error;
        EXPECT_EQ(yolkara::app::LoadQuestionCache(path, error), nullptr) << path;
        return error;
    }

    std::filesystem::path _dir;
};

TEST_F(QuestionCacheLoad, AFileThatIsNoCacheIsRefusedWithItsNameAndTheReason) {
    std::ofstream(_dir / "empty.bytes").flush();
    std::ofstream(_dir / "text.bytes") << "not a cache";
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {_dir / "folder", "folder is a directory, not a file"},
        {"/dev/zero", "/dev/zero is larger than 64 MiB"},
        {_dir / "none.bytes", "none.bytes is missing; build it"},
        {_dir / "empty.bytes", "empty.bytes is not a data cache"},
        {_dir / "text.bytes", "text.bytes is not a data cache"},
    };
    for (const auto& [path, reason] : cases) EXPECT_THAT(Refusal(path), HasSubstr(reason));
}

TEST_F(QuestionCacheLoad, ACacheTooSmallForAStageIsRefusedNamingThatStage) {
    // 3 x 3 boards take 5 questions, 4 x 4 boards 8: one short of that in one stage is refused.
    const std::string error = Refusal(StockedCache(8, 7));
    EXPECT_THAT(error, HasSubstr("stocked.bytes holds too few questions for the boards of 1 stage"));
    EXPECT_THAT(error, HasSubstr("grade 5 stage 3: 7 questions, its 4 x 4 boards need 8"));
    EXPECT_THAT(error, Not(HasSubstr("grade 5 stage 2")));
}

TEST_F(QuestionCacheLoad, ACacheWithEnoughForEveryBoardLoads) {
    std::string error;
    EXPECT_NE(yolkara::app::LoadQuestionCache(StockedCache(8, 8), error), nullptr) << error;
    EXPECT_NE(yolkara::app::LoadQuestionCache(std::string(YK_BINARY_DIR) + "/assets/QuestionTable.bytes", error),
              nullptr)
        << error;
}

}  // namespace
