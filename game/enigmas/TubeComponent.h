#pragma once
// A moving part (a tube that slides out of the wall, a shutter) that follows
// an enigma: at `defaultPositionOut` while the enigma `enigmaName` is
// unsolved, at `defaultPosition` once it is solved. The first frame puts it
// in place at once, so a room entered after the solve shows it there; later
// changes are played by its animator, through the bools "come" (towards the
// solved place) and "go" (back out), for as long as the part is not there.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class TubeComponent : public eng::Component {
public:
    std::string enigmaName;
    eng::Vec3 defaultPositionOut;
    eng::Vec3 defaultPosition;
    eng::Ref<eng::Animator> animator;
    // The first placement was made.
    bool init = false;

    void lateUpdate() override;

private:
    bool warned_ = false;
};
