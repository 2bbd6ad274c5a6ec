#pragma once
// The radio: turning the knob (potarComponent) by dragging around it moves
// the needle along the scale; the nearer the needle comes to the station,
// the quieter the static and the louder the voice. The needle
// (pointerComponent, a trigger) tells the game, which must be the object
// "miniGameRadio", when it enters or leaves the station zone (tagged
// "MiniGameLocation"); holding the pointer down with the needle in the zone
// for more than a second wins.
//
// penduleComponent is a piece of the mini-games beside it: a pendulum that
// follows the pointer and swings while it hangs over one of its good places.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/minigames/MiniGameComponent.h"

class potarComponent : public eng::Component {
public:
    // Four points around the knob, right, bottom, left and top, as offsets
    // from the knob's centre: they bound the quarters in which a drag turns
    // it. Given from the centre, they follow the game to wherever the
    // camera shows it.
    std::vector<eng::Vec3> sectors;
    // The needle, and its left and right limits.
    eng::Ref<eng::GameObject> pointer;
    eng::Ref<eng::GameObject> borderMin;
    eng::Ref<eng::GameObject> borderMax;
    // The pointer's position at the last drag.
    eng::Vec3 lastMousePosition;
    // The knob ignores drags (the station is found).
    bool blockButton = false;
    // The pointer is pressed, anywhere.
    bool mouseDown = false;

    // Degrees the knob turns per second of drag, and units the needle moves.
    static constexpr float kTurnSpeed = 500;
    static constexpr float kNeedleSpeed = 2;

    void start() override;
    void onDestroy() override;
    // One step of the needle: 1 to the right, 0 to the left, up to its
    // limit (which it may pass by one step).
    void movePointer(int dir);
    // The drag at the pointer's position `at`: +1 clockwise, -1
    // counter-clockwise, 0 when the movement turns nothing.
    int senseOf(eng::Vec3 at) const;

    // A drag on the knob with the pointer now at `at`.
    void drag(eng::Vec3 at);
    // Where the pointer is in the world.
    eng::Vec3 pointerPosition() const;

private:
    bool hooked_ = false;
};

class pointerComponent : public eng::Component {
public:
    static constexpr const char* kGameName = "miniGameRadio";
    static constexpr const char* kZoneTag = "MiniGameLocation";

    void onTriggerEnter2D(eng::Collider2D* other) override;
    void onTriggerExit2D(eng::Collider2D* other) override;

private:
    void tell(eng::Collider2D* other, bool ok);
};

class MiniGameRadio : public MiniGameComponent {
public:
    eng::Ref<potarComponent> button;
    eng::Ref<eng::GameObject> pointer;
    eng::Ref<eng::GameObject> correctZone;
    eng::Ref<eng::GameObject> noiseObject;
    eng::Ref<eng::GameObject> voiceObject;
    eng::Ref<eng::AudioSource> noise;
    eng::Ref<eng::AudioSource> voice;
    // Full volume of both: the sound-effects setting.
    float maxVolume = 0;
    bool messageDisplayed = false;
    // How long the needle has been held in the zone.
    float timer = 0;

    // The hold that wins.
    static constexpr float kHold = 1;

    void start() override;
    void update() override;
    // The needle is in the station zone, or not.
    void setOk(bool ok);

private:
    // The needle's distance to the station.
    float distance() const;
};

class penduleComponent : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> goodPlaces;
    // The swing's sense, +1 or -1.
    int direction = 1;
    // Time since the swing last changed sense.
    float timer = 0;
    // The swinging part: the first child.
    eng::Ref<eng::GameObject> child;

    static constexpr float kNear = 0.5f;
    static constexpr float kSwingStep = 0.25f;
    static constexpr float kSwingHalf = 0.2f;

    void start() override;
    void update() override;
};
