// Data-table manager: singleton, sheet reading and the cache file. The cache is
//   magic (8 bytes) · format version (u32) · payload size (u64) · checksum of the payload (u64) ·
//   payload (the manager in the portable binary archive),
// all little-endian, so a wrong, truncated, newer or damaged file is told apart before any of
// it is believed.
#include "game/content/KDataInfoManager.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/core/ProcessReset.h"
#include "engine/data/FileBytes.h"
#include "engine/net/Json.h"
#include "engine/net/WebRequest.h"
#include "framework/utilities/KLogger.h"
#include "game/content/KDataInfoConvert.h"

namespace K7v {

// Keeps track of the current data-table manager and moves its tables in and out: sheet rows become
// records, and the tables are written to and read from a binary cache or JSON. A plain pointer
// names the singleton while a separate slot owns adopted managers, so a manager that lives in a
// caller's variable can be the singleton too. A cache is decoded in full before the singleton is
// touched, then its tables are taken over. Both file formats are written through one helper that
// replaces the target by a rename.
KDataInfoManager* KDataInfoManager::_instance = nullptr;

namespace {

// Owns just the managers passed to AdoptInstance. The singleton pointer may name a different one,
// because the public constructor registers a manager no matter who owns it.
std::unique_ptr<KDataInfoManager>& OwnedInstance() {
    static std::unique_ptr<KDataInfoManager> s_owned;
    return s_owned;
}

// Emits the lowest byte first by shifting, so the result does not depend on the machine's byte
// order: 1 in 4 bytes becomes 01 00 00 00.
void PutLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller must have checked that `at + bytes` lies within `in`. The cast to unsigned char comes
// first because a signed char such as 0xFF would otherwise widen to a negative number and set all
// the higher bits.
uint64_t GetLe(std::string_view in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

}  // namespace

// Keeps a pointer to the workbook, which must therefore outlive the reader. The sheet is looked up
// on the first call of Next, so a wrong name throws there and not here.
KExcelSheetReader::KExcelSheetReader(const engine::Workbook& workBook, std::string sheetName, Factory factory)
    : _workBook(&workBook), _sheetName(std::move(sheetName)), _factory(std::move(factory)) {}

// Ignored rows are passed over, but the first invalid record ends the sheet. With row 0 ignored,
// rows 1 and 2 valid and row 3 blank and so invalid, two records come out and a filled row 4 is
// not reached.
std::unique_ptr<KDataInfo> KExcelSheetReader::Next() {
    // Further calls after the end return null again without logging the count a second time.
    if (_done) return nullptr;
    if (!_sheet) _sheet = &_workBook->GetSheet(_sheetName);
    while (static_cast<size_t>(_row) < _sheet->RowCount()) {
        // The counter moves on before the row is read, which is why Row() subtracts one: after row
        // 1 is returned, `_row` is 2.
        int32_t row = _row++;
        auto record = _factory();
        const KDataTable& table = record->DataTable();
        if (table.IsTable && table.IsIgnoredRow(row)) continue;
        for (const KFieldInfo& field : table.Fields) {
            // A negative column marks a field that has no cell in the sheet.
            if (field.Column < 0) continue;
            // Failures are caught per cell: the field keeps the value the factory gave it, the
            // other columns are still read, and IsValid then decides about the record.
            try {
                if (auto value = AutoConvert(field.Type,
                                             _sheet->Cell(static_cast<size_t>(row), static_cast<size_t>(field.Column))))
                    field.Set(*record, *value);
            } catch (const std::exception& e) {
                KLogger::ColorWrite(eLogColor::BLUE, "[Exception]Load [{0}]-{1}", _sheetName, e.what());
            }
        }
        if (!record->IsValid()) break;
        ++_count;
        return record;
    }
    _done = true;
    KLogger::ColorWrite(eLogColor::BLUE, "[Excel]Load [{0}]-{1}Rows", _sheetName, _count);
    return nullptr;
}

// The tables belong to one run; the next one loads its own.
const bool KDataInfoManager::s_resetRegistered = engine::ProcessReset::Register("K7v::KDataInfoManager", [] {
    // Clears the pointer as well as the owner slot, since it may name a manager that the slot does
    // not hold.
    _instance = nullptr;
    OwnedInstance().reset();
});

KDataInfoManager::KDataInfoManager() {
    _instance = this;
}

// The check matters when managers overlap: if A is made and then B, destroying A must leave B as
// the singleton.
KDataInfoManager::~KDataInfoManager() {
    if (_instance == this) _instance = nullptr;
}

// Sets the pointer itself because a manager made by the deserializer has not registered itself.
// `manager` must not be null, as the result is dereferenced.
KDataInfoManager& KDataInfoManager::AdoptInstance(std::unique_ptr<KDataInfoManager> manager) {
    auto& owned = OwnedInstance();
    std::unique_ptr<KDataInfoManager> previous = std::move(owned);
    owned = std::move(manager);
    _instance = owned.get();
    // Only now, so that its destructor finds itself no longer the singleton.
    previous.reset();
    return *owned;
}

engine::Workbook KDataInfoManager::LoadExcel(const std::string& fullExcelPath) {
    std::string_view path(fullExcelPath);
    if (path.starts_with("http://") || path.starts_with("https://")) {
        // Blocks the calling thread until the answer is in, as the import expects.
        engine::net::WebResponse response = engine::net::WebRequest::Get(fullExcelPath).Perform();
        // A non-zero status means that the server answered, so the status is reported; with 0
        // there is no status to show and the response's own error text is used.
        if (!response.Succeeded())
            throw engine::WorkbookError(
                "workbook " + fullExcelPath + ": " +
                (response.Status ? "HTTP status " + std::to_string(response.Status) : response.Error));
        return engine::Workbook::FromBytes(std::move(response.Body), fullExcelPath);
    }
    if (path.starts_with("file://")) path.remove_prefix(7);
    return engine::Workbook::Open(std::filesystem::path(path));
}

std::string KDataInfoManager::WriteAllBinaryDataInfos() const {
    std::ostringstream payloadStream;
    KSerialization::Serialize(payloadStream, *this);
    std::string payload = payloadStream.str();

    // The length is given because the signature has no terminating zero. The widths that follow
    // must match the offsets in DecodeCache: 8 + 4 + 8 + 8 = 28, the header size.
    std::string out(CacheMagic, sizeof CacheMagic);
    PutLe(out, CacheFormatVersion, 4);
    PutLe(out, payload.size(), 8);
    PutLe(out, engine::Checksum(payload), 8);
    out += payload;
    return out;
}

namespace {

// Writes `bytes` to a temporary file beside `filename` and renames it over, so a reader never
// sees half a file and a failure leaves the old one whole.
void WriteWhole(const std::filesystem::path& filename, const std::string& bytes) {
    auto fail = [&](const std::string& why) {
        return KDataCacheError("[DataInfoManager] cannot write " + filename.string() + ": " + why);
    };
    std::error_code ec;
    if (filename.has_parent_path()) std::filesystem::create_directories(filename.parent_path(), ec);
    if (ec) throw fail(ec.message());
    std::filesystem::path temporary = filename;
    // Being in the same directory keeps the rename within one file system, and the process id
    // keeps two processes from writing to the same temporary file.
    temporary += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw fail("cannot create " + temporary.string());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered data out now, so that a full disk shows up in the check below and not
        // after the old file has been replaced. The enclosing scope closes the file before the
        // rename.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, ec);
            throw fail("write error");
        }
    }
    std::filesystem::rename(temporary, filename, ec);
    if (ec) {
        // A second error code, so that the clean-up does not overwrite the reason the rename
        // failed.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw fail(ec.message());
    }
}

}  // namespace

