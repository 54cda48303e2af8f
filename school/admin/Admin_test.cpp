// The admin command line: exit codes, what goes to standard output, and refused input.
#include "school/admin/Admin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "school/store/Store.h"
#include "school/store/TestDatabases.h"

namespace school {
namespace {

// What one run of the command line left behind: its exit status and the text of each stream, kept
// apart so that a test can check that a message went to the right one.
struct Outcome {
    int Status;
    std::string Out;
    std::string Err;
};

// Starts each test from a fresh fixture holding one school, 한빛초등학교, with the single class 3-1. The
// refusals below depend on that: adding 3-1 again is a duplicate, and 3-2 is a class the school
// does not have.
class AdminTest : public ::testing::Test {
protected:
    // Goes through the commands themselves rather than the store, so a broken init, add-school or
    // add-class fails here with a fatal assertion before a test body runs.
    void SetUp() override {
        ASSERT_EQ(Run({"init"}).Status, 0);
        ASSERT_EQ(Run({"add-school", "한빛초등학교"}).Status, 0);
        ASSERT_EQ(Run({"add-class", "한빛초등학교", "3", "1", "--teacher", "김선생"}).Status, 0);
    }

    // Puts --database and the test database's address ahead of the command, so a case lists just
    // the command and its arguments. The vector is taken by value because the insertion changes
    // it.
    Outcome Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--database", _database.Url()});
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunAdmin(args, out, err);
        return {status, out.str(), err.str()};
    }

    // Binary mode keeps the line ends as the test wrote them. The temporary stream closes at the
    // end of its statement, so the text is in the file before the path is returned. A second call
    // in the same test overwrites the first file.
    std::string WriteCsv(const std::string& text) {
        const std::string path = _database.Url() + ".csv";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // WriteCsv builds a file path from Url(), so this backend's address has to work as a path too.
    testing::TestDatabase _database{testing::eBackend::Sqlite};
};

TEST_F(AdminTest, BadCommandLinesExitWithTwoAndSayWhy) {
    // Each case pairs the arguments with a fragment that must appear somewhere in the error text.
    // These are faults of form: "--class 3" lacks the class number and gives 2, while the
    // well-formed "3-2" in the next test names an absent class and gives 1.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"frobnicate"}, "unknown command frobnicate"},
        {{"add-class", "한빛초등학교", "2", "1", "--teacher", "김"}, "GRADE must be a whole number from 3 to 6"},
        {{"add-class", "한빛초등학교", "3", "x", "--teacher", "김"}, "CLASS"},
        {{"add-class", "한빛초등학교", "3", "2"}, "--teacher"},
        {{"add-school"}, "expected 1 argument"},
        {{"add-school", "새학교", "--window", "25:00-06:00"}, "HH:mm-HH:mm"},
        {{"set-window", "한빛초등학교", "12:00-12:00"}, "same time"},
        {{"progress", "한빛초등학교", "--class", "3"}, "GRADE-CLASS"},
        {{"serve", "--listen", "127.0.0.1"}, "HOST:PORT"},
        {{"serve", "--listen", "127.0.0.1:99999"}, "port"},
        {{"serve", "--listen", "10.1.2.3:8460"}, "--insecure-http"},
        {{"serve", "--cert", "c.pem"}, "--cert and --key go together"},
        {{"init", "--bogus"}, "unknown option --bogus"},
        {{"add-teacher", "t-kim", "김선생"}, "at least one --class"},
        {{"add-teacher", "t-kim", "--class", "한빛초등학교", "3-1"}, "expected 2 arguments"},
        {{"add-teacher", "t-kim", "김선생", "--class", "한빛초등학교"}, "--class needs a school and GRADE-CLASS"},
        {{"add-teacher", "t-kim", "김선생", "--class", "한빛초등학교", "31"}, "GRADE-CLASS"},
        {{"add-teacher", "t-kim", "김선생", "--class", "한빛초등학교", "9-1"}, "the grade of --class"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.Status, 2) << args[0];
        EXPECT_NE(outcome.Err.find(message), std::string::npos) << outcome.Err;
        // Scripts may read standard output as the result, so a rejected command line must leave it
        // empty.
        EXPECT_TRUE(outcome.Out.empty()) << outcome.Out;
    }
}

// The command lines here are well formed; it is the state of the database that refuses them, hence
// 1 and not 2.
TEST_F(AdminTest, RefusedChangesExitWithOne) {
    EXPECT_EQ(Run({"add-school", "한빛초등학교"}).Status, 1);
    EXPECT_EQ(Run({"add-class", "한빛초등학교", "3", "1", "--teacher", "이선생"}).Status, 1);
    EXPECT_EQ(Run({"add-class", "없는학교", "3", "2", "--teacher", "이선생"}).Status, 1);
    EXPECT_EQ(Run({"reset-password", "nobody"}).Status, 1);
    EXPECT_EQ(Run({"suspend", "nobody"}).Status, 1);
    EXPECT_EQ(Run({"progress", "한빛초등학교", "--class", "3-2"}).Status, 1);
    // Calls RunAdmin directly, because Run would put the fixture's own --database in front of this
    // one.
    const std::vector<std::string> missing = {"--database", "/tmp/yk-no-such-dir/school.db", "progress", "x"};
    std::ostringstream out, err;
    EXPECT_EQ(RunAdmin(missing, out, err), 1);
    EXPECT_NE(err.str().find("no database at /tmp/yk-no-such-dir/school.db"), std::string::npos) << err.str();
    // A mistyped path must not be created as a side effect of looking for the database.
    EXPECT_FALSE(std::filesystem::exists("/tmp/yk-no-such-dir"));
}

TEST_F(AdminTest, ABadPupilFileNamesItsLineAndAddsNoOne) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"id,name,grade,class,number\n", "line 1: the header"},
        {"login_id,name,grade,class,number\nkim,김,3,1\n", "line 2: expected 5 fields"},
        {"login_id,name,grade,class,number\nkim,김,3,1,1\nlee,\"이,3,1,2\n", "line 3: a quoted field"},
        {"login_id,name,grade,class,number\nkim,김,7,1,1\n", "line 2: grade"},
        {"login_id,name,grade,class,number\nkim,김,3,2,1\n", "line 2: the school has no class 3-2"},
        {"login_id,name,grade,class,number\nkim,김,3,1,1\nkim,김,3,1,2\n", "line 3: login_id kim appears twice"},
        {"login_id,name,grade,class,number\nkim lee,김,3,1,1\n", "line 2: login_id 'kim lee'"},
        {"login_id,name,grade,class,number\nkim,,3,1,1\n", "line 2: the name is empty"},
        {"", "is empty"},
    };
    for (const auto& [text, message] : cases) {
        const Outcome outcome = Run({"import-pupils", "한빛초등학교", WriteCsv(text)});
        EXPECT_EQ(outcome.Status, 1) << message;
        EXPECT_NE(outcome.Err.find(message), std::string::npos) << outcome.Err;
        EXPECT_TRUE(outcome.Out.empty()) << outcome.Out;
    }
    auto store = OpenStore(_database.Url(), false);
    EXPECT_EQ(store->Pupils(store->FindSchool("한빛초등학교")->Id, 3, 1).size(), 0u);
}

