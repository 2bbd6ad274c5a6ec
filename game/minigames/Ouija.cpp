/*
 * Turns letting go of a dragged piece over a letter into text, and the text into an ending.
 * OuiJaDetectLetter is armed while the piece is held; the first letter it touches after release
 * disarms it, starts a flash and goes to updateCurrentWord on the parent piece. That sets okWord
 * or okWordEaster, which the piece's update passes to miniGameOuiJa on its own parent once the
 * board is not writing. The game records which ending it was before it quits, and FadeOutFinished
 * picks the enigma from that.
 */
#include "game/minigames/Ouija.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Light2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Localization.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/minigames/ouijaController.h"

VELMOR_COMPONENT(OuijaLightCursor, "OuijaLightCursor", "Component") {
    c.field("lightCursor", &OuijaLightCursor::lightCursor);
}

VELMOR_COMPONENT(OuiJaDetectLetter, "OuiJaDetectLetter", "Component") {
    c.field("lightCursor", &OuiJaDetectLetter::lightCursor);
    c.field("disable", &OuiJaDetectLetter::disable);
}

VELMOR_COMPONENT(MiniGameDragNDropOuiJa, "MiniGameDragNDropOuiJa", "DragNDropComponent") {
    c.field("cutSceneDisableDragNDrop", &MiniGameDragNDropOuiJa::cutSceneDisableDragNDrop);
    c.method("updateCurrentWord", &MiniGameDragNDropOuiJa::updateCurrentWord);
}

VELMOR_COMPONENT(miniGameOuiJa, "miniGameOuiJa", "MiniGameComponent") {
    c.field("enigmaToTrigger", &miniGameOuiJa::enigmaToTrigger);
    c.field("easterToTrigger", &miniGameOuiJa::easterToTrigger);
    c.method("validateEnigma", &miniGameOuiJa::validateEnigma);
    c.method("validateEaster", &miniGameOuiJa::validateEaster);
}

namespace {
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}
}  // namespace

// --- a flash

void OuijaLightCursor::playAnimation(eng::Vec3 position, float scale) {
    const eng::Vec3 p = transform()->position();
    transform()->setPosition({position.x, position.y, p.z});
    // Set before the routine starts, so freeFlash passes over this flash at once.
    isPlaying = true;
    spotAngle = scale;
    // The usual 13 degrees give a radius of 0.65, the wide 26 give 1.3.
    if (eng::Light2D* l = lightCursor.get()) l->radius = scale * kRadiusPerDegree;
    startRoutine(AnimLight(), "AnimLight");
}

void OuijaLightCursor::reset() {
    isPlaying = false;
    if (eng::Light2D* l = lightCursor.get()) l->intensity = 0;
}

// Rises for about 1 s and falls for about 0.86 s. The light is looked up again after each wait, as
// it may be gone by then.
eng::Routine OuijaLightCursor::AnimLight() {
    eng::Ref<eng::Light2D> ref = lightCursor;
    auto light = [&ref]() -> eng::Light2D* { return ref.get(); };
    if (light()) light()->intensity = 0;
    while (light() && light()->intensity < kPeak) {
        light()->intensity += kRise * eng::Time::deltaTime();
        co_await eng::nextFrame();
    }
    while (light() && light()->intensity > 0) {
        light()->intensity -= kFall * eng::Time::deltaTime();
        co_await eng::nextFrame();
    }
    // The last step of the fall can go below zero.
    if (light()) light()->intensity = 0;
    isPlaying = false;
}

// --- the letters

void OuiJaDetectLetter::start() {
    // Cleared first so that another start does not list the model twice.
    lightCursors.clear();
    if (lightCursor) lightCursors.push_back(lightCursor);
    if (eng::Transform* p = transform()->parent()) drag = p->gameObject()->getComponent<MiniGameDragNDropOuiJa>();
}

void OuiJaDetectLetter::update() {
    MiniGameDragNDropOuiJa* d = drag.get();
    // Rearmed only while the piece is held, so a piece resting on a letter enters it once and not
    // on every trigger callback.
    if (!takeInput && d && !d->MouseIsUp() && !disable) takeInput = true;
}

// Reuses an idle flash, or copies the model when all are playing, so letters read in quick
// succession can glow together. Copies join the list and are reused later.
OuijaLightCursor* OuiJaDetectLetter::freeFlash() {
    for (const auto& ref : lightCursors)
        if (OuijaLightCursor* f = ref.get(); f && !f->isPlaying) return f;
    OuijaLightCursor* model = lightCursor.get();
    if (!model) return nullptr;
    // The copy goes beside the planchette rather than under it, so dragging the planchette does
    // not carry the flash along.
    eng::Transform* boardParent = transform()->parent() ? transform()->parent()->parent() : nullptr;
    eng::GameObject* copy = eng::instantiate(model->gameObject(), boardParent);
    if (!copy) return nullptr;
    // playAnimation changes only x and y, so the copy gets its depth here.
    copy->transform()->setPosition(model->transform()->position());
    auto* flash = copy->getComponent<OuijaLightCursor>();
    if (!flash) return nullptr;
    // The copy must start idle and dark, whatever state the model was in.
    flash->reset();
    lightCursors.emplace_back(flash);
    return flash;
}

