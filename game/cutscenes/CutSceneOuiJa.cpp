/*
 * Runs a dialogue scene over the board in phases driven by update(): wait for the exit cross,
 * start, hand the animator its controller, walk the rows, end. The animator's current state
 * decides what happens to a row: talk goes through the base's stepLoop(), while the board's turns
 * go to boardRow(), which watches isWriting. Letter detection is off from start() until a delayed
 * routine after the end.
 */
#include "game/cutscenes/CutSceneOuiJa.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameSingleton.h"
#include "game/core/Localization.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/minigames/Ouija.h"
#include "game/minigames/ouijaController.h"
#include "game/player/GhostieComponent.h"

namespace Velmor {

VELMOR_COMPONENT(CutSceneOuiJa, "CutSceneOuiJa", "CutSceneComponent") {
    c.field("enigmaPrereq", &CutSceneOuiJa::enigmaPrereq);
    c.field("animatorObject", &CutSceneOuiJa::animatorObject);
}

std::vector<CutSceneObject> CutSceneOuiJa::OuijaTable() {
    auto row = [](const char* state, const char* sw, const char* key) {
        return CutSceneObject(state, sw ? std::optional<std::string>(sw) : std::nullopt,
                              key ? std::optional<std::vector<std::string>>({key}) : std::nullopt);
    };
    // Rows stand in playing order, because the scene walks them by index. State and key numbers
    // differ: OuiJa1 takes cutscene3 and Text7 takes cutscene8.
    return {
        row("Text1", "OkText1", "03_06_grenier_ouija_action"),
        row("Text2", "OkText2", "03_06_grenier_ouija_cutscene1"),
        row("Text3", "OkText3", "03_06_grenier_ouija_cutscene2"),
        row("OuiJa1", "OkOuiJa1", "03_06_grenier_ouija_cutscene3"),
        row("Text4", "OkText4", "03_06_grenier_ouija_cutscene4"),
        row("ouijaVibrating1", nullptr, nullptr),
        row("Text5", "OkText5", "03_06_grenier_ouija_cutscene5"),
        row("Text6", "OkText6", "03_06_grenier_ouija_cutscene6"),
        row("OuiJa2", "OkOuiJa2", "03_06_grenier_ouija_cutscene7"),
        row("Text7", "OkText7", "03_06_grenier_ouija_cutscene8"),
        row("OuiJa3", "OkOuiJa3", "03_06_grenier_ouija_cutscene9"),
        row("Text8", "OkText8", "03_06_grenier_ouija_cutscene10"),
        row("ouijaVibrating2", nullptr, nullptr),
        row("Text9", "OkText9", "03_06_grenier_ouija_cutscene11"),
        row("Text10", "END", "03_06_grenier_ouija_cutscene12"),
    };
}

namespace {
OuiJaDetectLetter* detectorOf(ouijaController* board) {
    if (!board) return nullptr;
    eng::Transform* t = board->transform()->find("ColliderOuiJa");
    return t ? t->gameObject()->getComponent<OuiJaDetectLetter>() : nullptr;
}
}  // namespace

// The isTrigger check has to follow playedTest(): a scene already played stops there, without a
// table and without touching the board's detection.
void CutSceneOuiJa::start() {
    if (eng::GameObject* o = eng::find("ouija")) ouija = o->getComponent<ouijaController>();
    if (!ouija) eng::logContentFault(*gameObject(), "CutSceneOuiJa.ouija: no object \"ouija\" with an ouijaController");
    if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    playedTest();
    indiceEtatCour = -1;
    portalToEnable.clear();
    if (isTrigger) return;
    states = OuijaTable();
    player = gameObject()->world()->findWithTag("Player");
    // Off already during the wait, so no letter is read before the first row.
    setDetection(true);
}

void CutSceneOuiJa::setDetection(bool disabled) {
    if (OuiJaDetectLetter* d = detectorOf(ouija.get())) d->disable = disabled;
}

void CutSceneOuiJa::setExitCollider(bool on) {
    if (eng::GameObject* exit = eng::find("exit"))
        if (auto* c = exit->getComponent<eng::Collider2D>()) c->setEnabled(on);
}

void CutSceneOuiJa::update() {
    if (isTrigger) return;
    eng::World* world = gameObject()->world();
    if (!go) {
        eng::GameObject* exit = eng::find("exit");
        auto* sprite = exit ? exit->getComponent<eng::SpriteRenderer>() : nullptr;
        // A missing cross keeps the scene waiting, as does an alpha of 0.99.
        if (!sprite || sprite->color.a < 1 || world->anyWithTag("MessageBox")) return;
        go = true;
        eng::GameObject* a = animatorObject.get();
        anim = a ? a->getComponent<eng::Animator>() : nullptr;
        if (eng::GameObject* p = player.get())
            if (auto* g = p->getComponent<GhostieComponent>()) g->distArret = 0;
        messBox = gameObject()->getComponent<MessageBoxComponent>();
        startBlackBar();
        setExitCollider(false);
        return;
    }
    CheckUiIsOn();
    // -1 means the controller is not set yet. Returning after setting it gives the animator a
    // frame before any row is compared with its state.
    if (indiceEtatCour == -1) {
        if (eng::Animator* a = anim.get()) a->setController(animCutScene);
        indiceEtatCour = 0;
        return;
    }
    if (indiceEtatCour < int(states.size())) {
        const CutSceneObject& row = states[size_t(indiceEtatCour)];
        eng::Animator* a = anim.get();
        // The search is case-sensitive: OuiJa2 is a board row, ouijaVibrating1 is not. Until the
        // animator is in the row's state, stepLoop() handles board rows too.
        if (row.NomEtat().find(kBoardRow) != std::string::npos && a && a->currentState(0).is(row.NomEtat())) {
            boardRow(row);
            return;
        }
        if (!stepLoop()) return;
    }
    indiceMessCour = 0;
    // From the next frame update() returns at once, so whatever the scene changed must be given
    // back here or by the routine.
    isTrigger = true;
    recordPlayed();
    setExitCollider(true);
    startRoutine(DelayEnableDetect(), "DelayEnableDetect");
    stopBlackBar();
}

// Detects the end of a word across frames. Board idle, flag down: the word is sent. Board writing:
// the flag goes up. Board idle, flag up: the word is done, so the row's bool is set and the flag
// drops, ready for the next board row. The row index is not moved here.
void CutSceneOuiJa::boardRow(const CutSceneObject& row) {
    ouijaController* board = ouija.get();
    eng::Animator* a = anim.get();
    if (!board || !a) return;
    if (lastOuijaWrittingValue && !board->isWriting) {
        if (row.TriggerName()) a->setBool(*row.TriggerName(), true);
        lastOuijaWrittingValue = false;
    } else if (!board->isWriting && !lastOuijaWrittingValue && row.Messages() && !row.Messages()->empty()) {
        // Read now, so that a language switch before the row is followed.
        board->writeWord(Localization::GetTextFromKey(row.Messages()->front()).Second);
    }
    if (board->isWriting) lastOuijaWrittingValue = true;
}

eng::Routine CutSceneOuiJa::DelayEnableDetect() {
    co_await eng::wait(kDetectDelay);
    setDetection(false);
}

}  // namespace Velmor
