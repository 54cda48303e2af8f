// The API's addresses and its answer envelope: a JSON array whose first element is the status
// text and whose second, when present, is the data.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/Json.h"

namespace K7v::Network {

class KWebBase {
public:
    // The API's base address; a setting (the local service unless changed).
    static inline std::string BaseUrl = "http://127.0.0.1/api";

    // base_url/method_name, then "?name=value" pairs joined by commas. A list of odd length is
    // a caller error (std::invalid_argument).
    static std::string MakeUrl(const std::string& base_url, const std::string& method_name,
                               const std::vector<std::string>& segments = {});

    // The envelope's status, or none when the first element is not a string. Text that is not
    // a JSON array also gives none, with a warning that says what came.
    static std::optional<std::string> ParseWebResponse(const std::string& response);

    // The status (none unless the first element is a string) and the second element read as a
    // T (none when there is none). When reading fails the status is the reader's message.
    template <class T>
    static std::pair<std::optional<std::string>, std::optional<T>> ParseWebResponse(const std::string& response) {
        std::pair<std::optional<std::string>, std::optional<T>> out;
        try {
            const engine::Json array = ParseArray(response);
            if (!array.empty() && array[0].is_string()) out.first = array[0].get<std::string>();
            if (array.size() > 1) out.second = engine::Json::parse(array[1].dump()).get<T>();
        } catch (const std::exception& e) {
            out.first = std::string(e.what());
            out.second.reset();
        }
        return out;
    }

private:
    // Throws std::invalid_argument naming what came instead of an array.
    static engine::Json ParseArray(const std::string& response);
};

}  // namespace K7v::Network
