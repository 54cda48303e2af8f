// The JSON reader and writer of the layers above the engine, which may not include the library
// themselves: engine::Json is a JSON value that parses, builds and prints documents.
#pragma once

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::json;
// What Json::parse throws on text that is not JSON; callers catch this, not the library's name.
using JsonError = nlohmann::json::exception;

}  // namespace engine
