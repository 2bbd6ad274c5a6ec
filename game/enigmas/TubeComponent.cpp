/*
 * Moves a scene part between two local positions according to the trigger of a named enigma.
 * lateUpdate() looks the enigma up by name in each call, snaps the part into place the first time
 * it finds it, and from then on only sets two animator bools until the part has arrived. Without
 * the enigma nothing moves and one warning is logged.
 */
#include "game/enigmas/TubeComponent.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/enigmas/EnigmaComponent.h"

VELMOR_COMPONENT(TubeComponent, "TubeComponent", "Component") {
    c.field("enigmaName", &TubeComponent::enigmaName);
    c.field("defaultPositionOut", &TubeComponent::defaultPositionOut);
    c.field("defaultPosition", &TubeComponent::defaultPosition);
    c.field("animator", &TubeComponent::animator);
    c.field("init", &TubeComponent::init);
}

namespace {

// An animation lands on its last key up to float noise.
bool samePlace(eng::Vec3 a, eng::Vec3 b) {
    // Once each axis is within this distance the bools keep their last values: 0.99995 counts as
    // having reached 1, 0.999 does not.
    constexpr float kEps = 1e-4f;
    return std::fabs(a.x - b.x) <= kEps && std::fabs(a.y - b.y) <= kEps && std::fabs(a.z - b.z) <= kEps;
}

}  // namespace

void TubeComponent::lateUpdate() {
    eng::GameObject* go = enigmaName.empty() ? nullptr : eng::find(enigmaName);
    auto* enigma = go ? go->getComponent<EnigmaComponent>() : nullptr;
    if (!enigma) {
        if (!warned_)
            eng::logWarning("TubeComponent on \"", gameObject()->path(), "\": the room has no enigma \"", enigmaName,
                            "\"; the part stays where it is");
        warned_ = true;
        return;
    }
    const bool solved = enigma->trigger;
    const eng::Vec3 target = solved ? defaultPosition : defaultPositionOut;
    if (!init) {
        transform()->setLocalPosition(target);
        init = true;
        return;
    }
    if (samePlace(transform()->localPosition(), target)) return;
    eng::Animator* anim = animator.get();
    if (!anim) return;
    anim->setBool("go", !solved);
    anim->setBool("come", solved);
}
