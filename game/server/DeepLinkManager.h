// The launch link's entry: the session key a link from the school's page carries, handed to the
// school session so that the pupil is known without typing a password.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "framework/runtime/KTypeName.h"

namespace K7v::Yolkara {

class DeepLinkManager : public engine::Component {
public:
    static inline const std::string Scheme = "yolkara";

    std::string fileName;
    std::string uuid;

    // A present value, an empty one too, becomes the session key; none keeps the one there.
    static void DeepLinkHandle(const std::optional<std::string>& uuid);
    // The decoded value of `key` in an absolute address's query; nothing when it is absent or the
    // address cannot be read.
    static std::optional<std::string> GetQueryParameter(const std::string& url, const std::string& key);
    // A launch argument that is a link of this game's scheme; its uuid goes to DeepLinkHandle.
    static bool IsLaunchLink(const std::string& argument);
    static void HandleLaunchLink(const std::string& link);
};

}  // namespace K7v::Yolkara

K7V_TYPE_NAME(K7v::Yolkara::DeepLinkManager, "K7v.Yolkara.DeepLinkManager")
