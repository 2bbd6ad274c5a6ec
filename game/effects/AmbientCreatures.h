#pragma once
// The small animals and falling things that dress the rooms on their own:
// owls that cross the room now and then, bugs that run a path, crows that
// idle and now and then move or turn, a flock of birds drifting leftwards,
// falling leaves and bats on animators, falling leaf skeletons, fireflies
// wandering around a point, and a skeleton whose speed follows the ghost's
// distance.
//
// Several of them share one waiting time among all their instances, a
// static counted down by every one that waits, so that the creatures of a
// room take turns instead of all acting at once.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneLoader.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "game/effects/RigManager.h"

// An owl that flies across the room at its height now and then: the owls of
// the game share one delay, which every waiting owl counts down.
class OwlAnimator : public RigManager {
public:
    float speedX = 8;
    float speedY = 3;
    float minX = 0, maxX = 0;
    float originalY = 0;
    // -1 until first drawn; kept across rooms for the whole game.
    static inline float globalDelay = -1;
    bool flipped = false;
    float direction = 1;

    // One more flight routine (for scene and animation events).
    void PlayFlight();
    void start() override;

private:
    eng::Routine flight();
};

// A bug that runs its path now and then; in every room the first bug to
// wait waits only 2 to 7 seconds.
class BugAnimator : public RigManager {
public:
    static inline bool first = true;
    int path = 1;
    eng::Color color = eng::Color::white();

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void schedule();
};

// A crow that idles, and after a while moves or turns once and idles again;
// never more than one move or turn pending.
class CrowAnimator : public RigManager {
public:
    int crow = 1;
    bool scheduled = false;
    std::string moveAnimation, turnAnimation, idleAnimation;

    void start() override;

private:
    void schedule();
};

// A flock drifting leftwards across the room; past its left edge it comes
// back in on the right, at a new height, size and speed.
class BirdFlockAnimator : public eng::Component {
public:
    std::vector<eng::Ref<RigManager>> birds;
    float speed = 1;
    float minX = 0, maxX = 0;
    float originalSpeed = 0, originalY = 0, originalScale = 0;

    void start() override;
    void update() override;

private:
    void reshuffle();
    eng::Routine startUp();
};

// A leaf that falls, played by the animator on its object, drifting
// rightwards while it falls; leaves and bats share one delay between falls.
class LeavesController : public eng::Component {
public:
    float speed = 0.5f;
    std::vector<eng::Vec2> zoneSpawn;
    float timerMin = 0, timerMax = 0;
    eng::Ref<eng::Animator> animator;
    std::string anim = "leave";
    static inline float globalDelay = -1;
    bool init = false;
    eng::Vec3 pos;

    void start() override;
    void update() override;

    virtual void InitMove();
    virtual void Move();

protected:
    // The bat ends its crossing by its own timer instead of its state.
    virtual bool moving();
    void park();
};

// A bat that crosses the room in a straight line between the two x of the
// first spawn zone, at heights drawn in YRange.
class BatController : public LeavesController {
public:
    eng::Vec2 YRange;
    float xFinal = 0, yFinal = 0;
    eng::Vec3 initPos, endPos;
    float timer = 0;

    void InitMove() override;
    void Move() override;

protected:
    bool moving() override;
};

// Drops a leaf skeleton from the top of the room every `leafDelay` seconds;
// each leaf goes once its fall has played.
class LeavesAnimator : public eng::Component {
public:
    std::shared_ptr<eng::PrefabAsset> leafPrefab;
    float leafDelay = 5;
    float lastLeaf = 0;

    void update() override;

private:
    bool warned_ = false;
};

// A firefly wandering around where it started, turning at random now and
// then and back when it strays `radius` away.
class FireflyAnimation : public eng::Component {
public:
    eng::Vec3 origin;
    float radius = 1.2f;
    float speed = 0.01f;
    bool randomStart = true;
    float angle = 90;

    void start() override;
    void update() override;
};

// A skeleton that plays faster the nearer the ghost comes: within a unit,
// its speed is one minus the distance (minus the ghost's depth).
class ChangeTimeScaleComponent : public eng::Component {
public:
    eng::Ref<eng::SkeletonAnimation> sk;
    eng::Ref<eng::GameObject> player;

    void start() override;
    void update() override;
};
