// The JSON form of data records and managers: every field of a record's field table by name,
// so that a table can be written out for reading by people and other tools, and read back.
#pragma once

#include "engine/net/Json.h"
#include "game/content/KDataInfo.h"

namespace K7v {

// {"Guid": …, and one member per field of the record's table}.
engine::Json RecordToJson(const KDataInfo& record);
// Sets each field the object names (unknown members are ignored; a member of the wrong shape
// leaves its field as it was). False when `json` is not an object.
bool RecordFromJson(KDataInfo& record, const engine::Json& json);

}  // namespace K7v
