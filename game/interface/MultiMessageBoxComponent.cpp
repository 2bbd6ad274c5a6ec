/*
 * Plays a list of text keys as bubbles, driven frame by frame: the plain Display() only prepares
 * the state, then update() shows the text at cpt, waits until its bubble is gone and goes on until
 * cpt reaches the end of idMess. The input handlers close the open bubble and clear boxOn, which
 * lets update() continue. goDisplay marks a running sequence, whose player and scrolling locks are
 * given back by endSequence() or onDestroy(). The animated variant reuses these steps, but sets
 * goDisplay only once the first speaker's opening animation completes.
 */
#include "game/interface/MultiMessageBoxComponent.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "engine/ui/Text.h"
#include "game/core/Utils.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/BoxServices.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "game/player/PosessibleComponent.h"

VELMOR_COMPONENT(MultiMessageBoxComponent, "MultiMessageBoxComponent", "MessageBoxComponent") {
    c.field("idMess", &MultiMessageBoxComponent::idMess);
    c.field("goDisplay", &MultiMessageBoxComponent::goDisplay);
    c.field("cpt", &MultiMessageBoxComponent::cpt);
    c.field("player", &MultiMessageBoxComponent::player);
    c.field("position", &MultiMessageBoxComponent::position);
}

VELMOR_COMPONENT(MultiMessageBoxHaborimComponent, "MultiMessageBoxHaborimComponent", "MultiMessageBoxComponent") {
    c.field("speakers", &MultiMessageBoxHaborimComponent::speakers);
}

namespace {

// A null object gives the zero vector, so callers can pass a failed lookup.
eng::Vec3 placeOf(const eng::GameObject* go) { return go ? go->transform()->position() : eng::Vec3{}; }

}  // namespace

// --- the plain sequence

void MultiMessageBoxComponent::Display() {
    cpt = 0;
    player = eng::findWithTag("Player");
    startSequence();
    position = placeOf(player.get());
    // The journal's enigma is solved as the sequence starts; the one on this object waits for
    // endSequence().
    if (EnigmaComponent* journal = journalEnigma.get()) boxes::solveEnigma(journal);
}

void MultiMessageBoxComponent::Display(const std::string& message, const std::string& id) {
    // With cpt already at the end of idMess, update() finds no further text and ends the sequence
    // once readyForNext() allows it. The -1 keeps a bubble closed unread from moving cpt back into
    // the list.
    cpt = int(idMess.size());
    shownIndex_ = -1;
    player = eng::findWithTag("Player");
    position = placeOf(player.get());
    Display(message, id, std::optional<eng::Vec3>(position));
    startSequence();
}

void MultiMessageBoxComponent::startSequence() {
    Utils::enableDisableScrolling(true, lockKey());
    takePlayerLock();
    goDisplay = true;
}

void MultiMessageBoxComponent::releaseAll() {
    Utils::enableDisableScrolling(false, lockKey());
    releasePlayerLock();
}

void MultiMessageBoxComponent::endSequence() {
    boxOn = false;
    releaseAll();
    // Stops update() from coming back here, so the consequences below follow once per sequence.
    goDisplay = false;
    if (isLookingTriggEnigma) boxes::solveEnigma(gameObject()->getComponent<EnigmaComponent>());
    if (auto* possessible = gameObject()->getComponent<PosessibleComponent>())
        if (!boxes::possessionDisabled(*possessible) && isLookingToObjEnablePossession)
            if (auto* vc = gameObject()->getComponent<VelmorComponent>()) vc->setIsPossessible(true);
}

bool MultiMessageBoxComponent::showNext(const std::string& speakerTag, bool withSpeaker) {
    if (cpt >= int(idMess.size())) return false;
    boxOn = true;
    const std::string& id = idMess[size_t(cpt)];
    // Kept before cpt moves on, so the text can be found again: while text 1 is up, shownIndex_ is
    // 1 and cpt is 2.
    shownIndex_ = cpt;
    if (withSpeaker)
        Display("", id, std::optional<eng::Vec3>(position), speakerTag, 0);
    else
        Display("", id, std::optional<eng::Vec3>(position));
    ++cpt;
    // A text that shows nothing (an empty key, no canvas) must not stop the
    // sequence with the player's control locked: the next one follows.
    if (!newCamBox) boxOn = false;
    return true;
}

