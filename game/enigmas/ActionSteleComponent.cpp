/*
 * Shows a list of localized texts two at a time and fades them together with the picture handled
 * by the base class. doIt fills the first two pages and rests indiceCour at 1; update then drives
 * the fades and the timer, ChangePage refills both pages, and the released menu key closes the
 * viewer. ChangePage depends on update: it ignores requests until the fade-in has set textOn and
 * the timer has passed a quarter of a second.
 */
#include "game/enigmas/ActionSteleComponent.h"

#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Text.h"
#include "game/core/Localization.h"
#include "game/core/Utils.h"
#include "game/interface/MessageBoxSpeaker.h"
#include "game/player/InputManager.h"
#include "game/player/PossessorComponent.h"

VELMOR_COMPONENT(ActionSteleComponent, "ActionSteleComponent", "ActionShowImageComponent") {
    c.field("uiTextL", &ActionSteleComponent::uiTextL);
    c.field("uiTextR", &ActionSteleComponent::uiTextR);
    c.field("uiTextTitle", &ActionSteleComponent::uiTextTitle);
    c.field("namesToDisplay", &ActionSteleComponent::namesToDisplay);
    c.method("doIt", &ActionSteleComponent::doIt);
}

std::string ActionSteleComponent::textOf(const std::string& key) {
    if (key.empty()) return {};
    std::string text;
    char speaker = 'A';
    Velmor::TextUtils::GetLocalizationData(key, text, speaker);
    return text;
}

void ActionSteleComponent::start() {
    ActionShowImageComponent::start();
    // The flag keeps a repeated start from adding a second handler, which would call Close twice
    // for one key.
    if (!steleSubscribed_) {
        InputManager::OnInputEvent.add([this](Key& k) { onSteleKey(k); }, this);
        steleSubscribed_ = true;
    }
}

void ActionSteleComponent::onDestroy() { ActionShowImageComponent::onDestroy(); }

void ActionSteleComponent::doIt() {
    if (actionBlocked) {
        if (!idMessage.empty()) speak(messageBoxOf(gameObject()), message, idMessage);
        return;
    }
    recordCodex();
    initImg();
    const std::string left = namesToDisplay.empty() ? std::string() : textOf(namesToDisplay[0]);
    if (!left.empty())
        if (eng::Text* l = uiTextL.get()) l->setText(left);
    indiceCour = 1;
    // The right page is written even when there is no second key, so text left from an earlier
    // showing does not stay.
    const std::string right = namesToDisplay.size() > 1 ? textOf(namesToDisplay[1]) : std::string();
    if (eng::Text* r = uiTextR.get()) r->setText(right);
}

void ActionSteleComponent::ChangePage(bool next) {
    // The timer returns to zero after a completed turn, so another one within 0.25 s is dropped.
    if (timer <= 0.25f || !textOn) return;
    const int n = static_cast<int>(namesToDisplay.size());
    const bool forward = next || monoPage;
    playPageSound();
    indiceCour += forward ? 1 : -1;
    if (indiceCour < 0 || indiceCour >= n) {
        Close();
        return;
    }
    // A back step moves two keys to reach the right page before. With four keys, resting at 3, it
    // goes to 2 above and 1 here: key 1 fills the right page, key 0 the left, and the index rests
    // at 1 again.
    if (!next) --indiceCour;
    // A back step from the first spread would read before the list: close.
    if (indiceCour < 0) {
        Close();
        return;
    }
    const std::string text1 = textOf(namesToDisplay[indiceCour]);
    if (!text1.empty())
        if (eng::Text* t = (forward ? uiTextL : uiTextR).get()) t->setText(text1);
    indiceCour += forward ? 1 : -1;
    // An odd list ends on a lone left page: with three keys a turn from 1 puts key 2 on the left
    // and reaches 3, so the right page is emptied.
    if (indiceCour >= 0 && indiceCour < n) {
        const std::string text2 = textOf(namesToDisplay[indiceCour]);
        if (!next) ++indiceCour;
        if (!text2.empty()) {
            if (eng::Text* t = (forward ? uiTextR : uiTextL).get()) t->setText(text2);
        } else if (eng::Text* r = uiTextR.get()) {
            r->setText("");
        }
    } else if (eng::Text* r = uiTextR.get()) {
        r->setText("");
    }
    timer = 0;
}

void ActionSteleComponent::fadeTexts(float alpha) {
    for (eng::Text* t : {uiTextL.get(), uiTextR.get(), uiTextTitle.get()})
        if (t) {
            eng::Color c = t->color();
            c.a = alpha;
            t->setColor(c);
        }
}

void ActionSteleComponent::update() {
    if (!img || boxBusy()) return;
    const float dt = eng::Time::deltaTime();
    if (fadeIn) {
        // Alpha still at zero marks the start of the fade-in; the menu state and the locks are
        // taken before stepFade raises it.
        if (eng::SpriteRenderer* r = imgRend.get(); !r || r->color.a == 0.f) {
            setCurMenu(true);
            Utils::enableDisablePlayerControl(true, lockKey());
            Utils::enableDisableScrolling(true, lockKey());
            if (PossessorComponent* p = possessor.get()) p->unpossessDisabled = true;
            playOpenSound(false);
        }
        const float a = stepFade(dt);
        fadeTexts(a);
        if (a >= 1.f) {
            textOn = true;
            fadeIn = false;
        }
    } else if (fadeOut) {
        const float a = stepFade(-dt);
        fadeTexts(a);
        if (a <= 0.f) {
            setCurMenu(false);
            finishFadeOut();
        }
    }
    timer += dt;
}

void ActionSteleComponent::onSteleKey(Key& key) {
    if (key.curState != Key::KeyState::Released || key.keyName != InputManager::KeyName::Menu) return;
    if (!img || boxBusy()) return;
    Close();
}
