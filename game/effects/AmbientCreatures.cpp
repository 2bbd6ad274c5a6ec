/*
 * Drives small creatures and leaves that move through a room with random timing. On start most of
 * them record their placement or the room's bounds, and later random draws are measured from those
 * values so that variations do not add up. Skeleton creatures alternate between waiting and
 * playing a named animation, through routines or through handlers on the end of a track; the
 * others advance in update() by the frame time. Waiting times held in statics are shared between
 * instances, so a change made by one affects the rest.
 */
#include "game/effects/AmbientCreatures.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

VELMOR_COMPONENT(OwlAnimator, "OwlAnimator", "RigManager") {
    c.field("speedX", &OwlAnimator::speedX);
    c.field("speedY", &OwlAnimator::speedY);
    c.method("PlayFlight", &OwlAnimator::PlayFlight);
}

VELMOR_COMPONENT(BugAnimator, "BugAnimator", "RigManager") {
    c.field("path", &BugAnimator::path);
    c.field("color", &BugAnimator::color);
}

VELMOR_COMPONENT(CrowAnimator, "CrowAnimator", "RigManager") { c.field("crow", &CrowAnimator::crow); }

VELMOR_COMPONENT(BirdFlockAnimator, "BirdFlockAnimator", "Component") {
    c.field("speed", &BirdFlockAnimator::speed);
}

VELMOR_COMPONENT(LeavesController, "LeavesController", "Component") {
    c.field("speed", &LeavesController::speed);
    c.field("zoneSpawn", &LeavesController::zoneSpawn);
    c.field("timerMin", &LeavesController::timerMin);
    c.field("timerMax", &LeavesController::timerMax);
    c.field("anim", &LeavesController::anim);
    c.field("pos", &LeavesController::pos);
}

VELMOR_COMPONENT(BatController, "BatController", "LeavesController") { c.field("YRange", &BatController::YRange); }

VELMOR_COMPONENT(LeavesAnimator, "LeavesAnimator", "Component") {
    c.field("leafPrefab", &LeavesAnimator::leafPrefab);
    c.field("leafDelay", &LeavesAnimator::leafDelay);
}

VELMOR_COMPONENT(FireflyAnimation, "FireflyAnimation", "Component") {
    c.field("radius", &FireflyAnimation::radius);
    c.field("speed", &FireflyAnimation::speed);
    c.field("randomStart", &FireflyAnimation::randomStart);
    c.field("angle", &FireflyAnimation::angle);
}

VELMOR_COMPONENT(ChangeTimeScaleComponent, "ChangeTimeScaleComponent", "Component") {
    c.field("sk", &ChangeTimeScaleComponent::sk);
}

namespace {

// The x of the room's camera-bound markers; 0 (logged) when the room lacks one.
float markerX(const eng::Component& who, const char* marker) {
    // A missing marker gives 0, so with both missing the range between the bounds shrinks to the
    // single point 0.
    if (eng::GameObject* m = who.gameObject()->world()->find(marker)) return m->transform()->position().x;
    eng::logWarning(who.className(), " on \"", who.gameObject()->path(), "\": the room has no \"", marker, "\"");
    return 0;
}

std::string currentAnimation(const RigManager& r) {
    eng::SkeletonAnimation* sk = r.rig.get();
    return sk ? sk->animationName() : std::string();
}

}  // namespace

// --- owl

void OwlAnimator::start() {
    RigManager::start();
    minX = markerX(*this, "bottomLeft");
    maxX = markerX(*this, "topRight");
    originalY = transform()->position().y;
    PlayFlight();
}

void OwlAnimator::PlayFlight() { startRoutine(flight()); }

// Runs for the owl's whole life. The rig's current animation name decides on each pass whether the
// owl is moved or has to wait.
eng::Routine OwlAnimator::flight() {
    const std::string flown = "fly";
    for (;;) {
        const float dt = eng::Time::deltaTime();
        if (currentAnimation(*this) == flown) {
            eng::Vec3 p = transform()->position();
            p.x += speedX * dt * direction;
            p.y += speedY * dt;
            transform()->setPosition(p);
            co_await eng::nextFrame();
            continue;
        }
        // The exact comparison works because -1 is only ever assigned as the starting value: a
        // countdown that reaches zero or less is redrawn below in the same pass. The first wait is
        // 5 to 10 seconds, shortened by each owl that counts: two owls use up 10 seconds in about
        // 5.
        if (globalDelay == -1) globalDelay = 5 + 5 * eng::Random::value();
        globalDelay -= dt;
        if (globalDelay > 0) {
            co_await eng::nextFrame();
            continue;
        }
        // Redrawn before the take-off, so the other waiting owls start on a fresh 25 to 55 seconds
        // instead of following at once.
        globalDelay = 25 + 30 * eng::Random::value();
        flipped = eng::Random::range(0, 2) == 0;
        direction = flipped ? -1.0f : 1.0f;
        if (eng::SkeletonAnimation* sk = rig.get())
            if (eng::Skeleton* s = sk->skeleton()) s->setFlipX(flipped);
        const eng::Vec3 at = transform()->position();
        // The owl starts 13 units behind a random point of the room, seen in its flight direction.
        // For a drawn x of 4 it starts at -9 when flying right and at 17 when flying left. The
        // height is reset because the previous flight changed it through speedY.
        transform()->setPosition({eng::Random::range(minX, maxX) - 13 * direction, originalY, at.z});
        ForcePlayOnce(flown);
        // The flight starts on the next frame; it is not counted as waiting.
        co_await eng::nextFrame();
        co_await eng::nextFrame();
    }
}

