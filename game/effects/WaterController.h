#pragma once
// A stretch of open water whose surface is a row of damped springs. Bodies
// that fall in and the ghost's sprite passing through push the nearest node
// and throw a splash; the surface is drawn as a line along the nodes over a
// strip of four-cornered meshes down to the water's floor.
//
// The controller's object stands at the room's origin: the nodes, the line
// and the segment meshes are in world units.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneLoader.h"

class WaterController : public eng::Component {
public:
    static constexpr float springconstant = 0.02f;
    static constexpr float damping = 0.04f;
    static constexpr float spread = 0.05f;
    static constexpr float z = -1;
    // Nodes per world unit of width.
    static constexpr int kNodesPerUnit = 5;
    static constexpr int kSpreadPasses = 8;
    // Each segment reaches this far over its right neighbour: a rasteriser
    // may leave a pixel uncovered between two strips that only touch.
    static constexpr float kSeamOverlap = 0.02f;
    // A surface whose every node is this close to rest, and this slow, is
    // set still: its last ripples are far under a pixel, and a surface that
    // keeps moving by them has its room drawn again every frame.
    static constexpr float kRestTolerance = 0.001f;

    // Where the water lies, given to SpawnWater when the controller is first
    // enabled: its left edge, width, surface and floor.
    float Left = -6.692f;
    float Width = 20;
    float Top = -3.523f;
    float Bottom = -4.523f;

    eng::Ref<eng::LineRenderer> Body;
    std::vector<float> xpositions;
    std::vector<float> ypositions;
    std::vector<float> velocities;
    std::vector<float> accelerations;
    std::vector<eng::Ref<eng::GameObject>> meshobjects;
    std::vector<eng::Ref<eng::GameObject>> colliders;
    // The renderer that holds each segment's mesh.
    std::vector<eng::Ref<eng::MeshRenderer>> meshes;
    // A particle effect thrown where something falls in.
    std::shared_ptr<eng::PrefabAsset> splash;
    // The colour of the surface line.
    eng::Color mat = eng::Color::white();
    // One segment of the water body, with a mesh renderer; a plain mesh
    // renderer in the line's colour when the scene gives none.
    std::shared_ptr<eng::PrefabAsset> watermesh;
    float baseheight = 0;
    float bottom = 0;

    void SpawnWater(float left, float width, float top, float bottomY);
    // Adds `velocity` to the node nearest to `xpos` and splashes there;
    // nothing when `xpos` is off the surface.
    void Splash(float xpos, float velocity);
    void UpdateMeshes();
    // One spring step, as every physics step runs it.
    void stepSprings();

    int nodeCount() const { return int(xpositions.size()); }

    void onEnable() override;
    void fixedUpdate() override;

private:
    void settleIfStill();
    bool spawned_ = false;
    // Kept from step to step, so that a step allocates nothing.
    std::vector<float> leftDeltas_;
    std::vector<float> rightDeltas_;
};

// The trigger of one segment: asks its parent's controller for a splash
// when the ghost's sprite or a body enters.
class WaterDetector : public eng::Component {
public:
    void onEnable() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;
};
