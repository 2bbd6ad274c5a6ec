/*
 * Plays the store's two directions as a dive into a box, replacing only putIn and takeOut of the
 * base class. Both lock the room and start a coroutine that brings the box sprite forward, moves
 * the ghost, passes the object over, raises the ghost to positionUp and then restores the layer
 * and control. Records, the choice of direction and the removal of an object put in stay with the
 * base class, reached through obj, unpossesLaunch and saveRecordOf.
 */
#include "game/enigmas/ActionTeleportItemBox.h"

#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "game/core/GameSingleton.h"
#include "game/core/VelmorComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

namespace {
// The object shrinks by a third of its size a second, and is gone below this.
constexpr float kShrinkRate = 1.0f / 3;
// An object of scale 1 loses 0.4 at a third per second, so it vanishes after about 1.2 s.
constexpr float kVanishScale = 0.6f;
constexpr float kArrival = 0.05f;
}  // namespace

VELMOR_COMPONENT(ActionTeleportItemBox, "ActionTeleportItemBox", "ActionTeleportItem") {
    c.field("positionUp", &ActionTeleportItemBox::positionUp);
    c.field("boxSprite", &ActionTeleportItemBox::boxSprite);
}

void ActionTeleportItemBox::setBoxLayer(const char* layer) {
    if (eng::SpriteRenderer* s = boxSprite.get()) s->setSortingLayerName(layer);
}

// walkTo is used here with depth counted, so the target takes the ghost's own z; a different depth
// could keep the distance above kArrival.
eng::Vec3 ActionTeleportItemBox::boxPointAtGhostDepth() const {
    const eng::Vec3 box = transform()->position();
    GhostieComponent* g = Ghost();
    return {box.x, box.y, g ? g->transform()->position().z : box.z};
}

void ActionTeleportItemBox::putIn() {
    if (GhostieComponent* g = Ghost()) {
        g->Astar = false;
        g->isTargetLocked = true;
        g->setTarget(positionUp);
        g->distArret = 0;
    }
    lockRoom();
    startRoutine(PutObjectInBox(), "PutObjectInBox");
}

void ActionTeleportItemBox::takeOut() {
    lockRoom();
    startRoutine(GetObjectInBox(), "GetObjectInBox");
}

eng::Routine ActionTeleportItemBox::PutObjectInBox() {
    co_await walkTo(positionUp, false);
    setBoxLayer("Foreground");
    PosessibleComponent* carried = Carried();
    // If the object was let go on the way up, the layer and the locks are still restored before
    // leaving.
    if (!carried) {
        setBoxLayer("Background");
        giveControlBack();
        co_return;
    }
    obj = carried->gameObject();
    eng::Ref<PosessibleComponent> pc(carried);
    // The dive, with the object shrinking on every frame of it.
    GhostieComponent* g = Ghost();
    const eng::Vec3 target = boxPointAtGhostDepth();
    if (g) {
        g->Astar = false;
        g->isTargetLocked = true;
        g->setTarget(target);
        g->distArret = 0;
    }
    eng::Ref<GhostieComponent> ghost(g);
    // This repeats the waiting of walkTo because the object has to shrink on each frame; it also
    // ends when the ghost is gone.
    while (ghost && (ghost->transform()->position() - target).length() >= kArrival) {
        if (eng::GameObject* o = obj.get()) {
            const float step = eng::Time::deltaTime() * kShrinkRate;
            eng::Vec3 s = o->transform()->localScale();
            s = {s.x - step, s.y - step, s.z - step};
            // Once zero, the scale stays zero: the next step makes it negative, which is again
            // below the limit.
            if (s.x < kVanishScale) s = {0, 0, 0};
            o->transform()->setLocalScale(s);
        }
        co_await eng::nextFrame();
    }
    if (obj && pc) {
        pc->RemovePossessor();
        obj->transform()->setRotation(eng::Quat::identity());
        // Rotation and level are set before saveRecordOf reads the object. No frame passes between
        // here and the save, so update cannot remove the object first.
        if (auto* vc = obj->getComponent<VelmorComponent>()) vc->currentLevel = TeleportName;
        unpossesLaunch = true;
        saveRecordOf(*obj);
    }
    co_await walkTo(positionUp, false);
    setBoxLayer("Background");
    giveControlBack();
}

eng::Routine ActionTeleportItemBox::GetObjectInBox() {
    setBoxLayer("Foreground");
    co_await walkTo(boxPointAtGhostDepth(), false);
    const auto contents = Contents();
    // The object is made only now, with the ghost already inside the box. If nothing comes out,
    // ref is null, the wait below ends at once and the ghost rises alone.
    eng::GameObject* out = contents.empty() ? nullptr : GetObjectOut();
    eng::Ref<PosessibleComponent> ref(out ? out->getComponent<PosessibleComponent>() : nullptr);
    if (out && possessor && ref) {
        if (eng::GameObject* p = player.get()) {
            out->transform()->setPosition(p->transform()->position());
            out->transform()->setRotation(p->transform()->rotation());
            // Its record was written where it appeared; it is carried from the ghost's place.
            saveRecordOf(*out);
        }
        ref->RunPosses();
    }
    co_await eng::until([ref] {
        // Both the possession and release flags must be clear before the ghost rises.
        return !ref || !(ref->finAnimPossess || ref->animPossess || ref->animUnPossess || ref->finAnimUnPossess);
    });
    co_await walkTo(positionUp, false);
    setBoxLayer("Background");
    giveControlBack();
}
