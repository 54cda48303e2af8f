// Workbook reader against a workbook saved by another program, hand-built packages for the
// corners of the format, and broken files.
#include "engine/data/Workbook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using engine::Workbook;
using engine::WorkbookError;
using testing::HasSubstr;

std::filesystem::path Fixture() {
    return std::filesystem::path(YK_SOURCE_DIR) / "engine/data/testdata/openpyxl_fixture.xlsx";
}

// A zip package built in memory from part name → content.
std::string Package(const std::map<std::string, std::string>& parts) {
    auto path = std::filesystem::temp_directory_path() /
                ("yk_workbook_" + std::to_string(::getpid()) + "_" + std::to_string(parts.size()) + ".zip");
    std::filesystem::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, content] : parts) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

const char* RootRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="book/main.xml"/>)"
    R"(</Relationships>)";

// A workbook in a non-default folder, prefixed element names, relative targets with "..", shared
// strings with rich-text and phonetic runs, and cells without references.
std::map<std::string, std::string> HandBuiltParts() {
    return {
        {"_rels/.rels", RootRels},
        {"book/main.xml",
         R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<x:sheets><x:sheet name="Second" sheetId="2" rel:id="s2"/><x:sheet name="First" sheetId="1" rel:id="s1"/></x:sheets></x:workbook>)"},
        {"book/_rels/main.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="s1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="../sheets/./a.xml"/>)"
         R"(<Relationship Id="s2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/sheets/b.xml"/>)"
         R"(<Relationship Id="ss" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>)"
         R"(<Relationship Id="x" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="http://127.0.0.1/" TargetMode="External"/>)"
         R"(</Relationships>)"},
        {"book/strings.xml",
         R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
         R"(<si><t>plain</t></si>)"
         R"(<si><r><rPr><b/></rPr><t>3/4</t></r><r><t xml:space="preserve"> + </t></r><r><t>1/8</t></r><rPh sb="0" eb="1"><t>reading</t></rPh></si>)"
         R"(<si><t> </t></si>)"
         R"(</sst>)"},
        {"sheets/a.xml",
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
         R"(<row><c t="s"><v>0</v></c><c t="s"><v>1</v></c><c t="s"><v>2</v></c></row>)"
         R"(<row><c t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r></is></c><c t="b"><v>0</v></c><c/><c t="str"><f>A1</f><v>formula text</v></c></row>)"
         R"(<row r="4"><c r="B4"><v>2.5000</v></c><c r="A4" t="e"><v>#DIV/0!</v></c></row>)"
         R"(</sheetData></worksheet>)"},
        {"sheets/b.xml",
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)"},
    };
}

