// Workbook reader: the zip container through libzip, the parts through pugixml. Sheets are found
// by name through the workbook's relationships, never by guessing part names.
#include "engine/data/Workbook.h"

#include <strings.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>

namespace engine {

namespace {

// Turns the bytes of a zip container into named grids of cell text in two stages. Open reads a
// file up to a limit and hands it to FromBytes, which indexes the entries, follows the
// relationships from the package root to the workbook part, and loads the sheet names and shared
// strings. GetSheet inflates and parses a sheet on first request and keeps the result for later
// calls. The cells of a sheet lie in one vector ordered by row and column, and each written row
// records its slice of it, which Row and Cell find by binary search.
constexpr unsigned XmlOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;
// The largest grid a spreadsheet program writes; a reference beyond it is a broken file.
constexpr size_t MaxRows = 1048576;
// Both limits are counts, so they equal the highest one-based number: column XFD is 24 * 676 + 24
// * 26 / 4 + 4 = 16384.
constexpr size_t MaxColumns = 16384;

// Producers differ in namespace prefixes (x:sheet, sheet); only the local name matters.
std::string_view LocalName(const char* name) {
    std::string_view n(name);
    auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Gives the first matching direct child, or a null node. A null node has no children and empty
// values, so calls can be nested without a check at each level.
pugi::xml_node Child(pugi::xml_node node, std::string_view local) {
    for (auto c : node.children())
        if (c.type() == pugi::node_element && LocalName(c.name()) == local) return c;
    return {};
}

pugi::xml_attribute Attribute(pugi::xml_node node, std::string_view local) {
    for (auto a : node.attributes())
        if (LocalName(a.name()) == local) return a;
    return {};
}

// The relationship id of a sheet is the one attribute "id" that carries a prefix (r:id).
pugi::xml_attribute RelationshipIdAttribute(pugi::xml_node node) {
    for (auto a : node.attributes()) {
        std::string_view n(a.name());
        if (n.find(':') != std::string_view::npos && LocalName(a.name()) == "id") return a;
    }
    return {};
}

// Used on relationship types, which are long URIs told apart here by their last segment. The size
// test comes first because the subtraction would wrap for a shorter text.
bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Keeps the trailing slash, so a target can be appended directly; a part at the root gives an
// empty string.
std::string Directory(std::string_view part) {
    auto slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// Part name of a relationship target: absolute targets start at the package root, relative ones
// at the folder of the part that owns the relationship; "." and ".." are folded.
std::string ResolveTarget(std::string_view sourcePart, std::string_view target) {
    // From "xl/workbook.xml", the target "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml", while "/xl/a.xml" becomes "xl/a.xml". The result has no leading
    // slash, like the keys of the entry index.
    std::string joined =
        target.starts_with('/') ? std::string(target.substr(1)) : Directory(sourcePart) + std::string(target);
    std::vector<std::string> segments;
    std::string segment;
    std::istringstream in(joined);
    while (std::getline(in, segment, '/')) {
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            // A ".." at the package root has nothing to remove and is dropped.
            if (!segments.empty()) segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    std::string out;
    for (const auto& s : segments) {
        if (!out.empty()) out += '/';
        out += s;
    }
    return out;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty name stands for the package
// itself and gives "_rels/.rels".
std::string RelationshipsPartOf(std::string_view part) {
    auto slash = part.rfind('/');
    std::string dir = slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
    std::string file(slash == std::string_view::npos ? part : part.substr(slash + 1));
    return dir + "_rels/" + file + ".rels";
}

// Text of a shared or inline string: plain <t>, or the <t> of every rich-text run in order.
// Phonetic runs (<rPh>) are reading aids, not part of the text.
std::string StringItemText(pugi::xml_node item) {
    std::string text;
    for (auto c : item.children()) {
        if (c.type() != pugi::node_element) continue;
        auto name = LocalName(c.name());
        // Text made only of spaces survives here because XmlOptions keeps white space that is the
        // sole content of an element.
        if (name == "t") {
            text += c.child_value();
        } else if (name == "r") {
            if (auto t = Child(c, "t")) text += t.child_value();
        }
    }
    return text;
}

// A number as the "General" format shows it: whole numbers without a point, others with up to
// 15 significant digits, which hides the binary noise of values such as 0.1 + 0.2.
std::string NumberText(const char* raw) {
    char* end = nullptr;
    double v = std::strtod(raw, &end);
    // Text that is not a number from start to end, or is not finite, is passed through unchanged.
    if (end == raw || *end != '\0' || !std::isfinite(v)) return raw;
    // Below 1e15 a whole double is exact and has at most 15 digits: "3.0" gives "3" and "1e3"
    // gives "1000". Larger values take the %.15g path, where 1e15 reads "1e+15".
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        // Negative zero prints as "-0", which a reader of the cell should not see.
        return std::strcmp(buf, "-0") == 0 ? "0" : buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// "B12" → column 1, row 11. Returns false for anything that is not a cell reference.
bool ParseReference(std::string_view ref, size_t& row, size_t& column) {
    size_t i = 0, col = 0, r = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        // Clearing bit 0x20 turns a lower-case ASCII letter into its capital.
        char c = static_cast<char>(ref[i] & ~0x20);
        // Letters count in base 26 with digits 1 to 26 and no zero: "AB" is 1 * 26 + 2 = 28, so
        // column 27 counted from zero.
        col = col * 26 + static_cast<size_t>(c - 'A' + 1);
        // Testing inside the loop keeps the value small however many letters follow, so it cannot
        // overflow. The row digits below are limited the same way.
        if (col > MaxColumns) return false;
        ++i;
    }
    size_t digits = 0;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9') {
        r = r * 10 + static_cast<size_t>(ref[i] - '0');
        if (r > MaxRows) return false;
        ++i;
        ++digits;
    }
    // Both parts must be present and nothing may follow: "B", "12", "B0" and "B1:C2" are refused.
    // The outputs are written only on success.
    if (i != ref.size() || col == 0 || digits == 0 || r == 0) return false;
    row = r - 1;
    column = col - 1;
    return true;
}

// Turns a one-based row number into a zero-based index. A number too large for the type comes back
// from strtoull as its largest value, which the MaxRows test refuses.
bool ParseRowNumber(const char* text, size_t& row) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || v == 0 || v > MaxRows) return false;
    row = static_cast<size_t>(v - 1);
    return true;
}

std::string MiB(uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

// Discarding closes the archive without writing anything back, and releases the source it took
// over.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

// The iterator visits the columns one by one, gaps included, while _next waits at the next stored
// cell. With cells in columns 0 and 2 it yields text, empty, text. The empty string is static so
// that the returned reference stays valid.
const std::string& SheetRow::const_iterator::operator*() const {
    static const std::string empty;
    return _next != _end && _next->Column == _column ? _next->Text : empty;
}

SheetRow::const_iterator& SheetRow::const_iterator::operator++() {
    // This compares with the column being left, so it must run before _column moves on.
    if (_next != _end && _next->Column == _column) ++_next;
    ++_column;
    return *this;
}

const std::string& SheetRow::Cell(size_t column) const {
    static const std::string empty;
    // The search relies on cells sorted by column with no column twice, which GetSheet
    // establishes.
    auto it = std::lower_bound(_cells.begin(), _cells.end(), column,
                               [](const SheetCell& c, size_t col) { return c.Column < col; });
    return it != _cells.end() && it->Column == column ? it->Text : empty;
}

// Takes the vectors as they are: rows must ascend by index, and each First and Count must describe
// a slice of cells.
Sheet::Sheet(std::string name, size_t rowCount, std::vector<SheetCell> cells, std::vector<WrittenRow> rows)
    : _name(std::move(name)), _rowCount(rowCount), _cells(std::move(cells)), _rows(std::move(rows)) {}

SheetRow Sheet::Row(size_t row) const {
    auto it = std::lower_bound(_rows.begin(), _rows.end(), row,
                               [](const WrittenRow& r, size_t index) { return r.Row < index; });
    // A row that holds no text has no entry here, so it yields an empty SheetRow whose cells all
    // read as empty.
    if (it == _rows.end() || it->Row != row) return {};
    // The result is a view into _cells and must not outlive the sheet.
    return SheetRow(std::span<const SheetCell>(_cells).subspan(it->First, it->Count));
}

const std::string& Sheet::Cell(size_t row, size_t column) const {
    return Row(row).Cell(column);
}

// Held through a pointer, so moving a Workbook leaves this object, and the buffer the archive
// reads from, at the same address.
struct Workbook::Parts {
    // The container stays in memory while the workbook lives: sheets are inflated only when asked
    // for. Declared before the archive, which reads from it, so that it is released after it.
    std::string bytes;
    std::unique_ptr<zip_t, ZipCloser> archive;
    std::map<std::string, zip_uint64_t> entries;                 // part name → entry index
    std::map<std::string, std::string, std::less<>> sheetParts;  // sheet name → part name
    // Kept in document order, since cells refer to these by position.
    std::vector<std::string> sharedStrings;
    // Mutable because GetSheet is const and fills it on demand, without a lock. Each sheet sits
    // behind its own pointer, so references handed out stay valid while other sheets are added.
    mutable std::map<std::string, std::unique_ptr<engine::Sheet>, std::less<>> sheets;

    const zip_uint64_t* Find(const std::string& name) const {
        // The exact name is looked up first; only a miss pays for the scan over all entries. The
        // result points into the map, or is null when no name matches.
        auto it = entries.find(name);
        if (it != entries.end()) return &it->second;
        // Part names are case-insensitive in the package format.
        for (const auto& [key, value] : entries)
            if (key.size() == name.size() && strncasecmp(key.c_str(), name.c_str(), key.size()) == 0) return &value;
        return nullptr;
    }

    // The inflated bytes of one part. Neither the size the container declares nor the one the data
    // turns out to have may pass MaxPartBytes: the declared size is checked first, and the data
    // is inflated in chunks so that a part that lies about its size stops at the limit too.
    std::string Read(const std::string& name, zip_uint64_t index,
                     const std::function<WorkbookError(std::string)>& fail) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), index, 0, &st) != 0)
            throw fail("cannot read part " + name + ": " + zip_strerror(archive.get()));
        // The valid flags tell whether the container supplied a size at all; without one, only the
        // running check below applies.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > MaxPartBytes)
            throw fail("part " + name + " declares " + std::to_string(st.size) + " bytes, more than the limit of " +
                       MiB(MaxPartBytes));
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive.get(), index, 0));
        if (!file) throw fail("cannot open part " + name + ": " + zip_strerror(archive.get()));
        std::string data;
        char chunk[64 * 1024];
        for (;;) {
            zip_int64_t got = zip_fread(file.get(), chunk, sizeof chunk);
            if (got < 0) throw fail("part " + name + " is damaged (" + zip_file_strerror(file.get()) + ")");
            if (got == 0) break;
            // Checked before the chunk is appended, so data itself never grows past the limit.
            if (data.size() + static_cast<uint64_t>(got) > MaxPartBytes)
                throw fail("part " + name + " inflates past the limit of " + MiB(MaxPartBytes));
            data.append(chunk, static_cast<size_t>(got));
        }
        // The container reader checks the checksum but not the length.
        if ((st.valid & ZIP_STAT_SIZE) && st.size != data.size())
            throw fail("part " + name + " is damaged (it declares " + std::to_string(st.size) + " bytes and holds " +
                       std::to_string(data.size()) + ")");
        return data;
    }
};

