/*
 * Two scenes share one path: begin() aims the ghost at its place and takes the locks, then
 * doCutscene() goes through four stages on later frames: the walk and glide, setting the
 * controller, speaking the rows, and the end. isInitPosition and an index of -1 tell the stages
 * apart. isEndScene() changes how the control lock is taken and how the scene ends. The meeting is
 * started by the zone, while the second scene also watches its enigma in update().
 */
#include "game/cutscenes/CutSceneElrias.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/Utils.h"
#include "game/cutscenes/ReboundCameraTravelling.h"
#include "game/enigmas/EnigmaComponent.h"

namespace Velmor {

VELMOR_COMPONENT(CutSceneElriasStart, "CutSceneElriasStart", "CutsceneMalphasChurchComponent") {
    c.field("elriasPosition", &CutSceneElriasStart::elriasPosition);
}
VELMOR_COMPONENT(CutSceneElriasEnd, "CutSceneElriasEnd", "CutSceneElriasStart") {}

namespace {

using Lines = std::optional<std::vector<std::string>>;
const std::string kCave = "02_11_caverne-cachee_";

// The key "Elrias1" becomes "02_11_caverne-cachee_Elrias1".
CutSceneObject says(const char* state, const char* trigger, std::initializer_list<const char*> keys) {
    std::vector<std::string> out;
    for (const char* k : keys) out.push_back(kCave + k);
    return {state, std::string(trigger), Lines{std::move(out)}};
}
CutSceneObject silent(const char* state) { return {state, std::nullopt, std::nullopt}; }

}  // namespace

// The state's name also picks the speaker in speak(): "ElriasTalk1" is Elrias, "idle1" the ghost.
// A new row has to follow that naming. "enterElrias" holds the name too, but has no line to speak.
std::vector<CutSceneObject> CutSceneElriasStart::MeetingTable() {
    return {
        silent("enterElrias"),
        says("idle", "OkText1", {"Elrias1"}),
        says("ElriasTalk", "OkElrias1", {"Elrias2"}),
        says("idle1", "OkText2", {"Elrias3"}),
        says("ElriasTalk1", "OkElrias2", {"Elrias4"}),
        says("idle2", "OkText3", {"Elrias5"}),
        says("ElriasTalk2", "OkElrias3", {"Elrias6"}),
        says("idle3", "OkText4", {"Elrias7"}),
        says("ElriasTalk3", "OkElrias4", {"Elrias8"}),
        says("idle4", "OkText5", {"Elrias9"}),
        says("ElriasTalk4", "OkElrias5", {"Elrias10"}),
        says("idle5", "OkText6", {"Elrias11"}),
        says("ElriasTalk5", "OkElrias6", {"Elrias12"}),
        says("idle6", "OkText7", {"Elrias13"}),
        {"End", std::string("END"), std::nullopt},
    };
}

std::vector<CutSceneObject> CutSceneElriasEnd::EndTable() {
    return {
        silent("comeBackElrias"),
        says("SpeakElrias1", "OkElrias1", {"ElriasOK1", "ElriasOK2"}),
        silent("ExitElrias"),
        says("Idle1", "OkText1", {"ElriasOK3", "ElriasOK4"}),
        {"End", std::string("END"), std::nullopt},
    };
}

void CutSceneElriasStart::start() { CutSceneMalphas::start(); }

void CutSceneElriasStart::onPlayedAtCreation() {
    eng::GameObject* a = animatorObject.get();
    if (!a) return;
    eng::Transform* render = a->transform()->find(kRender);
    auto* mesh = render ? render->gameObject()->getComponent<eng::MeshRenderer>() : nullptr;
    if (mesh)
        mesh->color.a = 1;
    else
        eng::logWarning("cut-scene \"", gameObject()->path(), "\": no \"", kRender, "\" with a mesh under \"",
                        a->name(), "\"");
}

void CutSceneElriasStart::onTriggerEnter2D(eng::Collider2D* other) {
    // A running scene ignores the sprite coming and going as the ghost walks.
    if (!other || isTrigger || go || !other->gameObject()->compareTag("PlayerSprite")) return;
    begin();
}

// go is set first, so the zone ignores further entries. The animator gets its controller only in
// doCutscene(), once the ghost is in place.
void CutSceneElriasStart::begin() {
    go = true;
    eng::GameObject* a = animatorObject.get();
    anim = a ? a->getComponent<eng::Animator>() : nullptr;
    DisabledPlayer(initPosition);
    parentGhostTo(kCarrier);
    takeLocksAndBands();
}

void CutSceneElriasStart::doCutscene() {
    if (!isInitPosition) {
        const float dGhost = ghostDistanceToInit();
        ReboundCameraTravelling::GlideStep(initPositionCam, kGlideDivisor, true);
        // The ghost decides: the camera stops wherever it is then.
        if (dGhost < kInPlace) {
            // The meeting stays in this stage and asks again on the next frame until the lock call
            // returns true; the end scene goes on whatever it returns.
            if (isEndScene()) {
                isInitPosition = true;
                Utils::enableDisablePlayerControl(true, sceneKey());
            } else {
                isInitPosition = Utils::enableDisablePlayerControl(true, sceneKey());
            }
        }
        return;
    }
    CheckUiIsOn();
    // The return leaves the first row to the next frame, after the controller has been set.
    if (indiceEtatCour == -1) {
        takeControl();
        if (eng::Animator* a = anim.get()) a->setController(animCutScene);
        indiceEtatCour = 0;
        return;
    }
    if (!speakerRuleStep()) return;
    // The second scene gives up its controller before endScene() is told to destroy the animator;
    // the meeting asks for neither.
    if (isEndScene())
        if (eng::Animator* a = anim.get()) a->setController(nullptr);
    endScene({.unparent = true, .destroyAnimator = isEndScene(), .stopBands = true});
}

void CutSceneElriasStart::speak(const CutSceneObject& r) {
    if (r.NomEtat().find(kSpeaker) != std::string::npos)
        afficheDial(elriasPosition, kSpeaker, 0);
    else
        afficheDial();
}

// --- the end scene

void CutSceneElriasEnd::start() {
    CutSceneMalphas::start();
    // This scene waits for the one enigma of that exact name.
    enigma.reset();
    // An empty or unknown name leaves no enigma at all, and then only the zone can start the
    // scene.
    if (eng::GameObject* e = enigmaPrereq.empty() ? nullptr : gameObject()->world()->find(enigmaPrereq))
        enigma = e->getComponent<EnigmaComponent>();
}

void CutSceneElriasEnd::onPlayedAtCreation() {
    if (eng::GameObject* a = animatorObject.get()) eng::destroy(a);
}

void CutSceneElriasEnd::update() {
    if (isTrigger) return;
    if (go) {
        doCutscene();
        return;
    }
    EnigmaComponent* e = enigma.get();
    // A bubble still open would hold back the scene's own first line, so the start waits for it to
    // close.
    if (e && e->trigger && ghostReady() && !gameObject()->world()->anyWithTag("MessageBox")) begin();
}

}  // namespace Velmor
