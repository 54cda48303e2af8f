// The egg on the altar beside the board and the dinosaur that hatches from it: the egg cracks with
// the stage's progress, breaks open, its shell fades, and the dinosaur of its colour grows.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture.h"

namespace engine {
class Animator;
class MeshRenderer;
class SceneObject;
class SkinnedMeshRenderer;
}  // namespace engine

namespace K7v::Yolkara {

// Indexes every per-colour array of the egg and the dinosaurs.
enum class eEggColor : int32_t { Blue = 0, Green = 1, Purple = 2, Yellow = 3, Max = 4 };

inline constexpr size_t EggColorCount = static_cast<size_t>(eEggColor::Max);

class NEggInfo {
public:
    // Loop position of the egg animation at the previous frame.
    float _prevNormalizedTime = 0.0f;
    engine::Ref<engine::Animator> EggAnimator;  // the whole egg's idle animation
    float AniSpeed = 1.0f;                      // 1.5 during fever
    engine::Ref<engine::SceneObject> EggBrokenRoot;
    engine::Ref<engine::MeshRenderer> EggMeshRenderer;
    engine::Ref<engine::Animator> EggBrokenAnimator;  // its state "Broken"
    std::array<engine::Ref<engine::SkinnedMeshRenderer>, EggColorCount> EggBrokenRenderers{};
    eEggColor CurrentEggColorType = eEggColor::Blue;
    std::array<engine::TexturePtr, EggColorCount> EggBaseTextures{};
    std::array<engine::TexturePtr, EggColorCount> EggSmallBrokenTextures{};
    std::array<engine::TexturePtr, EggColorCount> EggLargeBrokenTextures{};
    static constexpr float SmallBrokenRate = 0.3f;
    static constexpr float LargeBrokenRate = 0.7f;

    static constexpr const char* BrokenState = "Broken";
    static constexpr const char* ColorProperty = "_Color";
    static constexpr const char* OutlineColorProperty = "_OutlineColor";

    // Stage start: a random colour and a whole, wobbling egg.
    void Reset();
    // Stage left: egg and shell hidden; the colour stays.
    void Exit();
    // Each frame: the wobble follows the stage's time, and stops at the end of its loop after a
    // time-out.
    void Update();
    // After each correct match with the share of the stage's matches done (1 on success).
    void ChangeTextureAndEggObj(float rate);
    // The props (egg, shell, this colour's dinosaur) and this colour's cracked looks are made
    // ready for drawing while the round begins, so the match that cracks the egg decodes nothing.
    void PrepareAhead(const class NDinoInfo& dinos);
    // Each egg-opening step: the shell pieces fade out.
    void UpdateEggBrokenAlpha();
    // The breaking animation's current state has passed its end (also when there is no breaking
    // animator, so that the hatching never waits for one).
    bool IsBrokenAnimationDone() const;

private:
    void changeTexture(const engine::TexturePtr& texture);
    void showWholeEgg(bool show);
};

class NDinoInfo {
public:
    std::array<engine::Ref<engine::Animator>, EggColorCount> Animators{};  // one per egg colour
    // The dinosaur last shown and its world position before the success sequence moved it.
    std::pair<int32_t, engine::Vector3> OriPairInfo{-1, engine::Vector3{0.0f, 0.0f, 0.0f}};

    void Reset();
    void Exit();
    void SetActive(int32_t index);
};

class NAltarInfo {
public:
    engine::Ref<engine::SceneObject> Altar;

    void Reset();
    void Exit();
};

}  // namespace K7v::Yolkara