// --- bug

void BugAnimator::awake() {
    RigManager::awake();
    // From creation, so that the bugs of the room being loaded hear its load.
    gameObject()->world()->sceneLoaded.add([](const eng::SceneInfo&) { first = true; }, this);
}

// Drops the handler that awake() added with this bug as its owner.
void BugAnimator::onDestroy() { gameObject()->world()->sceneLoaded.removeOwner(this); }

void BugAnimator::start() {
    RigManager::start();
    eng::SkeletonAnimation* sk = rig.get();
    if (!sk) {
        eng::logWarning("BugAnimator on \"", gameObject()->path(), "\": no skeleton");
        return;
    }
    sk->loop = false;
    // The end of one run schedules the next, which keeps the bug going without an update().
    sk->state().end.add(
        [this](const eng::TrackEntry&) {
            ForcePlayOnce("");
            schedule();
        },
        this);
    SetAllSlotsColor(color);
    ForcePlayOnce("");
    schedule();
}

// The shared flag is used up by the first caller, so the bugs after it, and that bug's own later
// runs, wait 10 to 40 seconds. A `path` of 3 plays "path_3".
void BugAnimator::schedule() {
    float delay;
    if (first) {
        delay = 2 + 5 * eng::Random::value();
        first = false;
    } else {
        delay = 10 + 30 * eng::Random::value();
    }
    startRoutine(WaitThenPlay(delay, "path_" + std::to_string(path), false, {}));
}

// --- crow

void CrowAnimator::start() {
    RigManager::start();
    // Cleared before the schedule() call at the end of start(), which would otherwise return
    // without planning anything.
    scheduled = false;
    // The number selects the crow's own set of animations: 2 gives "move_2", "turn_2" and
    // "base_2".
    moveAnimation = "move_" + std::to_string(crow);
    turnAnimation = "turn_" + std::to_string(crow);
    idleAnimation = "base_" + std::to_string(crow);
    eng::SkeletonAnimation* sk = rig.get();
    if (!sk) {
        eng::logWarning("CrowAnimator on \"", gameObject()->path(), "\": no skeleton");
        return;
    }
    sk->state().end.add(
        [this](const eng::TrackEntry&) {
            // The flag is released only when a track ends while the idle is current. In the other
            // case schedule() is asked again, and it does nothing if a move or turn is still
            // pending.
            if (currentAnimation(*this) != idleAnimation)
                schedule();
            else
                scheduled = false;
        },
        this);
    PlayAfter(idleAnimation, moveAnimation, true);
    PlayAfter(idleAnimation, turnAnimation, true);
    PlayLooping(idleAnimation);
    schedule();
}

void CrowAnimator::schedule() {
    if (scheduled) return;
    scheduled = true;
    const float delay = 10 + 30 * eng::Random::value();
    // The upper bound is exclusive, so this draws 0 or 1 and gives a move and a turn equal
    // chances.
    const bool move = eng::Random::range(0, 2) == 0;
    startRoutine(WaitThenPlay(delay, move ? moveAnimation : turnAnimation, false, {}));
}

// --- bird flock

void BirdFlockAnimator::start() {
    minX = markerX(*this, "bottomLeft");
    maxX = markerX(*this, "topRight");
    // Speed, height and scale must be saved before reshuffle(), which computes from them; starting
    // from zeros, the flock would stand still at scale 0.
    originalSpeed = speed;
    originalY = transform()->position().y;
    originalScale = transform()->localScale().x;
    reshuffle();
    birds.clear();
    for (RigManager* r : gameObject()->getComponentsInChildren<RigManager>())
        if (r->gameObject() != gameObject()) birds.push_back(r);
    startRoutine(startUp());
}

eng::Routine BirdFlockAnimator::startUp() {
    for (const auto& b : birds)
        if (b) b->PlayOnce("fly_cycle");
    co_await eng::wait(0.1f);
    for (const auto& b : birds)
        if (b) b->ForcePlayOnce("");
    co_await eng::wait(0.1f);
    // Each its own delay, so that the wings beat out of step.
    for (const auto& b : birds)
        if (b) b->PlayDelayed(1.5f * eng::Random::value(), "fly_cycle", true, {});
}

