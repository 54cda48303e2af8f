// Workbook bytes as a file would hold them: the container, every sheet it names, and the
// question import over the grade sheets. A broken workbook must be refused with WorkbookError;
// anything else escaping is a fault.
#include <cstddef>
#include <cstdint>

#include "engine/data/Workbook.h"
#include "fuzz/FuzzSupport.h"
#include "game/content/YkDataInfoManager.h"

using namespace K7v::Yolkara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yolkara::fuzz::QuietLogs();
    try {
        engine::Workbook book = engine::Workbook::FromBytes(std::string(yolkara::fuzz::Bytes(data, size)), "fuzz.xlsx");
        for (const std::string& name : book.SheetNames()) {
            const engine::Sheet& sheet = book.GetSheet(name);
            for (size_t r = 0; r < sheet.RowCount() && r < 4096; ++r)
                for (const auto& cell : sheet.Row(r).Written()) (void)cell.Text.size();
        }
        YkDataInfoManager manager;
        manager.ImportExcelDatas(book);
    } catch (const engine::WorkbookError&) {
    }
    return 0;
}