// The special members are defined here, after Parts, because destroying it through unique_ptr
// needs the complete type.
Workbook::Workbook() : _parts(std::make_unique<Parts>()) {}
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

Workbook Workbook::Open(const std::filesystem::path& path) {
    auto fail = [&](const std::string& what) { return WorkbookError("workbook " + path.string() + ": " + what); };
    std::error_code ec;
    // On POSIX systems a stream may open a directory and fail only when read, hence the test
    // beforehand. An error of the query itself counts as "not a directory" and is left for the
    // open to report.
    if (std::filesystem::is_directory(path, ec)) throw fail("is a directory, not a workbook file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw fail(std::string("cannot open the file (") + std::strerror(errno) + ")");
    // Read in chunks up to the limit, so that an endless or growing file stops there.
    std::string bytes;
    char chunk[64 * 1024];
    // A short last chunk puts the stream in a failed state but still delivers bytes, so gcount
    // decides whether the loop body runs once more.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        if (bytes.size() + static_cast<uint64_t>(in.gcount()) > MaxFileBytes)
            throw fail("the file is larger than the limit of " + MiB(MaxFileBytes));
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
    }
    // Reaching the end of the file also ends the loop with the stream failed; only the bad state
    // means an input error.
    if (in.bad()) throw fail("read error");
    return FromBytes(std::move(bytes), path.string());
}

