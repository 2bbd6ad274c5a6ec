/*
 * Moves the camera, or a layer according to the camera, through four separate components. Each
 * looks up scene objects in start and applies its rule every frame. Following, parallax and shake
 * run in update, while RestrainScrolling runs in lateUpdate, so its clamp acts on the place they
 * leave the camera in. They share no state except the camera's transform.
 */
#include "game/effects/CameraEffects.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Noise.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

VELMOR_COMPONENT(CameraFollowTarget, "CameraFollowTarget", "Component") {
    c.field("objectToFollow", &CameraFollowTarget::objectToFollow);
}

VELMOR_COMPONENT(CameraParallaxComponent, "CameraParallaxComponent", "Component") {
    c.field("leftPosition", &CameraParallaxComponent::leftPosition);
    c.field("rightPosition", &CameraParallaxComponent::rightPosition);
    c.field("rightLimit", &CameraParallaxComponent::rightLimit);
}

VELMOR_COMPONENT(CameraShake, "CameraShake", "Component") {
    c.method("StartShake", &CameraShake::StartShake);
    c.method("EndShake", &CameraShake::EndShake);
}

VELMOR_COMPONENT(Velmor::RestrainScrolling, "RestrainScrolling", "Component") {
    c.field("maxDistance", &Velmor::RestrainScrolling::maxDistance);
}

// --- following a target

void CameraFollowTarget::start() {
    topRight = eng::find("topRight");
    bottomLeft = eng::find("bottomLeft");
}

void CameraFollowTarget::update() {
    eng::Camera* cam = eng::Camera::main();
    const eng::GameObject* target = objectToFollow.get();
    const eng::GameObject* tr = topRight.get();
    const eng::GameObject* bl = bottomLeft.get();
    if (!cam || !target) return;
    if (!tr || !bl) {
        // Logged once, as this branch would otherwise write a warning every frame.
        if (!warned_) eng::logWarning("CameraFollowTarget: the room has no \"bottomLeft\" or \"topRight\"");
        warned_ = true;
        return;
    }
    // The view as it was before this frame's move.
    const eng::Vec3 lower = cam->viewportPointToRay({0, 0, 0}).origin;
    const eng::Vec3 upper = cam->viewportPointToRay({1, 1, 0}).origin;
    const eng::Vec3 min = bl->transform()->position(), max = tr->transform()->position();
    const eng::Vec3 to = target->transform()->position();
    eng::Vec3 p = transform()->position();
    // Each axis is tested on its own, so the camera can follow in y while x is held. With bounds
    // at x -10 and 10, a view from 1 to 9 takes the target's x, and a view from 4 to 12 keeps its
    // own because 12 is past 10.
    if (lower.x >= min.x && upper.x <= max.x) p.x = to.x;
    if (lower.y >= min.y && upper.y <= max.y) p.y = to.y;
    transform()->setPosition(p);
}

// --- a layer placed by the camera's x

void CameraParallaxComponent::start() {
    eng::Camera* cam = eng::Camera::main();
    const eng::GameObject* bl = eng::find("bottomLeft");
    const eng::GameObject* tr = eng::find("topRight");
    // An assigned rightLimit replaces the "topRight" marker, which may then be absent.
    eng::Transform* right = rightLimit ? rightLimit.get() : (tr ? tr->transform() : nullptr);
    if (!cam || !bl || !right) {
        eng::logWarning("CameraParallaxComponent: \"", gameObject()->path(),
                        "\" needs the main camera and the room's \"bottomLeft\" and \"topRight\"");
        return;
    }
    hw = cam->orthographicSize * cam->aspect();
    maxX = right->position().x;
    minX = bl->transform()->position().x;
    // The camera's travel: its centre runs from half a view inside the left bound to half a view
    // inside the right one. Bounds of -10 and 10 with hw 4 give 6 - (-6) = 12.
    range = (maxX - hw) - (minX + hw);
    ready_ = true;
}

void CameraParallaxComponent::update() {
    // A room no wider than the view gives the camera no travel to follow.
    if (!ready_ || !(range > 0)) return;
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    // Clamped so that a camera beyond its travel leaves the layer at an end position. With minX
    // -10, hw 4 and range 12, a camera at x 0 gives (0 + 10 - 4) / 12 = 0.5, so a layer that goes
    // from 3 to 1 stands at 2.
    const float t = eng::mathf::clamp01((cam->transform()->position().x - minX - hw) / range);
    eng::Vec3 p = transform()->position();
    p.x = leftPosition + t * (rightPosition - leftPosition);
    transform()->setPosition(p);
}

// --- shake

void CameraShake::start() { mainCam = eng::Camera::main(); }

void CameraShake::StartShake(float newIntensity) {
    // Tried again here because there may have been no main camera at start, or that camera may be
    // gone since.
    if (!mainCam) mainCam = eng::Camera::main();
    eng::Camera* cam = mainCam.get();
    if (!cam) {
        eng::logWarning("CameraShake: no main camera to shake");
        return;
    }
    // A shake already running keeps the place it will come back to.
    if (!startShake) camInitPos = cam->transform()->position();
    startShake = true;
    intensity = newIntensity;
}

void CameraShake::EndShake() {
    // With no shake running, camInitPos is out of date or was never set, and restoring it would
    // throw the camera to the wrong place.
    if (!startShake) return;
    startShake = false;
    if (eng::Camera* cam = mainCam.get()) cam->transform()->setPosition(camInitPos);
}

void CameraShake::update() {
    eng::Camera* cam = mainCam.get();
    if (!startShake || !cam) return;
    // The negated comparison turns NaN away as well as zero and negative values; isfinite then
    // keeps infinity out of the noise.
    if (!(intensity > 0) || !std::isfinite(intensity)) return;
    const float n = eng::mathf::perlinNoise(eng::Time::time() * intensity, 0);
    const float offset = n * direction;
    direction = -direction;
    eng::Vec3 p = cam->transform()->position();
    // Zero again every frame, so no speed carries over into the next step, which goes to the other
    // side.
    float velocity = 0;
    p.x = eng::mathf::smoothDamp(p.x, p.x + offset, velocity, kSmoothTime, INFINITY, eng::Time::deltaTime());
    cam->transform()->setPosition(p);
}

// --- clamp

namespace Velmor {

void RestrainScrolling::start() {
    _camera = eng::Camera::main();
    if (eng::Camera* cam = _camera.get()) startPosition = cam->transform()->position();
}

void RestrainScrolling::lateUpdate() {
    locked = false;
    eng::Camera* cam = _camera.get();
    if (!cam) return;
    // No room to move at all, rather than a band that flips sides.
    const float reach = maxDistance > 0 ? maxDistance : 0;
    eng::Vec3 p = cam->transform()->position();
    const float d = p.x - startPosition.x;
    if (std::fabs(d) > reach) {
        locked = true;
        // Back to the edge it crossed: with a start x of 10 and a reach of 2, a camera at 13 goes
        // to 12 and one at 7 goes to 8.
        p.x = d < 0 ? startPosition.x - reach : startPosition.x + reach;
        cam->transform()->setPosition(p);
    }
}

}  // namespace Velmor
