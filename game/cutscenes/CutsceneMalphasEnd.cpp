/*
 * Plays the closing dialogue in one of two versions and then hands the game over to the credits.
 * update() polls until the ghost is ready, no message box is open and the saved game names an
 * ending; from the frame after that, each frame goes to doCutscene(), which glides, installs the
 * controller and then steps through the rows of `states`. finish() returns control to the player
 * and starts the routine that fades the music. `go` and `isTrigger` order these phases: both are
 * down while waiting, `go` goes up for the scene, and `isTrigger` shuts update() off once it is
 * over.
 */
#include "game/cutscenes/CutsceneMalphasEnd.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/MusicSingleton.h"
#include "game/core/Utils.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PossessorComponent.h"

namespace Velmor {

VELMOR_COMPONENT(CutsceneMalphasEnd, "CutsceneMalphasEnd", "CutSceneMalphas") {
    c.field("animCutSceneBad", &CutsceneMalphasEnd::animCutSceneBad);
    c.field("enigmaPrereqBad", &CutsceneMalphasEnd::enigmaPrereqBad);
    c.field("badEndingAchievement", &CutsceneMalphasEnd::badEndingAchievement);
}

namespace {

using Lines = std::optional<std::vector<std::string>>;
// Marks a row without a trigger. The rows that use it carry no lines either.
const std::optional<std::string> kNone;

// Builds a row that speaks: its keys go into a filled optional, which sets it apart from the
// silent rows, whose lines are nullopt.
CutSceneObject line(const char* state, const char* trigger, std::initializer_list<std::string> keys) {
    return {state, std::string(trigger), Lines{std::vector<std::string>(keys)}};
}

bool has(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

// The numbers in the keys count the lines of both speakers together, while those in the states
// count turns: state "Malphas3" shows the keys Malphas5 and Malphas6, after Abigail4. A trigger
// cannot be derived from its state's name, since "MalphasLaugh8" goes with "OkMalphas8", so both
// are written out.
std::vector<CutSceneObject> CutsceneMalphasEnd::BadTable() {
    const std::string p = "06_03_crypt_cutscene_if(badending)_";
    return {
        {"Intro", kNone, std::nullopt},
        line("Malphas1", "OkMalphas1", {p + "Malphas1"}),
        line("Text1", "OkText1", {p + "Abigail2"}),
        line("Malphas2", "OkMalphas2", {p + "Malphas3"}),
        line("Text2", "OkText2", {p + "Abigail4"}),
        line("Malphas3", "OkMalphas3", {p + "Malphas5", p + "Malphas6"}),
        line("Text3", "OkText3", {p + "Abigail7"}),
        line("Malphas4", "OkMalphas4", {p + "Malphas8", p + "Malphas9"}),
        line("Text4", "OkText4", {p + "Abigail10"}),
        line("Malphas5", "OkMalphas5", {p + "Malphas11"}),
        line("Text5", "OkText5", {p + "Abigail12"}),
        line("Malphas6", "OkMalphas6", {p + "Malphas13", p + "Malphas14"}),
        line("Text6", "OkText6", {p + "Abigail15"}),
        line("Malphas7", "OkMalphas7", {p + "Malphas16"}),
        line("Text7", "OkText7", {p + "Abigail17"}),
        line("MalphasLaugh8", "OkMalphas8", {p + "Malphas18"}),
        line("Text8", "OkText8", {p + "Abigail19"}),
        line("Text9", "OkText9", {p + "Abigail20"}),
        line("Text10", "OkText10", {p + "Abigail21"}),
        line("Text11", "OkText11", {p + "Abigail22"}),
        line("Text12", "OkText12", {p + "Abigail23"}),
        line("Text13", "OkText13", {p + "Abigail24"}),
        {"Text14", kNone, std::nullopt},
        {"Text15", std::string("END"), std::nullopt},
    };
}

// Built like the bad table but with its own key prefix and split of lines: here "Malphas7" alone
// shows four keys, 16 to 19. The silent "outro" row separates the exchange from the ghost's last
// three lines, and the row with "END" comes last, as in the bad table.
std::vector<CutSceneObject> CutsceneMalphasEnd::GoodTable() {
    const std::string p = "06_03_crypt_cutscene_if(goodending)_";
    return {
        {"Intro", kNone, std::nullopt},
        line("Malphas1", "OkMalphas1", {p + "Malphas1"}),
        line("Text1", "OkText1", {p + "Abigail2"}),
        line("Malphas2", "OkMalphas2", {p + "Malphas3"}),
        line("Text2", "OkText2", {p + "Abigail4"}),
        line("Malphas3", "OkMalphas3", {p + "Malphas5"}),
        line("Text3", "OkText3", {p + "Abigail6"}),
        line("Malphas4", "OkMalphas4", {p + "Malphas7", p + "Malphas8", p + "Malphas9"}),
        line("Text4", "OkText4", {p + "Abigail10"}),
        line("Malphas5", "OkMalphas5", {p + "Malphas11", p + "Malphas12"}),
        line("Text5", "OkText5", {p + "Abigail13"}),
        line("Malphas6", "OkMalphas6", {p + "Malphas14"}),
        line("Text6", "OkText6", {p + "Abigail15"}),
        line("Malphas7", "OkMalphas7", {p + "Malphas16", p + "Malphas17", p + "Malphas18", p + "Malphas19"}),
        line("Text7", "OkText7", {p + "Abigail20"}),
        {"outro", kNone, std::nullopt},
        line("Text8", "OkText8", {p + "Abigail22"}),
        line("Text9", "OkText9", {p + "Abigail23"}),
        line("Text10", "OkText10", {p + "Abigail24"}),
        {"Text11", kNone, std::nullopt},
        {"end", std::string("END"), std::nullopt},
    };
}

// A scene whose `isTrigger` is already up after playedTest() gets neither tables nor player, which
// is enough because update() returns on the same flag.
void CutsceneMalphasEnd::start() {
    if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    findDemon();
    playedTest();
    // -1 means that the controller is not installed yet; doCutscene() tests for it.
    indiceEtatCour = -1;
    portalToEnable.clear();
    if (isTrigger) return;
    statesBad = BadTable();
    statesGood = GoodTable();
    player = gameObject()->world()->findWithTag("Player");
}

// A false answer leaves every member as it was, so update() can ask again each frame until the
// save holds one of the two enigmas.
bool CutsceneMalphasEnd::chooseEnding() {
    if (!manager) return false;
    const std::vector<std::string>& solved = manager->Enigmas();
    // Tested first, so a save that holds both enigmas gets the good ending.
    if (has(solved, enigmaPrereq)) {
        states = statesGood;
        return true;
    }
    // The bad ending also replaces the controller and the achievement; the good one keeps those
    // the component already has. This has to happen before doCutscene() hands `animCutScene` to
    // the animator.
    if (has(solved, enigmaPrereqBad)) {
        achievementUnlocked = badEndingAchievement;
        states = statesBad;
        animCutScene = animCutSceneBad;
        return true;
    }
    return false;
}

void CutsceneMalphasEnd::update() {
    if (isTrigger) return;
    if (go) {
        doCutscene();
        return;
    }
    // chooseEnding() stands last because it writes `states`: the short circuit keeps it from
    // running until the other two conditions hold.
    if (!ghostReady() || gameObject()->world()->anyWithTag("MessageBox") || !chooseEnding()) return;
    // Raised once an ending is chosen, so the choice and the locks below are made a single time.
    go = true;
    eng::GameObject* a = animatorObject.get();
    anim = a ? a->getComponent<eng::Animator>() : nullptr;
    // Its controller comes at the first running frame.
    if (!anim) animatorMissing();
    DisabledPlayer(initPosition);
    parentGhostToSceneAnimator();
    takeLocksAndBands();
}

void CutsceneMalphasEnd::doCutscene() {
    if (!isInitPosition) {
        glideFree();
        return;
    }
    CheckUiIsOn();
    // One frame is spent on the controller alone: the index moves from -1 to 0 and the return puts
    // off the first speakerRuleStep() to the next frame.
    if (indiceEtatCour == -1) {
        takeControl();
        if (eng::Animator* a = anim.get()) a->setController(animCutScene);
        indiceEtatCour = 0;
        return;
    }
    if (speakerRuleStep()) finish();
}

// The order matters here. The ghost is unparented before its position is read, and that position
// is written back after the calls in between, so it ends on the same spot whatever they do to it.
// Without a ghost the rest still runs and the credits are reached.
void CutsceneMalphasEnd::finish() {
    indiceMessCour = 0;
    eng::GameObject* ghost = player.get();
    if (ghost) ghost->transform()->setParent(nullptr, true);
    const eng::Vec3 at = ghost ? ghost->transform()->position() : eng::Vec3{};
    Utils::enableDisablePlayerControl(false, sceneKey());
    if (ghost)
        if (auto* p = ghost->getComponent<PossessorComponent>()) p->unpossessDisabled = false;
    // From here on update() returns at once, so finish() cannot run a second time.
    isTrigger = true;
    if (!dontSave) recordPlayed();
    Utils::enableDisableScrolling(false, sceneKey());
    if (ghost) ghost->transform()->setPosition(at);
    // The save on the way to the credits is refused while the flag is up.
    inCutscene = false;
    startRoutine(GoToCredit(), "GoToCredit");
    finalizeCutscene();
}

// Lowers the volume a little each frame until it is spent, then leaves for the credits. The music
// volume is read again each frame, so a change of the setting during the fade rescales the
// remaining steps.
eng::Routine CutsceneMalphasEnd::GoToCredit() {
    for (;;) {
        MusicSingleton* music = MusicSingleton::Instance();
        eng::AudioSource* source = music ? music->Source() : nullptr;
        const float m = MusicSingleton::MusicVolume();
        // With the music set to silence there is nothing to fade (and the
        // fade's step, a share of that volume, would never reach zero).
        if (!source || m <= 0 || !(source->volume > 0)) {
            // Stopped first, then set back to the player's volume, so the restored level is not
            // heard and the source is not left at zero for whatever plays next.
            if (source) {
                source->stop();
                source->volume = m;
            }
            break;
        }
        // Takes off an equal share of the full volume per second. With m = 0.6 and a frame of 0.02
        // s the step is 0.6 * 0.02 / 3 = 0.004, so 150 frames bring 0.6 to zero; a source that
        // starts at 0.3 is done in half the time. A last step past zero ends the loop at the test
        // above.
        source->volume = m * (source->volume / m - eng::Time::deltaTime() / kFadeSeconds);
        co_await eng::nextFrame();
    }
    if (GameSingleton* gs = GameSingleton::Instance()) gs->goToCredit();
    co_await eng::nextFrame();
}

}  // namespace Velmor
