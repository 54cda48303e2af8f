// The empty field table of records that bind no columns.
#include "game/content/KDataInfo.h"

namespace K7v {

const KDataTable& KDataInfo::DataTable() const {
    static const KDataTable empty;
    return empty;
}

}  // namespace K7v
