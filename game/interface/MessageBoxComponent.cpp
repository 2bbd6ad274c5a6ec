/*
 * Chooses the text for a look, builds its bubble and closes it again. The Display without
 * arguments derives a text id from the enigmas and the carried object, and the shorter forms hand
 * it down to the six-argument form, which replaces any bubble still open. From then on update runs
 * the clocks that reveal the text and permit closing, and a press or the back key ends in
 * destroyMessageBox. newCamBox tells whether a bubble is open, while holdsLock_ records separately
 * whether the player's control must be given back. The handlers added in start stay registered
 * until onDestroy.
 */
#include "game/interface/MessageBoxComponent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/GlobalSettings.h"
#include "game/core/Localization.h"
#include "game/core/Utils.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/BoxServices.h"
#include "game/interface/Options.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "game/player/PossessorComponent.h"

// The quoted names are the keys the members are registered under, so they must stay as they are
// when a C++ member is renamed. The clocks, the bubble references and the lock flag are run-time
// state and are not registered.
VELMOR_COMPONENT(MessageBoxComponent, "MessageBoxComponent", "Component") {
    c.field("noEnigmaInScene", &MessageBoxComponent::noEnigmaInScene);
    c.field("findEnigmaNameGO", &MessageBoxComponent::findEnigmaNameGO);
    c.field("message", &MessageBoxComponent::message);
    c.field("idMessage", &MessageBoxComponent::idMessage);
    c.field("idMessageAfterEnigma", &MessageBoxComponent::idMessageAfterEnigma);
    c.field("enigmas", &MessageBoxComponent::enigmas);
    c.field("idMessAlternatif", &MessageBoxComponent::idMessAlternatif);
    c.field("objectsToPosses", &MessageBoxComponent::objectsToPosses);
    c.field("idMessAlternatifObjects", &MessageBoxComponent::idMessAlternatifObjects);
    c.field("isLookingToObjEnableAction", &MessageBoxComponent::isLookingToObjEnableAction);
    c.field("isLookingToObjEnablePossession", &MessageBoxComponent::isLookingToObjEnablePossession);
    c.field("messageBoxDisabled", &MessageBoxComponent::messageBoxDisabled);
    c.field("enigmaGameObj", &MessageBoxComponent::enigmaGameObj);
    c.field("enigmaName", &MessageBoxComponent::enigmaName);
    c.field("isLookingTriggEnigma", &MessageBoxComponent::isLookingTriggEnigma);
    c.field("positionPlaceText", &MessageBoxComponent::positionPlaceText);
    c.field("fixTextPlace", &MessageBoxComponent::fixTextPlace);
    c.field("TextPlaceAtParentPosition", &MessageBoxComponent::TextPlaceAtParentPosition);
    c.field("messageBoxLaunchAction", &MessageBoxComponent::messageBoxLaunchAction);
    c.field("boxOn", &MessageBoxComponent::boxOn);
    c.field("journalEnigma", &MessageBoxComponent::journalEnigma);
    c.field("dontTriggerEnigmaIfOtherIsTriggered", &MessageBoxComponent::dontTriggerEnigmaIfOtherIsTriggered);
    c.field("enigmaBlockPossession", &MessageBoxComponent::enigmaBlockPossession);
    c.field("textBeforePossesEnabled", &MessageBoxComponent::textBeforePossesEnabled);
    c.field("xMess", &MessageBoxComponent::xMess);
    c.field("yMess", &MessageBoxComponent::yMess);
    // The cast picks the form without arguments; the bare name would be ambiguous among the six
    // Display overloads.
    c.method("Display", static_cast<void (MessageBoxComponent::*)()>(&MessageBoxComponent::Display));
    c.method("destroyMessageBox", &MessageBoxComponent::destroyMessageBox);
    c.method("DestroyMessageBoxQuiet", &MessageBoxComponent::DestroyMessageBoxQuiet);
}

namespace {

eng::Text* textOf(eng::GameObject* bubble, const char* child) {
    eng::Transform* t = bubble ? bubble->transform()->find(child) : nullptr;
    return t ? t->gameObject()->getComponent<eng::Text>() : nullptr;
}

}  // namespace

std::string MessageBoxComponent::lockKey() const { return boxes::lockKey(*this); }

// --- sizes and places

