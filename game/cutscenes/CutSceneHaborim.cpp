/*
 * Runs three conversations between the ghost and three skeleton bodies, each with its own table of
 * rows. baseStep() is the shared frame: it waits for startTest(), calls begin(), lets the ghost
 * walk and the camera glide, locks control and sets the controller, speaks the rows and calls
 * end(). go, isInitPosition and indiceEtatCour tell these stages apart, and isTrigger stops the
 * stepping once the scene is over or is found among the saved ones. Scenes may share an object, so
 * they ask siblingRuns() before starting and are recorded under cutsceneName.
 */
#include "game/cutscenes/CutSceneHaborim.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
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

VELMOR_COMPONENT(cutSceneHaborim1Controller, "cutSceneHaborim1Controller", "CutSceneComponent") {
    c.field("cat", &cutSceneHaborim1Controller::cat);
    c.field("snake", &cutSceneHaborim1Controller::snake);
    c.field("woman", &cutSceneHaborim1Controller::woman);
    c.field("initPosition", &cutSceneHaborim1Controller::initPosition);
    c.field("initPositionCam", &cutSceneHaborim1Controller::initPositionCam);
    c.field("enigmaPrereq", &cutSceneHaborim1Controller::enigmaPrereq);
    c.field("animatorObject", &cutSceneHaborim1Controller::animatorObject);
    c.field("cutsceneName", &cutSceneHaborim1Controller::cutsceneName);
    c.method("changeAnimationCat", &cutSceneHaborim1Controller::changeAnimationCat);
    c.method("changeAnimationSnake", &cutSceneHaborim1Controller::changeAnimationSnake);
    c.method("changeAnimationWoman", &cutSceneHaborim1Controller::changeAnimationWoman);
    c.method("changeLoopCat", &cutSceneHaborim1Controller::changeLoopCat);
    c.method("changeLoopSnake", &cutSceneHaborim1Controller::changeLoopSnake);
    c.method("changeLoopWoman", &cutSceneHaborim1Controller::changeLoopWoman);
    c.method("changeTimeScaleCat", &cutSceneHaborim1Controller::changeTimeScaleCat);
    c.method("changeTimeScaleSnake", &cutSceneHaborim1Controller::changeTimeScaleSnake);
    c.method("changeTimeScaleWoman", &cutSceneHaborim1Controller::changeTimeScaleWoman);
}
VELMOR_COMPONENT(CutsceneHaborim2Controller, "CutsceneHaborim2Controller", "cutSceneHaborim1Controller") {
    c.field("timer", &CutsceneHaborim2Controller::timer);
    c.field("start", &CutsceneHaborim2Controller::startDelay);
}
VELMOR_COMPONENT(CutsceneHaborymSigilComponent, "CutsceneHaborymSigilComponent", "cutSceneHaborim1Controller") {}

namespace {

using Lines = std::optional<std::vector<std::string>>;
const std::string kRoom = "01_38_cabinet-of-curiosities_";

CutSceneObject silent(const std::string& state) { return {state, std::nullopt, std::nullopt}; }

// A ghost's row: "TextN" with "okTextN" (or `trigger`).
CutSceneObject text(const std::string& prefix, int n, std::vector<std::string> keys,
                    std::optional<std::string> trigger = std::nullopt) {
    // With an empty prefix and n = 1, "Haborym3" becomes "01_38_cabinet-of-curiosities_Haborym3",
    // on the state "Text1" with the bool "okText1".
    for (std::string& k : keys) k = kRoom + prefix + k;
    const std::string t = "Text" + std::to_string(n);
    return {t, trigger ? *trigger : "ok" + t, Lines{std::move(keys)}};
}

// A body's turn: its Start, Speak (the line and the switch) and End rows.
void turn(std::vector<CutSceneObject>& rows, const std::string& body, int n, const std::string& key) {
    // "Snake" and 1 give Snake1Start, Snake1Speak with okSnake1, and Snake1End. Only the middle
    // row waits for the player; the outer two last as long as the animator stays in them.
    const std::string name = body + std::to_string(n);
    rows.push_back(silent(name + "Start"));
    rows.push_back({name + "Speak", "ok" + name, Lines{{kRoom + key}}});
    rows.push_back(silent(name + "End"));
}

float distance(eng::Vec3 a, eng::Vec3 b) { return (a - b).length(); }

}  // namespace

