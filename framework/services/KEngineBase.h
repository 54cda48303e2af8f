// The framework's static settings: the global sound switch and the content service's address.
#pragma once

#include <string>

namespace K7v {

class KEngineBase {
public:
    // Off, every play operation of the sound manager does nothing and returns no clip.
    static inline bool Sound = true;
    static inline std::string ContentServerUrl = "http://localhost:5000";
    static std::string ContentServerApiUrl() { return ContentServerUrl + "/api"; }
};

}  // namespace K7v
