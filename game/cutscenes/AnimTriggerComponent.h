#pragma once
// A zone that plays the animations below it once: the first time the
// ghost's sprite enters it, it sets the bool `triggerName` on every animator
// on and below its object and records its name as played; each time the
// first of them reaches `endStateName` the bool is set back to false. A zone
// recorded as played is inert from its creation, and a zone with no
// animators below it only keeps its flag.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class Animator;
class Collider2D;
}  // namespace eng

class GameDataManager;

namespace Velmor {

class AnimTriggerComponent : public eng::Component {
public:
    bool isAlreadyTriggered = false;
    std::string endStateName;
    std::string triggerName;
    std::vector<eng::Ref<eng::Animator>> anims;
    ::GameDataManager* manager = nullptr;

    void start() override;
    void update() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;
};

}  // namespace Velmor