// Each body counts its own turns, so Woman 3 comes before Cat 3 and Snake 5 follows Woman 4. That
// makes 15 turns of three rows, five Text rows and Awake, 51 in all. The order must be that of the
// controller's states: a state that comes up after its row was passed shows no line.
std::vector<CutSceneObject> cutSceneHaborim1Controller::FirstMeetingTable() {
    std::vector<CutSceneObject> r{silent("Awake")};
    turn(r, "Snake", 1, "Haborym1.1-snake");
    turn(r, "Cat", 1, "Haborym1.2-cat");
    turn(r, "Woman", 1, "Haborym1.3-woman");
    r.push_back(text("", 1, {"Haborym3", "Haborym3.1"}));
    turn(r, "Cat", 2, "Haborym4.1-cat");
    turn(r, "Woman", 2, "Haborym4.2-woman");
    turn(r, "Snake", 2, "Haborym4.3-snake");
    r.push_back(text("", 2, {"Haborym5"}));
    turn(r, "Woman", 3, "Haborym6.1-woman");
    turn(r, "Cat", 3, "Haborym6.2-cat");
    turn(r, "Snake", 3, "Haborym6.3-snake");
    r.push_back(text("", 3, {"Haborym7"}));
    turn(r, "Snake", 4, "Haborym8.1-snake");
    turn(r, "All", 1, "Haborym8.2-all");
    r.push_back(text("", 4, {"Haborym10"}));
    turn(r, "All", 2, "Haborym12.1-all");
    turn(r, "Cat", 4, "Haborym12.2-cat");
    turn(r, "Woman", 4, "Haborym12.3-woman");
    turn(r, "Snake", 5, "Haborym12.2-snake");
    r.push_back(text("", 5, {"Haborym13", "Haborym14", "Haborym15"}, "END"));
    return r;
}

std::vector<CutSceneObject> CutsceneHaborim2Controller::SecondMeetingTable() {
    const std::string p = "cutscene_if(switchused)_";
    std::vector<CutSceneObject> r{silent("Awake")};
    turn(r, "Snake", 1, p + "Haborym1.1-snake");
    turn(r, "Cat", 1, p + "Haborym1.2-cat");
    turn(r, "Woman", 1, p + "Haborym1.3-woman");
    r.push_back(text(p, 1, {"Haborym2"}));
    turn(r, "All", 1, p + "Haborym3.1-all");
    turn(r, "Woman", 2, p + "Haborym3.2-woman");
    r.push_back({"End", std::string("END"), std::nullopt});
    return r;
}

std::vector<CutSceneObject> CutsceneHaborymSigilComponent::SigilTable() {
    std::vector<CutSceneObject> r{silent("Awake")};
    r.push_back(text("", 1, {"minigameOk_Haborym1_cutscene"}));
    turn(r, "All", 1, "minigameOk_Haborym2-all_cutscene");
    r.push_back({"End", std::string("END"), std::nullopt});
    return r;
}

// --- the bodies, from the animation events

void cutSceneHaborim1Controller::changeAnimationCat(const std::string& name) {
    if (auto* s = cat.get()) s->setAnimationName(name);
}
void cutSceneHaborim1Controller::changeAnimationSnake(const std::string& name) {
    if (auto* s = snake.get()) s->setAnimationName(name);
}
void cutSceneHaborim1Controller::changeAnimationWoman(const std::string& name) {
    if (auto* s = woman.get()) s->setAnimationName(name);
}
void cutSceneHaborim1Controller::changeLoopCat(int loop) {
    // Only 1 turns looping on; any other number turns it off.
    if (auto* s = cat.get()) s->loop = loop == 1;
}
void cutSceneHaborim1Controller::changeLoopSnake(int loop) {
    if (auto* s = snake.get()) s->loop = loop == 1;
}
void cutSceneHaborim1Controller::changeLoopWoman(int loop) {
    if (auto* s = woman.get()) s->loop = loop == 1;
}
void cutSceneHaborim1Controller::changeTimeScaleCat(float t) {
    if (auto* s = cat.get()) s->timeScale = t;
}
void cutSceneHaborim1Controller::changeTimeScaleSnake(float t) {
    if (auto* s = snake.get()) s->timeScale = t;
}
void cutSceneHaborim1Controller::changeTimeScaleWoman(float t) {
    if (auto* s = woman.get()) s->timeScale = t;
}