eng::Vec2 MessageBoxComponent::bubbleSize(float pw, float ph, float minWidth, float minHeight, float maxWidth) {
    // With a minimum of 250 and a maximum of 300, a text 200 wide needs 220 and keeps 250, one 260
    // wide gets 286, and one 290 wide needs 319 and is held at 300.
    float width = minWidth;
    if (minWidth < kWidthSlack * pw) width = std::min(kWidthSlack * pw, maxWidth);
    // With a minimum of 80, a text 50 high needs 76 and keeps 80, while one 60 high gets 86. The
    // height has no upper limit.
    float height = minHeight;
    if (minHeight < ph + kHeightSlack) height = ph + kHeightSlack;
    return {width, height};
}

// Each edge is held on its own, so a box past the left or the bottom edge
// comes back inside even when it overlaps the canvas; a box wider than the
// canvas keeps its left edge on the canvas's.
eng::Vec2 MessageBoxComponent::clampInCanvas(eng::Vec2 corner, eng::Vec2 size, eng::Vec2 canvas) {
    // On a canvas of 800 by 600 the edges lie 400 and 300 from the origin. A box 275 wide with its
    // corner at x 350 would end at 625, so the corner moves to 125.
    const float right = canvas.x / 2, top = canvas.y / 2;
    if (corner.x + size.x > right) corner.x = right - size.x;
    if (corner.x < -right) corner.x = -right;
    // The bottom test comes last, so a box taller than the canvas keeps its bottom edge inside and
    // runs over the top.
    if (corner.y + size.y > top) corner.y = top - size.y;
    if (corner.y < -top) corner.y = -top;
    return corner;
}

// An explicit position wins over fixTextPlace, which wins over the player. Without a player the
// main camera's position serves, and without a camera the world origin, so there is a result in
// every case.
eng::Vec2 MessageBoxComponent::anchorFor(std::optional<eng::Vec3> position) const {
    if (position) return position->xy();
    if (fixTextPlace) return positionPlaceText.xy();
    if (eng::GameObject* player = eng::findWithTag("Player")) return player->transform()->position().xy();
    eng::logWarning("MessageBoxComponent: no object tagged \"Player\" to place the bubble of \"", gameObject()->path(),
                    "\" at; it goes to the middle of the view");
    if (eng::Camera* cam = eng::Camera::main()) return cam->transform()->position().xy();
    return {};
}

// Speaker 'A' stands when the lookup sets no other. The speaker is returned even when the label is
// null or the words are empty, because the caller picks the skin from it.
char MessageBoxComponent::applyText(eng::Text* text, const std::string& id) {
    std::string words;
    char speaker = 'A';
    Velmor::TextUtils::GetLocalizationData(id, words, speaker);
    if (text && !words.empty()) text->setText(words);
    return speaker;
}

eng::Vec2 MessageBoxComponent::fitToText(eng::GameObject* bubble, eng::Text* text, float maxWidth) const {
    eng::RectTransform* rect = eng::rectOf(bubble->transform());
    if (!rect) return {};
    if (!text) return rect->size();
    // The label's own rectangle sets the wrapping width; the bubble's width stands in when the
    // label has none. The lambda reads it anew at each call, since resizing the bubble can change
    // it.
    eng::RectTransform* textRect = eng::rectOf(text);
    const auto wrapWidth = [&] { return textRect ? textRect->rect().width : rect->size().x; };
    // The text is laid out once, at the widest its bubble can be: when it
    // breaks a line there, the bubble is that wide and the layout is the
    // final one; when it does not, it is the natural layout, which gives the
    // preferred width and the final layout at once.
    rect->setSizeWithCurrentAnchors(0, maxWidth);
    // A text that wraps is wider than wrapWidth. If the label is 280 wide in a bubble of 300, such
    // a text needs more than 1.1 * 280 = 308, so the maximum is certain without measuring. The
    // xMess test is needed because bubbleSize only grows a bubble whose minimum is below the need.
    float pw = 0;
    if (text->wrapsAt(wrapWidth()) && float(xMess) < maxWidth && kWidthSlack * wrapWidth() >= maxWidth)
        pw = maxWidth / kWidthSlack;  // wider than the widest bubble: that is all the size needs
    else
        pw = text->preferredWidth();
    // Only the width of this first result is used, hence the height of 0. It has to be applied
    // before the height is measured, because a narrower label may break into more lines.
    const eng::Vec2 wide = bubbleSize(pw, 0, float(xMess), float(yMess), maxWidth);
    rect->setSizeWithCurrentAnchors(0, wide.x);
    // The text wraps at the width its rectangle has inside this bubble.
    const eng::Vec2 size = bubbleSize(pw, text->preferredHeightFor(wrapWidth()), float(xMess), float(yMess), maxWidth);
    rect->setSizeWithCurrentAnchors(1, size.y);
    return size;
}

