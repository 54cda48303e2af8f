// The store's queries and numbered schema migrations, written once over SqlBackend.
#pragma once

#include <memory>

#include "school/store/SqlBackend.h"
#include "school/store/Store.h"

namespace school {

std::unique_ptr<Store> MakeSqlStore(std::unique_ptr<SqlBackend> backend);

// The newest schema version this build knows.
int32_t LatestSchemaVersion();

}  // namespace school
