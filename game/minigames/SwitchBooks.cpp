/*
 * Lets two picked books on a shelf trade places, while each book reports its own taps and whether
 * it sits on its spot. A pointer release reaches every subscribed book, and the one that was hit
 * calls switchBooks, which only records the start, end and time of a movement. The shelf's update
 * then plays it through moveBook, the flags telling which phase is due. The recorded positions
 * stay fixed during a swap, since each phase is built from them.
 */
#include "game/minigames/SwitchBooks.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "game/player/CursorScript.h"

VELMOR_COMPONENT(SwitchBooks, "SwitchBooks", "Component") {}

VELMOR_COMPONENT(SacristieBookComponent, "SacristieBookComponent", "Component") {
    c.field("isOk", &SacristieBookComponent::isOk);
    c.field("switchBook", &SacristieBookComponent::switchBook);
    c.field("correctLocation", &SacristieBookComponent::correctLocation);
    c.method("setToCorrectPosition", &SacristieBookComponent::setToCorrectPosition);
}

namespace {
void clearIsOk(eng::GameObject* book) {
    if (book)
        if (auto* b = book->getComponent<SacristieBookComponent>()) b->isOk = false;
}
}  // namespace

void SwitchBooks::raiseOrder(eng::GameObject* book, int by) {
    if (book)
        if (auto* r = book->getComponent<eng::SpriteRenderer>()) r->sortingOrder += by;
}

// Progress is elapsed time times speed over length: a rise of 1 unit at 2 units a second stands at
// t = 0.5 after 0.25 s. The clamp keeps a late frame from overshooting. A null item counts as
// arrived.
bool SwitchBooks::moveBook(float startTime, float journey, eng::GameObject* item, eng::Vec3 initPos, eng::Vec3 endPos,
                           float speed) {
    if (!item) return true;
    // A movement of no length is over as soon as it starts.
    const float t = journey > 0 ? (eng::Time::time() - startTime) * speed / journey : 1;
    item->transform()->setLocalPosition(eng::Vec3::lerp(initPos, endPos, std::clamp(t, 0.f, 1.f)));
    return t >= 1;
}

void SwitchBooks::switchBooks(eng::GameObject* book) {
    // A running swap or descent still reads the recorded positions and times, so a pick accepted
    // now would overwrite the movement being played.
    if (!book || launchSwitch || firstGoDown) return;
    const float now = eng::Time::time();
    if (!firstItem) {
        firstItem = book;
        startTimeFirst = now;
        firstItemInitPos = book->transform()->localPosition();
        firstItemEndPos = firstItemInitPos + eng::Vec3{0, kRise, 0};
        journeyFirstItem = eng::Vec3::distance(firstItemInitPos, firstItemEndPos);
        return;
    }
    // The same book again returns from wherever it is now. The old start must become the end
    // before it is overwritten. Caught 0.4 up, the book has a journey of 0.4 and needs 0.2 s, the
    // same speed as a full descent.
    if (firstItem.get() == book) {
        startTimeFirst = now;
        firstItemEndPos = firstItemInitPos;
        firstItemInitPos = book->transform()->localPosition();
        journeyFirstItem = eng::Vec3::distance(firstItemInitPos, firstItemEndPos);
        firstGoDown = true;
        return;
    }
    if (!secondItem) {
        secondItem = book;
        startTimeSecond = now;
        secondItemInitPos = book->transform()->localPosition();
        secondItemEndPos = secondItemInitPos + eng::Vec3{0, kRise, 0};
        journeySecondItem = eng::Vec3::distance(secondItemInitPos, secondItemEndPos);
        // The first book may still be rising here; update holds the crossing back until both are
        // ready.
        launchSwitch = true;
        // onTriggerStay2D sets isOk but does not clear it, so the old answers are dropped here,
        // before the books change places.
        clearIsOk(firstItem.get());
        clearIsOk(book);
    }
}