TEST_F(AdminTest, ImportedPasswordsGoOnlyToStandardOutputAndOnlyAsHashesIntoTheStore) {
    const Outcome outcome =
        Run({"import-pupils", "한빛초등학교", WriteCsv("login_id,name,grade,class,number\nkim,김하늘,3,1,1\n")});
    ASSERT_EQ(outcome.Status, 0) << outcome.Err;
    ASSERT_TRUE(outcome.Out.starts_with("login_id,password\nkim,")) << outcome.Out;
    // The output ends with the row "kim,PASSWORD", so the last comma comes right before the
    // password; ten characters are taken from there for the searches below.
    const std::string password = outcome.Out.substr(outcome.Out.rfind(',') + 1, 10);
    EXPECT_EQ(outcome.Err.find(password), std::string::npos);
    auto store = OpenStore(_database.Url(), false);
    const auto kim = store->FindPupilByLogin("kim");
    ASSERT_TRUE(kim);
    EXPECT_TRUE(kim->PasswordHash.starts_with("$argon2id$"));
    EXPECT_EQ(kim->PasswordHash.find(password), std::string::npos);
}

TEST_F(AdminTest, AddTeacherPrintsTheLoginOnceAndKeepsOnlyAHashAndTheClasses) {
    // The fixture has class 3-1 alone, so 4-2 must exist before a teacher can be given both.
    ASSERT_EQ(Run({"add-class", "한빛초등학교", "4", "2", "--teacher", "김선생"}).Status, 0);
    const Outcome outcome =
        Run({"add-teacher", "t-kim", "김선생", "--class", "한빛초등학교", "3-1", "--class", "한빛초등학교", "4-2"});
    ASSERT_EQ(outcome.Status, 0) << outcome.Err;
    ASSERT_TRUE(outcome.Out.starts_with("login,password\nt-kim,")) << outcome.Out;
    const std::string password = outcome.Out.substr(outcome.Out.rfind(',') + 1, 10);
    EXPECT_EQ(outcome.Err.find(password), std::string::npos);
    auto store = OpenStore(_database.Url(), false);
    const auto teacher = store->FindTeacherByLogin("t-kim");
    ASSERT_TRUE(teacher);
    EXPECT_TRUE(teacher->PasswordHash.starts_with("$argon2id$"));
    // Two --class options were given, and both must be stored, not just the last.
    EXPECT_EQ(store->TeacherClasses(teacher->Id).size(), 2u);

    // The first case reuses the login stored above. The others use new logins, and their faults
    // lie in the class, the school and the shape of the login.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"add-teacher", "t-kim", "딴사람", "--class", "한빛초등학교", "3-1"}, "already taken"},
        {{"add-teacher", "t-lee", "이선생", "--class", "한빛초등학교", "3-5"}, "has no class 3-5"},
        {{"add-teacher", "t-lee", "이선생", "--class", "없는학교", "3-1"}, "no school named 없는학교"},
        {{"add-teacher", "t lee", "이선생", "--class", "한빛초등학교", "3-1"}, "login id 't lee'"},
    };
    for (const auto& [args, message] : refused) {
        const Outcome failed = Run(args);
        EXPECT_EQ(failed.Status, 1) << message;
        EXPECT_NE(failed.Err.find(message), std::string::npos) << failed.Err;
        EXPECT_TRUE(failed.Out.empty()) << failed.Out;
    }
    // t-lee was refused for a missing class and for a missing school; neither attempt may leave a
    // teacher without classes behind.
    EXPECT_FALSE(store->FindTeacherByLogin("t-lee"));
}

}  // namespace
}  // namespace school
