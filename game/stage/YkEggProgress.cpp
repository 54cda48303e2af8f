// The egg's cracks, breaking and fading shell, the hatched dinosaur and the altar.
#include "game/stage/YkEggProgress.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/props/ParticleSystem.h"
#include "engine/props/PropRenderer.h"
#include "engine/ui/UiRenderSystem.h"
#include "framework/utilities/KUtil.h"
#include "game/stage/YkScene_MainGame.h"

namespace K7v::Yolkara {

namespace {

// Takes the egg through a stage: whole at first, cracking as matches are made, then broken into
// shell pieces that fade, with a dinosaur shown and later put back. Reset picks the colour that
// indexes the textures, so PrepareAhead and ChangeTextureAndEggObj must come after it. Update
// steers the whole egg's speed and returns early once that egg is hidden, while
// UpdateEggBrokenAlpha works just while the broken egg is shown.
engine::SceneObject* ObjectOf(const engine::Component* component) {
    return component ? component->GetSceneObject() : nullptr;
}

bool IsShown(const engine::SceneObject* object) {
    return object && object->ActiveSelf();
}

void Show(engine::SceneObject* object, bool show) {
    if (object && object->ActiveSelf() != show) object->SetActive(show);
}

// Keeps the result usable as an index: Max or a value beyond it gives 0, and so does a negative
// one, which becomes huge as size_t.
size_t ColorIndex(eEggColor color) {
    const auto index = static_cast<size_t>(color);
    return index < EggColorCount ? index : 0;
}

}  // namespace

void NEggInfo::Reset() {
    // The draw has to stay below Max, giving 0 to 3.
    CurrentEggColorType = static_cast<eEggColor>(KUtil::RandomRange(0, static_cast<int32_t>(eEggColor::Max)));
    // Dresses the hidden shell pieces too, so they already match the egg's colour.
    changeTexture(EggBaseTextures[ColorIndex(CurrentEggColorType)]);
    showWholeEgg(true);
    // The broken egg first wakes as the egg opens, mid-round: its bursts make their room now.
    if (engine::Animator* broken = EggBrokenAnimator.Get())
        broken->Owner().ForEachInTree([](engine::SceneObject& o) {
            o.ForEachComponent<engine::ParticleSystem>([](engine::ParticleSystem& ps) { ps.ReserveParticles(); });
        });
}

void NEggInfo::Exit() {
    showWholeEgg(false);
}

// With true, the broken egg's root is on but its animator's object stays off, so the shell remains
// unseen until the egg breaks. With false, both eggs are hidden. Either way speeds, animators and
// shell colours go back to their starting values.
void NEggInfo::showWholeEgg(bool show) {
    if (engine::Animator* egg = EggAnimator.Get()) {
        Show(egg->GetSceneObject(), show);
        // Undoes the stop that Update makes after a time-out.
        egg->SetSpeed(1.0f);
        egg->SetEnabled(true);
    }
    AniSpeed = 1.0f;
    if (engine::Animator* broken = EggBrokenAnimator.Get()) Show(broken->GetSceneObject(), false);
    Show(EggBrokenRoot.Get(), show);
    // The end of the fade turned this animator off, and without this line the next egg could not
    // play its breaking.
    if (engine::Animator* broken = EggBrokenAnimator.Get()) broken->SetEnabled(true);

    for (const auto& ref : EggBrokenRenderers) {
        if (engine::SkinnedMeshRenderer* shell = ref.Get()) {
            const engine::MaterialPtr& material = shell->GetMaterial();
            // The fade leaves the alpha at 0 in the material, so the next shell would be invisible
            // without this.
            material->SetColor(ColorProperty, engine::Color{1.0f, 1.0f, 1.0f, 1.0f});
            material->SetColor(OutlineColorProperty, engine::Color{0.0f, 0.0f, 0.0f, 1.0f});
        }
    }
}

void NEggInfo::Update() {
    engine::Animator* egg = EggAnimator.Get();
    if (!egg || !IsShown(egg->GetSceneObject())) return;

    float whole = 0.0f;
    // NormalizedTime counts loops, and the fraction is the place within the loop: 2.25 gives 0.25.
    const float x = std::modf(egg->NormalizedTime(), &whole);
    if (YkScene_MainGame::s_isFailed) {
        // The loop has just wrapped: the egg ends its wobble where it started it.
        if (x > 0.0f && x < _prevNormalizedTime) egg->SetSpeed(0.0f);
    } else {
        egg->SetSpeed(AniSpeed * YkScene_MainGame::TimeScale);
    }
    // Kept up to date while playing too, so that a time-out compares against the last frame and
    // not against where an earlier stage's egg came to rest.
    _prevNormalizedTime = x;
}

void NEggInfo::ChangeTextureAndEggObj(float rate) {
    const size_t color = ColorIndex(CurrentEggColorType);
    // Tested from the highest rate down, with the limits included. Over 20 matches the 6th (0.3)
    // gives small cracks, the 14th (0.7) large ones and the 20th breaks the egg; below 0.3 the
    // look is left as it is.
    if (rate >= 1.0f) {
        Show(ObjectOf(EggAnimator.Get()), false);
        if (engine::Animator* broken = EggBrokenAnimator.Get()) {
            Show(broken->GetSceneObject(), true);
            broken->Play(BrokenState);
        }
    } else if (rate >= LargeBrokenRate) {
        changeTexture(EggLargeBrokenTextures[color]);
    } else if (rate >= SmallBrokenRate) {
        changeTexture(EggSmallBrokenTextures[color]);
    }
}

void NEggInfo::PrepareAhead(const NDinoInfo& dinos) {
    engine::SceneObject* top = ObjectOf(EggAnimator.Get());
    if (!top) return;
    while (top->Parent()) top = top->Parent();
    const size_t color = ColorIndex(CurrentEggColorType);
    // The egg hatches the dinosaur of its own colour.
    std::array<engine::SceneObject*, EggColorCount> otherDinos{};
    // The entry of the egg's own colour stays null, so the array names just the dinosaurs that
    // will not hatch.
    for (size_t c = 0; c < EggColorCount; ++c)
        if (c != color) otherDinos[c] = ObjectOf(dinos.Animators[c].Get());
    engine::UiRenderSystem& ui = engine::UiRenderSystem::Current();
    ui.PrepareAhead(*top, otherDinos);
    for (const auto* looks : {&EggBaseTextures, &EggSmallBrokenTextures, &EggLargeBrokenTextures})
        for (size_t c = 0; c < looks->size(); ++c) {
            // Looks of the other colours are visited as well, so that a flag set for an earlier
            // egg's colour is cleared again.
            const engine::TexturePtr& look = (*looks)[c];
            if (!look) continue;
            // The shell pieces are cut from this egg's look as it breaks: its pixels stay.
            look->SetKeepPixels(c == color);
            if (c == color) ui.PrepareAhead(*top, look);
        }
}

void NEggInfo::changeTexture(const engine::TexturePtr& texture) {
    if (engine::MeshRenderer* egg = EggMeshRenderer.Get()) {
        engine::MaterialPtr material = egg->GetMaterial();
        material->SetMainTexture(texture);
        egg->SetMaterial(material);
    }
    for (const auto& ref : EggBrokenRenderers) {
        if (engine::SkinnedMeshRenderer* shell = ref.Get()) {
            engine::MaterialPtr material = shell->GetMaterial();
            material->SetMainTexture(texture);
            shell->SetMaterial(material);
        }
    }
}

void NEggInfo::UpdateEggBrokenAlpha() {
    if (!IsShown(ObjectOf(EggBrokenAnimator.Get()))) return;
    // Alpha falls by 2 per second, so a full fade takes half a second.
    const float fade = 2.0f * engine::Time::DeltaTime();
    for (const auto& ref : EggBrokenRenderers) {
        engine::SkinnedMeshRenderer* shell = ref.Get();
        if (!shell) continue;
        const engine::MaterialPtr& material = shell->GetMaterial();
        engine::Color color = material->GetColor(ColorProperty);
        const float a = std::max(color.a - fade, 0.0f);
        // The first piece to reach 0 switches the root off, and the check on the root makes this
        // happen once per fade. The loop still goes on, so the remaining pieces get their new
        // alpha too.
        if (a <= 0.0f && IsShown(EggBrokenRoot.Get())) {
            EggBrokenRoot->SetActive(false);
            if (engine::Animator* broken = EggBrokenAnimator.Get()) broken->SetEnabled(false);
        }
        color.a = a;
        material->SetColor(ColorProperty, color);
        // The outline fades along with the piece; otherwise a black edge would outlast it.
        material->SetColor(OutlineColorProperty, engine::Color{0.0f, 0.0f, 0.0f, a});
    }
}

bool NEggInfo::IsBrokenAnimationDone() const {
    const engine::Animator* broken = EggBrokenAnimator.Get();
    // Strictly greater, so a state standing exactly at its end does not count as done yet.
    return !broken || broken->NormalizedTime() > 1.0f;
}

void NDinoInfo::SetActive(int32_t index) {
    // An index outside 0 to 3 changes nothing, and the recorded dinosaur stays.
    if (index < 0 || index >= static_cast<int32_t>(EggColorCount)) return;
    engine::SceneObject* dino = ObjectOf(Animators[static_cast<size_t>(index)].Get());
    if (!dino) return;
    Show(dino, true);
    // Must be taken before the success sequence moves the dinosaur; a second call after the move
    // would record the moved place as the one to return to.
    OriPairInfo = {index, dino->GetTransform().Position()};
}

void NDinoInfo::Reset() {
    for (const auto& ref : Animators) {
        engine::SceneObject* dino = ObjectOf(ref.Get());
        if (!dino) continue;
        Show(dino, false);
        dino->GetTransform().SetLocalScale(engine::Vector3{1.0f, 1.0f, 1.0f});
    }
    // Stays -1 until a dinosaur has been shown, and then there is nothing to put back. The record
    // is not cleared, so repeated resets lead to the same place.
    const int32_t index = OriPairInfo.first;
    if (index >= 0 && index < static_cast<int32_t>(EggColorCount))
        if (engine::SceneObject* dino = ObjectOf(Animators[static_cast<size_t>(index)].Get()))
            dino->GetTransform().SetPosition(OriPairInfo.second);
}

void NDinoInfo::Exit() {
    Reset();
}

void NAltarInfo::Reset() {
    Show(Altar.Get(), true);
}

void NAltarInfo::Exit() {
    Show(Altar.Get(), false);
}

}  // namespace K7v::Yolkara
