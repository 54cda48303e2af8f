// Turning one workbook cell text into a value for a field of a record's field table, by the
// field's type: numbers, flags, texts, enumeration members, vectors, arrays, lists and maps.
#pragma once

#include <optional>
#include <string_view>

#include "game/content/KDataInfo.h"

namespace K7v {

// Nothing (std::nullopt) means "leave the field as it is": an enumeration text that names no
// member, an empty list text, or a field type that has no conversion.
std::optional<KFieldValue> AutoConvert(const KFieldType& type, std::string_view text);

}  // namespace K7v
