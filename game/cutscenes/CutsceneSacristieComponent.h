#pragma once
// The sacristy's priest scene and the attic's spirit: the priest scene of
// CutSceneTower.h with three differences. The start waits until both the
// object and the portal locks are granted (another holder's frozen objects
// hold it back a frame at a time), the camera first glides to
// `initPosition`, and the character stays in the room once the scene is
// over. The enigma object is the one named `enigmaPrereq` (the attic's: whose
// name contains it); a room without it never starts the scene.
#include "game/cutscenes/CutSceneTower.h"

namespace Velmor {

class CutsceneSacristieComponent : public CutSceneTower {
public:
    // The glide's divisor: each frame covers one 40th of the rest.
    static constexpr float kGlideDivisor = 40;

    // Where the camera glides before the character acts.
    eng::Vec3 initPosition;

protected:
    const char* firstState() const override { return "priestSacristie1"; }
    bool enigmaByContains() const override { return false; }
    bool enigmaFromSave() const override { return false; }
    bool takeStart() override;
    bool locksBeforeSpawn() const override { return true; }
    bool setUp() override;
    bool keepsCharacter() const override { return true; }
};

class CutSceneGrenierComponent : public CutsceneSacristieComponent {
protected:
    const char* firstState() const override { return "spiritGrenier"; }
    bool enigmaByContains() const override { return true; }
};

}  // namespace Velmor
