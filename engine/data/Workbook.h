// Read-only access to a spreadsheet workbook (.xlsx): sheets by name, each a grid of cell texts as
// the cells show them. The container and XML readers stay inside the implementation.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A workbook that cannot be read: not a zip container, a part missing, XML that does not parse,
// a sheet that is not there. The message names the file and the part.
class WorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One worksheet. Rows and columns count from 0; a row or cell that the file leaves out reads as
// an empty text, so row numbers stay those a spreadsheet program shows (minus one).
class Sheet {
public:
    Sheet(std::string name, std::vector<std::vector<std::string>> rows);

    const std::string& Name() const { return _name; }
    size_t RowCount() const { return _rows.size(); }
    // Cells of one row up to its last written cell.
    const std::vector<std::string>& Row(size_t row) const;
    const std::string& Cell(size_t row, size_t column) const;

private:
    std::string _name;
    std::vector<std::vector<std::string>> _rows;
};

class Workbook {
public:
    // Both throw WorkbookError. `label` names the source in messages when reading from memory.
    static Workbook Open(const std::filesystem::path& path);
    static Workbook FromBytes(std::string bytes, std::string label = "<memory>");

    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    ~Workbook();

    const std::string& Label() const { return _label; }
    // In the workbook's own order.
    const std::vector<std::string>& SheetNames() const { return _sheetNames; }
    bool HasSheet(std::string_view name) const;
    // Parsed on first request and kept; throws WorkbookError for an unknown name or a broken part.
    const Sheet& GetSheet(std::string_view name) const;

private:
    struct Parts;
    Workbook();

    std::string _label;
    std::vector<std::string> _sheetNames;
    std::unique_ptr<Parts> _parts;
};

}  // namespace engine
