// Read-only access to a spreadsheet workbook (.xlsx): sheets by name, each a grid of cell texts as
// the cells show them. The container and XML readers stay inside the implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A workbook that cannot be read: not a zip container, a part missing, too large or damaged, XML
// that does not parse, a sheet that is not there. The message names the file and the part.
class WorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A written cell: its column (from 0) and its text.
struct SheetCell {
    uint32_t Column = 0;
    std::string Text;
};

// One row of a sheet as the dense sequence of its cell texts up to its last written cell; the
// cells between written ones read as empty texts. Only written cells are stored, so a row whose
// one cell is in the last column costs one cell. The lower-case members are the container
// protocol that range-for and the test matchers expect.
class SheetRow {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;

        const_iterator() = default;
        const_iterator(const SheetCell* next, const SheetCell* end, uint32_t column)
            : _next(next), _end(end), _column(column) {}
        reference operator*() const;
        pointer operator->() const { return &**this; }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& o) const { return _column == o._column; }

    private:
        const SheetCell* _next = nullptr;  // the first written cell at or after _column
        const SheetCell* _end = nullptr;
        uint32_t _column = 0;
    };
    using value_type = std::string;
    using iterator = const_iterator;
    using size_type = size_t;

    SheetRow() = default;
    // `cells` in ascending column order, each column once.
    explicit SheetRow(std::span<const SheetCell> cells) : _cells(cells) {}

    // One past the last written column.
    size_t size() const { return _cells.empty() ? 0 : size_t{_cells.back().Column} + 1; }
    bool empty() const { return _cells.empty(); }
    const_iterator begin() const { return {_cells.data(), _cells.data() + _cells.size(), 0}; }
    const_iterator end() const {
        return {_cells.data() + _cells.size(), _cells.data() + _cells.size(), static_cast<uint32_t>(size())};
    }
    // The text of `column`, empty when it is not written.
    const std::string& operator[](size_t column) const { return Cell(column); }
    const std::string& Cell(size_t column) const;
    // The written cells only.
    std::span<const SheetCell> Written() const { return _cells; }

private:
    std::span<const SheetCell> _cells;
};

// One worksheet. Rows and columns count from 0; a row or cell that the file leaves out reads as
// an empty text, so row numbers stay those a spreadsheet program shows (minus one).
class Sheet {
public:
    // Built by the reader: `cells` grouped by row, rows in ascending order.
    struct WrittenRow {
        uint32_t Row = 0;
        size_t First = 0;  // index of its first cell in the cell list
        size_t Count = 0;
    };
    Sheet(std::string name, size_t rowCount, std::vector<SheetCell> cells, std::vector<WrittenRow> rows);

    const std::string& Name() const { return _name; }
    // One past the last row the file lists.
    size_t RowCount() const { return _rowCount; }
    // Cells of one row up to its last written cell.
    SheetRow Row(size_t row) const;
    const std::string& Cell(size_t row, size_t column) const;

private:
    std::string _name;
    size_t _rowCount = 0;
    std::vector<SheetCell> _cells;
    std::vector<WrittenRow> _rows;
};

class Workbook {
public:
    // No part is inflated past this size, whatever the container declares: the parts of a question
    // workbook are a few megabytes at the most.
    static constexpr uint64_t MaxPartBytes = uint64_t{64} << 20;
    // The largest workbook file Open reads.
    static constexpr uint64_t MaxFileBytes = uint64_t{256} << 20;

    // Both throw WorkbookError. `label` names the source in messages when reading from memory.
    // Only the parts the workbook refers to are read: the package and workbook relationships, the
    // workbook, the shared strings, and each sheet when it is first asked for.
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
