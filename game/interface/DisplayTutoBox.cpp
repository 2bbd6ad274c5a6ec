/*
 * Shows one tutorial box at a time on the canvas, then fades it and removes it. Display builds,
 * fills and places the box with its label hidden, and resets the two clocks. From there update
 * reveals the label, waits out kLifetime and fades the text, while CloseTuto or a press can end it
 * sooner. newCamBox tells whether a box exists, and boxOn whether it is still to be shown and
 * closed.
 */
#include "game/interface/DisplayTutoBox.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/interface/Options.h"
#include "game/player/CursorScript.h"

VELMOR_COMPONENT(DisplayTutoBox, "DisplayTutoBox", "MessageBoxComponent") {
    c.field("tutoBox", &DisplayTutoBox::tutoBox);
    c.field("currentTutoBox", &DisplayTutoBox::currentTutoBox);
    c.field("clickToClose", &DisplayTutoBox::clickToClose);
    c.method("CloseTuto", &DisplayTutoBox::CloseTuto);
}

void DisplayTutoBox::Display(const std::string& mess, const std::string& id, std::optional<eng::Vec3> position,
                             const std::string& tutoName) {
    Display(mess, id, position, tutoName, false, false);
}

void DisplayTutoBox::Display(const std::string& mess, const std::string& id, std::optional<eng::Vec3> position,
                             const std::string& tutoName, bool center) {
    Display(mess, id, position, tutoName, center, false);
}

// The message argument is unused: the words come from id through applyText. A box still open is
// closed first, so newCamBox never loses track of one.
void DisplayTutoBox::Display(const std::string&, const std::string& id, std::optional<eng::Vec3> position,
                             const std::string& tutoName, bool center, bool clickClose) {
    if (newCamBox) closeBox();
    clickToClose = clickClose;
    mNextAction = 0;
    currentTutoBox = tutoName;

    eng::GameObject* canvas = eng::find("Canvas_UI");
    if (!canvas) {
        eng::logWarning("DisplayTutoBox: no \"Canvas_UI\" to show the tutorial \"", tutoName, "\" on");
        return;
    }
    if (!tutoBox) {
        eng::logError("DisplayTutoBox: \"", gameObject()->path(), "\" has no tutoBox template for \"", tutoName, "\"");
        return;
    }
    // The box becomes a child of the canvas, not of this object, which is why onDestroy has to
    // drop it explicitly.
    eng::GameObject* box = eng::instantiate(*tutoBox, canvas->transform());
    box->transform()->setLocalScale({1, 1, 1});
    newCamBox = box;
    eng::Transform* labelT = box->transform()->find("Label");
    eng::Text* text = labelT ? labelT->gameObject()->getComponent<eng::Text>() : nullptr;
    pDialogMessage = text;
    if (text) {
        text->setFontSize(FontController::chosenFontSize());
        if (eng::Transform* picto = labelT->find("picto")) picto->gameObject()->setActive(false);
    } else {
        eng::logWarning("DisplayTutoBox: the tutorial template has no \"Label\" text");
    }
    // One skin for every tutorial: the speaker letter is not used.
    applyText(text, id);

    const eng::Vec2 anchor = anchorFor(position);
    // Measured after the font size and the words are set, since both decide the room needed.
    const eng::Vec2 size = fitToText(box, text, kMaxTutoWidth);
    // The position is the box's lower left corner, so a centred box of 400 by 100 goes to (-200,
    // -50).
    const eng::Vec2 at = center ? eng::Vec2{-size.x / 2, -size.y / 2} : anchor;
    box->transform()->setLocalPosition({at.x, at.y, 0});
    keepInCanvas(box);
    keepClearOfHud(box);

    box->transform()->setAsFirstSibling();
    // The label stays hidden until update has counted past kLabelDelay.
    if (text) text->setEnabled(false);
    timer = 0;
    boxOn = true;
}

// Moves the box below the active HUD buttons it overlaps and leaves its x alone. The lowered y is
// used for the buttons that follow, so the box can move down more than once.
void DisplayTutoBox::keepClearOfHud(eng::GameObject* box) {
    eng::Transform* t = box->transform();
    eng::Transform* canvas = t->parent();
    eng::RectTransform* rect = eng::rectOf(t);
    eng::Transform* hud = canvas ? canvas->find("HUD") : nullptr;
    if (!rect || !hud || !hud->gameObject()->activeInHierarchy()) return;
    const eng::Vec3 local = t->localPosition();
    const eng::Vec2 size = rect->size();
    float y = local.y;
    for (eng::Transform* button : hud->children()) {
        eng::RectTransform* r = eng::rectOf(button);
        if (!r || !button->gameObject()->activeInHierarchy()) continue;
        eng::Vec3 corners[4];
        r->getWorldCorners(corners);
        eng::Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
        for (const eng::Vec3& c : corners) {
            // Button corners are brought into the canvas's space, where the box's local position
            // is measured; the smallest and largest values then give an upright rectangle even for
            // a rotated button.
            const eng::Vec2 p = canvas->inverseTransformPoint(c).xy();
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        const bool overlaps = local.x < hi.x && local.x + size.x > lo.x && y < hi.y && y + size.y > lo.y;
        // For a button whose lower edge is at 200 and a box 100 high, y becomes 100 less kHudGap.
        if (overlaps) y = lo.y - kHudGap - size.y;
    }
    if (y != local.y) t->setLocalPosition({local.x, y, local.z});
}

// The name has to match, so a late request for an earlier tutorial leaves its successor open.
void DisplayTutoBox::CloseTuto(const std::string& tutoName) {
    if (newCamBox && currentTutoBox == tutoName) closeBox();
}

void DisplayTutoBox::closeBox() {
    dropBubble();
    boxOn = false;
}

// The picture is held as a Ref and resolved after the wait, because it may be destroyed in
// between.
eng::Routine DisplayTutoBox::displayGlyph(eng::Ref<eng::Image> picto) {
    co_await eng::wait(0.01f);
    if (eng::Image* p = picto.get()) p->transform()->setLocalScale({1, 1, 1});
}

void DisplayTutoBox::update() {
    if (!newCamBox) return;
    const float dt = eng::Time::deltaTime();
    eng::Text* text = label();
    // The timer stops growing once it reaches kLifetime, so this branch runs each frame until the
    // label's alpha is used up. Without a label alpha stays 0 and the box closes at once.
    if (timer >= kLifetime && boxOn) {
        float alpha = 0;
        if (text) {
            eng::Color c = text->color();
            c.a -= kFadeRate * dt;
            alpha = c.a;
            text->setColor({c.r, c.g, c.b, std::max(0.0f, c.a)});
        }
        if (alpha <= 0) closeBox();
    } else if (timer < kLifetime) {
        timer += dt;
        raiseLabelAlpha(kFadeRate * dt);
        if (timer > kLabelDelay && boxOn && text) text->setEnabled(true);
        mNextAction += dt;
    }
}

void DisplayTutoBox::start() { CursorScript::OnPointerDownEvent.add([this] { onPress(); }, this); }

void DisplayTutoBox::onPress() {
    // A press counts after kCloseDelay seconds, so the click that led to the tutorial does not
    // also dismiss it, and it is ignored once the fade has begun.
    if (clickToClose && boxOn && mNextAction > kCloseDelay && !(timer >= kLifetime)) closeBox();
}

void DisplayTutoBox::onDestroy() {
    CursorScript::OnPointerDownEvent.removeOwner(this);
    dropBubble();
}