TEST(WorkbookTest, ReadsAWorkbookSavedByOpenpyxl) {
    Workbook book = Workbook::Open(Fixture());
    EXPECT_THAT(book.SheetNames(), testing::ElementsAre("Grade3", "Notes"));
    EXPECT_EQ(book.GetSheet("Notes").Cell(0, 0), "first sheet in the file");

    const auto& sheet = book.GetSheet("Grade3");
    struct Expect {
        size_t row, column;
        const char* text;
    };
    const Expect cases[] = {
        {0, 0, "Grade"},
        {0, 3, "Question"},
        {1, 0, "3"},
        {1, 3, "123 + 456"},
        {2, 3, "0.3"},
        {3, 0, "3.5"},
        {3, 1, "-2"},
        {3, 3, "(2)1/3 + 1/3"},
        {4, 0, "TRUE"},
        {4, 1, "FALSE"},
        {4, 2, ""},
        {4, 3, "  spaced  "},
        {5, 0, ""},
        {6, 0, ""},
        {6, 2, "문제 12 × 3"},
        {6, 3, "007"},
        {7, 0, "1e+20"},
        {7, 1, "0.000125"},
        {8, 0, ""},
        {0, 40, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sheet.Cell(c.row, c.column), c.text) << c.row << "," << c.column;
    EXPECT_EQ(sheet.RowCount(), 8u);
    EXPECT_TRUE(sheet.Row(5).empty()) << "a row the file leaves out is an empty row";
}

TEST(WorkbookTest, FollowsRelationshipsAndReadsEveryKindOfString) {
    Workbook book = Workbook::FromBytes(Package(HandBuiltParts()), "hand.xlsx");
    EXPECT_THAT(book.SheetNames(), testing::ElementsAre("Second", "First"));
    EXPECT_TRUE(book.HasSheet("First"));
    EXPECT_FALSE(book.HasSheet("first"));

    const auto& sheet = book.GetSheet("First");
    EXPECT_THAT(sheet.Row(0), testing::ElementsAre("plain", "3/4 + 1/8", " "));
    EXPECT_THAT(sheet.Row(1), testing::ElementsAre("inline", "FALSE", "", "formula text"));
    EXPECT_EQ(sheet.Row(2).size(), 0u);
    EXPECT_THAT(sheet.Row(3), testing::ElementsAre("#DIV/0!", "2.5"));
    EXPECT_EQ(book.GetSheet("Second").RowCount(), 0u);
    EXPECT_EQ(&book.GetSheet("First"), &sheet) << "a sheet is parsed once";
}

TEST(WorkbookTest, BrokenFilesGiveErrorsNamingTheFileAndThePart) {
    struct Case {
        const char* name;
        std::function<void(std::map<std::string, std::string>&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"no workbook part", [](auto& p) { p.erase("book/main.xml"); }, "no part book/main.xml"},
        {"no workbook relationships", [](auto& p) { p.erase("book/_rels/main.xml.rels"); }, "no relationships"},
        {"sheet relationship missing",
         [](auto& p) { p["book/main.xml"].replace(p["book/main.xml"].find("\"s1\""), 4, "\"s9\""); },
         "relationship \"s9\""},
        {"workbook XML cut short", [](auto& p) { p["book/main.xml"].resize(60); }, "book/main.xml is not valid XML"},
        {"sheet part missing", [](auto& p) { p.erase("sheets/a.xml"); }, "part sheets/a.xml is missing"},
        {"sheet XML broken", [](auto& p) { p["sheets/a.xml"] = "<worksheet><sheetData><row>"; }, "not valid XML"},
        {"shared string out of range",
         [](auto& p) { p["sheets/a.xml"].replace(p["sheets/a.xml"].find("<v>2</v>"), 8, "<v>7</v>"); },
         "shared string 7"},
        {"bad cell reference",
         [](auto& p) { p["sheets/a.xml"].replace(p["sheets/a.xml"].find("r=\"B4\""), 6, "r=\"B9\""); },
         "bad cell reference \"B9\""},
    };
    for (const auto& c : cases) {
        auto parts = HandBuiltParts();
        c.damage(parts);
        try {
            Workbook book = Workbook::FromBytes(Package(parts), "broken.xlsx");
            (void)book.GetSheet("First");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const WorkbookError& e) {
            EXPECT_THAT(e.what(), HasSubstr("broken.xlsx")) << c.name;
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
        }
    }
}

TEST(WorkbookTest, NotAWorkbookAtAll) {
    EXPECT_THAT([] { Workbook::FromBytes("plain text, no zip", "notes.txt"); },
                testing::ThrowsMessage<WorkbookError>(HasSubstr("notes.txt: not a workbook")));
    EXPECT_THAT([] { Workbook::Open("/nonexistent/questions.xlsx"); },
                testing::ThrowsMessage<WorkbookError>(HasSubstr("workbook /nonexistent/questions.xlsx is missing")));
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    EXPECT_THAT([&] { Workbook::Open(folder); },
                testing::ThrowsMessage<WorkbookError>(HasSubstr(folder.string() + " is a directory, not a file")));
    std::string bytes = Package({{"readme.xml", "<a/>"}});
    EXPECT_THAT([&] { Workbook::FromBytes(bytes, "other.zip"); },
                testing::ThrowsMessage<WorkbookError>(HasSubstr("no part xl/workbook.xml")));
    Workbook book = Workbook::Open(Fixture());
    EXPECT_THAT([&] { (void)book.GetSheet("Grade9"); },
                testing::ThrowsMessage<WorkbookError>(HasSubstr("no sheet named \"Grade9\"")));
}

}  // namespace