void KDataInfoManager::WriteAllBinaryDataInfos(const std::filesystem::path& filename) const {
    WriteWhole(filename, WriteAllBinaryDataInfos());
    KLogger::Write("[DataInfoManager] WriteAllBinaryDataInfos:{0}", filename.string());
}

void KDataInfoManager::WriteAllJsonFile(const std::filesystem::path& filename) const {
    WriteWhole(filename, ToJsonText() + "\n");
    KLogger::Write("[DataInfoManager] WriteAllJsonFile:{0}", filename.string());
}

void KDataInfoManager::ReadAllJsonText(std::string_view json) {
    if (!_instance) throw KDataCacheError("[DataInfoManager] no data-table manager to read the JSON into");
    engine::Json parsed;
    // Parsing here serves only to check the text; the manager is then given the text itself. Both
    // checks come before the singleton is changed.
    try {
        parsed = engine::Json::parse(json);
    } catch (const engine::JsonError& e) {
        throw KDataCacheError(std::string("[DataInfoManager] the text is not JSON: ") + e.what());
    }
    if (!parsed.is_object()) throw KDataCacheError("[DataInfoManager] the JSON is not an object");
    _instance->FromJsonText(json);
    _instance->OnLoad();
    KLogger::ColorWrite(eLogColor::CYAN, "[DataInfoManager] ReadAllJsonText");
}

