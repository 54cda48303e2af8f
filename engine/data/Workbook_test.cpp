// Workbook reader against a workbook saved by another program, hand-built packages for the
// corners of the format, broken files, and containers that lie about their sizes.
#include "engine/data/Workbook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/zip/ZipWriter.h"

namespace {

using engine::Workbook;
using engine::WorkbookError;
using testing::HasSubstr;

// Reads workbooks through the public Workbook interface and compares cell texts or error messages.
// The bytes come from three sources: a fixture on disk, packages that libzip builds from a map of
// parts, and raw containers whose entries can declare sizes that differ from their data. The
// failure tables start from a sound set of parts, change it for one case, and look for a
// WorkbookError that names the source and the part. A sheet is parsed when it is first asked for,
// so those loops call GetSheet inside the try block as well as FromBytes.
std::filesystem::path Fixture() {
    return std::filesystem::path(YK_SOURCE_DIR) / "engine/data/testdata/openpyxl_fixture.xlsx";
}

// A zip package built in memory from part name → content.
std::string Package(const std::map<std::string, std::string>& parts) {
    // The process id keeps test processes that run side by side off each other's file. Within one
    // process the name depends on the number of parts alone: the six hand-built parts give a name
    // ending in _6.zip, and the same set with one part erased ends in _5.zip. Packages of equal
    // size share a name, which works because each call removes the file before it returns.
    auto path = std::filesystem::temp_directory_path() /
                ("yk_workbook_" + std::to_string(::getpid()) + "_" + std::to_string(parts.size()) + ".zip");
    std::filesystem::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, content] : parts) {
        // The last argument 0 leaves the buffer with the caller, and libzip reads it no earlier
        // than zip_close. The content must therefore stay alive and unchanged until then; it does,
        // because the loop binds references into `parts`.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    // Closing is what writes the archive to disk, so it has to come before the file is read back.
    EXPECT_EQ(zip_close(archive), 0);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

// The target is book/main.xml, so a reader that assumed the usual xl/workbook.xml would find
// nothing in the packages that use this.
const char* RootRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="book/main.xml"/>)"
    R"(</Relationships>)";

