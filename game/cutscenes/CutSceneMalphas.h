#pragma once
// The scenes in which the demon talks with the ghost: the staircase meeting
// (the base class), the short line before it, the tower's ground floor, the
// statue room and the red ivy of the caves.
//
// A scene waits for its enigma to be solved with no bubble open (or, for the
// tower and the statues, for the ghost's sprite to enter its zone), then
// takes the scroll, object and portal locks under its scene key, brings the
// black bands in, walks the ghost to `initPosition` and glides the camera to
// `initPositionCam`. Once both are there (at once with `directLaunch`) the
// rows of its table speak in turn: a row whose state holds "Malphas" is the
// demon's, at his "DialogPosition" child ("MalphasLaugh": with his laugh),
// any other row is the ghost's. At the end the scene is saved as played and
// everything it took is given back.
//
// The pre-intro (CutsceneMalphasDinerIntro) is a single line of the ghost's;
// it leaves the bands in and solves `enigmaToActivate`, which is what starts
// the staircase meeting after it.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/cutscenes/CutSceneComponent.h"

class EnigmaComponent;
class GhostieComponent;

namespace Velmor {

class CutSceneMalphas : public CutSceneComponent {
public:
    // The glide's divisor: each frame covers one 40th of the rest.
    static constexpr float kGlideDivisor = 40;
    // The ghost and the camera are in place within this distance.
    static constexpr float kInPlace = 0.05f;
    // The ghost has reached its target within this distance.
    static constexpr float kAtTarget = 0.01f;
    static constexpr const char* kSceneAnimator = "AnimCutSceneMalphas";
    static constexpr const char* kDialogPosition = "DialogPosition";

    // --- set in the scene (animCutScene is the base's)
    eng::Vec3 initPosition;
    eng::Vec3 initPositionCam;
    std::string enigmaPrereq;
    eng::Ref<eng::GameObject> animatorObject;
    bool replaceAnimator = false;
    float speed = 1;
    bool directLaunch = false;
    eng::Vec3 AnimatorStartPosition;

    // --- run time (go and isTrigger are the base's)
    eng::Ref<EnigmaComponent> enigma;
    bool isInitPosition = false;
    eng::Ref<eng::GameObject> Malphas;
    // The demon's "DialogPosition", found with him.
    eng::Ref<eng::Transform> dialogPosition;

    // The staircase meeting's table.
    static std::vector<CutSceneObject> StaircaseTable();

    // The creation step: the scene's own start (the ghost and the room's
    // enigmas exist only once the room is set up).
    void start() override;
    void update() override;
    // One frame of a running scene.
    virtual void doCutscene();

protected:
    // The class's table, built when the scene has not been played.
    virtual std::vector<CutSceneObject> buildTable() const { return StaircaseTable(); }
    // What a played scene does at creation beyond its flag.
    virtual void onPlayedAtCreation() {}
    // Whether the scene speaks with the demon (and so looks him up).
    virtual bool hasDemon() const { return true; }
    // Whether `replaceAnimator` applies to the start on the enigma.
    virtual bool movesAnimatorAtStart() const { return true; }

    // The start on the solved enigma, shared with the red ivy: true when the
    // scene started this frame.
    bool startOnEnigma();
    // The locks, the bubble maker and the bands: the last step of every start.
    void takeLocksAndBands();
    // The ghost's controller, when there is a ghost.
    GhostieComponent* ghostie() const;
    // The ghost goes under the object that carries the scene's animation.
    void parentGhostToSceneAnimator() { parentGhostTo(kSceneAnimator); }
    void parentGhostTo(const char* carrierName);
    // Control to the scene: the control lock, no letting go, straight walks ended.
    void takeControl();
    // One frame of the rows; the current row speaks by the speaker rule. True at the end.
    bool speakerRuleStep();
    // The current row speaks as the demon or the ghost by its state's name.
    virtual void speak(const CutSceneObject& row);
    // The base's glide: clamped, by `speed`; done when both the ghost and the camera are in place.
    void glideClamped();
    // The glide of the red ivy and the final scene: neither clamp nor speed;
    // done when the ghost is in place.
    void glideFree();
    float ghostDistanceToInit() const;
    // Malphas and his "DialogPosition".
    void findDemon();

    struct EndOptions {
        bool unparent = true;
        bool destroyAnimator = true;
        bool stopBands = true;
    };
    void endScene(const EndOptions& o);

private:
    bool warnedNoDemon_ = false;
};

// The tower's ground floor: started by the ghost's sprite entering the zone;
// the ghost rides the scene's animation object.
class CutsceneMalphasChurchComponent : public CutSceneMalphas {
public:
    static std::vector<CutSceneObject> TowerTable();

    void update() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;

protected:
    std::vector<CutSceneObject> buildTable() const override { return TowerTable(); }
    void onPlayedAtCreation() override;
};

// The line before the staircase meeting.
class CutsceneMalphasDinerIntro : public CutsceneMalphasChurchComponent {
public:
    // Solved when the line has been read.
    eng::Ref<EnigmaComponent> enigmaToActivate;

    static std::vector<CutSceneObject> PreIntroTable();

    void onTriggerEnter2D(eng::Collider2D* other) override;
    void doCutscene() override;

protected:
    std::vector<CutSceneObject> buildTable() const override { return PreIntroTable(); }
    void onPlayedAtCreation() override;
};

// The statue room: the tower's start, its own table.
class CutsceneMalphasStatues : public CutsceneMalphasChurchComponent {
public:
    static std::vector<CutSceneObject> StatuesTable();

protected:
    std::vector<CutSceneObject> buildTable() const override { return StatuesTable(); }
    void onPlayedAtCreation() override {}
};

// The red ivy of the caves: the ghost alone; its object carries a skeleton.
class CutsceneRedIvyComponent : public CutSceneMalphas {
public:
    static std::vector<CutSceneObject> RedIvyTable();

    void doCutscene() override;

protected:
    std::vector<CutSceneObject> buildTable() const override { return RedIvyTable(); }
    void onPlayedAtCreation() override;
    bool hasDemon() const override { return false; }
    bool movesAnimatorAtStart() const override { return false; }
};

}  // namespace Velmor