void BirdFlockAnimator::update() {
    eng::Vec3 p = transform()->position();
    const float x = p.x - speed * eng::Time::deltaTime();
    // With bounds of -10 and 10, the flock leaves at -11 and returns between 11 and 12.5, which
    // hides the jump beyond the edges.
    if (x < minX - 1) {
        reshuffle();
        // The position is read again because reshuffle() has just written a new height; the
        // earlier copy would put the old one back.
        p = transform()->position();
        p.x = maxX + 1 + 1.5f * eng::Random::value();
    } else {
        p.x = x;
    }
    transform()->setPosition(p);
}

void BirdFlockAnimator::reshuffle() {
    eng::Vec3 p = transform()->position();
    // Each draw starts from the saved originals: the height varies by up to 0.5 either way, the
    // size by 5% and the speed by 2%. An original speed of 2 thus stays between about 1.96 and
    // 2.04 however many times the flock passes.
    p.y = originalY + eng::Random::value() - 0.5f;
    transform()->setPosition(p);
    const float s = originalScale * (1 + eng::Random::range(-0.05f, 0.05f));
    transform()->setLocalScale({s, s, 1});
    speed = originalSpeed * (1 + eng::Random::range(-0.02f, 0.02f));
}

// --- falling leaf and bat

void LeavesController::start() {
    animator = gameObject()->getComponent<eng::Animator>();
    // The delay is shared, so each leaf or bat that starts replaces it, and the last one to start
    // sets the wait.
    globalDelay = eng::Random::range(timerMin, timerMax);
}

bool LeavesController::moving() {
    eng::Animator* a = animator.get();
    // After the trigger is set, the animator has to be in the state `anim` by the next update(),
    // or the leaf is parked without falling.
    return a && a->currentStateName() == anim;
}

void LeavesController::park() {
    init = false;
    // Waits out of the way at x 50. Height and depth come from `pos`, which a leaf refreshes while
    // it drifts; a bat does not, and so uses the value it was given.
    transform()->setPosition({50, pos.y, pos.z});
    globalDelay = eng::Random::range(timerMin, timerMax);
}

void LeavesController::update() {
    if (globalDelay > 0) {
        // Each waiting leaf and bat subtracts its frame time, so with three of them 6 seconds pass
        // in about 2.
        globalDelay -= eng::Time::deltaTime();
        return;
    }
    if (!init)
        InitMove();
    else if (moving())
        Move();
    else
        park();
}

void LeavesController::InitMove() {
    if (zoneSpawn.empty()) {
        eng::logWarning(className(), " on \"", gameObject()->path(), "\": no spawn zone");
        // Parking draws a new delay, so this warning comes once per wait rather than on each
        // frame.
        park();
        return;
    }
    init = true;
    // A zone holds the lowest and highest x of a spawn range, not a point: (-4, 2) places the leaf
    // somewhere between -4 and 2.
    const eng::Vec2 zone = zoneSpawn[size_t(eng::Random::range(0, int(zoneSpawn.size())))];
    eng::Vec3 p = transform()->position();
    p.x = eng::Random::range(zone.x, zone.y);
    transform()->setPosition(p);
    if (eng::Animator* a = animator.get()) a->setTrigger("go");
}

void LeavesController::Move() {
    eng::Vec3 p = transform()->position();
    p.x += speed * eng::Time::deltaTime();
    transform()->setPosition(p);
    pos = p;
}

void BatController::InitMove() {
    if (zoneSpawn.empty()) {
        eng::logWarning(className(), " on \"", gameObject()->path(), "\": no spawn zone");
        park();
        return;
    }
    init = true;
    // Only the first zone counts here, and its two values are the ends of the crossing: (-12, 12)
    // runs from -12 to 12 or the other way round. Start and end heights are drawn separately, so
    // the line usually slopes.
    const eng::Vec2 edges = zoneSpawn.front();
    const bool leftToRight = eng::Random::range(0, 2) == 0;
    const float xStart = leftToRight ? edges.x : edges.y;
    xFinal = leftToRight ? edges.y : edges.x;
    yFinal = eng::Random::range(YRange.x, YRange.y);
    const float yStart = eng::Random::range(YRange.x, YRange.y);
    const eng::Vec3 start{xStart, yStart, transform()->position().z};
    transform()->setPosition(start);
    if (eng::Animator* a = animator.get()) a->setTrigger("go");
    initPos = start;
    endPos = {xFinal, yFinal, 0};
    timer = 0;
}

// The timer is the fraction of the crossing already done, so `speed` means crossings per second:
// 0.5 takes 2 seconds whatever the distance.
bool BatController::moving() { return timer < 1; }

