#pragma once
// An item store the ghost dives into: to put an object in, the ghost first
// rises to positionUp above the box, then sinks into the box while the
// object shrinks away, and comes back up; to take one out it sinks in,
// comes out carrying the object, and rises again. The box's sprite is drawn
// in front while an object passes. Otherwise it is the walking store: the
// same name rules, contents, greying and locks.
#include "engine/render/SpriteRenderer.h"
#include "game/enigmas/ActionTeleportItem.h"

class ActionTeleportItemBox : public ActionTeleportItem {
public:
    // The point above the box, at the ghost's depth, where the ghost dives from and comes back to.
    eng::Vec3 positionUp;
    eng::Ref<eng::SpriteRenderer> boxSprite;

    eng::Routine PutObjectInBox();
    eng::Routine GetObjectInBox();

protected:
    void putIn() override;
    void takeOut() override;

private:
    void setBoxLayer(const char* layer);
    eng::Vec3 boxPointAtGhostDepth() const;
};
