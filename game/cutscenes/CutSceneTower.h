#pragma once
// The priest's scenes: a character who is not in the room comes in once an
// enigma is solved. The scene makes him from his template, adds an animator
// that plays the scene's controller on him (his template's animation events
// glide the camera through his AnimatorTravellingComponent), and removes him
// once the controller has passed to "End". The scenes show no lines.
//
// CutSceneTower watches the last enigma object whose name contains
// `enigmaPrereq`, or, when the room has none, the saved game; it starts as
// soon as the enigma is solved and no bubble is open. The tower's other
// floors, the tunnel and the manor's entrance differ only in their first
// state.
//
// CutsceneSacristieComponent (CutsceneSacristieComponent.h) waits for its
// locks, glides the camera to a start point first, and leaves the character
// in the room.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/cutscenes/CutSceneComponent.h"

namespace eng {
struct PrefabAsset;
}

class EnigmaComponent;
class GhostieComponent;

namespace Velmor {

class CutSceneTower : public CutSceneComponent {
public:
    // --- set in the scene (animCutScene is the base's)
    std::string enigmaPrereq;
    std::shared_ptr<eng::PrefabAsset> priestPrefab;
    eng::Vec3 CameraFinAnimPos;

    // --- run time (go and isTrigger are the base's)
    eng::Ref<EnigmaComponent> enigma;
    bool isInitPosition = false;
    eng::Ref<eng::GameObject> priest;
    bool enigmaOk = false;

    // The two rows: `first` while the character acts, then "End".
    static std::vector<CutSceneObject> PriestTable(const std::string& first);

    void start() override;
    void update() override;

protected:
    // The state the character acts in.
    virtual const char* firstState() const { return "priestTower1"; }
    // The enigma object is matched by a name containing `enigmaPrereq`
    // (true) or equal to it.
    virtual bool enigmaByContains() const { return true; }
    // Without an enigma object, the saved game tells whether it is solved.
    virtual bool enigmaFromSave() const { return true; }
    // Whether the scene may start this frame.
    virtual bool startCondition();
    // Takes what the start takes; false when the start waits for another frame.
    virtual bool takeStart();
    // One frame of the set-up before the controller plays; true once done.
    virtual bool setUp() { return true; }
    // The object and portal locks were taken by takeStart().
    virtual bool locksBeforeSpawn() const { return false; }
    // The character stays in the room at the end.
    virtual bool keepsCharacter() const { return false; }

    // The character, his animator, the ghost stopped where it goes.
    void spawnCharacter();
    void runScene();
    void endScene();
    GhostieComponent* ghostie() const;
};

// The tower's lower floor.
class CutSceneSSTowerComponent : public CutSceneTower {
protected:
    const char* firstState() const override { return "priestSS1"; }
};

// The tunnel.
class CutSceneTunnelComponent : public CutSceneTower {
protected:
    const char* firstState() const override { return "priestTunnel1"; }
};

// The manor's entrance: the father walks in.
class CutSceneEntreeMaison : public CutSceneTower {
protected:
    const char* firstState() const override { return "fatherMovement"; }
};

}  // namespace Velmor
