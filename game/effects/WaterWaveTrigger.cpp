/*
 * Turns colliders crossing the edge of a box into single wave objects that remove themselves.
 * Entering and leaving both go to StartWave, which limits the rate, places the wave and starts its
 * animation; the end event of the skeleton then destroys it.
 */
#include "game/effects/WaterWaveTrigger.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "game/effects/RigManager.h"

VELMOR_COMPONENT(WaterWaveTrigger, "WaterWaveTrigger", "Component") {
    c.field("wavePrefab", &WaterWaveTrigger::wavePrefab);
    c.field("wavesInterval", &WaterWaveTrigger::wavesInterval);
}

void WaterWaveTrigger::onEnable() {
    // A box that is already set is kept.
    if (!box) box = gameObject()->getComponent<eng::BoxCollider2D>();
}

void WaterWaveTrigger::onTriggerEnter2D(eng::Collider2D* other) {
    if (other) StartWave(other->transform()->position());
}

void WaterWaveTrigger::onTriggerExit2D(eng::Collider2D* other) {
    if (other) StartWave(other->transform()->position());
}

void WaterWaveTrigger::StartWave(eng::Vec3 position) {
    const float now = eng::Time::time();
    // Enter and exit share this limit: with an interval of 1, entering at 10.0 and leaving at 10.4
    // gives one wave.
    if (now - lastWave < wavesInterval) return;
    eng::BoxCollider2D* b = box.get();
    if (!b || !wavePrefab) {
        eng::logContentFault(*gameObject(), b ? "WaterWaveTrigger.wavePrefab: none is set"
                                              : "WaterWaveTrigger.box: the object has no BoxCollider2D");
        return;
    }
    // Half the height is added to the box centre to reach its top edge: an object at y 2 with
    // offset 0.5 and height 1 gives 2.988.
    const float top = transform()->position().y + b->offset().y + b->size().y * 0.5f - 0.012f;
    eng::GameObject* wave = eng::instantiate(*wavePrefab, {position.x, top, position.z}, eng::Quat::identity());
    if (!wave) return;
    // The time is taken once a copy exists, so a failed spawn does not use up the interval, while
    // a copy rejected below does.
    lastWave = now;
    RigManager* rig = wave->getComponent<RigManager>();
    eng::SkeletonAnimation* sk = rig ? rig->rig.get() : nullptr;
    if (!rig || !sk) {
        eng::logContentFault(*gameObject(), "WaterWaveTrigger.wavePrefab: the wave has no skeleton and RigManager");
        eng::destroy(wave);
        return;
    }
    rig->PlayOnce("wave_2");
    eng::Ref<eng::GameObject> copy = wave;
    // The handler does not look at which entry ended, so the first end event it receives removes
    // the wave. It holds a Ref because the object may be gone by then.
    sk->state().end.add(
        [copy](const eng::TrackEntry&) {
            if (eng::GameObject* w = copy.get()) eng::destroy(w);
        },
        wave);
}
