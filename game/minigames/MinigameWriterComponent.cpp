/*
 * Compares the symbols on a paper with an expected set every frame and ends the game when all are
 * found. Each stamped renderer is tested by sprite name, then by whole-degree angle for the
 * ordinary entries or by local scale for the last one. The tally is rebuilt from nothing on each
 * check, so a symbol that is removed or changed stops counting.
 */
#include "game/minigames/MinigameWriterComponent.h"

#include <cmath>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "game/minigames/MiniGameCodes.h"
#include "game/minigames/SymbolController.h"

VELMOR_COMPONENT(MinigameWriterComponent, "MinigameWriterComponent", "MiniGameComponent") {
    c.field("goodSymbols", &MinigameWriterComponent::goodSymbols);
    c.field("goodRotation", &MinigameWriterComponent::goodRotation);
    c.field("goodScaleZodiac", &MinigameWriterComponent::goodScaleZodiac);
    c.field("enigmasPrerec", &MinigameWriterComponent::enigmasPrerec);
    c.field("sc", &MinigameWriterComponent::sc);
}

// A turn of 359.6 degrees rounds to 360, which no expected angle (0 to 359)
// can equal: it is the same turn as 0, and counts as 0.
int MinigameWriterComponent::wholeDegrees(float degrees) {
    // The remainder keeps the sign, so -90 stays -90 here and becomes 270 below.
    int d = static_cast<int>(std::lround(degrees)) % 360;
    return d < 0 ? d + 360 : d;
}

void MinigameWriterComponent::start() { MiniGameComponent::start(); }

void MinigameWriterComponent::update() {
    MiniGameComponent::update();
    checkCode();
}

void MinigameWriterComponent::checkCode() {
    SymbolController* paper = sc.get();
    // An empty list must stop here, or size() - 1 would wrap around.
    if (!paper || goodSymbols.empty()) return;
    const size_t last = goodSymbols.size() - 1;
    std::vector<bool> matched(goodSymbols.size(), false);
    size_t count = 0;
    for (const auto& ref : paper->symbols) {
        eng::SpriteRenderer* r = ref.get();
        // Previews are half transparent: only stamped symbols count.
        if (!r || !r->sprite || r->color.a != 1) continue;
        const std::string& name = r->sprite->name;
        eng::Transform* t = r->gameObject()->transform();
        const int angle = wholeDegrees(t->eulerAngles().z);
        for (size_t k = 0; k < last; ++k) {
            // An entry already matched is skipped, so two equal stamps cannot count twice for it.
            if (matched[k] || name != goodSymbols[k]) continue;
            // An entry without an expected angle can never match.
            if (k >= goodRotation.size() || angle != goodRotation[k]) continue;
            matched[k] = true;
            ++count;
        }
        // The sign's angle is not checked. The scale tells a mirrored sign apart: (-1,1,1) is 2
        // away from (1,1,1).
        if (!matched[last] && name == goodSymbols[last] &&
            eng::Vec3::distance(t->localScale(), goodScaleZodiac) < 0.00001f) {
            matched[last] = true;
            ++count;
        }
    }
    if (count == goodSymbols.size() && minigame::prerequisitesMet(enigmasPrerec)) {
        minigame::solve(enigma.get());
        quit();
    }
}
