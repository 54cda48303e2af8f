// For the scene tests: the question cache the build made from the shipped workbook, as the game
// hands it to the stage scene.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/Texture.h"

namespace K7v::Yolkara::scenetest {

inline engine::TextAssetPtr ShippedQuestions() {
    std::ifstream in(std::string(YK_BINARY_DIR) + "/assets/QuestionTable.bytes", std::ios::binary);
    auto asset = std::make_shared<engine::TextAsset>();
    asset->Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return asset;
}

}  // namespace K7v::Yolkara::scenetest
