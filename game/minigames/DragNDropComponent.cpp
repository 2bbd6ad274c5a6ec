/*
 * Moves puzzle pieces with the pointer and snaps them onto matching spots. CursorScript events set
 * mouseDown, drags pull the piece along, and release() sets mouseIsUp, which the trigger callbacks
 * wait for. Whichever of the piece or its DetectorComponent first accepts a fitting spot clears
 * that flag, records correctLocation and calls setToCorrectPosition, so one release gives at most
 * one snap. start() must run first, since it subscribes to the pointer and stores the home
 * position; onDestroy() must drop the subscriptions because the handlers hold this.
 */
#include "game/minigames/DragNDropComponent.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/player/CursorScript.h"

VELMOR_COMPONENT(DragNDropComponent, "DragNDropComponent", "Component") {
    c.field("correctLocation", &DragNDropComponent::correctLocation);
    c.field("dontDisableDrapNDrop", &DragNDropComponent::dontDisableDrapNDrop);
    c.field("playSoundWhenInGoodSpot", &DragNDropComponent::playSoundWhenInGoodSpot);
    c.field("disableDetection", &DragNDropComponent::disableDetection);
    c.field("activeEnigmaOnDrag", &DragNDropComponent::activeEnigmaOnDrag);
    c.field("enigmaToActivate", &DragNDropComponent::enigmaToActivate);
    c.field("realCorrectLocation", &DragNDropComponent::realCorrectLocation);
    c.field("disableDragNDrop", &DragNDropComponent::disableDragNDrop);
    c.field("disableColliderWhenOk", &DragNDropComponent::disableColliderWhenOk);
    c.field("clickRotateObject", &DragNDropComponent::clickRotateObject);
    c.field("disableTooObjectInTheSameSpot", &DragNDropComponent::disableTooObjectInTheSameSpot);
    c.field("movables", &DragNDropComponent::movables);
    // The cast picks the bool overload; the bare name is ambiguous, since a version without
    // arguments exists too.
    c.method("setToCorrectPosition",
             static_cast<void (DragNDropComponent::*)(bool)>(&DragNDropComponent::setToCorrectPosition));
}

VELMOR_COMPONENT(DragNDropMultiLocationComponent, "DragNDropMultiLocationComponent", "DragNDropComponent") {}

VELMOR_COMPONENT(DetectorComponent, "DetectorComponent", "Component") {
    c.field("parent", &DetectorComponent::parent);
    c.field("decreaseLayerIfOk", &DetectorComponent::decreaseLayerIfOk);
}

// --- a piece

void DragNDropComponent::start() {
    if (eng::Transform* p = transform()->parent()) parentCollider = p->gameObject()->getComponent<eng::BoxCollider2D>();
    initPos = transform()->position();
    audioSource = gameObject()->getComponent<eng::AudioSource>();
    // A second start() refreshes the references above but must not subscribe again, or a press
    // would raise the sorting order twice while release() lowers it once.
    if (subscribed_) return;
    CursorScript::OnObjectPointerDownEvent.add([this](eng::GameObject* go) { CursorScript_OnObjectPointerDownEvent(go); },
                                               this);
    CursorScript::OnObjectPointerUpEvent.add([this](eng::GameObject* go) { CursorScript_OnObjectPointerUpEvent(go); },
                                             this);
    CursorScript::OnPointerUpEvent.add([this] { CursorScript_OnPointerUpEvent(); }, this);
    // The subclass's own drag rule is the one heard.
    CursorScript::OnObjectPointerDragEvent.add(
        [this](eng::GameObject* go) { CursorScript_OnObjectPointerDragEvent(go); }, this);
    subscribed_ = true;
}

void DragNDropComponent::onDestroy() {
    CursorScript::OnObjectPointerDownEvent.removeOwner(this);
    CursorScript::OnObjectPointerUpEvent.removeOwner(this);
    CursorScript::OnPointerUpEvent.removeOwner(this);
    CursorScript::OnObjectPointerDragEvent.removeOwner(this);
}

void DragNDropComponent::raiseSortingOrder(int by) {
    if (auto* r = gameObject()->getComponent<eng::SpriteRenderer>()) r->sortingOrder += by;
}

