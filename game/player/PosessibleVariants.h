#pragma once
// Possessable objects that change single steps of possession: the heavy
// object only a strong ghost can carry, the rooted branch a strong ghost
// pulls loose, the object that makes another and hands it to the ghost, and
// the shrine that grants a power.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Routine.h"
#include "game/core/Achievement.h"
#include "game/player/PosessibleComponent.h"

class MessageBoxComponent;
class VelmorComponent;

// A weak ghost enters it, stays motionless half a second and is thrown out
// with a message.
class BigPosessibleComponent : public PosessibleComponent {
public:
    // Shown once a weak ghost has been thrown out.
    std::string idMessageSoulLess;
    // Shown after possession (it becomes idMess).
    std::string idMessageSoul;

    // The strongSoul power of the ghost tagged "Player".
    bool GhostieIsStrong() const;

    void RunPosses() override;

protected:
    eng::Routine ejectWeakGhost();
};

// A rooted branch: a weak ghost cannot move it; a strong one tears it out by
// pulling the cursor away, which solves `enigmaBranchOut`.
class PosessibleBranchComponent : public BigPosessibleComponent {
public:
    static constexpr const char* kLockKey = "BranchComponent";
    // Where a weak ghost's branch is held.
    static constexpr eng::Vec3 kHeldPosition{-4.187f, 1.389f, -4};

    float removeBranchDistance = 6.9f;
    eng::Vec3 originPosition{-4.187f, 1.665f, -4};
    // Solved when torn out; also the name of the object carrying that enigma.
    std::string enigmaBranchOut;

    // Takes (true) or releases (false) the object and portal locks of the branch.
    void CheckDisableStuffAround(bool state);
    bool HoldsStuffAround() const { return disableStuffAround; }
    bool GoDistance() const { return goDistance; }

    void directUnpossess() override;
    void start() override;
    void update() override;
    // Destroyed by other code while it holds the ghost: the ghost and the
    // room's objects and portals are let go.
    void onDestroy() override;

protected:
    void PreUpdateRoutine() override;
    void EndAnimPossess() override;
    void EndAnimUnpossess() override;
    eng::Routine DelayGoDistance();

private:
    bool branchOutSolved() const;
    void freeGhost();

    bool goDistance = false;
    eng::Ref<VelmorComponent> velmor;
    bool disableStuffAround = false;
};

// Possessing it solves its enigma, makes an object from a template and
// hands that one to the ghost.
class PosesCreateObjComponent : public PosessibleComponent {
public:
    bool noEnigma = true;
    // Template name under "Assets/Prefabs/graphic/stuff/" of the bundle "common".
    std::string objToInstantiate;
    eng::Vec3 objPosition;

    void RunPosses() override;
};

// The shrine of a power: possessed, it plays its animation, explains the
// power, grants it, solves its enigma, unlocks an achievement and fades away.
// Its words and the description wait while an in-game screen is open, and
// show again when a screen closed them unread: the power is granted only
// once the player has closed its description.
class PosessiblePowerComponent : public PosessibleComponent {
public:
    // The animator bool that starts the shrine's animation.
    std::string triggerName;
    // The power's enigma id (one of the ghost's three power enigmas).
    std::string enigmaName;
    std::string idMessDescriptionPouvoir;
    Achievement achievementUnlocked = Achievement::Vision;

    static constexpr const char* kTutoPower = "tutoPower";
    // Seconds the light, sound and particles take to fade out.
    static constexpr float kFadeSeconds = 3;

    // The description of the power (the shrine's animation calls it by name).
    void showDescPower();
    void FinAnim();
    // Grants the power of `enigma` to `ghost`; false for an unknown id.
    static bool grantPower(GhostieComponent& ghost, const std::string& enigma);

    bool DescriptionShown() const { return isEndingText; }

    // Refused once the power is granted: the shrine only fades away then.
    void RunPosses() override;
    void start() override;
    void update() override;

protected:
    eng::Routine FinishAnim();
    bool descriptionOpen() const;
    // Shows the description on the level's tutorial box.
    void displayDescription();

private:
    eng::Ref<EnigmaComponent> enigma;
    bool boxOn = false;
    bool showMessageOnce = true;
    eng::Ref<MessageBoxComponent> messageBox;
    bool boxOnPower = false;
    bool isEndingText = false;
    bool animStarted_ = false;
    bool finished_ = false;
    // The shrine's words went to its box.
    bool wordsShown_ = false;
    // The description is to be shown (again) once no screen is open.
    bool descPending_ = false;
};