Workbook Workbook::FromBytes(std::string bytes, std::string label) {
    Workbook book;
    book._label = std::move(label);
    Parts& parts = *book._parts;
    parts.bytes = std::move(bytes);
    // Refers to the local book, so it must not be kept beyond this call; GetSheet builds its own
    // from _label.
    const std::function<WorkbookError(std::string)> fail = [&book](std::string what) {
        return WorkbookError("workbook " + book._label + ": " + what);
    };

    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads from parts.bytes in place, so that
    // string must not change from here on.
    zip_source_t* source = zip_source_buffer_create(parts.bytes.data(), parts.bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw fail("cannot read the data");
    }
    parts.archive.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!parts.archive) {
        // A failed open leaves the source with the caller; after a successful one it belongs to
        // the archive and must not be freed here.
        zip_source_free(source);
        // The text is copied before zip_error_fini releases the memory it may live in.
        std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw fail("not a workbook (zip container: " + reason + ")");
    }
    zip_error_fini(&error);

    zip_int64_t count = zip_get_num_entries(parts.archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(parts.archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (!name) continue;
        std::string_view n(name);
        // The leading slash is removed so that the keys have the form ResolveTarget produces. Of
        // two entries with the same name the first is kept.
        parts.entries.emplace(std::string(n.starts_with('/') ? n.substr(1) : n), static_cast<zip_uint64_t>(i));
    }

    // Returns false for an absent part and throws for one that is present but unreadable, so each
    // caller decides whether absence is an error.
    auto parse = [&](const std::string& part, pugi::xml_document& doc) {
        const zip_uint64_t* index = parts.Find(part);
        if (!index) return false;
        std::string data = parts.Read(part, *index, fail);
        // load_buffer works on a copy of its own, so the document stays valid after data is gone.
        auto result = doc.load_buffer(data.data(), data.size(), XmlOptions);
        if (!result)
            throw fail("part " + part + " is not valid XML (" + result.description() + " at byte " +
                       std::to_string(result.offset) + ")");
        return true;
    };
    // Relationship id → (type, resolved target part), for the relationships of `part`.
    auto relationships = [&](const std::string& part, std::map<std::string, std::pair<std::string, std::string>>& out) {
        pugi::xml_document doc;
        if (!parse(RelationshipsPartOf(part), doc)) return false;
        for (auto rel : Child(doc, "Relationships").children()) {
            if (rel.type() != pugi::node_element || LocalName(rel.name()) != "Relationship") continue;
            // An external target lies outside the package and cannot be resolved to a part name.
            if (std::string_view(rel.attribute("TargetMode").value()) == "External") continue;
            out[rel.attribute("Id").value()] = {rel.attribute("Type").value(),
                                                ResolveTarget(part, rel.attribute("Target").value())};
        }
        return true;
    };

    // The customary name, which holds unless the root relationships name another part.
    std::string workbookPart = "xl/workbook.xml";
    {
        std::map<std::string, std::pair<std::string, std::string>> root;
        // The result is ignored on purpose: without root relationships the map stays empty and the
        // default name is tried.
        relationships("", root);
        for (const auto& [id, rel] : root)
            if (EndsWith(rel.first, "/officeDocument")) workbookPart = rel.second;
    }
    pugi::xml_document workbookDoc;
    if (!parse(workbookPart, workbookDoc)) throw fail("not a workbook (no part " + workbookPart + ")");
    std::map<std::string, std::pair<std::string, std::string>> rels;
    // Unlike those of the root, these are required, since sheets are tied to their parts only
    // through relationship ids.
    if (!relationships(workbookPart, rels)) throw fail("the workbook has no relationships part");

    // If either element is absent this is a null node, the loop does not run, and the workbook has
    // no sheets.
    auto sheetsNode = Child(Child(workbookDoc, "workbook"), "sheets");
    for (auto sheet : sheetsNode.children()) {
        if (sheet.type() != pugi::node_element || LocalName(sheet.name()) != "sheet") continue;
        std::string name = Attribute(sheet, "name").value();
        std::string id = RelationshipIdAttribute(sheet).value();
        auto it = rels.find(id);
        if (it == rels.end()) throw fail("sheet \"" + name + "\" names relationship \"" + id + "\", which is missing");
        book._sheetNames.push_back(name);
        parts.sheetParts[name] = it->second.second;
    }

    // A workbook without this relationship keeps an empty list, and any cell that refers to a
    // shared string is then refused.
    for (const auto& [id, rel] : rels) {
        if (!EndsWith(rel.first, "/sharedStrings")) continue;
        pugi::xml_document doc;
        if (!parse(rel.second, doc)) throw fail("shared strings part " + rel.second + " is missing");
        // Every <si> adds an entry even when its text is empty; skipping one would shift the index
        // of all that follow.
        for (auto si : Child(doc, "sst").children())
            if (si.type() == pugi::node_element && LocalName(si.name()) == "si")
                parts.sharedStrings.push_back(StringItemText(si));
    }
    return book;
}

