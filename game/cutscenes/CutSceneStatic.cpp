/*
 * Plays scenes that hold the ghost while a table of rows is stepped, one update at a time, and
 * then give back what was taken. start() builds the table unless the scene is already played or
 * disabled. A trigger, or a condition tested in update(), takes the locks and sets `go`, and
 * update() then steps the rows until they report the end. Each end() has to release the locks of
 * its own start under the same key. Since end() is not virtual, a class with a different end also
 * has its own update() to reach it.
 */
#include "game/cutscenes/CutSceneStatic.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/MusicSingleton.h"
#include "game/core/Utils.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

namespace Velmor {

VELMOR_COMPONENT(CutSceneStatic, "CutSceneStatic", "CutSceneComponent") {
    c.field("texts", &CutSceneStatic::texts);
    c.field("musicToPlay", &CutSceneStatic::musicToPlay);
    c.field("EnigmaDisableCutscene", &CutSceneStatic::EnigmaDisableCutscene);
    c.field("enableEngima", &CutSceneStatic::enableEngima);
    c.field("fixMessageBoxPosition", &CutSceneStatic::fixMessageBoxPosition);
    c.field("messageBoxPosition", &CutSceneStatic::messageBoxPosition);
    c.method("Trigger", &CutSceneStatic::Trigger);
}
VELMOR_COMPONENT(CutSceneNexusObjects, "CutSceneNexusObjects", "CutSceneStatic") {
    c.field("dependsOn", &CutSceneNexusObjects::dependsOn);
    c.field("requireEnigma", &CutSceneNexusObjects::requireEnigma);
}
VELMOR_COMPONENT(CutSceneObjectSon, "CutSceneObjectSon", "CutSceneStatic") {
    c.field("objectSonName", &CutSceneObjectSon::objectSonName);
}
VELMOR_COMPONENT(CutSceneEasterEgg, "CutSceneEasterEgg", "CutSceneStatic") {}

namespace {

// Null for a missing ghost as well as for a ghost without the component, so callers test only the
// result.
PossessorComponent* possessorOf(eng::GameObject* ghost) {
    return ghost ? ghost->getComponent<PossessorComponent>() : nullptr;
}

void setUnpossessDisabled(eng::GameObject* ghost, bool disabled) {
    if (PossessorComponent* p = possessorOf(ghost)) p->unpossessDisabled = disabled;
}

// The ghost takes the cursor back: its target is the cursor again.
void handBackToCursor(eng::GameObject* ghost) {
    GhostieComponent* g = ghost ? ghost->getComponent<GhostieComponent>() : nullptr;
    if (!g) return;
    g->resetTarget();
    g->isTargetLocked = false;
}

}  // namespace

std::vector<CutSceneObject> CutSceneStatic::TextTable(const std::vector<std::string>& lines) {
    return {{"Text", std::string("END"), lines}};
}

// Neither row holds lines, so `texts` is not shown by this scene, and the first row names nothing
// to move on at.
std::vector<CutSceneObject> CutSceneEasterEgg::EasterEggTable() {
    return {{"EasterEgg", std::nullopt, std::nullopt}, {"End", std::string("END"), std::nullopt}};
}

// --- shared pieces

GameDataManager* CutSceneStatic::saved() {
    // Kept once found. While it is still null every call looks again, so a scene started before
    // the singleton is there can pick it up later.
    if (!manager)
        if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    return manager;
}

// Compares whole names: with "door2" in the list, "door" is not solved. Without save data nothing
// counts as solved.
bool CutSceneStatic::solved(const std::string& enigma) {
    GameDataManager* gdm = saved();
    if (!gdm) return false;
    const auto& list = gdm->Enigmas();
    return std::find(list.begin(), list.end(), enigma) != list.end();
}

// The outcome is left in `isTrigger`, which start() reads next. saved() comes first to fill
// `manager`, and the enigma test can only set the flag, not clear a played scene's.
void CutSceneStatic::creationTest() {
    saved();
    playedTest();
    if (!EnigmaDisableCutscene.empty() && solved(EnigmaDisableCutscene)) isTrigger = true;
}

void CutSceneStatic::switchOffZone() {
    if (auto* zone = gameObject()->getComponent<eng::Collider2D>()) zone->setEnabled(false);
}

// Null without a ghost, even when asked to add. destroyGhostAnimator() makes no difference between
// an animator found here and one added here: either is removed at the end.
eng::Animator* CutSceneStatic::ghostAnimator(bool addIfNone) {
    eng::GameObject* ghost = player.get();
    if (!ghost) return nullptr;
    if (auto* a = ghost->getComponent<eng::Animator>()) return a;
    return addIfNone ? ghost->addComponent<eng::Animator>() : nullptr;
}

void CutSceneStatic::destroyGhostAnimator() {
    eng::GameObject* ghost = player.get();
    eng::Animator* a = anim.get();
    // An animator that sits on another object is not destroyed; only the reference to it is
    // dropped.
    if (a && ghost && a->gameObject() == ghost) {
        // Without a controller the removed animator writes nothing more.
        a->setController(nullptr);
        eng::destroy(a);
    }
    anim.reset();
}

bool CutSceneStatic::textStep() {
    if (fixMessageBoxPosition) return stepLoop(messageBoxPosition, "Player", 0);
    return stepLoop();
}

// end() calls this while the control lock is still held, so a missing player of music is only a
// warning and the release goes on.
void CutSceneStatic::playEndMusic() {
    if (musicToPlay.empty()) return;
    eng::GameObject* sm = gameObject()->world()->find("SoundManager");
    auto* music = sm ? sm->getComponent<MusicSingleton>() : nullptr;
    if (music)
        music->playEventMusic(musicToPlay);
    else
        eng::logWarning("cut-scene \"", gameObject()->path(), "\": no \"SoundManager\" to play \"", musicToPlay, "\"");
}

void CutSceneStatic::recordOldEnigma() {
    if (enableEngima.empty()) return;
    eng::logWarning("Deprecated attribute, use CutSceneComponent.JournalEnigma");
    eng::GameObject* helper = gameObject()->world()->find("LevelHelper");
    // The singleton is taken from the "LevelHelper" object here, not from Instance() as in
    // saved(). If the object, its component or the save data is missing, no enigma is recorded.
    GameSingleton* gs = helper ? helper->getComponent<GameSingleton>() : nullptr;
    if (GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr) gdm->UpdateEnigma(enableEngima);
}

// --- CutSceneStatic

void CutSceneStatic::start() {
    creationTest();
    if (!isTrigger) {
        states = TextTable(texts);
        player = gameObject()->world()->findWithTag("Player");
        return;
    }
    switchOffZone();
}

// The room's first physics step comes before the scene's start, which builds
// its table: a zone at a door waits for it.
void CutSceneStatic::onTriggerStay2D(eng::Collider2D* other) {
    // Staying in the zone calls this again and again, so a control lock refused in one step is
    // asked for in the next. Trigger() returns at once when the scene already runs.
    if (other && started() && !isTrigger && other->gameObject()->compareTag("PlayerSprite")) Trigger();
}

void CutSceneStatic::Trigger() {
    if (go) return;
    // `go` takes the answer to the lock request: when it is refused the scene stays waiting, with
    // nothing else taken that would have to be undone.
    go = Utils::enableDisablePlayerControl(true, sceneKey());
    if (!go) return;
    if (!anim) anim = ghostAnimator(true);
    if (!anim) {
        eng::logError("Missing animator: cut-scene \"", gameObject()->path(), "\"");
        return;
    }
    indiceEtatCour = 0;
    indiceMessCour = 0;
    boxOn = false;
    // Taken here with 0 and given back with 1 in end(), as is the ban on letting go of an object
    // just below.
    enableDisable(0);
    setUnpossessDisabled(player.get(), true);
    anim->setController(animCutScene);
    messBox = gameObject()->getComponent<MessageBoxComponent>();
}

void CutSceneStatic::update() {
    if (isTrigger) return;
    // A scene recorded meanwhile under a name holding this one's keeps it
    // from starting; once running, the scene goes to its end, so that what it
    // took is given back.
    if (!go && playedTest()) return;
    if (!go) return;
    if (!textStep()) return;
    end();
}

void CutSceneStatic::end() {
    CheckUiIsOn();
    playEndMusic();
    eng::GameObject* ghost = player.get();
    // Read while the animator is still on the ghost and written back after it is removed and the
    // target reset, so the ghost stays where the scene left it.
    const eng::Vec3 at = ghost ? ghost->transform()->position() : eng::Vec3{};
    isTrigger = true;
    switchOffZone();
    if (!dontSave) recordPlayed();
    Utils::enableDisablePlayerControl(false, sceneKey());
    setUnpossessDisabled(ghost, false);
    destroyGhostAnimator();
    enableDisable(1);
    handBackToCursor(ghost);
    finalizeCutscene();
    if (ghost) ghost->transform()->setPosition(at);
    recordOldEnigma();
}

// --- CutSceneNexusObjects

void CutSceneNexusObjects::start() {
    aboutToTrigger = false;
    CutSceneStatic::start();
}

// With neither a dependency nor an enigma set, this holds as soon as no scene is in the way. With
// a dependency, missing save data means waiting rather than starting.
bool CutSceneNexusObjects::CanBeTriggered() {
    if (InCutscene() || go) return false;
    if (CutSceneNexusObjects* before = dependsOn.get()) {
        GameDataManager* gdm = saved();
        if (!gdm) return false;
        // The scene's own name, not a longer one that holds it.
        const auto& played = gdm->CutScenes();
        if (std::find(played.begin(), played.end(), before->gameObject()->name()) == played.end()) return false;
    }
    return requireEnigma.empty() || solved(requireEnigma);
}

void CutSceneNexusObjects::update() {
    if (!isTrigger && !aboutToTrigger && CanBeTriggered()) {
        // Set before the routine starts: the conditions still hold on the frames of its wait, and
        // without the flag each of them would start another routine.
        aboutToTrigger = true;
        if (dependsOn)
            startRoutine(delayedStart(), "DelayedStart");
        else
            Trigger();
    }
    // Runs in the same frame, so a scene started directly by Trigger() above gets its first step
    // at once.
    CutSceneStatic::update();
}

// The wait has a lock of its own, under the object's name. It is released right before Trigger()
// asks for the scene's, with no wait between the two, so the ghost gets no free frame when that
// request is granted.
eng::Routine CutSceneNexusObjects::delayedStart() {
    const std::string key = gameObject()->name();
    Utils::enableDisablePlayerControl(true, key);
    co_await eng::wait(kDelay);
    Utils::enableDisablePlayerControl(false, key);
    Trigger();
}

// --- CutSceneObjectSon

void CutSceneObjectSon::start() {
    CutSceneStatic::start();
    // The base's start() looks the ghost up only for a scene that can still play; here it is set
    // in either case.
    player = gameObject()->world()->findWithTag("Player");
}

void CutSceneObjectSon::update() {
    // The running scene is handled first, and begin() is the last thing this method can do, so the
    // first row is stepped one update after the start.
    if (!isTrigger && go) {
        CheckUiIsOn();
        if (stepLoop()) end();
        return;
    }
    if (go || isTrigger) return;
    PossessorComponent* p = possessorOf(player.get());
    PosessibleComponent* carried = p ? p->Possessed() : nullptr;
    // Once the ghost holds it: while the possession plays the ghost is still
    // on its way to the object, and the lines would open where it was.
    if (carried && carried->gameObject()->name() == objectSonName && !carried->animPossess &&
        !carried->finAnimPossess)
        begin(carried);
}

// Unlike Trigger(), this sets `go` whatever the control lock answers, and goes on without a
// controller if no animator can be had. The object is kept because end() needs it to find the
// teleport.
void CutSceneObjectSon::begin(PosessibleComponent* object) {
    objectSonPossessible = object;
    go = true;
    anim = ghostAnimator(true);
    Utils::enableDisablePlayerControl(true, sceneKey());
    setUnpossessDisabled(player.get(), true);
    if (eng::Animator* a = anim.get()) a->setController(animCutScene);
    messBox = gameObject()->getComponent<MessageBoxComponent>();
    enableDisable(0);
    startBlackBar();
}

// Differs from the base's end: the bands are taken down, and neither the zone nor the ghost's
// target is touched.
void CutSceneObjectSon::end() {
    playEndMusic();
    eng::GameObject* ghost = player.get();
    const eng::Vec3 at = ghost ? ghost->transform()->position() : eng::Vec3{};
    isTrigger = true;
    // Recorded whatever dontSave says: the teleport it hands over stays for good.
    recordPlayed();
    Utils::enableDisablePlayerControl(false, sceneKey());
    setUnpossessDisabled(ghost, false);
    destroyGhostAnimator();
    enableDisable(1);
    stopBlackBar();
    if (ghost) ghost->transform()->setPosition(at);
    // Found by its class name: the teleport lives with the passages.
    PosessibleComponent* object = objectSonPossessible.get();
    // The object can be gone by now, in which case the warning falls back on the name set in the
    // scene. The locks are already released, so a missing teleport holds nothing up.
    eng::Component* teleport = object ? object->gameObject()->getComponent(kTeleport) : nullptr;
    if (teleport)
        teleport->setEnabled(true);
    else
        eng::logWarning("cut-scene \"", gameObject()->path(), "\": no ", kTeleport, " on \"",
                        object ? object->gameObject()->name() : objectSonName, "\" to switch on");
}

// --- CutSceneEasterEgg

void CutSceneEasterEgg::start() {
    creationTest();
    if (!isTrigger) {
        player = gameObject()->world()->findWithTag("Player");
        states = EasterEggTable();
        return;
    }
    switchOffZone();
}

// Also reached from the base's zone test, since Trigger() is virtual. The animator is looked for
// on the scene's own object, and none is added if it is missing.
void CutSceneEasterEgg::Trigger() {
    if (go) return;
    go = Utils::enableDisablePlayerControl(true, sceneKey());
    if (!go) return;
    // Asked for only after the control lock is granted, so a refused start leaves no scroll lock
    // behind.
    Utils::enableDisableScrolling(true, sceneKey());
    if (!anim) anim = gameObject()->getComponent<eng::Animator>();
    if (!anim) {
        eng::logError("Missing animator: cut-scene \"", gameObject()->path(), "\"");
        return;
    }
    indiceEtatCour = 0;
    indiceMessCour = 0;
    boxOn = false;
    enableDisable(0);
    setUnpossessDisabled(player.get(), true);
    // The object's animator may carry its controller already.
    if (animCutScene) anim->setController(animCutScene);
    messBox = gameObject()->getComponent<MessageBoxComponent>();
}

void CutSceneEasterEgg::update() {
    if (isTrigger) return;
    if (!go && playedTest()) return;
    if (!go) return;
    if (!textStep()) return;
    end();
}

void CutSceneEasterEgg::end() {
    CheckUiIsOn();
    playEndMusic();
    eng::GameObject* ghost = player.get();
    const eng::Vec3 at = ghost ? ghost->transform()->position() : eng::Vec3{};
    if (!dontSave) recordPlayed();
    Utils::enableDisablePlayerControl(false, sceneKey());
    Utils::enableDisableScrolling(false, sceneKey());
    setUnpossessDisabled(ghost, false);
    enableDisable(1);
    handBackToCursor(ghost);
    finalizeCutscene();
    if (ghost) ghost->transform()->setPosition(at);
    recordOldEnigma();
    // The ghost has no animator to remove here. Clearing `go` makes update() return early should
    // the object be switched on again, and switching it off comes last, once everything is
    // released and recorded.
    go = false;
    gameObject()->setActive(false);
}

}  // namespace Velmor
