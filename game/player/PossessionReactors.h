#pragma once
// Small components that fit single objects to possession and to the
// ghost's powers.
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"

namespace eng {
class Collider2D;
class SpriteRenderer;
}  // namespace eng
class PossessorComponent;
class VelmorComponent;

// Inverts the enabled state of every 2D collider on `object`, so that a
// second hit box takes the place of the first.
void swapHitBoxes(eng::GameObject& object);

// Holds an object lying in a container on temporary sorting settings until
// it becomes possessable.
class ObjectInContainerComponent : public eng::Component {
public:
    static inline const std::string LAYER = "Character";
    std::string tempoLayer;
    int tempoOrderSprite = 0;
    int tempoOrderGlow = 0;

    void start() override;
    void update() override;

private:
    void restore();
    std::string layer;
    int orderSprite = 0, orderGlow = 0;
    eng::Ref<eng::SpriteRenderer> glow, objSprite;
    eng::Ref<VelmorComponent> gc;
};

// Shows a piece of scenery, and swaps its hit boxes, only to a ghost with
// the passer power (carrying the required object when one is named).
class showSpritePasserComponent : public eng::Component {
public:
    std::string objNameReq;
    eng::Ref<eng::GameObject> ferrymanSprite;
    bool changeHitBox = false;

    void start() override;
    void update() override;

private:
    eng::Ref<eng::GameObject> player;
    eng::Ref<eng::SpriteRenderer> renderer;
    bool boxVisionOn = false;
};

// Fades a piece of scenery in, and swaps its hit boxes, only for a ghost
// with the vision power carrying the required object (with none required,
// for any ghost with vision).
class showSpriteVisionComponent : public eng::Component {
public:
    std::string objNameReq;
    std::shared_ptr<eng::Sprite> endSprite;
    bool changeHitBox = false;

    void start() override;
    void update() override;

private:
    eng::Ref<eng::GameObject> player;
    eng::Ref<eng::SpriteRenderer> renderer;
    bool boxVisionOn = false;
};

// Its collider is on exactly while the ghost carries something.
class DisableColliderIfPossessing : public eng::Component {
public:
    void start() override;
    void update() override;

private:
    eng::Ref<eng::Collider2D> collider2d;
    eng::Ref<PossessorComponent> possessor;
};

// A second after start, moves an object that cannot be possessed under the
// object named `parent`.
class ChangeObjectParentIfNotPossessible : public eng::Component {
public:
    std::string parent;
    void start() override;

private:
    eng::Routine moveUnderParent();
};

// Turns a possessable object's physics off in one room; also pins the toy
// of the aviary to the door it lies on.
class PossesibleDisabler : public eng::Component {
public:
    std::string disableInRoom;
    void start() override;
    void update() override;
};

// Keeps a torch's body simulated.
class forTorch : public eng::Component {
public:
    void update() override;
};
