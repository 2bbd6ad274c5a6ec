#pragma once
// The outro of the manor's hub: once its enigma can be solved the scene
// solves it, has the ghost let go of what it carries (once), then plays its
// controller on the ghost itself. For the length of the scene the ghost's
// object carries an animator and a MultipleRigManager over `rigs`, whose
// skeletons the controller's events select and speed up; both go at the
// end, and the ghost's four lines are its own.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/cutscenes/CutSceneComponent.h"

namespace eng {
class Animator;
class SkeletonAnimation;
}
class EnigmaComponent;

namespace Velmor {

class CutSceneOutroComponent : public CutSceneComponent {
public:
    static constexpr float kInPlace = 0.05f;

    // --- set in the scene (animCutScene is the base's)
    eng::Vec3 initPosition;
    std::string enigmaPrereq;
    std::vector<eng::Ref<eng::SkeletonAnimation>> rigs;

    // --- run time (go and isTrigger are the base's)
    eng::Ref<EnigmaComponent> enigma;
    bool isInitPosition = false;
    bool goUnposses = false;

    static std::vector<CutSceneObject> OutroTable();

    void start() override;
    void update() override;

private:
    void begin();
    void end();
    // What the scene added to the ghost, and so takes away again.
    eng::Ref<eng::Animator> addedAnimator_;
    eng::Ref<eng::Component> addedRigManager_;
};

}  // namespace Velmor