bool MultiMessageBoxComponent::readyForNext() {
    if (eng::findWithTag("MessageBox") || boxes::uiIsOn()) return false;
    // Steps back to a text closed unread: with shownIndex_ 1 and cpt 2, cpt becomes 1 and the same
    // text shows again. shownIndex_ is then cleared, so one showing is taken back at most once.
    if (!boxOn && takeClosedUnread()) {
        if (shownIndex_ >= 0) cpt = shownIndex_;
        shownIndex_ = -1;
    }
    return true;
}

void MultiMessageBoxComponent::update() {
    noticeLostBubble();
    const float dt = eng::Time::deltaTime();
    // The alpha rises even while kLabelDelay still keeps the label disabled. At 0.5 a second, a
    // fade from 0 to 1 takes two seconds.
    if (newCamBox) {
        if (timer > kLabelDelay && boxOn)
            if (eng::Text* l = label()) l->setEnabled(true);
        timer += dt;
        mNextAction += dt;
        raiseLabelAlpha(kSequenceFadeRate * dt);
    }
    if (!goDisplay || !readyForNext()) return;
    if (!boxOn && cpt < int(idMess.size())) {
        showNext("Player", false);
        return;
    }
    // An empty idMess also ends here, on the first pass that readyForNext() allows, so the locks
    // taken at the start are still released.
    if (cpt >= int(idMess.size())) endSequence();
}

void MultiMessageBoxComponent::start() {
    // Both handlers are registered with this object as owner, the key by which onDestroy() removes
    // them; left in place, they would call into a destroyed object.
    CursorScript::OnPointerUpEvent.add([this] { onRelease(); }, this);
    InputManager::OnInputEvent.add([this](Key& k) { onReleaseKey(k); }, this);
}

void MultiMessageBoxComponent::onReleaseKey(Key& key) {
    if (key.keyName == InputManager::KeyName::ActionBottom && key.curState == Key::KeyState::Pressed) onRelease();
}

void MultiMessageBoxComponent::onRelease() {
    // Input is ignored without an open bubble, until mNextAction has passed kCloseDelay, and while
    // an in-game screen is open.
    if (!newCamBox || mNextAction <= kCloseDelay || !boxOn || boxes::uiIsOn()) return;
    if (labelAlpha() < 1) {
        // The first press completes the text, the second closes it.
        boxes::stopVoice(lastSpeaker.get());
        raiseLabelAlpha(1);
        return;
    }
    dropBubble();
    boxOn = false;
    if (isLookingToObjEnableAction) boxes::enableAction(gameObject());
}

void MultiMessageBoxComponent::onDestroy() {
    CursorScript::OnPointerUpEvent.removeOwner(this);
    // This class never subscribes to the down event; the animated variant does, and relies on this
    // call to remove it.
    CursorScript::OnPointerDownEvent.removeOwner(this);
    InputManager::OnInputEvent.removeOwner(this);
    dropBubble();
    // A sequence cut short by its object's end gives the control back.
    if (goDisplay || holdsPlayerLock()) releaseAll();
    goDisplay = false;
}

// --- the animated sequence

eng::SkeletonAnimation* MultiMessageBoxHaborimComponent::skeletonOf(size_t i) const {
    eng::GameObject* go = i < speakers.size() ? speakers[i].get() : nullptr;
    return go ? go->getComponent<eng::SkeletonAnimation>() : nullptr;
}

void MultiMessageBoxHaborimComponent::playAll(const char* animation, bool loop, float timeScale) {
    for (size_t i = 0; i < speakers.size(); ++i) {
        eng::SkeletonAnimation* s = skeletonOf(i);
        if (!s) {
            eng::logWarning("MultiMessageBoxHaborimComponent: speaker ", i, " of \"", gameObject()->path(),
                            "\" has no skeletal animation");
            continue;
        }
        s->loop = loop;
        s->timeScale = timeScale;
        s->state().setAnimation(0, animation, loop);
    }
}

