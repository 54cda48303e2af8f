// Addresses and the answer envelope of the API.
#include "framework/periphery/KWebBase.h"

#include "framework/utilities/KLogger.h"

namespace K7v::Network {

// Builds request addresses and reads the status out of answers. ParseArray throws on anything but
// a JSON array; ParseWebResponse turns that into a warning and an empty result, so its callers
// need not catch.
std::string KWebBase::MakeUrl(const std::string& base_url, const std::string& method_name,
                              const std::vector<std::string>& segments) {
    std::string url = base_url + "/" + method_name;
    if (segments.empty()) return url;
    if (segments.size() % 2 != 0)
        throw std::invalid_argument("MakeUrl: the segments of " + method_name +
                                    " are name/value pairs, but the value of \"" + segments.back() + "\" is missing.");
    url += "?";
    // Steps by pairs: id, 7, lang, en gives "?id=7,lang=en". An odd count, rejected above, would
    // read past the end here.
    for (size_t i = 0; i < segments.size(); i += 2) {
        if (i > 0) url += ",";
        url += KLogger::FormatText("{0}={1}", segments[i], segments[i + 1]);
    }
    return url;
}

engine::Json KWebBase::ParseArray(const std::string& response) {
    engine::Json json = engine::Json::parse(response);
    if (!json.is_array())
        throw std::invalid_argument("The answer is not a JSON array but a JSON " + std::string(json.type_name()) + ".");
    return json;
}

std::optional<std::string> KWebBase::ParseWebResponse(const std::string& response) {
    engine::Json array;
    try {
        array = ParseArray(response);
    } catch (const std::exception& e) {
        // Keeps the log line short: from 81 characters on, only the first 80 and three dots are
        // shown.
        const std::string head = response.size() > 80 ? response.substr(0, 80) + "..." : response;
        KLogger::WriteWarning("ParseWebResponse: {0} ({1})", e.what(), head);
        return std::nullopt;
    }
    // Both [] and [5] end as none, without a warning.
    if (!array.empty() && array[0].is_string()) return array[0].get<std::string>();
    return std::nullopt;
}

}  // namespace K7v::Network