// The bubble must be a direct child of the canvas here, since the limits come from its parent's
// rectangle. Its local position is taken as its lower-left corner, and its depth is kept.
void MessageBoxComponent::keepInCanvas(eng::GameObject* bubble) {
    eng::Transform* t = bubble->transform();
    eng::RectTransform* rect = eng::rectOf(t);
    eng::RectTransform* canvasRect = eng::rectOf(t->parent());
    if (!rect || !canvasRect) return;
    // The canvas's rectangle is centred on its origin.
    const eng::Vec3 local = t->localPosition();
    const eng::Vec2 corner = clampInCanvas(local.xy(), rect->size(), canvasRect->size());
    t->setLocalPosition({corner.x, corner.y, local.z});
}

void MessageBoxComponent::layoutBubble(eng::GameObject* bubble, eng::Text* text, const std::string& id,
                                       eng::Vec2 anchor, float maxWidth) {
    // The order matters: the text must be set before it is measured, and the bubble must have its
    // final size before it is kept inside the canvas.
    const char speaker = applyText(text, id);
    if (auto* image = bubble->getComponent<eng::Image>())
        if (auto skin = GlobalSettings::Instance()->textBoxFor(std::string_view(&speaker, 1))) image->setSprite(skin);
    fitToText(bubble, text, maxWidth);

    eng::Transform* t = bubble->transform();
    t->setPosition({anchor.x, anchor.y, 0});
    // World depth 0 need not be the canvas's own plane, so the local depth is cleared as well.
    const eng::Vec3 local = t->localPosition();
    t->setLocalPosition({local.x, local.y, 0});
    keepInCanvas(bubble);
}

// --- the look

eng::GameObject* MessageBoxComponent::possessedObject() {
    eng::GameObject* player = eng::findWithTag("Player");
    auto* possessor = player ? player->getComponent<PossessorComponent>() : nullptr;
    PosessibleComponent* carried = possessor ? possessor->Possessed() : nullptr;
    return carried ? carried->gameObject() : nullptr;
}

// Only TextPlaceAtParentPosition needs an explicit position to take effect; anchorFor knows
// nothing of that flag.
void MessageBoxComponent::showLookText(const std::string& id) {
    if (TextPlaceAtParentPosition)
        Display(message, id, transform()->position());
    else if (fixTextPlace)
        Display(message, id, positionPlaceText);
    else
        Display(message, id);
}

void MessageBoxComponent::Display() {
    // This text comes before everything else and returns, so no action runs and no enigma is
    // solved while the blocking enigma is open. It goes straight to the two-text form, so
    // TextPlaceAtParentPosition does not apply to it.
    if (!textBeforePossesEnabled.empty() && !boxes::isSolved(enigmaBlockPossession)) {
        Display(message, textBeforePossesEnabled);
        return;
    }
    if (messageBoxLaunchAction) {
        boxes::runAction(gameObject());
        return;
    }

    // Without a GameSingleton the named enigma's after-text and the idMessAlternatif texts are
    // passed over.
    const bool level = GameSingleton::Instance() != nullptr;
    EnigmaComponent* enigma = nullptr;
    // The enigma comes from the direct reference first, then from the name, then from this object.
    // A name alone yields a component only with findEnigmaNameGO set; its solved state is asked by
    // name either way.
    if (eng::GameObject* go = enigmaGameObj.get()) {
        enigma = go->getComponent<EnigmaComponent>();
    } else if (!enigmaName.empty()) {
        if (findEnigmaNameGO)
            if (eng::GameObject* go = eng::find(enigmaName)) enigma = go->getComponent<EnigmaComponent>();
        if (level && boxes::isSolved(enigmaName) && !idMessageAfterEnigma.empty()) {
            showLookText(idMessageAfterEnigma);
            return;
        }
    } else {
        enigma = gameObject()->getComponent<EnigmaComponent>();
    }
    // An enigma without a name is judged by its own trigger flag. Both after-enigma branches
    // return before the solving steps at the end.
    if (enigmaName.empty() && enigma && enigma->trigger && !idMessageAfterEnigma.empty()) {
        showLookText(idMessageAfterEnigma);
        return;
    }

    // Later matches overwrite earlier ones: with the first and second enigmas solved, the second
    // alternative is shown. A solved entry beyond the end of idMessAlternatif only logs a warning
    // and keeps the id chosen so far.
    std::string id = idMessage;
    if (level && !idMessAlternatif.empty())
        for (size_t i = 0; i < enigmas.size(); ++i)
            if (boxes::isSolved(enigmas[i])) {
                if (i < idMessAlternatif.size())
                    id = idMessAlternatif[i];
                else
                    eng::logWarning("MessageBoxComponent: \"", gameObject()->path(), "\" has no idMessAlternatif for \"",
                                    enigmas[i], "\"");
            }
    // Runs after the enigma loop, so a carried object's text replaces an enigma's text. It does
    // not depend on a level being present.
    if (eng::GameObject* carried = possessedObject())
        for (size_t i = 0; i < objectsToPosses.size(); ++i)
            if (objectsToPosses[i] == carried->name()) {
                if (i < idMessAlternatifObjects.size())
                    id = idMessAlternatifObjects[i];
                else
                    eng::logWarning("MessageBoxComponent: \"", gameObject()->path(),
                                    "\" has no idMessAlternatifObjects for \"", objectsToPosses[i], "\"");
            }
    showLookText(id);

    // These two steps run even when the id was empty and no bubble opened. The journal enigma does
    // not depend on isLookingTriggEnigma.
    if (isLookingTriggEnigma && !noEnigmaInScene) boxes::solveEnigma(enigma);
    if (EnigmaComponent* journal = journalEnigma.get())
        if (!boxes::isSolved(dontTriggerEnigmaIfOtherIsTriggered)) boxes::solveEnigma(journal);
}

