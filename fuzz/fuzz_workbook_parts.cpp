// The XML parts of a workbook packed into a valid container, so that the fuzzer spends its time
// on the XML and not on the zip layer. Input: the parts separated by NUL bytes, in the order
// xl/workbook.xml, xl/_rels/workbook.xml.rels, xl/sharedStrings.xml, then the sheets
// xl/worksheets/sheet1.xml, sheet2.xml, ...; the package relationships are fixed.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/Workbook.h"
#include "fuzz/FuzzSupport.h"
#include "game/content/YkDataInfoManager.h"

using namespace K7v::Yolkara;

namespace {

void Le(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A zip container with the entries stored uncompressed.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out;
    std::string directory;
    for (const auto& entry : entries) {
        const std::string& name = entry.first;
        const std::string& content = entry.second;
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
        auto common = [&](std::string& h) {
            Le(h, 20, 2);    // version needed
            Le(h, 0, 2);     // flags
            Le(h, 0, 2);     // stored
            Le(h, 0, 2);     // time
            Le(h, 0x21, 2);  // 1980-01-01
            Le(h, crc, 4);
            Le(h, content.size(), 4);
            Le(h, content.size(), 4);
            Le(h, name.size(), 2);
            Le(h, 0, 2);  // extra
        };
        const size_t offset = out.size();
        Le(out, 0x04034b50, 4);
        common(out);
        out += name + content;
        Le(directory, 0x02014b50, 4);
        Le(directory, 20, 2);
        common(directory);
        Le(directory, 0, 6);  // comment, disk, internal attributes
        Le(directory, 0, 4);  // external attributes
        Le(directory, offset, 4);
        directory += name;
    }
    const size_t directoryOffset = out.size();
    out += directory;
    Le(out, 0x06054b50, 4);
    Le(out, 0, 4);
    Le(out, entries.size(), 2);
    Le(out, entries.size(), 2);
    Le(out, directory.size(), 4);
    Le(out, directoryOffset, 4);
    Le(out, 0, 2);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yolkara::fuzz::QuietLogs();
    const std::vector<std::string> pieces = yolkara::fuzz::SplitAtNul(yolkara::fuzz::Bytes(data, size));
    std::vector<std::pair<std::string, std::string>> entries = {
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
        engine::Workbook book = engine::Workbook::FromBytes(StoredZip(entries), "parts.xlsx");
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