// A workbook in a non-default folder, prefixed element names, relative targets with "..", shared
// strings with rich-text and phonetic runs, and cells without references.
std::map<std::string, std::string> HandBuiltParts() {
    // The targets resolve in two ways: "../sheets/./a.xml" starts from book/ and gives
    // sheets/a.xml, while "/sheets/b.xml" starts from the package root. Through s1 and s2 the
    // sheet First is a.xml and Second is b.xml. In a.xml the first two rows carry no number and
    // take theirs from their order; the next says r="4", which leaves row 3 out, and it lists B4
    // before A4.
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

// Checks the texts of cells against what a spreadsheet would show for numbers, booleans, spaced
// text and text outside ASCII.
TEST(WorkbookTest, ReadsAWorkbookSavedByOpenpyxl) {
    Workbook book = Workbook::Open(Fixture());
    EXPECT_THAT(book.SheetNames(), testing::ElementsAre("Grade3", "Notes"));
    // Notes is second in the workbook's order, so this passes only when the sheet is found by its
    // name.
    EXPECT_EQ(book.GetSheet("Notes").Cell(0, 0), "first sheet in the file");

    const auto& sheet = book.GetSheet("Grade3");
    struct Expect {
        size_t row, column;
        const char* text;
    };
    // Positions count from 0, so {1, 3} is cell D2. Some cases lie outside the written cells on
    // purpose: row 5 is left out of the file, row 8 is past the last row and column 40 is past the
    // last column, and these must read as empty texts instead of failing. "007" and "  spaced  "
    // show that text cells keep their zeros and blanks.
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
    // The last listed row has index 7, giving 7 + 1 = 8. The absent row 5 still counts, since rows
    // keep their numbers instead of closing up.
    EXPECT_EQ(sheet.RowCount(), 8u);
    EXPECT_TRUE(sheet.Row(5).empty()) << "a row the file leaves out is an empty row";
}

TEST(WorkbookTest, FollowsRelationshipsAndReadsEveryKindOfString) {
    Workbook book = Workbook::FromBytes(Package(HandBuiltParts()), "hand.xlsx");
    EXPECT_THAT(book.SheetNames(), testing::ElementsAre("Second", "First"));
    EXPECT_TRUE(book.HasSheet("First"));
    // Sheet names are compared with their case.
    EXPECT_FALSE(book.HasSheet("first"));

    const auto& sheet = book.GetSheet("First");
    // The second text joins the runs "3/4", " + " and "1/8" and leaves out the phonetic run
    // "reading". The third is a single blank, which an XML parser that drops whitespace-only text
    // would lose.
    EXPECT_THAT(sheet.Row(0), testing::ElementsAre("plain", "3/4 + 1/8", " "));
    // The bare <c/> has no value but still takes column 2, which keeps the formula cell in column
    // 3. That cell gives its stored value and not the formula A1.
    EXPECT_THAT(sheet.Row(1), testing::ElementsAre("inline", "FALSE", "", "formula text"));
    // Index 2 is spreadsheet row 3, which the jump to r="4" skipped.
    EXPECT_EQ(sheet.Row(2).size(), 0u);
    // A4 comes first although the file writes it after B4, because a row's cells are kept in
    // column order. The number 2.5000 loses its trailing zeros, and the error cell reads as its
    // own text.
    EXPECT_THAT(sheet.Row(3), testing::ElementsAre("#DIV/0!", "2.5"));
    EXPECT_EQ(book.GetSheet("Second").RowCount(), 0u);
    // Comparing addresses also shows that loading Second in between did not move First, so a
    // reference from GetSheet outlasts later requests on the same workbook.
    EXPECT_EQ(&book.GetSheet("First"), &sheet) << "a sheet is parsed once";
}

TEST(WorkbookTest, BrokenFilesGiveErrorsNamingTheFileAndThePart) {
    struct Case {
        const char* name;
        // Edits the parts in place before they are packed.
        std::function<void(std::map<std::string, std::string>&)> damage;
        const char* message;
    };
    // The lengths passed to replace cover the whole search text: 4 for "s1" with its quotes, 8 for
    // <v>2</v>, 6 for r="B4". Index 7 is out of range because the shared strings hold three items,
    // 0 to 2. B9 is a bad reference because its cell sits in row 4. Cutting main.xml to 60
    // characters ends it inside the namespace address of the root element.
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
        // A new copy for each case keeps one case's damage out of the next.
        auto parts = HandBuiltParts();
        c.damage(parts);
        try {
            Workbook book = Workbook::FromBytes(Package(parts), "broken.xlsx");
            (void)book.GetSheet("First");
            // Records a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const WorkbookError& e) {
            EXPECT_THAT(e.what(), HasSubstr("broken.xlsx")) << c.name;
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
        }
    }
}

// Sources that fail before any sheet is reached, each with its own message, and last a sound
// workbook asked for a sheet it does not have.
TEST(WorkbookTest, NotAWorkbookAtAll) {
    EXPECT_THAT([] { Workbook::FromBytes("plain text, no zip", "notes.txt"); },
                testing::ThrowsMessage<WorkbookError>(HasSubstr("notes.txt: not a workbook")));
    EXPECT_THAT([] { Workbook::Open("/nonexistent/questions.xlsx"); },
                testing::ThrowsMessage<WorkbookError>(HasSubstr("/nonexistent/questions.xlsx: cannot open")));
    const std::string folder = std::filesystem::temp_directory_path().string();
    EXPECT_THAT([&] { Workbook::Open(folder); },
                testing::ThrowsMessage<WorkbookError>(HasSubstr(folder + ": is a directory")));
    // This device yields bytes without end and has no useful file size, so the limit has to hold
    // while reading. A reader that read to the end first would not return.
    EXPECT_THAT(
        [] { Workbook::Open("/dev/zero"); },
        testing::ThrowsMessage<WorkbookError>(HasSubstr("/dev/zero: the file is larger than the limit of 256 MiB")));
    // The package is a sound zip without _rels/.rels. The expected message shows that the reader
    // then looks for the workbook in its usual place.
    std::string bytes = Package({{"readme.xml", "<a/>"}});
    EXPECT_THAT([&] { Workbook::FromBytes(bytes, "other.zip"); },
                testing::ThrowsMessage<WorkbookError>(HasSubstr("no part xl/workbook.xml")));
    Workbook book = Workbook::Open(Fixture());
    EXPECT_THAT([&] { (void)book.GetSheet("Grade9"); },
                testing::ThrowsMessage<WorkbookError>(HasSubstr("no sheet named \"Grade9\"")));
}

