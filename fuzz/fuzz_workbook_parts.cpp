// The XML parts of a workbook packed into a valid container, so that the fuzzer spends its time
// on the XML and not on the zip layer. Input: the parts separated by NUL bytes, in the order
// xl/workbook.xml, xl/_rels/workbook.xml.rels, xl/sharedStrings.xml, then the sheets
// xl/worksheets/sheet1.xml, sheet2.xml, ...; the package relationships are fixed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/Workbook.h"
#include "fuzz/FuzzSupport.h"
#include "game/content/YkDataInfoManager.h"
#include "tests/zip/ZipWriter.h"

using namespace K7v::Yolkara;

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yolkara::fuzz::QuietLogs();
    const std::vector<std::string> pieces = yolkara::fuzz::SplitAtNul(yolkara::fuzz::Bytes(data, size));
    std::vector<yolkara::testing::ZipEntry> entries = {
        {"_rels/.rels",
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
         R"(</Relationships>)"},
    };
    const char* fixed[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml"};
    for (size_t i = 0; i < pieces.size() && i < 16; ++i) {
        std::string name = i < 3 ? fixed[i] : "xl/worksheets/sheet" + std::to_string(i - 2) + ".xml";
        entries.emplace_back(std::move(name), pieces[i]);
    }
    try {
        engine::Workbook book = engine::Workbook::FromBytes(
            yolkara::testing::WriteZip(entries, yolkara::testing::ZipMethod::Stored), "parts.xlsx");
        for (const std::string& name : book.SheetNames()) {
            const engine::Sheet& sheet = book.GetSheet(name);
            for (size_t r = 0; r < sheet.RowCount() && r < 4096; ++r) {
                const engine::SheetRow row = sheet.Row(r);
                if (!row.empty() && row.Cell(row.size() - 1) != row.Written().back().Text)
                    yolkara::fuzz::Fail("a row's last cell reads other than it was written");
            }
        }
        YkDataInfoManager manager;
        manager.ImportExcelDatas(book);
    } catch (const engine::WorkbookError&) {
    }
    return 0;
}
