// For the scene tests: a grade-3 stage built from the shipped content and drawn off screen by the
// processor at 960x540, as a window without a graphics card draws it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ContentFolders.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiRenderSystem.h"
#include "framework/utilities/KUtil.h"
#include "game/content/YkNetDataCenter.h"
#include "game/scene/YkSceneTestQuestions.h"
#include "game/scene/YkStageSceneBuilder.h"
#include "tests/support/BuiltContent.h"
#include "tests/support/World.h"

namespace K7v::Yolkara::scenetest {

class OffscreenStage : public ::testing::Test {
protected:
    static constexpr int32_t Width = 960;
    static constexpr int32_t Height = 540;

    void SetUp() override {
        ASSERT_GT(engine::MountContent(yktest::BuiltContent()), 0u);
        std::string error;
        renderer = engine::SdlRenderer::Offscreen(Width, Height, error);
        ASSERT_TRUE(renderer) << error;
        engine::Screen::SetSize(Width, Height);
        engine::UiRenderSystem::Current().SetRenderer(renderer.get());
        KUtil::SeedRandom(5);
        YkNetDataCenter::Quizzes.clear();
        // Grade 3's first boards hold no trap cards, whose marks blink.
        scene = YkStageSceneBuilder::Build({3, 1, 1}, ShippedQuestions());
    }
    void TearDown() override {
        auto& render = engine::UiRenderSystem::Current();
        render.SkipUnchangedFrames = false;
        render.SetRenderer(nullptr);
    }
    // Every pixel of the last frame, row by row.
    std::vector<engine::Color> Shown() const {
        std::vector<engine::Color> pixels;
        pixels.reserve(static_cast<size_t>(Width) * Height);
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = 0; x < Width; ++x) pixels.push_back(renderer->ReadPixel(x, y));
        return pixels;
    }

    yktest::World world{5};
    std::unique_ptr<engine::SdlRenderer> renderer;
    YkStageScene scene;
};

}  // namespace K7v::Yolkara::scenetest