// --- creation

void cutSceneHaborim1Controller::start() {
    if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    eng::World* world = gameObject()->world();
    // An empty name is found in every string, so without this test a scene with no cutsceneName
    // would count as played as soon as one scene is saved.
    if (manager && !cutsceneName.empty()) {
        const auto& played = manager->CutScenes();
        if (std::any_of(played.begin(), played.end(),
                        [&](const std::string& p) { return p.find(cutsceneName) != std::string::npos; })) {
            isTrigger = true;
            // The second meeting waits for the first to have been played: it is enabled here from
            // the saved game, and in end() right after the scene.
            if (auto* second = gameObject()->getComponent<CutsceneHaborim2Controller>()) second->setEnabled(true);
        }
    }
    indiceEtatCour = -1;
    portalToEnable.clear();
    if (!isTrigger) {
        states = buildTable();
        player = world->findWithTag("Player");
    }
    enigma.reset();
    // Part of a name is enough to match, and the search does not stop at the first: of several
    // matching objects, the last one with an EnigmaComponent is kept.
    for (eng::GameObject* go : world->findGameObjectsWithTag("Enigma"))
        if (go->name().find(enigmaPrereq) != std::string::npos)
            if (auto* e = go->getComponent<EnigmaComponent>()) enigma = e;
}

void cutSceneHaborim1Controller::update() { baseStep(); }

// --- one frame

bool cutSceneHaborim1Controller::siblingRuns() const {
    // Scenes on one object share sceneKey(), so two running at once would take and release locks
    // under the same key.
    for (auto* other : gameObject()->getComponents<cutSceneHaborim1Controller>())
        if (other != this && other->running()) return true;
    return false;
}

bool cutSceneHaborim1Controller::startTest() {
    eng::World* world = gameObject()->world();
    if (world->anyWithTag("MessageBox") || world->anyWithTag("ActionBar")) return false;
    if (!ghostReady() || siblingRuns()) return false;
    // An enigma in this room decides by its own flags. Only without one does the saved list count,
    // and there the name must equal enigmaPrereq, not just contain it as in start().
    if (EnigmaComponent* e = enigma.get()) return e->trigger && e->firstActivation;
    if (!manager) return false;
    const auto& solved = manager->Enigmas();
    return std::find(solved.begin(), solved.end(), enigmaPrereq) != solved.end();
}

void cutSceneHaborim1Controller::begin() {
    go = true;
    eng::GameObject* a = animatorObject.get();
    anim = a ? a->getComponent<eng::Animator>() : nullptr;
    // An animator that is there may have no controller until baseStep() sets it, and asking
    // animatorMissing() about it now could mark the scene as unable to play.
    if (!anim) animatorMissing();
    DisabledPlayer(initPosition);
    Utils::enableDisableScrolling(true, sceneKey());
    messBox = gameObject()->getComponent<MessageBoxComponent>();
    portalToEnable.clear();
    objectsToEnable.clear();
    startBlackBar();
    enableDisable(0);
}

void cutSceneHaborim1Controller::baseStep() {
    if (isTrigger) return;
    if (!go) {
        if (startTest()) begin();
        return;
    }
    eng::GameObject* ghost = player.get();
    if (!isInitPosition) {
        // Without a ghost the distance is 0, so the scene does not wait for a walk that cannot
        // happen.
        const float dGhost = ghost ? distance(ghost->transform()->position(), initPosition) : 0.0f;
        ReboundCameraTravelling::GlideStep(initPositionCam, kGlideDivisor, false);
        if (dGhost < kInPlace) isInitPosition = true;
        return;
    }
    CheckUiIsOn();
    if (indiceEtatCour == -1) {
        // Control is locked before the target lock from DisabledPlayer() is lifted, so the ghost
        // is at no point free of both.
        Utils::enableDisablePlayerControl(true, sceneKey());
        if (ghost) {
            if (auto* p = ghost->getComponent<PossessorComponent>()) p->unpossessDisabled = true;
            if (auto* g = ghost->getComponent<GhostieComponent>()) {
                g->Astar = true;
                g->isTargetLocked = false;
            }
        }
        if (eng::Animator* a = anim.get()) a->setController(animCutScene);
        indiceEtatCour = 0;
        // The first row is compared on the next frame. Done at once, before the animator stands in
        // Awake, the comparison would pass over that row.
        return;
    }
    if (indiceEtatCour >= static_cast<int>(states.size())) {
        end();
        return;
    }
    const CutSceneObject* r = currentRow();
    animatorMissing();
    eng::Animator* a = anim.get();
    if (r && a && a->currentState(0).is(r->NomEtat()))
        speak(*r);
    else
        nextRow();
}