void DragNDropComponent::playSound() {
    if (eng::AudioSource* a = audioSource.get()) a->play();
}

void DragNDropComponent::disableOwnCollider() {
    if (auto* c = gameObject()->getComponent<eng::Collider2D>()) c->setEnabled(false);
}

// The match is a case-sensitive substring test: a piece named "gear1" fits "slot_gear1", but also
// "slot_gear12".
bool DragNDropComponent::fits(const eng::GameObject& spot) const {
    return spot.compareTag("MiniGameLocation") && spot.name().find(gameObject()->name()) != std::string::npos;
}

// Writes out only on success, so a drag without a cursor leaves curPosition at its last value.
bool DragNDropComponent::pointerAtOwnDepth(eng::Vec3& out) const {
    CursorScript* cursor = CursorScript::Instance();
    if (!cursor) return false;
    const eng::Vec3 p = cursor->transform()->position();
    out = {p.x, p.y, transform()->position().z};
    return true;
}

void DragNDropComponent::CursorScript_OnObjectPointerDownEvent(eng::GameObject* go) {
    if (go != gameObject()) return;
    mouseDown = true;
    timeClickOld = 0;
    // Paired with the -1 in release(); mouseDown ties the two together, so the order comes back to
    // where it was.
    raiseSortingOrder(1);
}

void DragNDropComponent::update() {
    if (mouseDown && clickRotateObject) timeClickOld += eng::Time::deltaTime();
}

void DragNDropComponent::CursorScript_OnObjectPointerDragEvent(eng::GameObject* go) {
    if (go != gameObject() || disableDragNDrop) return;
    // Until the press has outlasted kClickTime it may still be a turn, so the piece stays put: at
    // 0.15 s nothing moves, at 0.25 s the drag goes through.
    if (clickRotateObject && timeClickOld <= kClickTime) return;
    // Cleared before the piece moves, so that spots it crosses on the way do not catch it.
    mouseIsUp = false;
    isOk = false;
    // Gives up the spot it held, so that other pieces checking their movables find it free.
    if (disableTooObjectInTheSameSpot) correctLocation.reset();
    if (!pointerAtOwnDepth(curPosition)) return;
    // Covers a fifth of the remaining distance: a gap of 10 units becomes 8, then 6.4. curPosition
    // keeps the pointer's own place, and release() tests that rather than the trailing piece.
    transform()->setPosition(eng::Vec3::lerp(transform()->position(), curPosition, kTrail));
    if (activeEnigmaOnDrag)
        if (EnigmaComponent* e = enigmaToActivate.get()) e->activTrigg();
}

// The edges count as inside: with the box at x = 0 and 4 wide, x = 2 stays and x = 2.1 goes home.
// Without a box collider on the parent nothing is outside, and the piece stays where it was
// dropped.
bool DragNDropComponent::outsideParent(eng::Vec3 p) const {
    const eng::BoxCollider2D* box = parentCollider.get();
    if (!box) return false;
    const eng::Vec3 c = box->transform()->position();
    const eng::Vec2 s = box->size();
    return p.x < c.x - s.x / 2 || p.x > c.x + s.x / 2 || p.y < c.y - s.y / 2 || p.y > c.y + s.y / 2;
}

void DragNDropComponent::CursorScript_OnObjectPointerUpEvent(eng::GameObject* go) {
    if (go != gameObject()) return;
    release();
}

// The piece trails the pointer, so a quick player lets go where the piece
// has not caught up yet, over another object or none: the release still
// puts down the piece that was pressed, or it would hang in mid-drag.
void DragNDropComponent::CursorScript_OnPointerUpEvent() {
    if (mouseDown) release();
}

void DragNDropComponent::release() {
    // A release that follows no press on the piece (the press went to
    // something else, or this release was already heard) puts nothing down.
    if (!mouseDown) return;
    mouseDown = false;
    raiseSortingOrder(-1);
    // Strictly shorter here, while a drag needs strictly longer, so no single press both turns and
    // moves the piece.
    if (clickRotateObject && timeClickOld < kClickTime) transform()->rotate({0, 0, 90});
    mouseIsUp = true;
    if (outsideParent(curPosition)) transform()->setPosition(initPos);
}