void OuiJaDetectLetter::onTriggerStay2D(eng::Collider2D* other) {
    MiniGameDragNDropOuiJa* d = drag.get();
    if (!takeInput || disable || !d || !d->MouseIsUp() || !other) return;
    eng::Transform* parent = other->transform()->parent();
    if (!parent || parent->gameObject()->name() != kLetters) return;
    takeInput = false;
    eng::GameObject* letter = other->gameObject();
    const std::string& name = letter->name();
    const float angle = name == "_" || name == "-" ? kAngleWide : kAngle;
    if (OuijaLightCursor* flash = freeFlash()) flash->playAnimation(letter->transform()->position(), angle);
    d->updateCurrentWord(name);
}

// --- the planchette

ouijaController* MiniGameDragNDropOuiJa::board() const { return gameObject()->getComponent<ouijaController>(); }

void MiniGameDragNDropOuiJa::start() {
    DragNDropComponent::start();
    refreshWords();
}

void MiniGameDragNDropOuiJa::refreshWords() {
    std::string text;
    char speaker = 'A';
    Velmor::TextUtils::GetLocalizationData(ID_WORD, text, speaker);
    wordFather = trimmed(text);
    // The buffer must hold the longer of the two names: a translated name of 5 bytes leaves the
    // limit at 7, one of 9 raises it to 9.
    maxLength = int(WORD.size() >= wordFather.size() ? WORD.size() : wordFather.size());
}

// The base handler gets the drag only for this piece, with the required scene in the played list
// and the board not writing. Without save data the piece does not respond.
void MiniGameDragNDropOuiJa::CursorScript_OnObjectPointerDragEvent(eng::GameObject* go) {
    if (go != gameObject()) return;
    GameSingleton* gs = GameSingleton::Instance();
    GameDataManager* save = gs ? gs->GameDataManager() : nullptr;
    if (!save) return;
    const auto& played = save->CutScenes();
    if (std::find(played.begin(), played.end(), cutSceneDisableDragNDrop) == played.end()) return;
    if (ouijaController* b = board(); b && b->isWriting) return;
    DragNDropComponent::CursorScript_OnObjectPointerDragEvent(go);
}

void MiniGameDragNDropOuiJa::update() {
    DragNDropComponent::update();
    // The language may change while the game is open.
    refreshWords();
    ouijaController* b = board();
    if ((b && b->isWriting) || ended_) return;
    if (!okWord && !okWordEaster) return;
    eng::Transform* p = transform()->parent();
    auto* game = p ? p->gameObject()->getComponent<miniGameOuiJa>() : nullptr;
    // ended_ is still false here, so a game not found is looked for again next frame.
    if (!game) return;
    // The game is told once: asked every frame, it would take and release
    // the locks again and again while it fades.
    ended_ = true;
    if (okWord) game->validateEnigma();
    else game->validateEaster();
}

void MiniGameDragNDropOuiJa::updateCurrentWord(const std::string& l) {
    // Drops the oldest character to make room: with a limit of 7, adding "M" to "XABRAHA" gives
    // "ABRAHAM".
    if (maxLength > 0 && int(currentWord.size()) >= maxLength) currentWord.erase(0, 1);
    currentWord += l;
    const bool father = currentWord.find(WORD) != std::string::npos ||
                        (!wordFather.empty() && currentWord.find(wordFather) != std::string::npos);
    if (father) {
        // update holds the ending back while the board's isWriting is set, which leaves time for
        // the answer.
        if (ouijaController* b = board()) b->writeWord("yes");
        okWord = true;
    } else if (currentWord.find(WORD_EASTER) != std::string::npos) {
        okWordEaster = true;
    }
}

// --- the game

void miniGameOuiJa::validateEnigma() {
    enableDisable(1);
    // Must be set before the fade-out ends, since FadeOutFinished reads it to choose the target.
    EnigmaOk = true;
    quit();
}

void miniGameOuiJa::validateEaster() {
    enableDisable(1);
    EasterOk = true;
    quit();
}

void miniGameOuiJa::FadeOutFinished() {
    MiniGameComponent::FadeOutFinished();
    // The fade-out ends every frame until the game is gone: one solve.
    if (solved_) return;
    // The father's enigma comes before the easter one. With neither flag set the target is empty,
    // so simply leaving the game solves nothing.
    const std::string& target = EnigmaOk ? enigmaToTrigger : EasterOk ? easterToTrigger : std::string();
    if (target.empty()) return;
    // Set before the lookup, so a missing object is logged once and not on every call.
    solved_ = true;
    eng::GameObject* go = eng::find(target);
    if (EnigmaComponent* e = go ? go->getComponent<EnigmaComponent>() : nullptr) e->activTrigg();
    else eng::logWarning("miniGameOuiJa: no enigma \"", target, "\" to solve");
}
