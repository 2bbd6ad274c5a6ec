/*
 * Shows one codex picture over the panel and lets the player page, zoom and drag it. Display
 * gathers the pages of the picture's book and raises fadeIn; Next and Previous then move
 * currentIndex through that list, and Quit raises fadeOut. Both flags are acted on by update,
 * which ends a fade-out by deactivating the object. Zoom and pan arrive through the static
 * scaleMulitplier and dragPos, which fixedUpdate applies relative to the place stored by
 * takeOwnPlace, so that place has to be taken before the first fixedUpdate.
 */
#include "game/interface/CodexZoomComponent.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "game/core/GameSingleton.h"
#include "game/core/InstantiateAudioSource.h"
#include "game/player/InputManager.h"

// img is not bound here: takeOwnPlace finds it on the component's own object.
VELMOR_COMPONENT(CodexZoomComponent, "CodexZoomComponent", "Component") {
    c.field("exitButton", &CodexZoomComponent::exitButton);
    c.field("nextButton", &CodexZoomComponent::nextButton);
    c.field("previousButton", &CodexZoomComponent::previousButton);
    c.field("foregroundZoom", &CodexZoomComponent::foregroundZoom);
    c.method("Next", &CodexZoomComponent::Next);
    c.method("Previous", &CodexZoomComponent::Previous);
    c.method("Quit", &CodexZoomComponent::Quit);
}

namespace {

// The whole part has to be consumed, so "12" passes and "12a" does not. A number too large for
// long long also fails, because from_chars then reports an error.
bool readsAsInteger(const std::string& part) {
    if (part.empty()) return false;
    const char* b = part.data();
    const char* e = b + part.size();
    // from_chars accepts no leading plus, so a sign is stepped over first; a lone sign is refused
    // by the next check.
    if (*b == '+' || *b == '-') ++b;
    if (b == e) return false;
    long long v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    return ec == std::errc() && p == e;
}

void setAlpha(eng::Image* i, float a) {
    if (!i) return;
    eng::Color c = i->color();
    c.a = a;
    i->setColor(c);
}

void fadeBy(eng::Image* i, float d) {
    if (i) setAlpha(i, std::clamp(i->color().a + d, 0.0f, 1.0f));
}

bool shown(eng::Image* i) { return i && i->gameObject()->activeSelf(); }
void show(eng::Image* i, bool on) {
    if (i) i->gameObject()->setActive(on);
}

}  // namespace

// Splits the name at each underscore, then joins the parts up to and including the first one that
// is not a number. "03_12_letter_2" splits into 03, 12, letter and 2 and gives "03_12_letter"; a
// name made of numbers alone comes back whole.
std::string CodexZoomComponent::BookStem(const std::string& name) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
        const size_t at = name.find('_', from);
        parts.push_back(name.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    std::string stem;
    for (size_t k = 0; k < parts.size(); ++k) {
        stem += parts[k];
        if (!readsAsInteger(parts[k])) break;
        if (k + 1 < parts.size()) stem += "_";
    }
    return stem;
}

// Null sprites are left out, so Display and showPage can use the entries of imgs without testing
// them.
std::vector<std::shared_ptr<eng::Sprite>> CodexZoomComponent::RegroupSameBookImages(
    const std::shared_ptr<eng::Sprite>& refImg, const std::vector<std::shared_ptr<eng::Sprite>>& spriteList) {
    std::vector<std::shared_ptr<eng::Sprite>> out;
    if (!refImg) return out;
    const std::string stem = BookStem(refImg->name);
    for (const auto& s : spriteList)
        if (s && s->name.find(stem) != std::string::npos) out.push_back(s);
    return out;
}

// The pan is measured from the centre, so half the overflow is allowed each way. A picture 1000
// pixels wide at zoom 2 takes 2000, overflows the 800 of room by 1200 and may move from -600 to
// 600; one that fits is held at 0.
eng::Vec2 CodexZoomComponent::ClampDrag(eng::Vec2 drag, eng::Vec2 picturePixels, float m) {
    auto axis = [](float d, float size, float room) {
        if (size <= room) return 0.0f;
        const float half = (size - room) / 2;
        return std::clamp(d, -half, half);
    };
    return {axis(drag.x, picturePixels.x * m, kViewWidth), axis(drag.y, picturePixels.y * m, kViewHeight)};
}

// Runs once, from Display or start, whichever comes first. Taking the place again after
// fixedUpdate has zoomed or moved the object would make the enlarged state the new original.
void CodexZoomComponent::takeOwnPlace() {
    if (placed_) return;
    placed_ = true;
    img = gameObject()->getComponent<eng::Image>();
    originalSize = transform()->localScale();
    originalPos = transform()->position();
}

// The two values are static and outlive a closing, so each opening has to reset them or it would
// begin with the last zoom and pan.
void CodexZoomComponent::onEnable() {
    dragPos = {};
    scaleMulitplier = 1;
}

void CodexZoomComponent::start() {
    takeOwnPlace();
    InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
    dragPos = {};
}

// The handler captures this, so it must leave the shared event before the object is gone.
void CodexZoomComponent::onDestroy() {
    InputManager::OnInputEvent.removeOwner(this);
    if (eng::GameObject* canvas = eng::find("Canvas_UI"))
        if (eng::Transform* extra = canvas->transform()->find("Extra Menu")) extra->gameObject()->setActive(true);
}