using RawEntry = yolkara::testing::ZipEntry;

// Unlike Package, this works in memory and takes entries whose declared size can differ from their
// content, which the size tests below rely on.
std::string RawZip(const std::vector<RawEntry>& entries) {
    return yolkara::testing::WriteZip(entries, yolkara::testing::ZipMethod::Deflated);
}

// The smallest workbook: one sheet with a shared string.
std::vector<RawEntry> SmallWorkbook() {
    // Cell D1 points at shared string 0, so Cell(0, 3) reads "12 + 3" only when the relationships,
    // the strings and the sheet have all been read. The tests below use that cell as their sign of
    // success.
    return {
        {"_rels/.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
         R"(</Relationships>)"},
        {"xl/workbook.xml",
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="Grade3" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
         R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
         R"(</Relationships>)"},
        {"xl/sharedStrings.xml",
         R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>12 + 3</t></si></sst>)"},
        {"xl/worksheets/sheet1.xml",
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
         R"(<row r="1"><c r="A1"><v>3</v></c><c r="D1" t="s"><v>0</v></c></row></sheetData></worksheet>)"},
        {"xl/styles.xml", R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"/>)"},
    };
}

// Finds the entry or appends an empty one, so a misspelled name adds a part instead of failing.
// The reference points into the vector and is good only until the vector next grows.
RawEntry& EntryNamed(std::vector<RawEntry>& entries, std::string_view name) {
    for (RawEntry& e : entries)
        if (e.Name == name) return e;
    entries.push_back({std::string(name), ""});
    return entries.back();
}

// The baseline for the size cases: the unchanged container reads, so an error there comes from the
// change that the case makes.
TEST(WorkbookTest, HandMadeContainerReads) {
    Workbook book = Workbook::FromBytes(RawZip(SmallWorkbook()), "small.xlsx");
    EXPECT_EQ(book.GetSheet("Grade3").Cell(0, 3), "12 + 3");
}

// Sizes that a container declares, or that its data turns out to have, are never believed past
// the part limit, and parts the workbook does not use are not read at all.
TEST(WorkbookTest, PartsThatClaimOrInflateToTooMuchAreRefusedNamingThePart) {
    // More than the limit once inflated, from a few tens of kilobytes of deflated zeros.
    const std::string bomb(Workbook::MaxPartBytes + (1 << 20), '0');
    // This is 4294967280, 16 below 2^32. It still fits the 32-bit size field and differs from
    // 0xFFFFFFFF, which marks a ZIP64 entry.
    const uint64_t fourGb = 0xFFFFFFF0;
    struct Case {
        const char* name;
        std::function<void(std::vector<RawEntry>&)> make;
        const char* message;  // empty: the workbook reads
    };
    // The limit is 64 MiB, or 67108864 bytes, and the bomb is 1 MiB longer, which gives the
    // 68157440 in the third message. Relationships that declare 10 bytes but hold more must be
    // reported as damaged, not cut to 10 bytes and parsed.
    const Case cases[] = {
        {"a sheet claiming 4 GB", [&](auto& e) { EntryNamed(e, "xl/worksheets/sheet1.xml").Declared = fourGb; },
         "part xl/worksheets/sheet1.xml declares 4294967280 bytes, more than the limit of 64 MiB"},
        {"shared strings with a ZIP64 claim of 2^62",
         [](auto& e) {
             auto& strings = EntryNamed(e, "xl/sharedStrings.xml");
             strings.Declared = uint64_t{1} << 62;
             // 2^62 does not fit a 32-bit size field, so the entry needs the ZIP64 form to carry
             // it.
             strings.Zip64 = true;
         },
         "part xl/sharedStrings.xml declares 4611686018427387904 bytes"},
        {"a sheet that declares its true, too large size",
         [&](auto& e) { EntryNamed(e, "xl/worksheets/sheet1.xml").Content = bomb; },
         "part xl/worksheets/sheet1.xml declares 68157440 bytes"},
        {"a sheet that declares a kilobyte and inflates past the limit",
         [&](auto& e) {
             auto& sheet = EntryNamed(e, "xl/worksheets/sheet1.xml");
             sheet.Content = bomb;
             // 1024 passes a check of the declared size, so the excess shows only by counting
             // bytes while inflating.
             sheet.Declared = 1024;
         },
         "part xl/worksheets/sheet1.xml inflates past the limit of 64 MiB"},
        {"workbook relationships that lie about a small size",
         [](auto& e) { EntryNamed(e, "xl/_rels/workbook.xml.rels").Declared = 10; },
         "part xl/_rels/workbook.xml.rels is damaged"},
        {"an unused part claiming 4 GB",
         [&](auto& e) {
             // No relationship leads to this part, so its size must not matter and the workbook
             // has to read as usual.
             e.push_back({"docProps/huge.xml", "<a/>", fourGb});
         },
         ""},
        {"an unused part with a ZIP64 claim of 2^62",
         [](auto& e) {
             e.push_back({"xl/theme/theme1.xml", "<a/>", uint64_t{1} << 62, true});
         },
         ""},
        {"styles, which the reader does not use, as a bomb",
         [&](auto& e) { EntryNamed(e, "xl/styles.xml").Content = bomb; }, ""},
    };
    for (const auto& c : cases) {
        auto entries = SmallWorkbook();
        c.make(entries);
        const std::string bytes = RawZip(entries);
        // The bomb deflates to well under 204800 bytes, so the size of the file gives no hint of
        // what it holds.
        EXPECT_LT(bytes.size(), 200u * 1024) << c.name;
        try {
            Workbook book = Workbook::FromBytes(bytes, "lying.xlsx");
            EXPECT_EQ(book.GetSheet("Grade3").Cell(0, 3), "12 + 3") << c.name;
            // Reached only when nothing was thrown, which is right just for the cases with an
            // empty message.
            EXPECT_STREQ(c.message, "") << c.name << ": read without an error";
        } catch (const WorkbookError& e) {
            EXPECT_THAT(e.what(), HasSubstr("workbook lying.xlsx: ")) << c.name;
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.name;
            // Needed because HasSubstr of an empty text matches anything: without it, a case that
            // should read but threw would pass.
            EXPECT_STRNE(c.message, "") << c.name << ": " << e.what();
        }
    }
}

