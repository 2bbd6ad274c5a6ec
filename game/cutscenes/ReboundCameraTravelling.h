#pragma once
// The camera move of cut-scenes: the clamp that keeps a glide inside the
// room's camera bounds, the glide step the scenes repeat every frame, and the
// glide that an animation event switches on.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace Velmor {

class ReboundCameraTravelling {
public:
    // The camera position to use instead of `newPosition`: an axis whose
    // target would show anything past the room's bounds keeps the main
    // camera's current coordinate (it is not brought to the edge); z is
    // newPosition's. Without a main camera or level singleton, newPosition.
    static eng::Vec3 ReboundCamera(eng::Vec3 newPosition);

    // One frame of a glide of the main camera toward `goal` by one
    // `divisor`-th of the rest. With `clamp`, an axis the bounds refuse
    // writes the camera's coordinate into `goal`, so the glide still ends.
    // True when the glide is finished (the distance before the step < 0.05).
    static bool GlideStep(eng::Vec3& goal, float divisor, bool clamp);
};

class AnimatorTravellingComponent : public eng::Component {
public:
    static constexpr float kDivisor = 80;

    eng::Vec3 cameraEndPosition;
    bool TravelingCamera = false;

    // Called by the template's animation events: non-zero starts the glide, 0 stops it.
    void startTraveling(int start) { TravelingCamera = start != 0; }

    void update() override;
};

}  // namespace Velmor