void SwitchBooks::update() {
    eng::GameObject* first = firstItem.get();
    eng::GameObject* second = secondItem.get();
    if (launchSwitch && (!first || !second)) {
        // A book gone in the middle of a swap: the shelf starts afresh.
        eng::logWarning("SwitchBooks on \"", gameObject()->path(), "\": a book of the swap is gone");
        firstItem.reset();
        secondItem.reset();
        launchSwitch = firstItemIsReady = secondItemIsReady = isInit = mvtIsOk = firstGoDown = false;
        return;
    }
    const float now = eng::Time::time();
    if (launchSwitch && firstItemIsReady && secondItemIsReady) {
        if (!mvtIsOk) {
            if (!isInit) {
                // Done once per phase. Both books get the same start and length, so they arrive
                // together: raised places 6 units apart take 2 s at 3 units a second.
                isInit = true;
                startTimeFirst = startTimeSecond = now;
                journeyFirstItem = journeySecondItem = eng::Vec3::distance(firstItemEndPos, secondItemEndPos);
                // The extra drawing order lasts for the crossing; the setup of the descent takes
                // it back.
                raiseOrder(first, 1);
                raiseOrder(second, 1);
            }
            const bool a = moveBook(startTimeFirst, journeyFirstItem, first, firstItemEndPos, secondItemEndPos, kCrossSpeed);
            const bool b =
                moveBook(startTimeSecond, journeySecondItem, second, secondItemEndPos, firstItemEndPos, kCrossSpeed);
            if (a && b) {
                mvtIsOk = true;
                isInit = false;
            }
        } else {
            if (!isInit) {
                isInit = true;
                startTimeFirst = startTimeSecond = now;
                // The books have traded places by now, so each one descends along the other's
                // recorded positions.
                journeyFirstItem = eng::Vec3::distance(secondItemEndPos, secondItemInitPos);
                journeySecondItem = eng::Vec3::distance(firstItemEndPos, firstItemInitPos);
                raiseOrder(first, -1);
                raiseOrder(second, -1);
            }
            const bool a =
                moveBook(startTimeFirst, journeyFirstItem, first, secondItemEndPos, secondItemInitPos, kUpDownSpeed);
            const bool b =
                moveBook(startTimeSecond, journeySecondItem, second, firstItemEndPos, firstItemInitPos, kUpDownSpeed);
            if (a && b) {
                firstItem.reset();
                secondItem.reset();
                launchSwitch = firstItemIsReady = secondItemIsReady = isInit = mvtIsOk = false;
                return;
            }
        }
    }
    first = firstItem.get();
    second = secondItem.get();
    if (first && !firstItemIsReady && !firstGoDown) {
        firstItemIsReady =
            moveBook(startTimeFirst, journeyFirstItem, first, firstItemInitPos, firstItemEndPos, kUpDownSpeed);
    } else if (firstGoDown) {
        // A book that vanished on its way down also ends the descent; otherwise firstGoDown would
        // stay set and block later picks.
        if (!first || moveBook(startTimeFirst, journeyFirstItem, first, firstItemInitPos, firstItemEndPos, kUpDownSpeed)) {
            firstItem.reset();
            firstGoDown = false;
            firstItemIsReady = false;
        }
    }
    if (second && !secondItemIsReady)
        secondItemIsReady =
            moveBook(startTimeSecond, journeySecondItem, second, secondItemInitPos, secondItemEndPos, kUpDownSpeed);
}

// --- a book

void SacristieBookComponent::start() {
    // A second subscription would turn one release into two picks, sending the book up and
    // straight back down.
    if (subscribed_) return;
    CursorScript::OnObjectPointerUpEvent.add([this](eng::GameObject* go) { onPointerUp(go); }, this);
    subscribed_ = true;
}

// The handler captures a raw this, so it must not outlive the book.
void SacristieBookComponent::onDestroy() { CursorScript::OnObjectPointerUpEvent.removeOwner(this); }

void SacristieBookComponent::onPointerUp(eng::GameObject* go) {
    if (go != gameObject()) return;
    if (SwitchBooks* shelf = switchBook.get()) shelf->switchBooks(gameObject());
}

void SacristieBookComponent::onTriggerStay2D(eng::Collider2D* other) {
    if (isOk || !other) return;
    eng::GameObject* spot = other->gameObject();
    if (!spot->compareTag("MiniGameLocation")) return;
    if (spot->name().find(gameObject()->name()) == std::string::npos) return;
    SwitchBooks* shelf = switchBook.get();
    // A book may brush its own spot while it travels, so nothing counts until the swap is over.
    if (shelf && shelf->LaunchSwitch()) return;
    isOk = true;
}

void SacristieBookComponent::setToCorrectPosition() {
    eng::GameObject* spot = correctLocation.get();
    if (!spot) return;
    const eng::Vec3 at = spot->transform()->position();
    const eng::Vec3 p = transform()->position();
    transform()->setPosition({at.x, at.y, p.z});
    transform()->setLocalRotation(eng::Quat::identity());
}
