#pragma once
// A door: a door leaf, a gate, a trapdoor, a moving block that opens when one
// enigma is solved and may close again when a second one is. Open, it shows
// its open look, stops blocking the paths of a carrying ghost (physics layer
// 0; closed it is on layer 8, and the path grid is scanned again after every
// change) and lets carried objects through the portal behind it. The ghost
// alone floats through either way: the portal stays clickable.
//
// Entering the room, the door takes at once the state that the saved enigmas
// give it, without animation: the open look after 0.1 s, the animator's
// controller removed. Solved during the visit, the door plays its animator's
// switch "open" or "close" instead.
//
// During the visit the door changes only when its enigmas call for another
// state than the one it is in, and a solved close enigma wins over the open
// one: a door whose close enigma is solved while the open one's fresh solve
// is still marked stays closed, rather than opening and closing every frame.
//
// Without a running game (no "LevelHelper") only the enigma objects of the
// room count: there is no saved list to read.
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/enigmas/EnigmaWatch.h"

class EnigmaComponent;
class PortalComponent;

class DoorComponent : public eng::Component {
public:
    // The physics layers of an open and of a closed door.
    static constexpr int kOpenLayer = 0, kClosedLayer = 8;
    // The delay of the restored look.
    static constexpr float kRestoreDelay = 0.1f;

    // Solving it opens the door; empty: none.
    std::string enigmaName;
    // Solving it closes the door; empty: none.
    std::string enigmaCloseName;
    // The portal behind the door; may be empty.
    eng::Ref<eng::GameObject> portal;
    // The looks of the restored door.
    std::shared_ptr<eng::Sprite> spriteOpen;
    std::shared_ptr<eng::Sprite> spriteClose;
    // Sound names: "Assets/sounds/<name>.wav" of the bundle "sounds".
    std::string soundDoorOpenPath;
    std::string soundDoorClosePath;
    // Installed when the door closes (or opens) during the visit; an empty
    // one keeps the current controller.
    std::shared_ptr<eng::AnimatorController> animatorClose;
    std::shared_ptr<eng::AnimatorController> animatorOpen;
    // A door restored open also moves to endPosition and turns to endRotation.
    bool setObjectToPositionIfEnigmaTrigg = false;
    eng::Vec3 endPosition;
    // Euler angles in degrees.
    eng::Vec3 endRotation;
    // The door keeps its layer, tag and collider state.
    bool dontChangeTagAndLayer = false;
    bool open = false;

    eng::Ref<eng::Animator> anim;
    Velmor::GameDataLink manager;
    eng::Ref<eng::GameObject> enigma;
    eng::Ref<eng::GameObject> enigmaClose;
    eng::Ref<EnigmaComponent> enigmaComponent;
    eng::Ref<EnigmaComponent> enigmaCloseComponent;
    eng::Ref<PortalComponent> portalComponent;
    eng::Ref<eng::BoxCollider2D> portalCollider;
    eng::Ref<eng::AudioSource> audioSource;
    eng::Ref<eng::SpriteRenderer> sprite;
    eng::Ref<eng::Collider2D> collider2d;

    // The restore steps of the room's entry.
    void checkDoorOpen();
    void checkDoorClose();
    void Close();

    // Animation events of the door's clips.
    void playOpenSound();
    void startOpenSound();
    void stopSound();
    void playCloseSound();

    // Shows `s` after kRestoreDelay, the animator held meanwhile.
    eng::Routine ChangeSpriteDelayed(std::shared_ptr<eng::Sprite> s);
    // Moves the door to endPosition and endRotation after kRestoreDelay.
    eng::Routine LoadRotation();

    void start() override;
    void update() override;

private:
    // The enigma object of that name in the room and its enigma, or empties.
    static void lookUp(const std::string& name, eng::Ref<eng::GameObject>& object, eng::Ref<EnigmaComponent>& component);
    void openDuringVisit();
    void closeDuringVisit();
    // The portal behind the door lets carried objects through or not; its
    // collider is on either way.
    void setPortalPassable(bool passable);
    void playSound(const std::string& name);
};
