#pragma once
// Components that place the camera, or objects by the camera's place: a
// camera that follows a target inside the room, a layer whose x follows the
// camera's x across the room, a camera shake, and a clamp that keeps the
// camera near where it started. (The layers moved with each scroll step are
// ParallaxComponent; the side bands are BlackBands.)
//
// The room's bounds are its marker objects "bottomLeft" and "topRight".
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

// On the camera's object: takes the target's x and y on each axis whose view
// lies inside the room's bounds, and keeps its place on an axis whose view
// has crossed a bound.
class CameraFollowTarget : public eng::Component {
public:
    eng::Ref<eng::GameObject> objectToFollow;
    // Found by name when it starts.
    eng::Ref<eng::GameObject> topRight;
    eng::Ref<eng::GameObject> bottomLeft;

    void start() override;
    void update() override;

private:
    bool warned_ = false;
};

// A layer at leftPosition while the view touches the room's left bound, at
// rightPosition while it touches the right bound (or rightLimit), and in
// between in proportion. In a room no wider than the view the layer stays
// where it is.
class CameraParallaxComponent : public eng::Component {
public:
    float leftPosition = 0;
    float rightPosition = 0;
    eng::Ref<eng::Transform> rightLimit;
    // Taken when it starts.
    float minX = 0;
    float maxX = 0;
    float hw = 0;
    float range = 0;

    void start() override;
    void update() override;

private:
    bool ready_ = false;
};

// A horizontal tremor of the main camera, started and ended by scenes and
// animation events; the camera comes back exactly to where the first start
// found it. An intensity that is not above zero moves nothing.
class CameraShake : public eng::Component {
public:
    static constexpr float kSmoothTime = 0.1f;

    // Taken when it starts.
    eng::Ref<eng::Camera> mainCam;
    eng::Vec3 camInitPos;
    bool startShake = false;
    // Time scale of the noise.
    float intensity = 10;
    // Sign of the next offset, flipped every frame.
    float direction = 1;

    void StartShake(float intensity);
    void EndShake();

    void start() override;
    void update() override;
};

namespace Velmor {

// Keeps the camera within maxDistance of its starting x, after every frame's
// updates. A maxDistance that is not above zero holds the camera at its
// starting x.
class RestrainScrolling : public eng::Component {
public:
    // Taken when it starts.
    eng::Ref<eng::Camera> _camera;
    // The camera's place when it started: the centre of the allowed band.
    eng::Vec3 startPosition;
    // The clamp moved the camera in this frame.
    bool locked = false;
    float maxDistance = 2;

    void start() override;
    void lateUpdate() override;
};

}  // namespace Velmor
