/*
 * Turns taps on sprites into state changes, sounds and by-name calls to a game's controller. The
 * cursor events are shared by all the buttons, so a handler first compares the object it is given
 * with its own, and a press then goes through the virtual buttonPress to the concrete class. The
 * toggle holds its state until the next press, while the momentary buttons count timerPress in
 * update to switch themselves off. The writer button bypasses the controller: it calls its paper
 * directly and reads the rotation button's idxRotation to turn the symbol. The handlers capture
 * the raw this, so onDestroy has to remove them.
 */
#include "game/minigames/ButtonComponent.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "game/core/GameSingleton.h"
#include "game/core/InstantiateAudioSource.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/minigames/MiniGameComponent.h"
#include "game/minigames/SymbolController.h"
#include "game/player/CursorScript.h"

VELMOR_COMPONENT(ButtonComponent, "ButtonComponent", "Component") {
    c.field("isOn", &ButtonComponent::isOn);
    c.field("spriteOn", &ButtonComponent::spriteOn);
    c.field("spriteOff", &ButtonComponent::spriteOff);
    c.field("controller", &ButtonComponent::controller);
    c.field("function", &ButtonComponent::function);
    c.field("displayMessage", &ButtonComponent::displayMessage);
    c.field("disableButton", &ButtonComponent::disableButton);
    c.field("pointerName", &ButtonComponent::pointerName);
    c.method("buttonPress", &ButtonComponent::buttonPress);
    c.method("unCheck", &ButtonComponent::unCheck);
}

VELMOR_COMPONENT(ButtonPianoComponent, "ButtonPianoComponent", "ButtonComponent") {}

// idxRotation can be set from data as well as by presses, which is why
// WriterButtonComponent::write checks its range before using it.
VELMOR_COMPONENT(RotationButtonComponent, "RotationButtonComponent", "ButtonComponent") {
    c.field("rotationsScale", &RotationButtonComponent::rotationsScale);
    c.field("rotations", &RotationButtonComponent::rotations);
    c.field("idxRotation", &RotationButtonComponent::idxRotation);
    c.field("rotateSprite", &RotationButtonComponent::rotateSprite);
    c.field("degree", &RotationButtonComponent::degree);
    c.field("ObjectToRotate", &RotationButtonComponent::ObjectToRotate);
    c.field("rotateWithScale", &RotationButtonComponent::rotateWithScale);
}

VELMOR_COMPONENT(WriterButtonComponent, "WriterButtonComponent", "ButtonComponent") {
    c.field("Symbole", &WriterButtonComponent::Symbole);
    c.field("paper", &WriterButtonComponent::paper);
    c.field("button", &WriterButtonComponent::button);
}

// --- the toggle

void ButtonComponent::subscribePress() {
    // The flag keeps a second start from adding the handler twice; with two handlers one tap would
    // toggle the button on and straight off again.
    if (subscribed_) return;
    subscribed_ = true;
    CursorScript::OnObjectPointerDownEvent.add(
        [this](eng::GameObject* go) {
            if (go == gameObject()) buttonPress();
        },
        this);
}

void ButtonComponent::subscribeAll() {
    // The flag has to be tested before subscribePress, which sets it; tested afterwards, the two
    // hover handlers would not be added.
    if (subscribed_) return;
    subscribePress();
    CursorScript::OnPointerEnterEvent.add(
        [this](eng::GameObject* go) {
            // An empty pointerName means that the button leaves the cursor as it is; the exit
            // handler makes the same test, so it only resets a cursor that this button may have
            // changed.
            if (go != gameObject() || pointerName.empty()) return;
            if (GameSingleton* gs = GameSingleton::Instance()) gs->PointerMouseEnter(pointerName, eng::Color::white());
        },
        this);
    CursorScript::OnPointerExitEvent.add(
        [this](eng::GameObject* go) {
            if (go != gameObject() || pointerName.empty()) return;
            if (GameSingleton* gs = GameSingleton::Instance()) gs->PointerMouseExit();
        },
        this);
}

void ButtonComponent::start() {
    audioSource = gameObject()->getComponent<eng::AudioSource>();
    subscribeAll();
}

