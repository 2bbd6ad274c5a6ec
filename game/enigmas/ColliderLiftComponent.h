#pragma once
// The cabin trigger of a lift: keeps the lift's list of the free objects
// standing in the cabin (their glow child on the free layer). An object the
// ghost carries is drawn in front and left out; one that leaves the cabin is
// dropped from the list 0.2 s later, each object on its own delay.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class ActionLiftComponent;

class ColliderLiftComponent : public eng::Component {
public:
    // The object carrying the lift's action.
    eng::Ref<eng::GameObject> lift;
    eng::Ref<ActionLiftComponent> actionLift;

    static constexpr float kRemoveDelay = 0.2f;

    // Drops `go` from the lift's list after the delay.
    eng::Routine RemoveDelayed(eng::Ref<eng::GameObject> go);

    void start() override;
    void onTriggerStay2D(eng::Collider2D* other) override;
    void onTriggerExit2D(eng::Collider2D* other) override;

private:
    // The possessable object whose glow `other` is, or null.
    static eng::GameObject* objectOf(eng::Collider2D* other);
    ActionLiftComponent* action();
    // The objects whose delayed removal is under way.
    std::vector<eng::Ref<eng::GameObject>> leaving_;
};
