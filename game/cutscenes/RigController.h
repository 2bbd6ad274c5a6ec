#pragma once
// RigController: a skeleton that plays one animation when its enigma is
// solved during this visit, with its object's sound first when `playSound`
// is set (the sound one frame, the animation the next). A skeleton whose
// enigma was solved before (restored from the save) is not needed any more:
// its object goes on its first frame.
//
// RigStateObject and RigTransitionObject describe a graph of skeleton
// animations with enigma-conditioned transitions, as plain records.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class SkeletonAnimation;
}
class EnigmaComponent;

namespace Velmor {

class RigController : public eng::Component {
public:
    // --- set in the scene
    std::string enigma;
    bool isLooping = false;
    std::string animName;
    bool playSound = false;

    // --- found when first enabled
    eng::Ref<eng::SkeletonAnimation> s;
    eng::Ref<EnigmaComponent> e;

    // --- animation events
    void changeAnimation(const std::string& n);
    void changeLoop(int loop);

    void start() override;
    void update() override;

private:
    void play();
    bool warnedNoSound_ = false;
};

}  // namespace Velmor

class RigTransitionObject {
public:
    int indexFinal = 0;
    bool EnigmaCondition = false;
    bool noCondition = false;
};

class RigStateObject {
public:
    std::string animationState;
    bool isLooping = false;
    std::vector<RigTransitionObject> transitions;
};
