#pragma once
// A small headless stage for render tests: a world, a software back end of
// a few pixels and a main camera at the origin showing 10 pixels per unit.
#include <memory>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "tests/support/TestWorld.h"

namespace eng::test {

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Rgba& c) {
    return o << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
inline Rgba rgba(Color c) { return {c.r8(), c.g8(), c.b8(), c.a8()}; }

// Channels within `tolerance` of each other.
inline bool near(const Rgba& a, const Rgba& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline Rgba pixelOf(const SDL_Surface* s, int x, int y) {
    Uint32 v = 0;
    std::memcpy(&v, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

// A texture of one colour.
inline std::shared_ptr<Texture> solidTexture(Color c, int w = 10, int h = 10) {
    return Texture::fromSurface(makeSurface(w, h, c.r8(), c.g8(), c.b8(), c.a8()));
}

class RenderStage {
public:
    // 80 x 60 pixels; the camera shows 8 x 6 units.
    explicit RenderStage(int width = 80, int height = 60) {
        std::string error;
        auto backend = HeadlessBackend::create(width, height, error);
        EXPECT_TRUE(backend) << error;
        system = std::make_unique<RenderSystem>(t.world, std::move(backend));
        GameObject* cam = t.world.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->transform()->setPosition({0, 0, -10});
        camera = cam->addComponent<Camera>();
        camera->orthographicSize = float(height) / 20.0f;
        camera->backgroundColor = Color::black();
    }
    ~RenderStage() { SortingLayers::reset(); }

    // A square sprite of `size` units in one colour at `pos`.
    SpriteRenderer* sprite(const std::string& name, Color c, Vec3 pos, float size = 2, std::string layer = "Default",
                           int order = 0) {
        GameObject* o = t.world.createObject(name);
        o->transform()->setPosition(pos);
        auto* r = o->addComponent<SpriteRenderer>();
        r->sprite = Sprite::create(solidTexture(c), {0.5f, 0.5f}, 10.0f / size);
        r->setSortingLayerName(layer);
        r->sortingOrder = order;
        return r;
    }

    // Draws a frame and keeps its pixels.
    void draw() {
        system->draw();
        frame = system->readPixels();
        ASSERT_TRUE(frame);
    }
    // The pixel under a world point (through the main camera).
    Rgba at(Vec2 world) const {
        Vec3 s = camera->worldToScreenPoint({world.x, world.y, 0});
        return atScreen(int(s.x), int(s.y));
    }
    // Screen pixels have their origin at the bottom left.
    Rgba atScreen(int x, int y) const { return pixelOf(frame.get(), x, frame->h - 1 - y); }

    TestWorld t;
    std::unique_ptr<RenderSystem> system;
    Camera* camera = nullptr;
    SurfacePtr frame;
};

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kWhite{1, 1, 1, 1};

}  // namespace eng::test
