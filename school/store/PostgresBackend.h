// PostgreSQL under the store, through libpq: a small pool of connections, one transaction per write.
#pragma once

#include <memory>
#include <string>

#include "school/store/SqlBackend.h"

namespace school {

// Connects with a postgresql:// connection string; throws StoreError (without the string's
// password) when the server cannot be reached.
std::unique_ptr<SqlBackend> OpenPostgresBackend(const std::string& connection);

}  // namespace school
