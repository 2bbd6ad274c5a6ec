#pragma once
// A guarded passage: a detector area where carrying one of some objects
// changes the way through. In its normal state the portals of `PortalWhoLetObjectPass` have
// their colliders on, and the portals of `PortalWhoDoesntLetObjectPass` and
// the borders of `borderToDesactivate` are inactive. While the ghost carries
// an object named in `Objects` inside the area (an empty name stands for
// carrying nothing), the two sets swap and `otherDetector` is switched off;
// they swap back when the ghost leaves the area carrying such an object.
// The ghost is seen by a collider of its own children, or, while it carries,
// by the glow of the carried object.
//
// The carried name is read as the ghost leaves, so an allowed object dropped
// inside keeps the inside state after the ghost goes without it. Nothing
// reacts during the first 0.1 s of the room; a detector that finds
// `isTrigger` already set then never reacts.
#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class TowerPortalController : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> PortalWhoLetObjectPass;
    std::vector<eng::Ref<eng::GameObject>> PortalWhoDoesntLetObjectPass;
    std::vector<eng::Ref<eng::GameObject>> borderToDesactivate;
    std::vector<std::string> Objects;
    eng::Ref<eng::GameObject> otherDetector;
    // An allowed object is inside.
    bool isTrigger = false;
    // The start-up switch has been made; nothing reacts before.
    bool isInit = false;
    // The switch to the inside state has been made.
    bool isIn = false;

    // The normal state.
    void activatePortal();
    // The inside state.
    void desactivatePortal();

    void start() override;
    void onTriggerStay2D(eng::Collider2D* other) override;
    void onTriggerExit2D(eng::Collider2D* other) override;

private:
    eng::Routine delayStart();
    // Whether the carried name that `other` stands for is one of `Objects`:
    // a child of the ghost stands for what the ghost carries, a child of the
    // carried object for that object, any other child for nothing carried
    // (an empty name); false for a collider without a parent.
    bool carriesAllowed(eng::Collider2D* other) const;
};