// The piano key and the rotation button inherit this. They subscribed the press event only, and
// their other two removals find nothing to remove.
void ButtonComponent::onDestroy() {
    CursorScript::OnObjectPointerDownEvent.removeOwner(this);
    CursorScript::OnPointerEnterEvent.removeOwner(this);
    CursorScript::OnPointerExitEvent.removeOwner(this);
}

// The sprite renderer wins when the object has both. A null sprite is passed on as it is, so
// callers that want to keep the current picture must test for null first.
void ButtonComponent::showSprite(const std::shared_ptr<eng::Sprite>& s) {
    if (auto* r = gameObject()->getComponent<eng::SpriteRenderer>()) {
        r->sprite = s;
    } else if (auto* img = gameObject()->getComponent<eng::Image>()) {
        img->setSprite(s);
    }
}

void ButtonComponent::report() {
    if (eng::GameObject* c = controller.get()) c->sendMessage(function, gameObject()->name());
}

// The state, sprite and sound change first, whether or not there is a controller. Then the press
// is reported at once or, with displayMessage, left to update by way of goCheck.
void ButtonComponent::buttonPress() {
    eng::logInfo("BUTTON PRESS!!!!");
    if (disableButton) return;
    if (eng::AudioSource* a = audioSource.get()) a->play();
    if (isOn) {
        showSprite(spriteOff);
        isOn = false;
    } else {
        if (spriteOn) showSprite(spriteOn);
        isOn = true;
    }
    if (!controller) return;
    if (!displayMessage) {
        report();
        return;
    }
    // While a message is already open no second one is shown and goCheck is not set by this press,
    // though the button has already changed its state.
    if (MiniGameComponent::messageBoxOpen()) return;
    if (auto* box = gameObject()->getComponent<MessageBoxComponent>()) {
        box->Display();
        goCheck = true;
    }
}

void ButtonComponent::update() {
    // goCheck is cleared before the report, so one closed message gives one call to the
    // controller, even if that call leads back into this button.
    if (displayMessage && goCheck && !MiniGameComponent::messageBoxOpen()) {
        goCheck = false;
        report();
    }
}

void ButtonComponent::unCheck() {
    showSprite(spriteOff);
    isOn = false;
}

// --- the piano key

void ButtonPianoComponent::start() {
    sources.clear();
    subscribePress();
    auto* instant = gameObject()->getComponent<Velmor::InstantiateAudioSource>();
    if (!instant) return;
    for (int i = 0; i < kPoolSize; ++i) {
        eng::GameObject* child = gameObject()->world()->createObject("note" + std::to_string(i));
        child->transform()->setParent(transform(), false);
        auto* src = child->addComponent<eng::AudioSource>();
        src->playOnAwake = false;
        src->clip = instant->clip;
        sources.push_back(src);
    }
}

void ButtonPianoComponent::buttonPress() {
    // A key that is still down ignores presses, so a note is reported at most once until update
    // releases it.
    if (isOn) return;
    if (spriteOn)
        if (auto* r = gameObject()->getComponent<eng::SpriteRenderer>()) r->sprite = spriteOn;
    if (controller) report();
    isOn = true;
    timerPress = 0;
    // The volume source is looked up at a press and not in start, and again at later presses for
    // as long as none has been found.
    if (!original)
        if (auto* instant = gameObject()->getComponent<Velmor::InstantiateAudioSource>()) original = instant->audioS;
    // The first idle source plays the note, so earlier notes ring on. When all kPoolSize sources
    // are busy the press makes no sound.
    for (const auto& ref : sources) {
        eng::AudioSource* s = ref.get();
        if (!s || s->isPlaying()) continue;
        if (eng::AudioSource* o = original.get()) s->volume = o->volume;
        s->play();
        break;
    }
}

void ButtonPianoComponent::update() {
    // The timer is tested before this frame's time is added, so the release comes one update after
    // the sum reaches kReleaseAfter: with frames of 0.1 s the third update releases the key. The
    // timer then stays at its end until a press sets it back to 0; without that reset the next
    // press would be released at once.
    if (timerPress >= kReleaseAfter) {
        if (auto* r = gameObject()->getComponent<eng::SpriteRenderer>()) r->sprite = spriteOff;
        isOn = false;
    }
    if (isOn) timerPress += eng::Time::deltaTime();
}

// --- the rotation button

void RotationButtonComponent::start() { subscribePress(); }

