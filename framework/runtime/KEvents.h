// The framework's well-known event names; each value is its field's name.
#pragma once

#include <string_view>

namespace K7v {

// Holds event names as shared constants, so that registering and firing code using the same field
// cannot drift apart through a mistyped literal. The views point at string literals, which live as
// long as the program, so they can be kept without a copy.
struct KEvents {
    static constexpr std::string_view OnReloadDataInfo = "OnReloadDataInfo";
    static constexpr std::string_view OnTouchDown = "OnTouchDown";
    static constexpr std::string_view OnTouchDrag = "OnTouchDrag";
    static constexpr std::string_view OnTouchClick = "OnTouchClick";
    static constexpr std::string_view OnTouchUp = "OnTouchUp";
    static constexpr std::string_view OnAppModeInitialized = "OnAppModeInitialized";
    static constexpr std::string_view OnGameObjectAssetLoaded = "OnGameObjectAssetLoaded";
    static constexpr std::string_view OnScene_PawnEnter = "OnScene_PawnEnter";
    static constexpr std::string_view OnScene_PawnExit = "OnScene_PawnExit";
    static constexpr std::string_view OnPawnControllerAttached = "OnPawnControllerAttached";
};

}  // namespace K7v