// --- the display forms

void MessageBoxComponent::Display(const std::string& mess, const std::string& id) { Display(mess, id, std::nullopt); }

// Each form adds one default: here the speaker tag "Player", then emotion 0, then cutscene false,
// so a plain look holds the player's control.
void MessageBoxComponent::Display(const std::string& mess, const std::string& id, std::optional<eng::Vec3> position) {
    Display(mess, id, position, "Player");
}

void MessageBoxComponent::Display(const std::string& mess, const std::string& id, std::optional<eng::Vec3> position,
                                  const std::string& speakerTag) {
    Display(mess, id, position, speakerTag, 0);
}

void MessageBoxComponent::Display(const std::string& mess, const std::string& id, std::optional<eng::Vec3> position,
                                  const std::string& speakerTag, int emotion) {
    Display(mess, id, position, speakerTag, emotion, false);
}

void MessageBoxComponent::Display(const std::string&, const std::string& id, std::optional<eng::Vec3> position,
                                  const std::string& speakerTag, int emotion, bool cutscene) {
    // The id, the canvas and the template are all checked before the old bubble is touched, so a
    // request that fails leaves an open bubble and its lock as they were.
    if (id.empty()) return;
    eng::GameObject* canvas = eng::find("Canvas_UI");
    if (!canvas) {
        eng::logWarning("MessageBoxComponent: no \"Canvas_UI\" to show \"", id, "\" of \"", gameObject()->path(), "\" on");
        return;
    }
    auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>(kTemplateBundle, kTemplatePath);
    if (!prefab) {
        eng::logError("MessageBoxComponent: the bubble template ", kTemplatePath, " is missing from \"", kTemplateBundle,
                      "\"");
        return;
    }

    // A cut-scene bubble over a bubble of ours that held the player's
    // control gives that control back: the new bubble will not release it.
    const bool held = holdsLock_;
    cutscn = cutscene;
    // The old bubble is dropped directly and not through destroyMessageBox, so replacing it makes
    // no action usable and no object possessable. An ordinary new bubble keeps the lock and takes
    // it again below under the same key.
    dropBubble();
    if (held && cutscene && !sequenceHoldsLock()) releasePlayerLock();

    eng::GameObject* bubble = eng::instantiate(*prefab, canvas->transform());
    bubble->transform()->setLocalScale({1, 1, 1});
    newCamBox = bubble;
    eng::Text* text = textOf(bubble, "Label");
    pDialogMessage = text;
    if (!text) eng::logWarning("MessageBoxComponent: the bubble template has no \"Label\" text");
    // The size the player chose in the options.
    if (text) text->setFontSize(FontController::chosenFontSize());

    // The font size has to be set by now, because the layout measures the text with it.
    layoutBubble(bubble, text, id, anchorFor(position), kMaxWidth);
    bubble->transform()->setAsFirstSibling();

    boxOn = true;
    if (text) text->setEnabled(false);
    timer = 0;
    lastSpeaker = boxes::playVoice(eng::findWithTag(speakerTag), emotion, kVoiceVolume);
    // Restarting this clock keeps the press that opened the bubble from closing it as well.
    mNextAction = 0;
    if (!cutscene) takePlayerLock();
}

// --- every frame

eng::Text* MessageBoxComponent::label() const { return newCamBox ? pDialogMessage.get() : nullptr; }

