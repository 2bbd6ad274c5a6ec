/*
 * Plays scripted dialogues in step with an animator: each scene is a table of rows, and a row
 * speaks while the animator is in the state of the same name. In the base path, start() builds the
 * table and finds the enigma, update() waits for that enigma, and doCutscene() then brings ghost
 * and camera into place and steps through the rows. endScene() hands back what takeLocksAndBands()
 * and takeControl() took under the scene's key, so those calls must stay paired. The derived
 * scenes supply other tables and change how the scene starts, glides or ends, while sharing the
 * flags go, isTrigger, isInitPosition and the row index indiceEtatCour.
 */
#include "game/cutscenes/CutSceneMalphas.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/cutscenes/ReboundCameraTravelling.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PossessorComponent.h"

namespace Velmor {

VELMOR_COMPONENT(CutSceneMalphas, "CutSceneMalphas", "CutSceneComponent") {
    c.field("initPosition", &CutSceneMalphas::initPosition);
    c.field("initPositionCam", &CutSceneMalphas::initPositionCam);
    // Part of a name, not a whole one: start() takes an enigma whose object name contains it.
    c.field("enigmaPrereq", &CutSceneMalphas::enigmaPrereq);
    c.field("animatorObject", &CutSceneMalphas::animatorObject);
    c.field("replaceAnimator", &CutSceneMalphas::replaceAnimator);
    // Divided by kGlideDivisor, this is the share of the remaining way the camera covers each
    // frame in glideClamped(). At 0 the camera stays put, so the glide ends only if it is already
    // in place.
    c.field("speed", &CutSceneMalphas::speed);
    // Lets the rows play while ghost and camera are still on their way; without it the first row
    // waits for both.
    c.field("directLaunch", &CutSceneMalphas::directLaunch);
    // Used only when replaceAnimator is set and movesAnimatorAtStart() agrees.
    c.field("AnimatorStartPosition", &CutSceneMalphas::AnimatorStartPosition);
}
VELMOR_COMPONENT(CutsceneMalphasChurchComponent, "CutsceneMalphasChurchComponent", "CutSceneMalphas") {}
VELMOR_COMPONENT(CutsceneMalphasDinerIntro, "CutsceneMalphasDinerIntro", "CutsceneMalphasChurchComponent") {
    // Triggered once the pre-intro has ended; when unset, the scene just ends.
    c.field("enigmaToActivate", &CutsceneMalphasDinerIntro::enigmaToActivate);
}
VELMOR_COMPONENT(CutsceneMalphasStatues, "CutsceneMalphasStatues", "CutsceneMalphasChurchComponent") {}
VELMOR_COMPONENT(CutsceneRedIvyComponent, "CutsceneRedIvyComponent", "CutSceneMalphas") {}

namespace {

using Lines = std::optional<std::vector<std::string>>;
const std::optional<std::string> kNone;

// A row with its lines, each key being `prefix` + suffix.
CutSceneObject row(const char* state, const char* trigger, const std::string& prefix,
                   std::initializer_list<const char*> suffixes) {
    std::vector<std::string> keys;
    for (const char* s : suffixes) keys.push_back(prefix + s);
    return {state, std::string(trigger), Lines{std::move(keys)}};
}
CutSceneObject silent(const char* state) { return {state, kNone, std::nullopt}; }
CutSceneObject closing(const char* state) { return {state, std::string("END"), std::nullopt}; }

// Counts z as well, so a place that matches in x and y but differs in depth is not reached.
float distance(eng::Vec3 a, eng::Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// The state names do two jobs: they must equal the animator's states, or the row never speaks, and
// speak() reads the speaker from them. Renaming one means changing the controller too. The last
// row here has a line of its own and carries "END" itself, with no closing row after it.
std::vector<CutSceneObject> CutSceneMalphas::StaircaseTable() {
    const std::string p = "01_05_cage-escalier_IntroMalphas";
    return {
        silent("Intro"),
        row("Malphas1", "OkMalphas1", p, {"2"}),
        row("Text1", "OkText1", p, {"3"}),
        row("Malphas2", "OkMalphas2", p, {"4", "4.1"}),
        row("Text2", "OkText2", p, {"5"}),
        row("Malphas3", "OkMalphas3", p, {"6", "6.1"}),
        row("Text3", "OkText3", p, {"7"}),
        row("MalphasLaugh4", "OkMalphas4", p, {"8", "8.1"}),
        row("Text4", "OkText4", p, {"9"}),
        row("Malphas5", "OkMalphas5", p, {"10"}),
        row("Text5", "OkText5", p, {"11"}),
        row("Malphas6", "OkMalphas6", p, {"12", "12.1"}),
        row("Text6", "OkText6", p, {"13"}),
        row("Malphas7", "OkMalphas7", p, {"14"}),
        row("Text7", "OkText7", p, {"15"}),
        row("Malphas8", "OkMalphas8", p, {"16", "16.1"}),
        row("Text8", "OkText8", p, {"17"}),
        row("Malphas9", "OkMalphas9", p, {"18", "18.1", "18.2"}),
        row("Text9", "OkText9", p, {"19"}),
        row("MalphasLaugh10", "OkMalphas10", p, {"20"}),
        silent("Outro"),
        row("Text10", "OkText10", p, {"21", "22"}),
        row("Malphas11", "END", p, {"23"}),
    };
}

std::vector<CutSceneObject> CutsceneMalphasChurchComponent::TowerTable() {
    const std::string p = "02_08_rdc-tour_Malphas";
    return {
        silent("IntroChurch"),
        row("Malphas1", "OkMalphas1", p, {"1"}),
        row("Text1", "OkText1", p, {"2"}),
        row("Malphas2", "OkMalphas2", p, {"3", "3.1"}),
        row("Text2", "OkText2", p, {"4"}),
        row("Malphas3", "OkMalphas3", p, {"5", "5.1"}),
        row("Text3", "OkText3", p, {"6"}),
        row("Malphas4", "OkMalphas4", p, {"7"}),
        silent("Outro"),
        row("Text4", "OkText4", p, {"8"}),
        closing("End"),
    };
}

std::vector<CutSceneObject> CutsceneMalphasDinerIntro::PreIntroTable() {
    return {
        silent("Intro"),
        row("Text1", "OkText1", "01_05_cage-escalier_PreIntroMalphas01", {""}),
        closing("End"),
    };
}

// Two Malphas rows follow each other before "Outro"; speakers need not alternate, since each row's
// own name decides who talks.
std::vector<CutSceneObject> CutsceneMalphasStatues::StatuesTable() {
    const std::string p = "04_12_salle-des-statues_Malphas";
    return {
        silent("IntroStatue"),
        row("Malphas1", "OkMalphas1", p, {"1"}),
        row("Text1", "OkText1", p, {"2"}),
        row("Malphas2", "OkMalphas2", p, {"3"}),
        row("Text2", "OkText2", p, {"4"}),
        row("Malphas3", "OkMalphas3", p, {"5"}),
        row("Text3", "OkText3", p, {"6"}),
        row("Malphas4", "OkMalphas4", p, {"7"}),
        row("Text4", "OkText4", p, {"8"}),
        row("Malphas5", "OkMalphas5", p, {"9"}),
        row("Malphas6", "OkMalphas6", p, {"10"}),
        silent("Outro"),
        row("Text5", "OkText5", p, {"11"}),
        closing("End"),
    };
}

// Its scene runs on stepLoop(), not on speakerRuleStep(), so these state names do not choose a
// speaker.
std::vector<CutSceneObject> CutsceneRedIvyComponent::RedIvyTable() {
    return {
        {"wait", std::string("go"), std::nullopt},
        silent("cutscene"),
        row("Text1", "OkText1", "04_09_caverne_ivy-left_(after-puzzle)_cutscene", {""}),
        {"end", std::string("END"), std::nullopt},
    };
}

// --- creation and start

void CutSceneMalphas::start() {
    if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    eng::World* world = gameObject()->world();
    if (hasDemon()) findDemon();
    playedTest();
    // -1 means that the cut-scene controller has not been put on the animator yet; the first
    // running step does so and moves to row 0.
    indiceEtatCour = -1;
    portalToEnable.clear();
    if (!isTrigger) {
        states = buildTable();
        player = world->findWithTag("Player");
    } else {
        onPlayedAtCreation();
    }
    enigma.reset();
    // Here go is the loop's object and hides the scene's flag of that name. If several enigmas
    // match, the last one wins; an empty enigmaPrereq is found in every name and so matches them
    // all.
    for (eng::GameObject* go : world->findGameObjectsWithTag("Enigma"))
        if (go->name().find(enigmaPrereq) != std::string::npos)
            if (auto* e = go->getComponent<EnigmaComponent>()) enigma = e;
}

void CutSceneMalphas::update() {
    if (isTrigger) return;
    if (go) {
        doCutscene();
        return;
    }
    startOnEnigma();
}

// Tested every frame until it succeeds, so an enigma solved while a message box is open starts the
// scene once the box has gone. The first glide step comes with the next update.
bool CutSceneMalphas::startOnEnigma() {
    EnigmaComponent* e = enigma.get();
    if (!e || !e->trigger || !ghostReady() || gameObject()->world()->anyWithTag("MessageBox")) return false;
    go = true;
    eng::GameObject* a = animatorObject.get();
    anim = a ? a->getComponent<eng::Animator>() : nullptr;
    // Its controller comes at the first running frame.
    if (!anim) animatorMissing();
    DisabledPlayer(initPosition);
    if (movesAnimatorAtStart() && replaceAnimator && a) a->transform()->setPosition(AnimatorStartPosition);
    takeLocksAndBands();
    return true;
}

// Both lists are emptied before enableDisable(0), so nothing from an earlier run is left in them
// when endScene() makes the matching call with 1.
void CutSceneMalphas::takeLocksAndBands() {
    Utils::enableDisableScrolling(true, sceneKey());
    messBox = gameObject()->getComponent<MessageBoxComponent>();
    portalToEnable.clear();
    objectsToEnable.clear();
    enableDisable(0);
    startBlackBar();
}

// Without a demon dialogPosition is null too, and speak() falls back to the bubble's default
// place.
void CutSceneMalphas::findDemon() {
    Malphas = gameObject()->world()->findWithTag("Malphas");
    eng::GameObject* demon = Malphas.get();
    dialogPosition = demon ? demon->transform()->find(kDialogPosition) : nullptr;
}

GhostieComponent* CutSceneMalphas::ghostie() const {
    eng::GameObject* ghost = player.get();
    return ghost ? ghost->getComponent<GhostieComponent>() : nullptr;
}

void CutSceneMalphas::parentGhostTo(const char* carrierName) {
    eng::GameObject* ghost = player.get();
    eng::GameObject* carrier = gameObject()->world()->find(carrierName);
    if (!ghost) return;
    if (!carrier) {
        eng::logWarning("cut-scene \"", gameObject()->path(), "\": no \"", carrierName,
                        "\" to carry the ghost; it stays where it is");
        return;
    }
    ghost->transform()->setParent(carrier->transform(), true);
}

// Can run on many frames of one scene, since doCutscene() calls it whenever the ghost is near its
// target; what is added here must bear being repeated. endScene() gives back the control and the
// unpossess lock.
void CutSceneMalphas::takeControl() {
    Utils::enableDisablePlayerControl(true, sceneKey());
    eng::GameObject* ghost = player.get();
    if (!ghost) return;
    if (auto* p = ghost->getComponent<PossessorComponent>()) p->unpossessDisabled = true;
    if (GhostieComponent* g = ghost->getComponent<GhostieComponent>()) {
        g->Astar = true;
        g->isTargetLocked = false;
    }
}

// --- one frame

void CutSceneMalphas::doCutscene() {
    if (isInitPosition || directLaunch) {
        CheckUiIsOn();
        if (GhostieComponent* g = ghostie())
            if (distance(player->transform()->position(), g->Target()) < kAtTarget) takeControl();
        // The controller is set in one frame and the rows are read from the next, so row 0 is not
        // compared with the state of the controller that was there before.
        if (indiceEtatCour == -1) {
            if (eng::Animator* a = anim.get()) a->setController(animCutScene);
            indiceEtatCour = 0;
        } else if (speakerRuleStep()) {
            endScene({});
            return;
        }
    }
    // Still needed after the block above, because with directLaunch the rows and the glide run in
    // the same frame. Otherwise the frame that completes the glide shows nothing yet and the rows
    // begin on the following one.
    if (!isInitPosition) glideClamped();
}

// Returns true once the index has passed the last row: PreIntroTable has three rows, 0 to 2, so
// index 3 ends the scene.
bool CutSceneMalphas::speakerRuleStep() {
    if (indiceEtatCour >= static_cast<int>(states.size())) return true;
    const CutSceneObject* r = currentRow();
    animatorMissing();
    eng::Animator* a = anim.get();
    // The animator leads and the table follows: the row speaks as long as layer 0 is in its state,
    // and in any other case, a missing row or animator included, nextRow() is asked to move on.
    if (r && a && a->currentState(0).is(r->NomEtat()))
        speak(*r);
    else
        nextRow();
    return false;
}

void CutSceneMalphas::speak(const CutSceneObject& r) {
    const std::string& state = r.NomEtat();
    // Any state without "Malphas" in its name is the ghost's. "Text4" stops here, "Malphas5" goes
    // on with emotion 0 and "MalphasLaugh4", which contains both words, with emotion 1.
    if (state.find("Malphas") == std::string::npos) {
        afficheDial();
        return;
    }
    const int emotion = state.find("MalphasLaugh") != std::string::npos ? 1 : 0;
    eng::GameObject* demon = Malphas.get();
    std::optional<eng::Vec3> at;
    if (eng::Transform* t = dialogPosition.get())
        at = t->position();
    else if (!warnedNoDemon_) {
        // This runs on every frame the row lasts, so the flag keeps the warning to one per scene
        // object.
        warnedNoDemon_ = true;
        eng::logWarning("cut-scene \"", gameObject()->path(), "\": no demon with a \"", kDialogPosition,
                        "\" child; his lines go to the bubble's default place");
    }
    afficheDial(at, demon ? demon->tag() : std::string("Malphas"), emotion);
}

// A missing ghost counts as in place, so the glide does not wait for it.
float CutSceneMalphas::ghostDistanceToInit() const {
    const eng::GameObject* ghost = player.get();
    return ghost ? distance(ghost->transform()->position(), initPosition) : 0.0f;
}

// Sets isInitPosition only when both ghost and camera are within kInPlace; with no main camera,
// the ghost alone decides.
void CutSceneMalphas::glideClamped() {
    const float dGhost = ghostDistanceToInit();
    eng::Camera* cam = eng::Camera::main();
    float dCam = 0;
    if (cam) {
        eng::Transform* t = cam->transform();
        const eng::Vec3 pos = t->position();
        // The step is a share of what is left, so it shrinks: with k = 0.1 and 10 units to go, the
        // camera moves 1, then 0.9. It closes in without landing exactly, hence the tolerance
        // below.
        const float k = speed / kGlideDivisor;
        eng::Vec3 next{pos.x + (initPositionCam.x - pos.x) * k, pos.y + (initPositionCam.y - pos.y) * k,
                       pos.z + (initPositionCam.z - pos.z) * k};
        const eng::Vec3 r = ReboundCameraTravelling::ReboundCamera(next);
        // A corrected coordinate also becomes the new target, or the camera would wait for a place
        // it is not let into. With the camera at 0, a target of 10 and k = 0.1, next is 1; if it
        // is held at 0.5, the target becomes 0.5 and that axis is done.
        if (r.x != next.x) initPositionCam.x = next.x = r.x;
        if (r.y != next.y) initPositionCam.y = next.y = r.y;
        t->setPosition(next);
        dCam = distance(next, initPositionCam);
    }
    if (dGhost < kInPlace && dCam < kInPlace) isInitPosition = true;
}

// Only the ghost's arrival ends this glide; the camera stops wherever it has got to by then.
void CutSceneMalphas::glideFree() {
    const float dGhost = ghostDistanceToInit();
    ReboundCameraTravelling::GlideStep(initPositionCam, kGlideDivisor, false);
    if (dGhost < kInPlace) isInitPosition = true;
}

void CutSceneMalphas::endScene(const EndOptions& o) {
    indiceMessCour = 0;
    eng::GameObject* ghost = player.get();
    // The ghost leaves its carrier before animatorObject may be destroyed and before its place is
    // read. That place is written back as the very last step, so nothing done in between can shift
    // the ghost.
    if (ghost && o.unparent) ghost->transform()->setParent(nullptr, true);
    const eng::Vec3 at = ghost ? ghost->transform()->position() : eng::Vec3{};
    Utils::enableDisablePlayerControl(false, sceneKey());
    if (ghost)
        if (auto* p = ghost->getComponent<PossessorComponent>()) p->unpossessDisabled = false;
    isTrigger = true;
    recordPlayed();
    Utils::enableDisableScrolling(false, sceneKey());
    if (o.destroyAnimator)
        if (eng::GameObject* a = animatorObject.get()) eng::destroy(a);
    enableDisable(1);
    if (o.stopBands) stopBlackBar();
    if (ghost) ghost->transform()->setPosition(at);
}

// --- the tower's ground floor

void CutsceneMalphasChurchComponent::onPlayedAtCreation() {
    if (manager) {
        const std::string& me = gameObject()->name();
        for (const std::string& played : manager->CutScenes())
            if (played.find(me) != std::string::npos) eng::logInfo("IS TRIGGER!");
    }
    if (eng::GameObject* a = gameObject()->world()->find(kSceneAnimator)) a->setActive(false);
}

// The enigma is not tested here: the scene waits for the ghost's sprite to enter the zone.
void CutsceneMalphasChurchComponent::update() {
    if (go && !isTrigger) doCutscene();
}

void CutsceneMalphasChurchComponent::onTriggerEnter2D(eng::Collider2D* other) {
    // A running scene ignores the sprite coming and going as the ghost walks.
    if (!other || isTrigger || go || !other->gameObject()->compareTag("PlayerSprite")) return;
    go = true;
    eng::GameObject* a = animatorObject.get();
    anim = a ? a->getComponent<eng::Animator>() : nullptr;
    DisabledPlayer(initPosition);
    parentGhostToSceneAnimator();
    takeLocksAndBands();
}

// --- the pre-intro

void CutsceneMalphasDinerIntro::onPlayedAtCreation() { eng::destroy(gameObject()); }

// Unlike the tower's scene, the ghost is not sent to initPosition, and its own path-finding is off
// until takeControl() turns it on again in the first running frame.
void CutsceneMalphasDinerIntro::onTriggerEnter2D(eng::Collider2D* other) {
    if (!other || isTrigger || go || !other->gameObject()->compareTag("PlayerSprite")) return;
    go = true;
    eng::GameObject* a = animatorObject.get();
    anim = a ? a->getComponent<eng::Animator>() : nullptr;
    if (GhostieComponent* g = ghostie()) {
        g->Astar = false;
        g->distArret = 0;
    }
    parentGhostToSceneAnimator();
    takeLocksAndBands();
    if (auto* own = gameObject()->getComponent<eng::Collider2D>()) own->setEnabled(false);
}

// Has no glide: the controls are taken and the controller set at once, and the line follows from
// the next frame.
void CutsceneMalphasDinerIntro::doCutscene() {
    CheckUiIsOn();
    if (indiceEtatCour == -1) {
        takeControl();
        if (eng::Animator* a = anim.get()) a->setController(animCutScene);
        indiceEtatCour = 0;
        return;
    }
    if (!speakerRuleStep()) return;
    // The bands stay in for the scene this line leads to.
    endScene({.unparent = true, .destroyAnimator = false, .stopBands = false});
    // Comes after endScene(), so this scene's locks are released and its playing recorded before
    // the enigma is triggered. The object is destroyed last, as the steps before it still use it.
    if (EnigmaComponent* e = enigmaToActivate.get()) e->activTrigg();
    eng::destroy(gameObject());
}

// --- the red ivy

void CutsceneRedIvyComponent::onPlayedAtCreation() {
    if (eng::GameObject* a = animatorObject.get())
        if (auto* animator = a->getComponent<eng::Animator>()) animator->setEnabled(false);
    if (auto* rig = gameObject()->getComponent<eng::SkeletonAnimation>()) rig->setAnimationName("hide");
    setEnabled(false);
}

void CutsceneRedIvyComponent::doCutscene() {
    if (isInitPosition) {
        CheckUiIsOn();
        if (indiceEtatCour == -1) {
            takeControl();
            if (eng::Animator* a = anim.get()) a->setController(animCutScene);
            indiceEtatCour = 0;
        } else if (stepLoop()) {
            // The ghost was not hung on a carrier here, so there is nothing to unparent, and the
            // animator's object stays in the room.
            endScene({.unparent = false, .destroyAnimator = false, .stopBands = true});
            return;
        }
    }
    if (!isInitPosition) glideFree();
}

}  // namespace Velmor