// Takes the address by value: the coroutine's copy stays alive across the wait, and `path` points
// into it. A local file goes through the blocking loader without suspending.
engine::Task<engine::Workbook> KDataInfoManager::LoadExcelAsync(std::string fullExcelPath) {
    std::string_view path(fullExcelPath);
    if (path.starts_with("http://") || path.starts_with("https://")) {
        engine::net::WebResponse response = co_await engine::net::WebRequest::Get(fullExcelPath).Send();
        if (!response.Succeeded())
            throw engine::WorkbookError(
                "workbook " + fullExcelPath + ": " +
                (response.Status ? "HTTP status " + std::to_string(response.Status) : response.Error));
        co_return engine::Workbook::FromBytes(std::move(response.Body), fullExcelPath);
    }
    co_return LoadExcel(fullExcelPath);
}

// Reads into the singleton even when called on another manager. The size limit applies while
// reading, before the content is looked at.
void KDataInfoManager::ReadAllBinaryDataInfos(const std::filesystem::path& filename) {
    std::string bytes;
    try {
        bytes = engine::ReadFileBytes(filename, MaxCacheBytes);
    } catch (const engine::FileReadError& e) {
        throw KDataCacheError(std::string("[DataInfoManager] cache ") + e.what());
    }
    TakeOver(DecodeCache(bytes, filename.string()), filename.string());
}

void KDataInfoManager::ReadAllBinaryDataInfos(std::string_view data, std::string_view label) {
    TakeOver(DecodeCache(data, label), "");
}

std::unique_ptr<KDataInfoManager> KDataInfoManager::DecodeCache(std::string_view data, std::string_view label) {
    auto fail = [&](const std::string& why) {
        return KDataCacheError("[DataInfoManager] cache " + std::string(label) + " " + why);
    };
    // The checks run from the signature inwards so that each message fits its cause: 3 bytes are
    // no cache at all, while 10 bytes that begin with the signature are a truncated one. GetLe
    // relies on the header length having been checked.
    if (data.size() < sizeof CacheMagic || std::memcmp(data.data(), CacheMagic, sizeof CacheMagic) != 0)
        throw fail("is not a data cache (it does not start with the cache signature)");
    if (data.size() < CacheHeaderSize)
        throw fail("is truncated: " + std::to_string(data.size()) + " bytes, shorter than its header");
    auto version = static_cast<uint32_t>(GetLe(data, 8, 4));
    if (version > CacheFormatVersion)
        throw fail("has format version " + std::to_string(version) + ", newer than this program reads (" +
                   std::to_string(CacheFormatVersion) + "); import the workbook again");
    if (version == 0) throw fail("has format version 0, which no program writes");
    uint64_t size = GetLe(data, 12, 8);
    uint64_t checksum = GetLe(data, 20, 8);
    std::string_view payload = data.substr(CacheHeaderSize);
    // For a header that promises 100 payload bytes, a file of 128 bytes is whole, one of 120 is
    // truncated at 92 of 100, and one of 130 has 2 bytes too many.
    if (payload.size() < size)
        throw fail("is truncated: " + std::to_string(payload.size()) + " of " + std::to_string(size) +
                   " payload bytes present");
    if (payload.size() > size)
        throw fail("is damaged: " + std::to_string(payload.size() - size) + " bytes after the payload");
    if (engine::Checksum(payload) != checksum) throw fail("is damaged: its checksum does not match");

    std::unique_ptr<KDataInfoManager> read;
    try {
        // Runs only on a payload whose size and checksum match. Whatever standard exception the
        // archive throws becomes a KDataCacheError, so callers have one type to catch.
        read = KSerialization::Deserialize<KDataInfoManager>(payload);
    } catch (const std::exception& e) {
        throw fail(std::string("does not hold a data-table manager: ") + e.what());
    }
    return read;
}

void KDataInfoManager::TakeOver(std::unique_ptr<KDataInfoManager> read, std::string_view logName) {
    // An existing singleton stays the same object and only receives the tables, so pointers to it
    // remain valid.
    if (_instance) {
        _instance->CloneDataInfos(*read);
        read->OnLoad();
    } else {
        // OnLoad comes before adoption, so if it throws, no half-prepared manager becomes the
        // singleton.
        read->OnLoad();
        AdoptInstance(std::move(read));
    }
    KLogger::ColorWrite(eLogColor::CYAN, "[DataInfoManager] ReadAllBinaryDataInfos:{0}", logName);
}

}  // namespace K7v