// One handler, whatever the number of sequences: each state it waits for is
// armed when its animation starts and disarmed when it has acted.
void MultiMessageBoxHaborimComponent::listenToFirstSpeaker() {
    eng::SkeletonAnimation* first = skeletonOf(0);
    // listened_ remembers which skeleton carries the handler, so repeated sequences do not stack
    // handlers and a changed first speaker takes over from the old one.
    if (!first || listened_.get() == first) return;
    if (eng::SkeletonAnimation* before = listened_.get()) before->state().complete.removeOwner(this);
    first->state().complete.add([this](const eng::TrackEntry&) { onSpeakerComplete(); }, this);
    listened_ = first;
}

void MultiMessageBoxHaborimComponent::onSpeakerComplete() {
    eng::SkeletonAnimation* first = skeletonOf(0);
    if (!first) return;
    // The name is checked along with the flag, so a completion that matches no armed wait, such as
    // one of the looping "talk", has no effect.
    const std::string current = first->animationName();
    if (waitTalk_ && current == "idle_to_talk") {
        waitTalk_ = false;
        playAll("talk", true, 1);
        goDisplay = true;
    } else if (waitIdle_ && current == "talk_to_idle") {
        waitIdle_ = false;
        // A time scale of 0 holds the pose; the next "idle_to_talk" sets it back to 1.
        playAll("idle", true, 0);
    }
}

void MultiMessageBoxHaborimComponent::Display() {
    cpt = 0;
    player = eng::findWithTag("Player");
    CursorScript* cursor = CursorScript::Instance();
    // Unlike the plain sequence, the bubbles go where the cursor is, and to the player only when
    // there is no cursor.
    position = cursor ? cursor->transform()->position() : placeOf(player.get());
    playAll("idle_to_talk", false, 1);
    if (speakers.empty()) return;
    listenToFirstSpeaker();
    waitIdle_ = false;
    // Only the wait is armed here: onSpeakerComplete() sets goDisplay when "idle_to_talk" ends,
    // and update() shows no text before that.
    waitTalk_ = true;
}

void MultiMessageBoxHaborimComponent::update() {
    noticeLostBubble();
    const float dt = eng::Time::deltaTime();
    if (newCamBox) {
        if (boxOn)
            if (eng::Text* l = label(); l && !l->enabled()) {
                // Said once a bubble rather than every frame it is shown.
                eng::logDebug("BLABLA!");
                l->setEnabled(true);
            }
        timer += dt;
        mNextAction += dt;
        raiseLabelAlpha(kSequenceFadeRate * dt);
    }
    if (!goDisplay) return;
    // Display() skips startSequence(), so the locks are requested here, on each frame the sequence
    // runs.
    Utils::enableDisableScrolling(true, lockKey());
    takePlayerLock();
    if (!readyForNext()) return;
    if (!boxOn && cpt < int(idMess.size())) {
        eng::GameObject* first = speakers.empty() ? nullptr : speakers.front().get();
        showNext(first ? first->tag() : std::string(), true);
        return;
    }
    // Texts remain but a bubble still counts as open, so the closing animation must wait.
    if (cpt < int(idMess.size())) return;
    endSequence();
    playAll("talk_to_idle", false, 1);
    if (speakers.empty()) return;
    listenToFirstSpeaker();
    waitIdle_ = true;
}

void MultiMessageBoxHaborimComponent::start() {
    // The base start() is not called: it would add the release handler as well, and one click
    // would then act twice.
    CursorScript::OnPointerDownEvent.add([this] { onRelease(); }, this);
    InputManager::OnInputEvent.add([this](Key& k) { onReleaseKey(k); }, this);
}

void MultiMessageBoxHaborimComponent::onDestroy() {
    // Removed through listened_ rather than speakers, whose first entry may have changed since the
    // subscription.
    if (eng::SkeletonAnimation* s = listened_.get()) s->state().complete.removeOwner(this);
    MultiMessageBoxComponent::onDestroy();
}
