#pragma once
// Hanging cloth (curtains, drapes): its sorting among the 2D layers, the
// ghost pushing it through a sphere that rides on the ghost, and its sway
// that grows as listed enigmas are solved. testMesh is a debugging wobble of
// a mesh, kept out of the rooms.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Cloth.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class GameDataManager;
class GameSingleton;

class clothComponent : public eng::Component {
public:
    // The cloth settles this long before its colliders push it.
    static constexpr float kSettleSeconds = 0.1f;

    std::string sortingLayerName;
    int sortingOrder = 0;
    // A sphere moved onto the ghost, so that the ghost pushes the cloth.
    eng::Ref<eng::GameObject> sphereGhostie;
    eng::Ref<eng::Cloth> cloth;
    // The cloth's colliders, held while they are switched off.
    std::vector<eng::ClothSphereColliderPair> colliders;

    void onEnable() override;
    void update() override;

private:
    eng::Routine GiveCollidersBack();
    // Puts the sphere on the ghost; false while the room has no ghost yet.
    bool rideOnGhost();
    bool enabledOnce_ = false;
    bool riding_ = false;
};

class ClothAccelerationManager : public eng::Component {
public:
    // The random acceleration for 1, 2, ... solved enigmas of `enigmas`.
    std::vector<eng::Vec3> accelerations;
    std::vector<std::string> enigmas;
    // The saved game's holder, found when first enabled.
    eng::Ref<GameSingleton> gameSingleton;
    eng::Ref<eng::Cloth> cloth;

    GameDataManager* gdm() const;
    // How many of `enigmas` the saved game lists as solved.
    int solvedCount() const;

    void onEnable() override;
    void update() override;
};

class testMesh : public eng::Component {
public:
    bool goLeft = true;
    int j = 0;

    void update() override;
};