// XFD is column 24*676 + 6*26 + 4 = 16384, index 16383. Stored as full grids, the 4,000 rows would
// hold 65,536,000 texts instead of 4,000.
TEST(WorkbookTest, RowsAreStoredSparsely) {
    // One cell in the last column (XFD) on each of 4,000 rows, as the smallest file that would
    // take gigabytes if rows were grids.
    std::string sheet = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    for (int r = 1; r <= 4000; ++r)
        sheet += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) + "\"><v>" + std::to_string(r) +
                 "</v></c></row>";
    // Row 4001 is left out, C4002 is written twice, and A4002 comes between the two.
    sheet += R"(<row r="4002"><c r="C4002"><v>1</v></c><c r="A4002"><v>2</v></c><c r="C4002"><v>3</v></c></row>)";
    sheet += "</sheetData></worksheet>";
    auto entries = SmallWorkbook();
    EntryNamed(entries, "xl/worksheets/sheet1.xml").Content = sheet;
    Workbook book = Workbook::FromBytes(RawZip(entries), "wide.xlsx");
    const engine::Sheet& s = book.GetSheet("Grade3");

    EXPECT_EQ(s.RowCount(), 4002u);
    // A SheetRow is a view into the sheet's cell list, so the workbook must outlive it. Index 3999
    // is the row with r="4000".
    const engine::SheetRow row = s.Row(3999);
    EXPECT_EQ(row.size(), 16384u);
    EXPECT_EQ(row.Written().size(), 1u);
    EXPECT_EQ(row[16383], "4000");
    EXPECT_EQ(row[0], "");
    EXPECT_EQ(s.Cell(0, 16383), "1");
    // Walks the row through its iterator, which has to supply the 16383 empty texts before the one
    // stored cell.
    size_t seen = 0;
    size_t filled = 0;
    for (const std::string& text : row) {
        ++seen;
        filled += text.empty() ? 0 : 1;
    }
    EXPECT_EQ(seen, 16384u) << "a row still reads as every cell up to its last written one";
    EXPECT_EQ(filled, 1u);

    EXPECT_TRUE(s.Row(4000).empty()) << "a row the file leaves out";
    EXPECT_THAT(s.Row(4001), testing::ElementsAre("2", "", "3")) << "columns in any order; the later of two wins";
    // Rows past the end read as empty, just like rows left out in the middle.
    EXPECT_TRUE(s.Row(999999).empty());
    EXPECT_EQ(s.Cell(999999, 99999), "");
}

}  // namespace
