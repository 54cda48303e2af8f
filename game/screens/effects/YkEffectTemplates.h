// The effect templates (click burst, win burst, wrong mark, ice explosion, moving star) as plain
// code builders, their pictures, their registration in the built-in resources under "Effect/",
// and the manager object that hands them out. Replacing the look of an effect means replacing
// its builder here.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "engine/core/Texture.h"
#include "game/screens/effects/YkEffectManager.h"

namespace engine {
class SceneObject;
}

namespace K7v::Yolkara {

class YkEffectTemplates {
public:
    static constexpr const char* ResourceFolder = "Effect/";

    static engine::TemplatePtr Click();
    static engine::TemplatePtr ResultWin();
    static engine::TemplatePtr Wrong();
    static engine::TemplatePtr IceExplosion();
    static engine::TemplatePtr MovingStar();

    // The pictures the wrong mark picks from: the wrong art, or shapes drawn in code where the
    // art is not mounted (as the star is).
    static std::vector<engine::SpritePtr> WrongSprites();
    static engine::SpritePtr StarSprite();

    // Adds every template to the built-in resources as "Effect/<name>", replacing what was there.
    static void Register();
    // The manager's templates from the built-in resources, registering them first when missing.
    static YkEffectManager::NTemplates Load();
    // The manager's object under `parent` (null: a root of the scene), templates set.
    static YkEffectManager* CreateManager(engine::SceneObject* parent = nullptr);
};

}  // namespace K7v::Yolkara