void BatController::Move() {
    timer += speed * eng::Time::deltaTime();
    // The last step can carry the timer past 1; the clamp then ends the bat exactly on its end
    // point.
    transform()->setPosition(eng::Vec3::lerp(initPos, endPos, std::min(timer, 1.0f)));
}

// --- leaf skeletons

void LeavesAnimator::update() {
    const float now = eng::Time::time();
    if (now - lastLeaf <= leafDelay) return;
    // Set before the checks below, so that a failed attempt also waits a full `leafDelay` before
    // the next one.
    lastLeaf = now;
    if (!leafPrefab) {
        if (!warned_) eng::logWarning("LeavesAnimator on \"", gameObject()->path(), "\": no leaf template");
        warned_ = true;
        return;
    }
    const float x = eng::Random::range(markerX(*this, "bottomLeft"), markerX(*this, "topRight"));
    eng::GameObject* leaf = eng::instantiate(*leafPrefab, {x, -11, 0}, eng::Quat{}, transform());
    if (!leaf) return;
    RigManager* driver = leaf->getComponentInChildren<RigManager>();
    eng::SkeletonAnimation* sk = driver ? driver->rig.get() : nullptr;
    // Two draws in three give 5; the rest are split evenly over 1 to 4, which leaves each of those
    // a chance of one in twelve.
    const int n = eng::Random::range(0, 3) < 2 ? 5 : eng::Random::range(1, 5);
    const std::string name = "leave_" + std::to_string(n);
    // A leaf that cannot fall would never go: it goes at once instead.
    if (!sk || !sk->skeletonData || !sk->skeletonData->findAnimation(name)) {
        if (!warned_)
            eng::logWarning("LeavesAnimator on \"", gameObject()->path(), "\": the leaf has no skeleton with \"", name,
                            "\"");
        warned_ = true;
        eng::destroy(leaf);
        return;
    }
    // The handler holds a reference instead of a bare pointer, so it can tell when the leaf has
    // already been destroyed in some other way.
    eng::Ref<eng::GameObject> held = leaf;
    sk->state().end.add(
        [held](const eng::TrackEntry&) {
            if (eng::GameObject* g = held.get()) eng::destroy(g);
        },
        leaf);
    // Started after the end handler is in place, so the end of the fall cannot be missed.
    driver->ForcePlayOnce(name);
}

// --- firefly

void FireflyAnimation::start() {
    // Taken before the random offset, so the firefly keeps circling the place where it was set in
    // the scene.
    origin = transform()->position();
    if (!randomStart) return;
    // The distance is drawn evenly from 0 to `radius`, which makes starts near the centre denser
    // than an even spread over the disc. With a radius of 1.2, a u of 0.5 and an angle of 0, it
    // starts 0.6 to the right.
    const float u = eng::Random::value();
    const float theta = eng::Random::range(0.0f, 2 * float(M_PI));
    transform()->setPosition(origin + eng::Vec3{u * radius * std::cos(theta), u * radius * std::sin(theta), 0});
}

void FireflyAnimation::update() {
    // The chance applies per frame, not per second: at 60 frames a second the firefly turns about
    // 6 times each second.
    if (eng::Random::value() < 0.1f) angle = std::fmod(angle + eng::Random::range(-45.0f, 45.0f), 360.0f);
    const float dt = eng::Time::deltaTime();
    const float rad = angle * float(M_PI) / 180;
    eng::Vec3 p = transform()->position();
    p.x += std::cos(rad) * dt * speed;
    p.y += std::sin(rad) * dt * speed;
    transform()->setPosition(p);
    // Turns it round: 90 degrees becomes -90, so up becomes down. Negative angles need no
    // correction, since sine and cosine accept them.
    if (eng::Vec3::distance(p, origin) >= radius) angle = std::fmod(angle - 180, 360.0f);
}

// --- speed by the ghost's distance

void ChangeTimeScaleComponent::start() {
    player = gameObject()->world()->findWithTag("Player");
    if (!player) eng::logWarning("ChangeTimeScaleComponent on \"", gameObject()->path(), "\": no \"Player\"");
}

void ChangeTimeScaleComponent::update() {
    eng::GameObject* p = player.get();
    eng::SkeletonAnimation* s = sk.get();
    // Without a ghost or a skeleton the playback speed is left as it is.
    if (!p || !s) return;
    const eng::Vec3 pp = p->transform()->position();
    // The distance includes depth, which the test then takes off. With the skeleton at depth 0 and
    // the ghost at z -2, a distance of 2.5 passes the test with 0.5 and gives a speed of 1 - 2.5 +
    // 2 = 0.5. Out of range, the last speed set remains.
    const float d = eng::Vec3::distance(pp, transform()->position());
    // A negative speed is the skeleton's to take: it holds its frame.
    if (d - std::fabs(pp.z) < 1) s->timeScale = 1 - d - pp.z;
}
