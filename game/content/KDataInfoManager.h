// The framework's data-table manager: the process-wide singleton, the row-to-record mapping of
// workbook sheets, and the binary cache (a checked header in front of the serialized manager).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/async/Task.h"
#include "engine/data/Workbook.h"
#include "game/content/KDataInfo.h"
#include "game/content/KSerialization.h"

namespace K7v {

// A cache that cannot be used: missing, not a cache, of a newer format, cut short or damaged.
// The message names the file (or the asset the bytes came from).
class KDataCacheError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IDataInfoManager {
public:
    virtual ~IDataInfoManager() = default;
    virtual void Clear() = 0;
    virtual void WriteAllBinaryDataInfos(const std::filesystem::path& filename) const = 0;
    virtual void ReadAllBinaryDataInfos(const std::filesystem::path& filename) = 0;
};

// The records of one sheet, made one row at a time as the caller asks for them.
class KExcelSheetReader {
public:
    using Factory = std::function<std::unique_ptr<KDataInfo>()>;

    KExcelSheetReader(const engine::Workbook& workBook, std::string sheetName, Factory factory);

    // The next record, or null once the rows end or a record is not valid (then the count of
    // records is logged). Throws engine::WorkbookError when the workbook has no such sheet.
    std::unique_ptr<KDataInfo> Next();
    // Row counter (0 = the first row of the sheet) of the record Next returned last.
    int32_t Row() const { return _row - 1; }
    const std::string& SheetName() const { return _sheetName; }

private:
    const engine::Workbook* _workBook;
    std::string _sheetName;
    Factory _factory;
    const engine::Sheet* _sheet = nullptr;
    int32_t _row = 0;
    int32_t _count = 0;
    bool _done = false;
};

template <class T>
class KExcelSheetRecords {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::shared_ptr<T>;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        Iterator() = default;
        explicit Iterator(KExcelSheetRecords* owner) : _owner(owner) { ++*this; }
        reference operator*() const { return _current; }
        Iterator& operator++() {
            _current = _owner->Next();
            if (!_current) _owner = nullptr;
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const Iterator& o) const { return _owner == o._owner; }

    private:
        KExcelSheetRecords* _owner = nullptr;
        value_type _current;
    };

    KExcelSheetRecords(const engine::Workbook& workBook, std::string sheetName)
        : _reader(workBook, std::move(sheetName), [] { return std::make_unique<T>(); }) {}

    std::shared_ptr<T> Next() {
        auto record = _reader.Next();
        return std::shared_ptr<T>(static_cast<T*>(record.release()));
    }
    int32_t Row() const { return _reader.Row(); }

    Iterator begin() { return Iterator(this); }
    Iterator end() { return Iterator(); }

private:
    KExcelSheetReader _reader;
};

class KDataInfoManager : public KSerializable, public IDataInfoManager {
public:
    // The cache's first bytes and the newest layout this program reads and writes.
    static constexpr char CacheMagic[8] = {'Y', 'K', 'D', 'A', 'T', 'A', '\r', '\n'};
    static constexpr uint32_t CacheFormatVersion = 1;
    static constexpr size_t CacheHeaderSize = 28;
    // The largest cache file read: the shipped one is 66 KB and a bank of 100,000 questions 4 MB,
    // so only a wrong file (a device, a disk image) comes near it.
    static constexpr size_t MaxCacheBytes = size_t{64} * 1024 * 1024;

    // Stores the new manager as the singleton.
    KDataInfoManager();
    ~KDataInfoManager() override;
    KDataInfoManager(const KDataInfoManager&) = delete;
    KDataInfoManager& operator=(const KDataInfoManager&) = delete;

    static KDataInfoManager* Instance() { return _instance; }
    // Keeps a manager the framework made (at start-up, or read from a cache) for the whole run.
    static KDataInfoManager& AdoptInstance(std::unique_ptr<KDataInfoManager> manager);

    void Clear() override {}
    virtual void ImportExcelDatas(const engine::Workbook& /*workBook*/) {}
    virtual void OnLoad() {}
    virtual void CloneDataInfos(KDataInfoManager& /*src*/) {}

    template <class T>
    static KExcelSheetRecords<T> LoadExcelSheet(const engine::Workbook& workBook, std::string_view sheetName) {
        static_assert(std::is_base_of_v<KDataInfo, T>);
        return KExcelSheetRecords<T>(workBook, std::string(sheetName));
    }
    // A local file (a path or a file:// address) or an http(s):// address, fetched before the
    // call returns. Throws engine::WorkbookError.
    static engine::Workbook LoadExcel(const std::string& fullExcelPath);

    // The cache, whole or not at all: written to a temporary file beside it and renamed.
    void WriteAllBinaryDataInfos(const std::filesystem::path& filename) const override;
    // The cache bytes of this manager.
    std::string WriteAllBinaryDataInfos() const;
    // Both read into the singleton and throw KDataCacheError. `label` names the bytes' origin.
    void ReadAllBinaryDataInfos(const std::filesystem::path& filename) override;
    static void ReadAllBinaryDataInfos(std::string_view data, std::string_view label = "cache data");

    // LoadExcel without blocking: completes on the main thread with the workbook, or faults with
    // engine::WorkbookError.
    static engine::Task<engine::Workbook> LoadExcelAsync(std::string fullExcelPath);

    // The JSON form of the manager, for people and other tools; the game itself uses the cache.
    virtual std::string ToJsonText() const { return "{}"; }
    // Replaces the manager's records with those of the JSON object `json` (already checked to
    // be one); throws KDataCacheError when it is not of this manager's shape.
    virtual void FromJsonText(std::string_view /*json*/) {}
    // Written whole or not at all, like the cache.
    void WriteAllJsonFile(const std::filesystem::path& filename) const;
    // Into the singleton; throws KDataCacheError when the text is not JSON or there is no manager.
    static void ReadAllJsonText(std::string_view json);

    static bool LoadExcelDataInfos(std::string_view /*excelFilename*/, bool /*forceImportExcel*/) { return false; }

protected:
    // For managers made by the deserializer: they must not replace the singleton.
    struct NoSingleton {};
    explicit KDataInfoManager(NoSingleton) {}

    // The manager that cache bytes hold, checked and read whole; throws KDataCacheError and
    // changes nothing, so that a refused cache leaves what was loaded before it in place.
    static std::unique_ptr<KDataInfoManager> DecodeCache(std::string_view data, std::string_view label);
    // Swaps `read`'s tables into the singleton (or makes it the singleton) and logs the read.
    static void TakeOver(std::unique_ptr<KDataInfoManager> read, std::string_view logName);

    static KDataInfoManager* _instance;

private:
    static const bool s_resetRegistered;  // puts the statics above back for a new run
};

}  // namespace K7v
