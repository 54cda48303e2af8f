// SQLite under the store: WAL, synchronous=FULL, one writer thread that commits the work of every
// waiting caller in one transaction (each in its own savepoint), and a pool of reader connections.
#pragma once

#include <memory>
#include <string>

#include "school/store/SqlBackend.h"

namespace school {

// Opens (or, with `create`, creates) the file at `path`; throws StoreError when it cannot.
std::unique_ptr<SqlBackend> OpenSqliteBackend(const std::string& path, bool create);

}  // namespace school