// Tells whether the workbook lists the name. The part is not looked at, so GetSheet can still
// throw for a listed sheet.
bool Workbook::HasSheet(std::string_view name) const {
    return _parts->sheetParts.find(name) != _parts->sheetParts.end();
}

const Sheet& Workbook::GetSheet(std::string_view name) const {
    // Later calls return the same object, which lives as long as the workbook's parts do.
    if (auto cached = _parts->sheets.find(name); cached != _parts->sheets.end()) return *cached->second;
    const std::function<WorkbookError(std::string)> fail = [this](std::string what) {
        return WorkbookError("workbook " + _label + ": " + what);
    };
    const std::string sheetName(name);
    auto partIt = _parts->sheetParts.find(name);
    if (partIt == _parts->sheetParts.end()) throw fail("no sheet named \"" + sheetName + "\"");
    const std::string& part = partIt->second;
    const zip_uint64_t* index = _parts->Find(part);
    if (!index) throw fail("sheet \"" + sheetName + "\": part " + part + " is missing");
    pugi::xml_document doc;
    {
        // The enclosing block frees the inflated text before the cells are collected.
        std::string data = _parts->Read(part, *index, fail);
        auto result = doc.load_buffer(data.data(), data.size(), XmlOptions);
        if (!result)
            throw fail("sheet \"" + sheetName + "\": part " + part + " is not valid XML (" + result.description() +
                       " at byte " + std::to_string(result.offset) + ")");
    }

    std::vector<SheetCell> cells;
    std::vector<Sheet::WrittenRow> rows;
    std::vector<SheetCell> rowCells;
    // One past the last row seen, rows without text included. It also serves as the lowest index
    // the next row may have.
    size_t rowCount = 0;
    size_t nextRow = 0;
    for (auto rowNode : Child(Child(doc, "worksheet"), "sheetData").children()) {
        if (rowNode.type() != pugi::node_element || LocalName(rowNode.name()) != "row") continue;
        // A row without a number follows the one before it.
        size_t rowIndex = nextRow;
        if (auto r = rowNode.attribute("r"); r && !ParseRowNumber(r.value(), rowIndex))
            throw fail("sheet \"" + sheetName + "\": bad row number \"" + r.value() + "\"");
        // After row 5 (index 4) rowCount is 5, so a second row 5 or an earlier row is refused.
        // This keeps rows strictly ascending, as the search in Sheet::Row needs.
        if (rowIndex < rowCount)
            throw fail("sheet \"" + sheetName + "\": row " + std::to_string(rowIndex + 1) + " is out of order");
        rowCount = rowIndex + 1;
        rowCells.clear();
        size_t nextColumn = 0;
        for (auto c : rowNode.children()) {
            if (c.type() != pugi::node_element || LocalName(c.name()) != "c") continue;
            size_t column = nextColumn;
            if (auto r = c.attribute("r")) {
                size_t refRow = 0;
                // The reference sets the column and must name the row it stands in: "C5" inside
                // row 5 gives column 2, and a following cell without a reference lands in column
                // 3.
                if (!ParseReference(r.value(), refRow, column) || refRow != rowIndex)
                    throw fail("sheet \"" + sheetName + "\": bad cell reference \"" + r.value() + "\" in row " +
                               std::to_string(rowIndex + 1));
            } else if (column >= MaxColumns) {
                // Only a cell without a reference can get here; ParseReference applies the same
                // limit to the others.
                throw fail("sheet \"" + sheetName + "\": row " + std::to_string(rowIndex + 1) + " has more than " +
                           std::to_string(MaxColumns) + " cells");
            }
            nextColumn = column + 1;
            std::string_view type = c.attribute("t").value();
            std::string text;
            if (type == "inlineStr") {
                text = StringItemText(Child(c, "is"));
            } else if (auto v = Child(c, "v")) {
                const char* raw = v.child_value();
                if (type == "s") {
                    char* end = nullptr;
                    unsigned long long index = std::strtoull(raw, &end, 10);
                    // The range is tested on the wide type, before the index is narrowed to
                    // size_t.
                    if (end == raw || *end != '\0' || index >= _parts->sharedStrings.size())
                        throw fail("sheet \"" + sheetName + "\": cell " + c.attribute("r").value() +
                                   " refers to shared string " + raw + ", which does not exist");
                    text = _parts->sharedStrings[static_cast<size_t>(index)];
                } else if (type == "b") {
                    text = std::string_view(raw) == "1" ? "TRUE" : "FALSE";
                } else if (type.empty() || type == "n") {
                    text = NumberText(raw);
                } else {  // "str" (formula text), "e" (error such as #DIV/0!), "d" (ISO date)
                    text = raw;
                }
            }
            // Cells without text are not stored, since a column with no cell already reads as
            // empty.
            if (text.empty()) continue;
            rowCells.push_back({static_cast<uint32_t>(column), std::move(text)});
        }
        nextRow = rowIndex + 1;
        // The row has been counted in rowCount but gets no entry of its own.
        if (rowCells.empty()) continue;
        // Cells may come in any column order; of two for the same column the later one holds.
        std::stable_sort(rowCells.begin(), rowCells.end(),
                         [](const SheetCell& a, const SheetCell& b) { return a.Column < b.Column; });
        // First is taken before this row's cells are appended; Count follows once duplicates are
        // gone.
        Sheet::WrittenRow written{static_cast<uint32_t>(rowIndex), cells.size(), 0};
        for (size_t i = 0; i < rowCells.size(); ++i) {
            // The stable sort leaves equal columns in document order, so skipping a cell whose
            // successor has the same column keeps the last. Columns 0, 2, 2 keep the first and
            // third cells.
            if (i + 1 < rowCells.size() && rowCells[i + 1].Column == rowCells[i].Column) continue;
            cells.push_back(std::move(rowCells[i]));
        }
        written.Count = cells.size() - written.First;
        rows.push_back(written);
    }
    // The sheet enters the cache only when complete, so an exception above leaves nothing
    // half-built behind.
    auto sheet = std::make_unique<engine::Sheet>(sheetName, rowCount, std::move(cells), std::move(rows));
    // Moving the pointer into the map does not move the sheet, so this reference remains good.
    const auto& ref = *sheet;
    _parts->sheets.emplace(sheetName, std::move(sheet));
    return ref;
}

}  // namespace engine
