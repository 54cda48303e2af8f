// The small SQL surface the store's queries need, implemented once for SQLite and once for
// PostgreSQL. Queries are written with `?` placeholders; a backend rewrites them as it must.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace school {

using SqlParam = std::variant<std::nullptr_t, int64_t, std::string>;

// One result row; every cell arrives as text (or null) and is read as the caller expects.
struct SqlRow {
    std::vector<std::optional<std::string>> Cells;

    bool IsNull(size_t i) const { return !Cells.at(i).has_value(); }
    std::string Text(size_t i) const { return Cells.at(i).value_or(std::string()); }
    int64_t Int(size_t i) const;
    std::optional<int64_t> OptionalInt(size_t i) const;
};

class SqlSession {
public:
    virtual ~SqlSession() = default;
    virtual std::vector<SqlRow> Query(std::string_view sql, const std::vector<SqlParam>& params = {}) = 0;
};

enum class eSqlDialect : int32_t { Sqlite = 0, Postgres = 1 };

class SqlBackend {
public:
    virtual ~SqlBackend() = default;
    virtual eSqlDialect Dialect() const = 0;
    // Runs `work` in a read-only snapshot.
    virtual void Read(const std::function<void(SqlSession&)>& work) = 0;
    // Runs `work` in a write transaction and returns once it is durably committed. An exception
    // from `work` undoes all it wrote and reaches the caller. A backend may commit several
    // callers' work in one transaction; each still sees only its own failure.
    virtual void Write(const std::function<void(SqlSession&)>& work) = 0;
    // Write without waiting: `work` runs on the backend's writer thread and `done` follows there,
    // with nothing once the transaction holding it is durably committed, or with its fault. Each
    // job may share a commit with others queued beside it, so neither may block for long.
    using WriteDone = std::function<void(std::exception_ptr)>;
    virtual void WriteAsync(std::function<void(SqlSession&)> work, WriteDone done) = 0;
};

}  // namespace school
