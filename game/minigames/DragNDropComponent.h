#pragma once
// The pieces of the drag-and-drop games. A piece is a child of the play
// area (an object with a box collider) in a mini-game template. Held down
// on for longer than the pointer hub's drag delay, it trails the pointer
// (the cursor, whichever device moves it); let go, it snaps onto a spot
// tagged "MiniGameLocation" whose name contains the piece's name, and goes
// back home when let go outside the play area. A short click turns a piece
// that may be turned by 90 degrees, without moving it.
//
// Scene contract: a piece has a trigger collider (and a kinematic 2D body so
// that it hears the spots), drawn in front of the spots so that the pointer
// finds it; its spot objects are of the same template.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class AudioSource;
class BoxCollider2D;
class Collider2D;
}  // namespace eng
class EnigmaComponent;

class DragNDropComponent : public eng::Component {
public:
    // A click shorter than this turns a piece that may be turned.
    static constexpr float kClickTime = 0.2f;
    // The share of the way to the pointer a piece goes at each drag step.
    static constexpr float kTrail = 0.2f;

    // The spot the piece rests on: in the scene, its spot in the solved
    // layout; set again when it snaps.
    eng::Ref<eng::GameObject> correctLocation;
    // The piece stays draggable once snapped.
    bool dontDisableDrapNDrop = false;
    bool playSoundWhenInGoodSpot = false;
    // The piece never snaps.
    bool disableDetection = false;
    // Dragging the piece solves enigmaToActivate.
    bool activeEnigmaOnDrag = false;
    eng::Ref<EnigmaComponent> enigmaToActivate;
    // For the multi-location pieces and the detector: the only spot that counts.
    eng::Ref<eng::GameObject> realCorrectLocation;
    // The pointer position last used by a drag, at the piece's own depth.
    eng::Vec3 curPosition{};
    // Let go, the piece may snap.
    bool mouseIsUp = false;
    bool disableDragNDrop = false;
    // The piece's collider goes off when it snaps.
    bool disableColliderWhenOk = false;
    // The piece lies on a matching spot.
    bool isOk = false;
    bool clickRotateObject = false;
    // A spot already held by another piece of movables is refused.
    bool disableTooObjectInTheSameSpot = false;
    eng::Ref<eng::BoxCollider2D> parentCollider;
    // Where the piece stood when the game began.
    eng::Vec3 initPos{};
    bool mouseDown = false;
    // Seconds the pointer has been down on the piece (turnable pieces only).
    float timeClickOld = 0;
    std::vector<eng::Ref<DragNDropComponent>> movables;
    eng::Ref<eng::AudioSource> audioSource;

    bool MouseIsUp() const { return mouseIsUp; }
    void setMouseIsUp(bool v) { mouseIsUp = v; }
    bool DisableDragNDrop() const { return disableDragNDrop; }
    void setDisableDragNDrop(bool v) { disableDragNDrop = v; }
    bool IsOk() const { return isOk; }

    // Puts the piece on correctLocation, unturned, at its own depth; unless
    // it stays draggable, it can no longer be dragged and loses its body.
    void setToCorrectPosition(bool checkIfPlaySound);
    void setToCorrectPosition() { setToCorrectPosition(false); }
    // The piece's name occurs in the spot's name.
    bool fits(const eng::GameObject& spot) const;
    // The collider of the piece itself goes off.
    void disableOwnCollider();
    void raiseSortingOrder(int by);

    void start() override;
    void update() override;
    void onDestroy() override;
    void onTriggerStay2D(eng::Collider2D* other) override;

    virtual void CursorScript_OnObjectPointerDragEvent(eng::GameObject* go);

protected:
    // Where the pointer is, at the piece's depth; false without a cursor.
    bool pointerAtOwnDepth(eng::Vec3& out) const;
    void playSound();

private:
    void CursorScript_OnObjectPointerDownEvent(eng::GameObject* go);
    void CursorScript_OnObjectPointerUpEvent(eng::GameObject* go);
    void CursorScript_OnPointerUpEvent();
    void release();
    bool outsideParent(eng::Vec3 p) const;
    bool subscribed_ = false;
};

// A piece that rests on any matching spot, but counts as placed only on its
// realCorrectLocation.
class DragNDropMultiLocationComponent : public DragNDropComponent {
public:
    static constexpr float kTrailMulti = 0.4f;

    void start() override;
    void onTriggerStay2D(eng::Collider2D* other) override;
    void CursorScript_OnObjectPointerDragEvent(eng::GameObject* go) override;
};

// A trigger child of a piece that snaps its piece for it.
class DetectorComponent : public eng::Component {
public:
    eng::Ref<DragNDropComponent> parent;
    // The piece is drawn one step further back once it snaps.
    bool decreaseLayerIfOk = false;

    void onTriggerStay2D(eng::Collider2D* other) override;
};