// A missing label counts as fully opaque, so nothing waits for a fade that cannot happen.
float MessageBoxComponent::labelAlpha() const {
    eng::Text* l = label();
    return l ? l->color().a : 1.0f;
}

// The sum is capped at 1, and an opaque label is left alone, so its colour is not set again every
// frame.
void MessageBoxComponent::raiseLabelAlpha(float amount) {
    if (eng::Text* l = label()) {
        eng::Color c = l->color();
        if (c.a >= 1) return;
        c.a = std::min(1.0f, c.a + amount);
        l->setColor(c);
    }
}

void MessageBoxComponent::update() {
    if (!newCamBox) return;
    const float dt = eng::Time::deltaTime();
    // The test reads the timer before this frame is added, so the text stays hidden in the first
    // update. At 60 frames per second the timer is then 0.0167, past the delay, and the second
    // update shows it.
    if (timer > kLabelDelay && boxOn)
        if (eng::Text* l = label()) l->setEnabled(true);
    timer += dt;
    mNextAction += dt;
    // At 2 per second a label starting at alpha 0 is opaque after half a second, about 0.033 a
    // frame at 60 frames per second.
    raiseLabelAlpha(kFadeRate * dt);
}

// --- closing

void MessageBoxComponent::start() {
    // The handlers capture this and are registered with it as owner, which lets onDestroy remove
    // them before the pointer goes stale.
    CursorScript::OnPointerDownEvent.add([this] { onPress(); }, this);
    InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
}

// Each started box hears every press, so the newCamBox test makes those without a bubble ignore
// it.
void MessageBoxComponent::onPress() {
    if (mNextAction > kCloseDelay && newCamBox && boxOn && !boxes::uiIsOn()) destroyMessageBox();
}

void MessageBoxComponent::onKey(Key& key) {
    if (key.keyName == InputManager::KeyName::ActionBottom && key.curState == Key::KeyState::Pressed) onPress();
}

// Both references are cleared at once, so the box counts as closed for every later test. The lock
// and boxOn are left to the caller.
void MessageBoxComponent::dropBubble() {
    if (eng::GameObject* bubble = newCamBox.get()) eng::destroy(bubble);
    newCamBox.reset();
    pDialogMessage.reset();
}

void MessageBoxComponent::takePlayerLock() {
    Utils::enableDisablePlayerControl(true, lockKey());
    holdsLock_ = true;
}

void MessageBoxComponent::releasePlayerLock() {
    Utils::enableDisablePlayerControl(false, lockKey());
    holdsLock_ = false;
}

void MessageBoxComponent::destroyMessageBox() {
    // Nothing was open: there is nothing to close and nothing follows from it
    // (the action bar closes every box of the room this way).
    if (!newCamBox) {
        isTooFar = false;
        return;
    }
    dropBubble();
    // A cut-scene bubble took no lock, so there is nothing to release for it.
    if (holdsLock_ && !sequenceHoldsLock()) releasePlayerLock();
    boxOn = false;
    if (isLookingToObjEnableAction && !isTooFar) boxes::enableAction(gameObject());
    // Possession needs one condition more than the action: the blocking enigma must be unset or
    // solved.
    if (!isTooFar && isLookingToObjEnablePossession &&
        (enigmaBlockPossession.empty() || boxes::isSolved(enigmaBlockPossession)))
        if (auto* vc = gameObject()->getComponent<VelmorComponent>()) vc->setIsPossessible(true);
    // The flag holds for one closing only. It is cleared last because the conditions above read
    // it, and also when nothing was open, so it cannot carry over to the next bubble.
    isTooFar = false;
}

// Keep the lock and isTooFar steps in line with destroyMessageBox; the object's action is still
// made usable here.
void MessageBoxComponent::DestroyMessageBoxQuiet() {
    if (!newCamBox) {
        isTooFar = false;
        return;
    }
    dropBubble();
    if (holdsLock_ && !sequenceHoldsLock()) releasePlayerLock();
    boxOn = false;
    if (isLookingToObjEnableAction && !isTooFar) boxes::enableAction(gameObject());
    isTooFar = false;
}

// The lock is released here even if a sequence holds it, since no later bubble of this box could
// do so. None of the other consequences of closing run.
void MessageBoxComponent::onDestroy() {
    CursorScript::OnPointerDownEvent.removeOwner(this);
    InputManager::OnInputEvent.removeOwner(this);
    dropBubble();
    // A box that goes away with its bubble open gives the player's control back.
    if (holdsLock_) releasePlayerLock();
}