void RotationButtonComponent::buttonPress() {
    if (!isOn) {
        if (spriteOn)
            if (auto* r = gameObject()->getComponent<eng::SpriteRenderer>()) r->sprite = spriteOn;
        // The count is made an int so that an empty list gives n - 1 = -1 and the index wraps to
        // 0. With four entries, index 3 steps to 4, which is past 3, and becomes 0.
        const int n = static_cast<int>(rotateWithScale ? rotationsScale.size() : rotations.size());
        ++idxRotation;
        if (idxRotation > n - 1) idxRotation = 0;
        isOn = true;
        timerPress = 0;
    }
    // This part does not depend on isOn: a tap within the release delay turns the object and
    // reports again, while the index has stepped only once. Without rotateSprite the button
    // reports nothing, and its index is simply read by the writer buttons.
    if (rotateSprite) {
        // Clockwise as the camera sees it: about the backward axis.
        if (eng::GameObject* o = ObjectToRotate.get()) o->transform()->rotate({0, 0, -degree});
        if (controller) report();
    }
}

void RotationButtonComponent::update() {
    if (timerPress >= kReleaseAfter) unCheck();
    if (isOn) timerPress += eng::Time::deltaTime();
}

// --- the symbol stamp

void WriterButtonComponent::start() {
    // A flag of its own is used because this class subscribes a different set of events and does
    // not go through subscribePress.
    if (hooked_) return;
    hooked_ = true;
    CursorScript::OnObjectPointerDownEvent.add(
        [this](eng::GameObject* go) {
            if (go == gameObject()) buttonPress();
        },
        this);
    // The preview is written at each pointer-over event, not once on entering, so it follows a
    // change of the rotation button or of the paper's slot while the pointer stays on the stamp.
    CursorScript::OnPointerOverEvent.add(
        [this](eng::GameObject* go) {
            if (go == gameObject()) write(kPreviewOpacity, false);
        },
        this);
    CursorScript::OnPointerExitEvent.add(
        [this](eng::GameObject* go) {
            if (go != gameObject()) return;
            // A null symbol at opacity 0, not printed, takes the preview away when the pointer
            // leaves.
            if (SymbolController* p = paper.get()) p->changeCurrentSymbols(nullptr, 0, 0.f, false);
        },
        this);
}

// Replaces the base version, which does not remove the pointer-over handler.
void WriterButtonComponent::onDestroy() {
    CursorScript::OnObjectPointerDownEvent.removeOwner(this);
    CursorScript::OnPointerOverEvent.removeOwner(this);
    CursorScript::OnPointerExitEvent.removeOwner(this);
}

// Chooses the form of the symbol: upright without a rotation button, scaled by a rotationsScale
// entry, or turned by a rotations entry. With no paper it does nothing.
void WriterButtonComponent::write(float opacity, bool print) {
    SymbolController* p = paper.get();
    if (!p) return;
    const RotationButtonComponent* r = button.get();
    if (!r) {
        p->changeCurrentSymbols(Symbole, opacity, 0.f, print);
        return;
    }
    const int i = r->idxRotation;
    if (r->rotateWithScale) {
        // An index outside the chosen list falls through to the error below, and nothing is
        // written. With three entries the valid indexes are 0 to 2.
        if (i >= 0 && i < static_cast<int>(r->rotationsScale.size())) {
            p->changeCurrentSymbols(Symbole, opacity, r->rotationsScale[i], print);
            return;
        }
    } else if (i >= 0 && i < static_cast<int>(r->rotations.size())) {
        p->changeCurrentSymbols(Symbole, opacity, static_cast<float>(r->rotations[i]), print);
        return;
    }
    eng::logError("WriterButtonComponent on \"", gameObject()->path(), "\": the rotation button has no entry ", i);
}

// isOn blocks further stamps until update releases the button, so a quick double tap prints one
// symbol and does not use up two slots.
void WriterButtonComponent::buttonPress() {
    if (isOn) return;
    if (spriteOn) showSprite(spriteOn);
    write(1, true);
    isOn = true;
    timerPress = 0;
}

void WriterButtonComponent::update() {
    if (timerPress >= kReleaseAfter) {
        // Unlike the piano key, a stamp without a spriteOff keeps its picture at release.
        if (spriteOff) showSprite(spriteOff);
        isOn = false;
    }
    if (isOn) timerPress += eng::Time::deltaTime();
}
