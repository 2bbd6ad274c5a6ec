/*
 * Moves the main camera a fixed fraction of the remaining way each frame and refuses, axis by
 * axis, a step that would show anything beyond the room. GlideStep() computes the step and, when
 * clamping, passes it through ReboundCamera(); the component repeats it for as long as its flag is
 * up.
 */
#include "game/cutscenes/ReboundCameraTravelling.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "game/core/GameSingleton.h"

namespace Velmor {

VELMOR_COMPONENT(AnimatorTravellingComponent, "AnimatorTravellingComponent", "Component") {
    c.field("cameraEndPosition", &AnimatorTravellingComponent::cameraEndPosition);
    c.field("TravelingCamera", &AnimatorTravellingComponent::TravelingCamera);
    c.method("startTraveling", &AnimatorTravellingComponent::startTraveling);
}

eng::Vec3 ReboundCameraTravelling::ReboundCamera(eng::Vec3 newPosition) {
    eng::Camera* cam = eng::Camera::main();
    const GameSingleton* gs = GameSingleton::Instance();
    if (!cam || !gs) return newPosition;
    const eng::Vec3 current = cam->transform()->position();
    const float h = cam->orthographicSize;
    const float w = cam->orthographicSize * cam->aspect();
    eng::Vec3 out = newPosition;
    const double x = newPosition.x, y = newPosition.y;
    // With a half-width of 8 and a right bound of 20, x = 11 reaches 19 and is kept, while x = 13
    // would reach 21 and gives way to the current x.
    if (x + double(w) > gs->CamMaxX() || x - double(w) < gs->CamMinX()) out.x = current.x;
    if (y + double(h) > gs->CamMaxY() || y - double(h) < gs->CamMinY()) out.y = current.y;
    out.z = newPosition.z;
    return out;
}

bool ReboundCameraTravelling::GlideStep(eng::Vec3& goal, float divisor, bool clamp) {
    eng::Camera* cam = eng::Camera::main();
    // Reported as finished, so a caller that waits for the glide is not held up for good.
    if (!cam) return true;
    eng::Transform* t = cam->transform();
    const eng::Vec3 pos = t->position();
    const eng::Vec3 offset{goal.x - pos.x, goal.y - pos.y, goal.z - pos.z};
    const float d = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    // One divisor-th of the rest (the normalised offset times d / divisor).
    const eng::Vec3 next{pos.x + offset.x / divisor, pos.y + offset.y / divisor, pos.z + offset.z / divisor};
    if (clamp) {
        const eng::Vec3 r = ReboundCamera(next);
        // This writes to the caller's own goal, so a refused axis has no distance left from the
        // next frame on.
        if (r.x != next.x) goal.x = r.x;
        if (r.y != next.y) goal.y = r.y;
        t->setPosition({r.x, r.y, next.z});
    } else {
        t->setPosition(next);
    }
    // The steps shrink with the distance and never quite arrive, hence the threshold: with divisor
    // 40, a rest of 1 drops below 0.05 after about 119 frames.
    return d < 0.05f;
}

void AnimatorTravellingComponent::update() {
    if (!TravelingCamera) return;
    if (ReboundCameraTravelling::GlideStep(cameraEndPosition, kDivisor, true)) TravelingCamera = false;
}

}  // namespace Velmor
