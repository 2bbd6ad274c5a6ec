#pragma once
// A small stage for UI tests: a world with input fed by the test, the UI
// system, a screen of a chosen size, an overlay canvas filling it, and
// helpers to make UI objects and to press the mouse or a finger. With
// `draw` it also has a headless render system to read pixels from.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestWorld.h"

namespace eng::test {

// Plays what the test queued, at the next frame's input poll.
class FeedBackend : public InputBackend {
public:
    std::vector<std::function<void(InputDevices&)>> queued;
    void poll(InputDevices& d, World&) override {
        auto q = std::move(queued);
        queued.clear();
        for (auto& f : q) f(d);
    }
};

class UiStage {
public:
    explicit UiStage(int width = 800, int height = 600, bool draw = false) {
        Screen::setSize(width, height);
        input = std::make_unique<InputSystem>(t.world);
        feed = input->addBackend(std::make_unique<FeedBackend>());
        if (draw) {
            std::string error;
            auto backend = HeadlessBackend::create(width, height, error);
            EXPECT_TRUE(backend) << error;
            render = std::make_unique<RenderSystem>(t.world, std::move(backend));
        }
        ui = installUi(t.world, render.get());
        GameObject* c = t.world.createObject("Canvas");
        canvas = c->addComponent<Canvas>();
        ScreenKeyboard::reset();
    }
    ~UiStage() {
        ui.reset();
        render.reset();
        input.reset();
        ScreenKeyboard::reset();
        Screen::reset();
    }

    // A UI object under `parent` (the canvas by default), placed by its
    // anchors, pivot, size and anchored position.
    GameObject* object(const std::string& name, Vec2 anchoredPosition, Vec2 size, GameObject* parent = nullptr,
                       Vec2 anchorMin = {0.5f, 0.5f}, Vec2 anchorMax = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
        GameObject* o = t.world.createObject(name, (parent ? parent : canvas->gameObject())->transform());
        auto* r = o->addComponent<RectTransform>();
        r->setAnchors(anchorMin, anchorMax);
        r->setPivot(pivot);
        r->setSizeDelta(size);
        r->setAnchoredPosition(anchoredPosition);
        return o;
    }
    Image* image(const std::string& name, Vec2 at, Vec2 size, Color c = Color::white(), GameObject* parent = nullptr) {
        auto* img = object(name, at, size, parent)->addComponent<Image>();
        img->setColor(c);
        return img;
    }
    Button* button(const std::string& name, Vec2 at, Vec2 size = {100, 30}, GameObject* parent = nullptr) {
        Image* img = image(name, at, size, Color::white(), parent);
        auto* b = img->gameObject()->addComponent<Button>();
        b->targetGraphic = img;
        return b;
    }

    // Screen point (origin bottom-left) of an object's rectangle centre.
    Vec2 centreOf(const GameObject* o) const {
        auto* r = o->getComponent<RectTransform>();
        return r->localToScreen(r->rect().center());
    }

    void queue(std::function<void(InputDevices&)> f) { feed->queued.push_back(std::move(f)); }
    void frame(int n = 1) { t.frames(n); }

    // The mouse: moves, presses, releases, each taking a frame.
    void mouseTo(Vec2 p) {
        queue([p](InputDevices& d) { d.mouseMoveEvent(p); });
        frame();
    }
    void mouseDown() {
        queue([](InputDevices& d) { d.mouseButtonEvent(0, true); });
        frame();
    }
    void mouseUp() {
        queue([](InputDevices& d) { d.mouseButtonEvent(0, false); });
        frame();
    }
    void click(Vec2 p) {
        mouseTo(p);
        mouseDown();
        mouseUp();
    }
    void key(KeyCode k) {
        queue([k](InputDevices& d) { d.keyEvent(k, true); });
        frame();
        queue([k](InputDevices& d) { d.keyEvent(k, false); });
        frame();
    }
    void tap(Vec2 p, uint64_t finger = 1) {
        queue([p, finger](InputDevices& d) { d.touchDown(finger, p); });
        frame();
        queue([p, finger](InputDevices& d) { d.touchUp(finger, p); });
        frame(2);
    }

    // Draws a frame through the headless back end and keeps its pixels.
    SurfacePtr draw() {
        render->draw();
        return render->readPixels();
    }

    TestWorld t;
    std::unique_ptr<InputSystem> input;
    FeedBackend* feed = nullptr;
    std::unique_ptr<RenderSystem> render;
    std::unique_ptr<UiSystem> ui;
    Canvas* canvas = nullptr;
};

// RGBA of a pixel at screen point (origin bottom-left).
inline SDL_Color pixelAt(const SDL_Surface* s, int x, int y) {
    Uint32 v = 0;
    std::memcpy(&v, static_cast<const Uint8*>(s->pixels) + (s->h - 1 - y) * s->pitch + x * 4, 4);
    SDL_Color c;
    SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace eng::test
