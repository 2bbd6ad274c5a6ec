#pragma once
// The attic's cat scene, played by the engine's animator on the scene object
// rather than by a state table. The object carries the animator, the two
// part components and a child "cat" whose skeleton a RigController drives.
//
// RigAnimatorFunctionController: what the animation events may do: change
// the cat's animation and looping, move the bands, put the ghost on another
// sorting layer or order, solve an enigma.
//
// RigAnimatorCatAtticController: starts once `EnigmaNameGo` is solved with
// no action bar or bubble open and `cutsceneName` not yet played; with
// `isCutscene` it locks the game and shows the bands until the animator
// reaches `AnimatorLastState`, else it is recorded as played at its start.
// At the last state it solves `EnigmaToTriggerAtTheEnd` and says
// `messageEnd`. An event may glide the camera toward `cameraEndPosition`.
//
// RigAnimatorCatFirstPartComponent plays the scene once, parks the cat at
// `endPosition` and hands over to the (disabled) last part, which sets the
// cat's end pose (faded, looping `endAnim`, mirrored with `flipAtEnd`) and
// removes itself; on later visits both go straight to that pose.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class Animator;
class AnimatorController;
}  // namespace eng
class EnigmaComponent;
class GameDataManager;

namespace Velmor {

class RigAnimatorFunctionController : public eng::Component {
public:
    // --- animation events
    void changeAnimation(const std::string& name);
    void changeLoop(int loop);
    void startBlackBar();
    void stopBlackBar();
    void changeGhostieLayer(const std::string& layer);
    void changeGhostieOrderLayer(int order);
    void ActiveEnigma(const std::string& name);

protected:
    void setBands(bool in);
};

class RigAnimatorCatAtticController : public RigAnimatorFunctionController {
public:
    static constexpr float kGlideDivisor = 80;

    // --- set in the scene
    std::string EnigmaNameGo;
    std::string boolGoName;
    std::string AnimatorLastState;
    std::string EnigmaToTriggerAtTheEnd;
    std::string messageEnd;
    std::string cutsceneName;
    eng::Vec3 cameraEndPosition;
    bool isCutscene = true;
    bool TravelingCamera = false;

    // --- run time
    eng::Ref<eng::Animator> animator;
    eng::Ref<EnigmaComponent> enigmaGo;
    eng::Ref<EnigmaComponent> enigmaEnd;
    bool isEnd = false;
    eng::Ref<eng::GameObject> player;
    bool go = false;
    ::GameDataManager* gdm = nullptr;

    // --- animation events
    void startTraveling(int start);

    void blockunblockGame(bool block);
    std::string sceneKey() const;

    void start() override;
    void update() override;

protected:
    // `cutsceneName` is in the played list (exactly).
    bool played() const;
};

class RigAnimatorCatLastPartComponent;

class RigAnimatorCatFirstPartComponent : public RigAnimatorCatAtticController {
public:
    std::string endAnim;
    eng::Vec3 endPosition;
    bool flipAtEnd = false;
    eng::Ref<eng::Transform> cat;
    eng::Ref<RigAnimatorCatLastPartComponent> anim;
    // The end pose has mirrored the cat already: on a later visit both parts
    // set that pose, and the second must not mirror it back.
    bool endPoseFlipped = false;

    // --- animation events
    void DelayFlip();

    void Flip();

    void start() override;
    void update() override;

private:
    eng::Routine delayFlip();
};

class RigAnimatorCatLastPartComponent : public RigAnimatorCatFirstPartComponent {
public:
    std::shared_ptr<eng::AnimatorController> controller;

    void start() override;
};

}  // namespace Velmor