eng::SkeletonAnimation* cutSceneHaborim1Controller::speakerOf(const std::string& state) const {
    auto has = [&](const char* word) { return state.find(word) != std::string::npos; };
    if (has("Cat")) return cat.get();
    if (has("Snake")) return snake.get();
    // The All rows have a single bubble, which is placed at the woman's body.
    if (has("Woman") || has("All")) return woman.get();
    return nullptr;
}

void cutSceneHaborim1Controller::speak(const CutSceneObject& r) {
    const std::string& state = r.NomEtat();
    // Tested on the name and not through speakerOf(), which returns null both for a ghost's row
    // and for a body that is not assigned; only the second calls for the warning below.
    const bool bodyRow = state.find("Cat") != std::string::npos || state.find("Snake") != std::string::npos ||
                         state.find("Woman") != std::string::npos || state.find("All") != std::string::npos;
    if (!bodyRow) {
        afficheDial();
        return;
    }
    if (eng::SkeletonAnimation* body = speakerOf(state)) {
        eng::GameObject* o = body->gameObject();
        afficheDial(o->transform()->position(), o->tag(), 0);
        return;
    }
    // speak() runs on every frame of the row, so the flag keeps this to one message per component.
    if (!warnedNoBody_) {
        warnedNoBody_ = true;
        eng::logWarning("cut-scene \"", gameObject()->path(), "\": no body speaks \"", state,
                        "\"; its lines go to the bubble's default place");
    }
    afficheDial(std::nullopt, "Player", 0);
}

void cutSceneHaborim1Controller::end() {
    indiceMessCour = 0;
    eng::GameObject* ghost = player.get();
    if (ghost) ghost->transform()->setParent(nullptr, true);
    // Read once the ghost is off its parent and written back after the locks are released, so the
    // ghost stays where the scene left it.
    const eng::Vec3 at = ghost ? ghost->transform()->position() : eng::Vec3{};
    Utils::enableDisablePlayerControl(false, sceneKey());
    if (ghost)
        if (auto* p = ghost->getComponent<PossessorComponent>()) p->unpossessDisabled = false;
    // From here on baseStep() returns at its first test, so the end runs only once.
    isTrigger = true;
    recordPlayed(cutsceneName);
    Utils::enableDisableScrolling(false, sceneKey());
    enableDisable(1);
    stopBlackBar();
    if (auto* second = gameObject()->getComponent<CutsceneHaborim2Controller>()) second->setEnabled(true);
    if (ghost) ghost->transform()->setPosition(at);
    // Goes through the LevelHelper object and not through manager; if the object, its
    // GameSingleton or the saved-game manager is missing, kJournalEnigma is not recorded.
    if (eng::GameObject* helper = gameObject()->world()->find("LevelHelper"))
        if (auto* gs = helper->getComponent<GameSingleton>())
            if (::GameDataManager* gdm = gs->GameDataManager()) gdm->UpdateEnigma(kJournalEnigma);
}

// --- the second meeting and the sigil

void CutsceneHaborim2Controller::update() {
    // The test comes before the addition: with a startDelay of 1 and frames of 0.5 s the timer
    // reads 0, 0.5, 1 and 1.5, so the fourth update is the first to step.
    if (timer > startDelay) baseStep();
    timer += eng::Time::deltaTime();
}

void CutsceneHaborymSigilComponent::update() {
    // The enigma must be in the room: without one this returns before startTest() could look at
    // the saved list. An object tagged MiniGame also halts a scene already running.
    EnigmaComponent* e = enigma.get();
    if (e && e->trigger && !gameObject()->world()->anyWithTag("MiniGame")) baseStep();
}

}  // namespace Velmor