void DragNDropComponent::onTriggerStay2D(eng::Collider2D* other) {
    if (isOk || disableDetection || !mouseIsUp || !other) return;
    eng::GameObject* spot = other->gameObject();
    // A collider that does not fit leaves mouseIsUp set, so another spot under the same drop can
    // still take the piece.
    if (!fits(*spot)) return;
    const char* said = "ici";
    if (disableTooObjectInTheSameSpot) {
        for (const auto& ref : movables) {
            const DragNDropComponent* m = ref.get();
            // The piece skips itself, so movables may list the whole set, this piece included.
            if (m && m != this && m->correctLocation.get() == spot) {
                transform()->setPosition(initPos);
                return;
            }
        }
        said = "icila";
    }
    correctLocation = spot;
    mouseIsUp = false;
    isOk = true;
    eng::logInfo(said);
    if (playSoundWhenInGoodSpot) playSound();
    if (disableColliderWhenOk) disableOwnCollider();
    // Passes false because the sound was already played above.
    setToCorrectPosition(false);
}

void DragNDropComponent::setToCorrectPosition(bool checkIfPlaySound) {
    if (checkIfPlaySound && playSoundWhenInGoodSpot) playSound();
    // Locks before looking up the spot, so a piece whose correctLocation is null can no longer be
    // dragged either, though it does not move.
    if (!dontDisableDrapNDrop) {
        disableDragNDrop = true;
        if (auto* body = gameObject()->getComponent<eng::Rigidbody2D>()) eng::destroy(body);
    }
    eng::GameObject* spot = correctLocation.get();
    if (!spot) return;
    const eng::Vec3 at = spot->transform()->position();
    transform()->setPosition({at.x, at.y, transform()->position().z});
    transform()->setLocalRotation(eng::Quat::identity());
}

// --- a piece with several spots

void DragNDropMultiLocationComponent::start() { DragNDropComponent::start(); }

// Unlike the base rule, this waits for no click time, activates no enigma and keeps
// correctLocation. The larger share closes the gap faster: 10 units become 6, then 3.6.
void DragNDropMultiLocationComponent::CursorScript_OnObjectPointerDragEvent(eng::GameObject* go) {
    if (go != gameObject() || disableDragNDrop) return;
    mouseIsUp = false;
    isOk = false;
    if (!pointerAtOwnDepth(curPosition)) return;
    transform()->setPosition(eng::Vec3::lerp(transform()->position(), curPosition, kTrailMulti));
}

void DragNDropMultiLocationComponent::onTriggerStay2D(eng::Collider2D* other) {
    if (!mouseIsUp || disableDetection || !other) return;
    eng::GameObject* spot = other->gameObject();
    if (!fits(*spot)) return;
    correctLocation = spot;
    mouseIsUp = false;
    // Compared by name, so another spot of the same name counts as well. With no
    // realCorrectLocation, isOk stays false wherever the piece rests.
    if (eng::GameObject* real = realCorrectLocation.get(); real && real->name() == spot->name()) {
        eng::logInfo("okCorrect");
        isOk = true;
    }
    setToCorrectPosition(false);
}

// --- a detector

void DetectorComponent::onTriggerStay2D(eng::Collider2D* other) {
    DragNDropComponent* piece = parent.get();
    // disableDetection is not consulted, so a piece that ignores spots itself can still be snapped
    // by its detector.
    if (!piece || !other || !piece->mouseIsUp) return;
    eng::GameObject* spot = other->gameObject();
    if (!piece->fits(*spot)) return;
    piece->correctLocation = spot;
    piece->mouseIsUp = false;
    eng::GameObject* real = piece->realCorrectLocation.get();
    // Without a realCorrectLocation any fitting spot counts, the reverse of the multi-location
    // piece.
    if (!real || real->name() == spot->name()) piece->isOk = true;
    // Comes on top of the -1 in release(): a piece at order 5 is held at 6, returns to 5 and ends
    // at 4.
    if (decreaseLayerIfOk) piece->raiseSortingOrder(-1);
    if (piece->disableColliderWhenOk) piece->disableOwnCollider();
    // Passes true, since this path has played no sound yet.
    piece->setToCorrectPosition(true);
}