void CodexZoomComponent::Display(std::shared_ptr<eng::Sprite> sprite,
                                 const std::vector<std::shared_ptr<eng::Sprite>>& spriteList) {
    takeOwnPlace();
    imgs = RegroupSameBookImages(sprite, spriteList);
    currentIndex = 0;
    // Pages are matched by name and the first match wins; without a match the index stays 0.
    for (size_t k = 0; k < imgs.size(); ++k)
        if (sprite && imgs[k]->name == sprite->name) {
            currentIndex = int(k);
            break;
        }
    if (eng::GameObject* fg = foregroundZoom.get()) fg->setActive(true);
    if (eng::Image* i = img.get()) i->setSprite(sprite);
    fadeIn = true;
    // A book of one picture leaves this false, so update does not fade the paging buttons in.
    fadeInNextprevButtons = imgs.size() > 1;
}

void CodexZoomComponent::showPage() {
    if (eng::Image* i = img.get()) i->setSprite(imgs[currentIndex]);
}

// The index stops at the last page instead of wrapping round. Leaving a page also brings back the
// opposite button, which was hidden if that page was the first.
void CodexZoomComponent::Next() {
    if (imgs.empty()) return;
    currentIndex = std::min(currentIndex + 1, int(imgs.size()) - 1);
    showPage();
    if (currentIndex == int(imgs.size()) - 1) show(nextButton.get(), false);
    if (eng::Image* p = previousButton.get(); p && !shown(p)) show(p, true);
}

void CodexZoomComponent::Previous() {
    if (imgs.empty()) return;
    currentIndex = std::max(currentIndex - 1, 0);
    showPage();
    if (currentIndex == 0) show(previousButton.get(), false);
    if (eng::Image* n = nextButton.get(); n && !shown(n)) show(n, true);
}

// Starts the fade-out; the object stays active until update has run it to the end.
void CodexZoomComponent::Quit() {
    if (GameSingleton* gs = GameSingleton::Instance()) {
        gs->QuitCodexZoom();
        gs->setIsZoomOn(false);
    }
    fadeOut = true;
    transform()->setLocalScale(originalSize);
}

void CodexZoomComponent::onKey(const Key& k) {
    // Closed, the view keeps its handler but pages nothing.
    if (!gameObject()->activeInHierarchy() || k.curState != Key::KeyState::Pressed) return;
    InputManager* input = InputManager::Instance();
    if (!input || input->inputDevice() != InputManager::InputDevice::Gamepad) return;
    if (k.keyName != InputManager::KeyName::DPad_Left && k.keyName != InputManager::KeyName::DPad_Right) return;
    if (k.keyName == InputManager::KeyName::DPad_Left)
        Previous();
    else
        Next();
    if (auto* sound = gameObject()->getComponent<Velmor::InstantiateAudioSource>()) sound->playClip();
}

void CodexZoomComponent::fixedUpdate() {
    const float m = scaleMulitplier;
    transform()->setLocalScale({originalSize.x * m, originalSize.y * m, originalSize.z});
    eng::Vec2 pixels;
    if (eng::Image* i = img.get())
        if (auto s = i->sprite()) pixels = {s->rect.width, s->rect.height};
    // The clamped value is written back to the shared pan, so an excessive drag does not pile up
    // beyond the edge. Without a sprite the size is zero and the view returns to originalPos.
    dragPos = ClampDrag(dragPos, pixels, m);
    transform()->setPosition(originalPos + eng::Vec3{dragPos.x * kPanScale, dragPos.y * kPanScale, 0});
}

void CodexZoomComponent::update() {
    const float d = eng::Time::deltaTime();
    const int last = int(imgs.size()) - 1;
    // Tested before fadeOut, so a Quit during the fade-in takes effect once the fade-in is done.
    if (fadeIn) {
        fadeBy(img.get(), d);
        if (fadeInNextprevButtons) {
            if (currentIndex < last) {
                fadeBy(nextButton.get(), d);
            } else if (eng::Image* n = nextButton.get()) {
                // On the last page the button is hidden but made opaque, so that it is fully
                // visible when Previous shows it again.
                show(n, false);
                n->setColor(eng::Color::white());
            }
            if (currentIndex == 0) {
                if (eng::Image* p = previousButton.get()) {
                    show(p, false);
                    p->setColor(eng::Color::white());
                }
            } else {
                fadeBy(previousButton.get(), d);
            }
        }
        eng::Image* exit = exitButton.get();
        fadeBy(exit, d);
        // The exit button times the fade: alpha grows by the elapsed seconds, so from 0 it takes
        // one second. Without that button the fade ends after a single step.
        if (!exit || exit->color().a >= 1) fadeIn = false;
    } else if (fadeOut) {
        fadeBy(img.get(), -d);
        for (eng::Image* b : {nextButton.get(), previousButton.get()}) {
            if (!b) continue;
            if (shown(b) && b->color().a > 0) {
                fadeBy(b, -d);
            } else {
                // Ready for the next opening.
                b->setColor({1, 1, 1, 0});
                show(b, true);
            }
        }
        eng::Image* exit = exitButton.get();
        fadeBy(exit, -d);
        // The object is deactivated last, when the exit button has reached 0; the paging buttons
        // were reset to active and transparent on the way.
        if (!exit || exit->color().a <= 0) {
            fadeOut = false;
            if (eng::GameObject* fg = foregroundZoom.get()) fg->setActive(false);
            gameObject()->setActive(false);
        }
    }
}
