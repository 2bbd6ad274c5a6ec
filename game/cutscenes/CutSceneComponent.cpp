/*
 * Walks a scene's rows in step with its animator. stepLoop() compares the current row's state with
 * the animator's state: on a match it calls afficheDial(), otherwise it passes to the next row,
 * and it never goes back. afficheDial() opens the row's lines one at a time and sets the row's
 * bool after the last has closed, on which the animator can move on. Progress is held in
 * indiceEtatCour, indiceMessCour and boxOn. The scene has to fill player, anim and messBox before
 * it steps.
 */
#include "game/cutscenes/CutSceneComponent.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/PublishWrapperFactory.h"
#include "game/core/Utils.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/interface/tutoBoxComponent.h"
#include "game/player/GhostieComponent.h"

namespace Velmor {

VELMOR_COMPONENT(CutSceneComponent, "CutSceneComponent", "Component") {
    c.field("journalEnigma", &CutSceneComponent::journalEnigma);
    c.field("unlockAchievement", &CutSceneComponent::unlockAchievement);
    c.field("achievementUnlocked", &CutSceneComponent::achievementUnlocked);
    c.field("dontSave", &CutSceneComponent::dontSave);
    c.field("isTrigger", &CutSceneComponent::isTrigger);
    c.field("animCutScene", &CutSceneComponent::animCutScene);
}

std::string CutSceneComponent::sceneKey() const { return std::to_string(gameObject()->instanceId()); }

bool CutSceneComponent::playedTest() {
    if (!manager) {
        if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    }
    if (!manager) return isTrigger;
    const std::string& me = gameObject()->name();
    for (const std::string& played : manager->CutScenes())
        if (played.find(me) != std::string::npos) {
            isTrigger = true;
            break;
        }
    return isTrigger;
}

const CutSceneObject* CutSceneComponent::currentRow() const {
    if (indiceEtatCour < 0 || indiceEtatCour >= static_cast<int>(states.size())) return nullptr;
    return &states[static_cast<size_t>(indiceEtatCour)];
}

void CutSceneComponent::nextRow() {
    indiceEtatCour += 1;
    indiceMessCour = 0;
}

// The mark is never taken back, so a scene must set its controller before it asks; otherwise it
// ends unrecorded even though it plays.
bool CutSceneComponent::animatorMissing() {
    // An animator without a controller stands in no state either.
    if (eng::Animator* a = anim.get(); a && a->controller) return false;
    if (!unplayable_)
        eng::logError("cut-scene \"", gameObject()->path(),
                      "\": no animator with a controller plays it; it ends without being recorded as played");
    unplayable_ = true;
    return true;
}

void CutSceneComponent::recordPlayed() { recordPlayed(gameObject()->name()); }

void CutSceneComponent::recordPlayed(const std::string& name) {
    if (unplayable_) return;
    if (manager) manager->UpdateCutScene(name);
}

// The end is told one call late: the call that passes the last row still returns false. Without an
// animator a table of 3 rows returns true on the fourth call; an empty table does so at once.
bool CutSceneComponent::stepLoop() {
    if (indiceEtatCour >= static_cast<int>(states.size())) return true;
    const CutSceneObject* row = currentRow();
    animatorMissing();
    eng::Animator* a = anim.get();
    if (row && a && a->currentState(0).is(row->NomEtat()))
        afficheDial();
    else
        nextRow();
    return false;
}

bool CutSceneComponent::stepLoop(std::optional<eng::Vec3> speakerPos, const std::string& speakerTag,
                                 int speakerEmotion) {
    if (indiceEtatCour >= static_cast<int>(states.size())) return true;
    const CutSceneObject* row = currentRow();
    animatorMissing();
    eng::Animator* a = anim.get();
    if (row && a && a->currentState(0).is(row->NomEtat()))
        afficheDial(speakerPos, speakerTag, speakerEmotion);
    else
        nextRow();
    return false;
}

void CutSceneComponent::afficheDial() {
    eng::GameObject* ghost = player.get();
    if (!ghost) {
        afficheDial(std::nullopt, "Player", 0);
        return;
    }
    afficheDial(ghost->transform()->position(), ghost->tag(), 0);
}

void CutSceneComponent::afficheDial(std::optional<eng::Vec3> speakerPos, const std::string& speakerTag,
                                    int speakerEmotion) {
    const CutSceneObject* row = currentRow();
    if (!row) return;
    const auto& trigger = row->TriggerName();
    auto setRowBool = [&] {
        if (eng::Animator* a = anim.get()) a->setBool(*trigger, true);
    };
    // Without lines, the bool is set again on each call until the animator leaves the state; with
    // no trigger the row just waits for the animator to move on.
    if (!row->Messages()) {
        if (!trigger) return;
        if (*trigger == "END")
            nextRow();
        else
            setRowBool();
        return;
    }
    const std::vector<std::string>& lines = *row->Messages();
    const int count = static_cast<int>(lines.size());
    // Any bubble holds the next line back, not only the scene's own, and so
    // does an in-game screen: a line never opens behind the pause menu.
    const bool open = gameObject()->world()->anyWithTag("MessageBox");
    const GameSingleton* gs = GameSingleton::Instance();
    const bool screen = gs && gs->UiIsOn();
    MessageBoxComponent* own = messBox.get();
    // An index of 2 drops back to 1 here, so lines[1] is opened again. An index of 0 means the row
    // has changed since, with no line to go back to.
    if (boxOn && !open && lineOnBox_ && own && own->takeClosedUnread() && indiceMessCour > 0) {
        // A screen (or other code) closed the line before the player read
        // it: it is shown again once the screen has gone.
        boxOn = false;
        indiceMessCour -= 1;
        return;
    }
    if (!open && !screen && !boxOn && indiceMessCour < count) {
        const std::string& key = lines[static_cast<size_t>(indiceMessCour)];
        lineOnBox_ = key != "TUTO";
        if (key == "TUTO") {
            if (auto* tuto = gameObject()->getComponent<tutoBoxComponent>())
                tuto->Display();
            else
                eng::logWarning("cut-scene \"", gameObject()->path(), "\": a TUTO line without a tutorial panel");
        } else if (MessageBoxComponent* box = messBox.get()) {
            eng::logInfo("cut-scene \"", gameObject()->path(), "\": line ", key);
            box->Display("", key, speakerPos, speakerTag, speakerEmotion, true);
        } else {
            eng::logWarning("cut-scene \"", gameObject()->path(), "\": no message box for \"", key, "\"");
        }
        // Set even when nothing could be shown: the next call with no bubble open then takes the
        // line as read and the scene goes on.
        boxOn = true;
        indiceMessCour += 1;
        return;
    }
    // Once the last line is read, boxOn stays false and the index stays at count, so later calls
    // stop here and the bool is set only once.
    if (open || !boxOn) return;
    // The line shown has just been closed.
    boxOn = false;
    if (indiceMessCour < count) return;
    if (!trigger) return;
    if (*trigger == "END")
        nextRow();
    else
        setRowBool();
}

bool CutSceneComponent::enableDisable(int mode) {
    const std::string key = sceneKey();
    // Both calls are made before the results are joined; in a single && expression a failure on
    // the objects would skip the portals.
    const bool objects = Utils::enableDisableObject(mode, key);
    const bool portals = Utils::enableDisablePortal(mode, key);
    return objects && portals;
}

void CutSceneComponent::setBands(bool in) {
    for (const char* name : {"blackDown", "blackUp"}) {
        eng::GameObject* band = gameObject()->world()->find(name);
        eng::Animator* a = band ? band->getComponent<eng::Animator>() : nullptr;
        if (a)
            a->setBool("goIn", in);
        else
            eng::logWarning("cut-scene \"", gameObject()->path(), "\": no band \"", name, "\" with an animator");
    }
}

void CutSceneComponent::startBlackBar() {
    setBands(true);
    inCutscene = true;
}

void CutSceneComponent::stopBlackBar() {
    setBands(false);
    finalizeCutscene();
}

void CutSceneComponent::finalizeCutscene() {
    if (EnigmaComponent* e = journalEnigma.get()) e->activTrigg();
    if (unlockAchievement) PublishWrapperFactory::Instance().UnlockAchievement(achievementUnlocked);
    inCutscene = false;
}

// Has to run on every frame of a scene: the speed stays at 0 until a call finds the screens
// closed. Another speed set on the animator is overwritten with 1.
void CutSceneComponent::CheckUiIsOn() {
    eng::Animator* a = anim.get();
    if (!a) return;
    const GameSingleton* gs = GameSingleton::Instance();
    const bool uiOn = gs && (gs->isMapOn || gs->isCodexOn || gs->isMenuOn);
    a->speed = uiOn ? 0.0f : 1.0f;
}

bool CutSceneComponent::ghostReady() const {
    const eng::GameObject* ghost = player.get();
    const GhostieComponent* g = ghost ? ghost->getComponent<GhostieComponent>() : nullptr;
    return !g || (g->started() && g->enabled());
}

// Only gives the order and returns: the caller checks for the arrival on later frames, and nothing
// here lifts the target lock again.
void CutSceneComponent::DisabledPlayer(eng::Vec3 initPosition) {
    eng::GameObject* ghost = player.get();
    GhostieComponent* g = ghost ? ghost->getComponent<GhostieComponent>() : nullptr;
    if (!g) return;
    g->Astar = false;
    g->isTargetLocked = true;
    g->setTarget(initPosition);
    g->distArret = 0;
}

}  // namespace Velmor
