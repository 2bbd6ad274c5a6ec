#pragma once
// The sacristy's shelf. A book picked rises by one unit; picked again it
// goes back down. A second book picked rises too, then the two cross at the
// top and each descends into the other's place; the books' isOk flags are
// cleared as the swap starts and each book sets its own again once its
// trigger rests on a spot whose name contains its name. Picks are ignored
// from the second pick until the swap is over, and while a book goes back
// down.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class Collider2D;
}

class SwitchBooks : public eng::Component {
public:
    // Units per second of a rise or descent, and of the crossing.
    static constexpr float kUpDownSpeed = 2;
    static constexpr float kCrossSpeed = 3;
    static constexpr float kRise = 1;

    eng::Ref<eng::GameObject> firstItem;
    eng::Ref<eng::GameObject> secondItem;
    bool launchSwitch = false;
    bool firstItemIsReady = false;
    bool secondItemIsReady = false;
    // Local positions: start and end of each book's current movement.
    eng::Vec3 firstItemInitPos{}, secondItemInitPos{}, firstItemEndPos{}, secondItemEndPos{};
    // Game time at which each book's current movement began.
    float startTimeFirst = 0, startTimeSecond = 0;
    float journeyFirstItem = 0, journeySecondItem = 0;
    bool firstGoDown = false;
    // The current phase of the swap has been set up.
    bool isInit = false;
    // The crossing is over and the books are descending.
    bool mvtIsOk = false;

    bool LaunchSwitch() const { return launchSwitch; }

    // A pick of `book` (its pointer was released over it).
    void switchBooks(eng::GameObject* book);
    // One step of a movement: the item's local position goes along
    // initPos -> endPos at `speed` units a second from startTime; true once
    // it has arrived.
    bool moveBook(float startTime, float journey, eng::GameObject* item, eng::Vec3 initPos, eng::Vec3 endPos, float speed);

    void update() override;

private:
    static void raiseOrder(eng::GameObject* book, int by);
};

// A book of the shelf, a piece of the sacristy's drag-and-drop game: a tap
// on it picks it for the shelf's swap.
class SacristieBookComponent : public eng::Component {
public:
    // The book rests on its matching spot.
    bool isOk = false;
    eng::Ref<SwitchBooks> switchBook;
    // The book's spot in the solved layout.
    eng::Ref<eng::GameObject> correctLocation;

    // Puts the book at correctLocation's x and y, keeping its z, unturned.
    void setToCorrectPosition();

    void start() override;
    void onDestroy() override;
    void onTriggerStay2D(eng::Collider2D* other) override;

private:
    void onPointerUp(eng::GameObject* go);
    bool subscribed_ = false;
};
