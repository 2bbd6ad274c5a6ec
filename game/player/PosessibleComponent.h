#pragma once
// An object the ghost can possess and carry, on the root object (tagged
// "Posessible") of every possessable object. It runs the possession and
// release animations, switches the object's layers, body and collider for
// each phase, takes and releases the caller-keyed locks they need, tilts the
// carried object against its way, plays its collision sounds, brings it back
// inside the room, and shows its first-possession tutorial and its message.
//
// Phases: free -> possessing (animPossess, about 2 s) -> ending
// (finAnimPossess, one frame) -> carried -> releasing (animUnPossess) ->
// ending (finAnimUnPossess, one frame) -> free; directPossess and
// directUnpossess skip the animations. Locks, each keyed by the object's key:
// possessing holds the object and portal locks and scrolling; releasing
// holds player control (from RemovePossessor to its end), the object and
// portal locks and scrolling.
//
// Scene contract: a 2D rigid body, a VelmorComponent, a sprite renderer on
// the object itself (its bounds size the path-finding margin), children
// "ObjSprite" and "Glow" with sprite renderers ("Glow" with a collider and a
// glowEffectComponent, on physics layer 23 while free and 18 while carried),
// optionally "PossesEffect", and an audio source for collision sounds. The
// room provides "_controller", "bottomLeft", "topRight", "Stuff" and "AStar".
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class AudioSource;
class BoxCollider2D;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace eng
class EnigmaComponent;
class GameSingleton;
class GhostieComponent;
class LevelInfo;
class PossessorComponent;

class PosessibleComponent : public eng::Component {
public:
    // The object's material, for its collision sounds. The names of 0 to 9
    // are also the prefixes of their sound files.
    enum class ObjectMaterialSound : int32_t {
        Book = 0,
        Metal = 1,
        Plastic = 2,
        Rock = 3,
        Key = 4,
        Amulet = 5,
        ScrewDriver = 6,
        Small = 7,
        Stick = 8,
        Tin = 9,
        None = 10,  // silent
    };

    // The first-possession tutorial: its text key (the second in pad play,
    // which lets go by a key, not by a double tap) and its name among the
    // played cut-scenes.
    static inline std::string idMessDescriptionPosessible = "tuto_possess1";
    static inline std::string idMessDescriptionPosessiblePad = "tuto_possess1_pad";
    static constexpr const char* kTutoName = "tutoPosessible";
    // Physics layers of the glow child: carried and free.
    static constexpr int kGlowLayerCarried = 18;
    static constexpr int kGlowLayerFree = 23;
    // Each component of the body's velocity stays within this.
    static constexpr float kMaxSpeed = 8;
    // Seconds between two collision sounds at least.
    static constexpr float kSoundInterval = 0.5f;

    // The phase flags: running, and ended but not yet finished off.
    bool animPossess = false;
    bool finAnimPossess = false;
    bool animUnPossess = false;
    bool finAnimUnPossess = false;
    // The animation scale; the room's ghost scale at creation.
    float echelle = 1;
    // Shown after possession, or instead of it when it is blocked.
    std::string idMess;
    bool disableMessIfPossesUnblocked = false;
    // Possession is refused and idMess shown instead.
    bool possesBlocked = false;
    // The hover component does not offer Possess.
    bool possesDisabled = false;
    // Solving it lifts possesBlocked and possesDisabled.
    std::string nomEnigmaPrereq;
    // The glow is not brought to the front every little while.
    bool disablePutGlowInFront = false;
    // Solved when the object is possessed.
    eng::Ref<EnigmaComponent> journalEnigmaOnPossess;
    ObjectMaterialSound materialSound = ObjectMaterialSound::Book;
    // Possessing it with the vision power reveals the room's "Vision" sprite.
    bool isVisionable = false;

    // --- the operations other parts call
    // The possessor carrying the object, or null. The setter only stores it
    // (the level singleton sets it before directPossess).
    PossessorComponent* Possessor() const;
    void setPossessor(PossessorComponent* p);

    // The Possess command. A blocked object shows its message; the object
    // already carried is let go of at once; the ghost flies into a free one.
    virtual void RunPosses();
    // Lets go without animation.
    virtual void directUnpossess();
    // Starts the release animation (nothing during the possession animation).
    void RemovePossessor() { RemovePossessor(false); }
    virtual void RemovePossessor(bool isKinematic);
    // Takes the object up again without animation; the possessor must be set.
    virtual void directPossess();
    // The object and portal locks under the object's key: 0 takes, 1 releases.
    void enableDisable(int mode);
    // The object's audio source, found on first use (null without one).
    eng::AudioSource* Audio();

    void TestIsInside();
    void TestEnigmaPrereq();
    void TestIsVisionable();
    void PutGlowOnFront();
    void PlayAnimPossess();
    void PlayAnimUnpossess();
    // The clip for landing on `surface` (a ground's surface text, "WOOD"),
    // from the bundle "sounds", on the object's audio source.
    void PlayCollisionSound(const std::string& surface);
    // The clip path of the object's material on `surface`; empty when
    // nothing plays.
    std::string collisionClipPath(const std::string& surface) const;

    eng::Rigidbody2D* Body() const;
    // The key of the object's own locks.
    std::string lockKey() const;
    // The zone of the room the object lies in, or an empty box.
    const eng::Bounds& Zone() const { return portal; }
    float TargetAngle() const { return targetAngle; }
    // The tutorial box that showed the first-possession tutorial, or null.
    eng::Component* TutoBox() const;

    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;

protected:
    virtual void PreUpdateRoutine() {}
    virtual void HandleRotation();
    virtual void PlayAnimations();
    virtual void EndAnimPossess();
    virtual void EndAnimUnpossess();
    eng::Routine delayVelmorKinematic();

    // The object's own collider (the first on the object), on or off.
    void setOwnColliderEnabled(bool on);
    // Sorting layer of the "ObjSprite" renderer and the "Glow" sprite.
    void setSpriteLayers(const char* layer);
    void setGlowLayer(int layer);
    // The room's ghost scale (1 without room settings).
    float roomScale() const;
    GhostieComponent* Ghost() const;

    eng::Ref<PossessorComponent> possessor;
    std::string objectSoundPath = "sounds/Sounds FX/Interactions/";
    eng::Ref<GameSingleton> gameSingleton;
    eng::Ref<eng::SpriteRenderer> visionSprite;
    float visionAlpha = 0.058f;
    eng::Ref<eng::GameObject> glowObject;
    eng::Ref<eng::GameObject> possesEffectObject;
    float timerSound = 0;
    bool isFadeInPossesEffect = false;
    eng::Ref<eng::GameObject> topRight, bottomLeft;
    eng::Ref<eng::GameObject> objSprite;
    eng::Ref<eng::SpriteRenderer> objSpriteRenderer;
    float lastGlowTest = 0;
    eng::Ref<GhostieComponent> ghost;
    bool movementBlocked = false;
    eng::Ref<LevelInfo> controller;
    bool hasABox = false;
    eng::Bounds portal;
    float velocityTMO = 0, velocityTMT = 0, targetAngle = 0;
    eng::Ref<eng::Rigidbody2D> body;
    eng::Ref<eng::AudioSource> _audio;
    eng::Ref<eng::GameObject> ghostie;
    eng::Ref<eng::Component> tutoBox;
    float lastX = 0, lastXX = 0;

private:
    // The box collider given at start to an object without one of its own.
    eng::Ref<eng::BoxCollider2D> zoneBox_;

    eng::SpriteRenderer* glowSprite() const;
    eng::SpriteRenderer* possesEffectSprite() const;
    void zoneCollider();
    void findRoomObjects();
};
