#pragma once
// The last scene of the game: the demon and the ghost's final dialogue, in
// its good or its bad version. The version is chosen once, when the scene
// starts: the good one when `enigmaPrereq` is solved, else the bad one when
// `enigmaPrereqBad` is (with its own controller and achievement); with
// neither the scene waits. Once the dialogue is over the ghost is given
// back, the scene is recorded and the music fades out over three seconds
// before the game goes to the credits. The bands, the object and portal
// locks and the scene's animation stay until the credits load.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Routine.h"
#include "game/cutscenes/CutSceneMalphas.h"

namespace Velmor {

class CutsceneMalphasEnd : public CutSceneMalphas {
public:
    // The fade lasts this many seconds from full volume.
    static constexpr float kFadeSeconds = 3;

    // --- set in the scene
    std::shared_ptr<eng::AnimatorController> animCutSceneBad;
    std::string enigmaPrereqBad;
    Achievement badEndingAchievement = Achievement::Malphas;
    // --- built at creation
    std::vector<CutSceneObject> statesBad;
    std::vector<CutSceneObject> statesGood;

    static std::vector<CutSceneObject> BadTable();
    static std::vector<CutSceneObject> GoodTable();

    void start() override;
    void update() override;
    void doCutscene() override;

    // Fades the music out and goes to the credits. Started once, by name,
    // when the dialogue ends.
    eng::Routine GoToCredit();

private:
    // The ending the saved game asks for; false while it asks for none.
    bool chooseEnding();
    void finish();
};

}  // namespace Velmor
