// Chooses the backend a --database argument names.
#include "school/store/PostgresBackend.h"
#include "school/store/SqlStore.h"
#include "school/store/SqliteBackend.h"

namespace school {

std::unique_ptr<Store> OpenStore(const std::string& database, bool create) {
    if (database.starts_with("postgresql://") || database.starts_with("postgres://")) {
        return MakeSqlStore(OpenPostgresBackend(database));
    }
    return MakeSqlStore(OpenSqliteBackend(database, create));
}

}  // namespace school
