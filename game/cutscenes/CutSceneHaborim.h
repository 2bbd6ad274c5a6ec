#pragma once
// The cabinet's scenes in which one demon speaks through three bodies at
// once, a cat, a snake and a woman, each an animated skeleton on its own
// object. The three scenes sit on one object and each is recorded under its
// own `cutsceneName`:
// - cutSceneHaborim1Controller, the first meeting: it starts once its enigma
//   is solved during this visit (or, with no enigma object in the room, once
//   the saved game holds `enigmaPrereq`), with no bubble and no action bar
//   open;
// - CutsceneHaborim2Controller, the second meeting: enabled when one of the
//   three is played, it tests its start two seconds after that;
// - CutsceneHaborymSigilComponent, after the room's mini-game: it runs only
//   while its enigma is solved and no mini-game is open.
// The row's state names the speaker, first match winning: "Cat", "Snake",
// then "Woman" or "All" (the woman speaks for all three); any other row is
// the ghost's. The scene's animator switches the bodies' animations through
// the nine change* events.
//
// The three share the object and so the key of their locks: one never
// starts while another of them runs, or the first to end would hand back
// the other's locks.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/cutscenes/CutSceneComponent.h"

namespace eng {
class SkeletonAnimation;
}
class EnigmaComponent;

namespace Velmor {

class cutSceneHaborim1Controller : public CutSceneComponent {
public:
    static constexpr float kGlideDivisor = 40;
    static constexpr float kInPlace = 0.05f;
    // The room's journal step, recorded at the end of each scene.
    static constexpr const char* kJournalEnigma = "01_38_CABINET-OF-CURIOSITIES-J-";

    // --- set in the scene (animCutScene is the base's)
    eng::Ref<eng::SkeletonAnimation> cat;
    eng::Ref<eng::SkeletonAnimation> snake;
    eng::Ref<eng::SkeletonAnimation> woman;
    eng::Vec3 initPosition;
    eng::Vec3 initPositionCam;
    std::string enigmaPrereq;
    eng::Ref<eng::GameObject> animatorObject;
    std::string cutsceneName;

    // --- run time (go and isTrigger are the base's)
    eng::Ref<EnigmaComponent> enigma;
    bool isInitPosition = false;

    static std::vector<CutSceneObject> FirstMeetingTable();

    // --- animation events
    void changeAnimationCat(const std::string& name);
    void changeAnimationSnake(const std::string& name);
    void changeAnimationWoman(const std::string& name);
    void changeLoopCat(int loop);
    void changeLoopSnake(int loop);
    void changeLoopWoman(int loop);
    void changeTimeScaleCat(float t);
    void changeTimeScaleSnake(float t);
    void changeTimeScaleWoman(float t);

    void start() override;
    void update() override;

    // The scene is under way (started, not ended).
    bool running() const { return go && !isTrigger; }

protected:
    virtual std::vector<CutSceneObject> buildTable() const { return FirstMeetingTable(); }
    // The shared per-frame step.
    void baseStep();
    // The body whose name the state holds; null for the ghost's rows.
    eng::SkeletonAnimation* speakerOf(const std::string& state) const;

private:
    bool startTest();
    void begin();
    void speak(const CutSceneObject& row);
    void end();
    // Another scene of this object runs.
    bool siblingRuns() const;
    bool warnedNoBody_ = false;
};

class CutsceneHaborim2Controller : public cutSceneHaborim1Controller {
public:
    // Seconds enabled so far, and the wait before the start is tested.
    float timer = 0;
    float startDelay = 2;

    static std::vector<CutSceneObject> SecondMeetingTable();

    void update() override;

protected:
    std::vector<CutSceneObject> buildTable() const override { return SecondMeetingTable(); }
};

class CutsceneHaborymSigilComponent : public cutSceneHaborim1Controller {
public:
    static std::vector<CutSceneObject> SigilTable();

    void update() override;

protected:
    std::vector<CutSceneObject> buildTable() const override { return SigilTable(); }
};

}  // namespace Velmor
