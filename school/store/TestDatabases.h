// Fresh databases for the store's tests, on both backends: an SQLite file in a temporary folder,
// or a new database on a throwaway PostgreSQL cluster (the one ctest started, named by
// YK_TEST_POSTGRES_DIR, or else one this process starts and stops itself).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "school/store/Store.h"

namespace school::testing {

enum class eBackend : int32_t { Sqlite = 0, Postgres = 1 };

// A database that exists for the life of this object.
class TestDatabase {
public:
    explicit TestDatabase(eBackend backend);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // What --database would say for it.
    const std::string& Url() const { return _url; }

private:
    eBackend _backend;
    std::string _url;
    std::string _folder;
    std::string _name;
};

// Why PostgreSQL tests cannot run here (its server binaries are missing), or nothing.
std::optional<std::string> PostgresUnavailable();

std::string BackendName(eBackend backend);

}  // namespace school::testing
