#pragma once
// The saw scene: once its enigma is solved, and while the ghost carries an
// object (taken, not still being taken or let go) with no bubble open, the
// scene takes the carried object over. The
// ghost is walked to `initPosition` while the object turns toward
// `initRotation`; then the scene's controller plays on the object, and at the
// end the object is left at its resting tilt, the ghost where the object
// was, and `enigmaToTrigg` solved.
#include "engine/core/Math.h"
#include "game/cutscenes/CutSceneComponent.h"

class EnigmaComponent;
class GhostieComponent;

namespace Velmor {

class CutSceneSawComponent : public CutSceneComponent {
public:
    // The ghost is in place within this distance.
    static constexpr float kInPlace = 0.05f;
    // Below this angle (degrees) the object is not turned any more.
    static constexpr float kTurnTolerance = 1;
    // Below this angle the set-up counts the object as turned.
    static constexpr float kTurned = 2;
    // The object's tilt once the scene is over (degrees about z).
    static constexpr float kRestingTilt = 7.2156f;

    // --- set in the scene (animCutScene is the base's)
    eng::Vec3 initPosition;
    // Euler angles in degrees, each 0 to 360.
    eng::Vec3 initRotation;
    std::string enigmaPrereq;
    eng::Ref<EnigmaComponent> enigmaToTrigg;
    float speed = 0.005f;

    // --- run time (go and isTrigger are the base's)
    eng::Ref<EnigmaComponent> enigma;
    bool isInitPosition = false;
    eng::Ref<eng::GameObject> saw;
    eng::Quat angle;

    static std::vector<CutSceneObject> SawTable();

    // How far apart two sets of Euler angles (degrees) are: the length of
    // the per-axis differences, each the shorter way round (359 and 1 are 2
    // apart, 360 and 0 none).
    static float angleBetween(eng::Vec3 a, eng::Vec3 b);

    void start() override;
    void update() override;

private:
    bool startCondition() const;
    void startScene();
    void setUpStep();
    void endScene();
    GhostieComponent* ghostie() const;
};

}  // namespace Velmor
