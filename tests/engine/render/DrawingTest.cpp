// What each kind of renderer puts on the screen: mirrored and tinted
// sprites, meshes, lines, the full-screen overlay, cameras drawing into
// textures; and the two back ends.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <random>

#include <SDL_image.h>

#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/RenderFixture.h"

namespace eng::test {
namespace {

// Left half red, right half green, 20 x 10 pixels; 2 x 1 units.
std::shared_ptr<Sprite> twoColourSprite() {
    SurfacePtr s = makeSurface(20, 10, 255, 0, 0);
    SDL_Rect right{10, 0, 10, 10};
    SDL_FillRect(s.get(), &right, SDL_MapRGBA(s->format, 0, 255, 0, 255));
    return Sprite::create(Texture::fromSurface(std::move(s)), {0.25f, 0.5f}, 10);
}

TEST(SpriteDrawing, FlipsMirrorAroundThePivot) {
    struct Case {
        bool flipX;
        Vec2 redAt, greenAt, emptyAt;
    };
    // The pivot is a quarter in from the left: unflipped the sprite spans
    // x -0.5..1.5, mirrored -1.5..0.5.
    for (const Case& c : {Case{false, {-0.25f, 0}, {1.25f, 0}, {-1.25f, 0}},
                          Case{true, {0.25f, 0}, {-1.25f, 0}, {1.25f, 0}}}) {
        RenderStage s;
        auto* r = s.t.world.createObject("two")->addComponent<SpriteRenderer>();
        r->sprite = twoColourSprite();
        r->flipX = c.flipX;
        s.draw();
        EXPECT_EQ(s.at(c.redAt), rgba(kRed)) << "flipX " << c.flipX;
        EXPECT_EQ(s.at(c.greenAt), rgba(kGreen)) << "flipX " << c.flipX;
        EXPECT_EQ(s.at(c.emptyAt), rgba(Color::black())) << "flipX " << c.flipX;
        EXPECT_NEAR(r->bounds().center.x, c.flipX ? -0.5f : 0.5f, 1e-5);
    }
}

TEST(SpriteDrawing, ATextureOffsetScrollsThePictureRoundInsideItsBox) {
    // Unscrolled: red over x -0.5..0.5, green over 0.5..1.5. Scrolled by a
    // quarter of the picture (or by that plus or minus whole pictures), the
    // first quarter of the box shows red from the picture's quarter, the
    // green follows, and the picture's first quarter comes back on the right.
    for (float offset : {0.25f, -0.75f, 1.25f}) {
        RenderStage s;
        auto* r = s.t.world.createObject("two")->addComponent<SpriteRenderer>();
        r->sprite = twoColourSprite();
        r->textureOffset = {offset, 0};
        s.draw();
        EXPECT_EQ(s.at({-0.25f, 0}), rgba(kRed)) << offset;
        EXPECT_EQ(s.at({0.5f, 0}), rgba(kGreen)) << offset;
        EXPECT_EQ(s.at({1.25f, 0}), rgba(kRed)) << offset;
        EXPECT_EQ(s.at({-1.25f, 0}), rgba(Color::black())) << "nothing outside the box";
    }
}

TEST(SpriteDrawing, FlipYMirrorsUpAndDown) {
    // Bottom red, top green, pivot a quarter up: it spans y -0.5..1.5.
    SurfacePtr px = makeSurface(10, 20, 0, 255, 0);
    SDL_Rect bottom{0, 10, 10, 10};  // surface rows run downwards
    SDL_FillRect(px.get(), &bottom, SDL_MapRGBA(px->format, 255, 0, 0, 255));
    RenderStage s;
    auto* r = s.t.world.createObject("tall")->addComponent<SpriteRenderer>();
    r->sprite = Sprite::create(Texture::fromSurface(std::move(px)), {0.5f, 0.25f}, 10);
    s.draw();
    EXPECT_EQ(s.at({0, -0.25f}), rgba(kRed));
    EXPECT_EQ(s.at({0, 1.25f}), rgba(kGreen));
    r->flipY = true;
    s.draw();
    EXPECT_EQ(s.at({0, 0.25f}), rgba(kRed));
    EXPECT_EQ(s.at({0, -1.25f}), rgba(kGreen));
    EXPECT_EQ(s.at({0, 1.25f}), rgba(Color::black()));
}

TEST(SpriteDrawing, TurnedAndScaled) {
    RenderStage s;
    auto* r = s.t.world.createObject("two")->addComponent<SpriteRenderer>();
    r->sprite = twoColourSprite();
    // Turned a quarter anticlockwise: red below the pivot, green above.
    r->transform()->setEulerAngles({0, 0, 90});
    r->transform()->setLocalScale({1, 2, 1});
    s.draw();
    EXPECT_EQ(s.at({0, -0.25f}), rgba(kRed));
    EXPECT_EQ(s.at({0, 1.25f}), rgba(kGreen));
    // Scaled 2 along the sprite's own y, which now lies along the world x.
    EXPECT_EQ(s.at({0.9f, 1.0f}), rgba(kGreen));
    EXPECT_EQ(s.at({1.1f, 1.0f}), rgba(Color::black()));
    // An eighth of a turn: the corner of the green half reaches out along
    // the diagonal, further than the unturned box would.
    r->transform()->setEulerAngles({0, 0, 45});
    r->transform()->setLocalScale({1, 1, 1});
    s.draw();
    EXPECT_EQ(s.at({0.7f, 0.7f}), rgba(kGreen));
    EXPECT_EQ(s.at({1.2f, 0.2f}), rgba(Color::black()));
}

TEST(SpriteDrawing, ColourTintsAndAlphaBlends) {
    RenderStage s;
    s.sprite("under", kBlue, {0, 0, 1});
    SpriteRenderer* over = s.sprite("over", kWhite, {0, 0, 0});
    over->color = {1, 0, 0, 0.5f};
    s.draw();
    EXPECT_TRUE(near(s.at({0, 0}), {128, 0, 127, 255})) << s.at({0, 0});
    over->color = {1, 1, 0, 0};
    s.draw();
    EXPECT_EQ(s.at({0, 0}), rgba(kBlue));
}

TEST(MeshDrawing, TrianglesWithVertexColoursAndTexture) {
    RenderStage s;
    auto* m = s.t.world.createObject("mesh")->addComponent<MeshRenderer>();
    m->transform()->setPosition({1, 0, 0});
    // One upright square in two triangles, as the water's segments are.
    m->mesh.vertices = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    m->mesh.uv = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    m->mesh.triangles = {0, 1, 3, 3, 2, 0};
    m->texture = twoColourSprite()->texture;
    s.draw();
    EXPECT_EQ(s.at({0.5f, 0}), rgba(kRed));
    EXPECT_EQ(s.at({1.5f, 0}), rgba(kGreen));
    EXPECT_EQ(s.at({-0.5f, 0}), rgba(Color::black()));
    EXPECT_EQ(m->bounds(), Bounds::fromMinMax({0, -1, 0}, {2, 1, 0}));

    // Without a texture the vertex colours, times the renderer's colour.
    m->texture = nullptr;
    m->mesh.colors = std::vector<Color>(4, kWhite);
    m->color = kBlue;
    s.draw();
    EXPECT_EQ(s.at({1, 0}), rgba(kBlue));
}

TEST(MeshDrawing, ABadMeshIsReportedOnceAndDrawsNothing) {
    RenderStage s;
    auto* m = s.t.world.createObject("mesh")->addComponent<MeshRenderer>();
    m->mesh.vertices = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    m->mesh.colors = {kRed, kRed, kRed};
    for (auto tris : {std::vector<int>{0, 1, 3}, std::vector<int>{0, 1}, std::vector<int>{0, -1, 2}}) {
        m->mesh.triangles = tris;
        s.t.log.clear();
        s.draw();
        s.draw();
        EXPECT_EQ(s.t.log.count(LogLevel::Warning), 1);
        EXPECT_TRUE(s.t.log.contains("\"mesh\""));
        EXPECT_EQ(s.at({0, 0}), rgba(Color::black()));
    }
    m->mesh.triangles = {0, 1, 2};
    s.draw();
    EXPECT_EQ(s.at({0, -0.5f}), rgba(kRed));
}

TEST(LineDrawing, WidthAndColourFollowTheLength) {
    RenderStage s(100, 60);
    auto* l = s.t.world.createObject("line")->addComponent<LineRenderer>();
    l->positions = {{-4, 0, 0}, {0, 0, 0}, {4, 0, 0}};
    l->startWidth = 2;
    l->endWidth = 0.4f;
    l->startColor = kRed;
    l->endColor = kBlue;
    s.draw();
    // Near the start: red and nearly 2 units wide.
    Rgba start = s.at({-3.8f, 0});
    EXPECT_GT(start.r, 230);
    EXPECT_LT(start.b, 25);
    EXPECT_EQ(s.at({-3.8f, 0.9f}).r > 0, true);
    // Near the end: blue and thin.
    Rgba end = s.at({3.8f, 0});
    EXPECT_GT(end.b, 230);
    EXPECT_EQ(s.at({3.8f, 0.5f}), rgba(Color::black()));
    // Half way: half of each.
    EXPECT_TRUE(near(s.at({0.05f, 0}), {127, 0, 128, 255}, 8)) << s.at({0.05f, 0});

    // Points in the object's own space move with it.
    l->useWorldSpace = false;
    l->transform()->setPosition({0, 2, 0});
    s.draw();
    EXPECT_GT(s.at({-3.8f, 2}).r, 230);
    EXPECT_EQ(s.at({-3.8f, 0}), rgba(Color::black()));
}

TEST(LineDrawing, ACornerKeepsItsWidth) {
    RenderStage s;
    auto* l = s.t.world.createObject("line")->addComponent<LineRenderer>();
    l->positions = {{-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}};
    l->startWidth = l->endWidth = 0.6f;
    s.draw();
    EXPECT_EQ(s.at({-2, 0}), rgba(kWhite));
    EXPECT_EQ(s.at({0, 2}), rgba(kWhite));
    // The outside of the corner is filled out to the full width.
    EXPECT_EQ(s.at({-2.2f, 2.2f}), rgba(kWhite));
    EXPECT_EQ(s.at({-1.5f, 1.5f}), rgba(Color::black()));
    l->setPosition(7, {0, 0, 0});
    EXPECT_TRUE(s.t.log.contains("point 7 is outside its 3 points"));
}

// Flat quads as particles make them: squares of every size, some over the
// edges of the clip, in a few colours with every kind of alpha.
struct FlatQuads {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    int count = 0;
    void add(float cx, float cy, float h, SDL_Color c) {
        vertices.push_back({{cx - h, cy - h}, c, {0, 0}});
        vertices.push_back({{cx + h, cy - h}, c, {1, 0}});
        vertices.push_back({{cx + h, cy + h}, c, {1, 1}});
        vertices.push_back({{cx - h, cy + h}, c, {0, 1}});
        const int a = 4 * count++;
        for (int i : {a, a + 1, a + 2, a, a + 2, a + 3}) indices.push_back(i);
    }
};

// The pixels `draw` leaves on a clipped, coloured output of 160 x 90.
template <typename F>
SurfacePtr drawnOnSoftware(F draw) {
    std::string error;
    auto backend = HeadlessBackend::create(160, 90, error);
    EXPECT_TRUE(backend) << error;
    if (!backend) return nullptr;
    SDL_Renderer* r = backend->renderer();
    SDL_SetRenderDrawColor(r, 40, 80, 120, 255);
    SDL_RenderClear(r);
    const SDL_Rect clip{6, 4, 148, 80};
    SDL_RenderSetClipRect(r, &clip);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    TextureCache cache(r);
    DrawContext ctx{r, &cache, {}, true};
    draw(ctx, cache);
    SDL_RenderSetClipRect(r, nullptr);
    return backend->readPixels();
}

// Pixels whose channels differ by more than `tolerance`, and the largest difference.
std::pair<int, int> difference(const SDL_Surface* a, const SDL_Surface* b, int tolerance) {
    int count = 0, largest = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const Rgba p = pixelOf(a, x, y), q = pixelOf(b, x, y);
            const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            largest = std::max(largest, d);
            if (d > tolerance) ++count;
        }
    return {count, largest};
}

TEST(FlatQuadDrawing, TheSoftwareCopiesCoverTheSamePixelsAsTriangles) {
    FlatQuads q;
    std::minstd_rand rnd(7);
    const SDL_Color colours[3] = {{255, 230, 153, 0}, {30, 200, 90, 0}, {250, 20, 20, 0}};
    for (int i = 0; i < 400; ++i) {
        SDL_Color c = colours[i % 3];
        c.a = i % 17 == 0 ? 255 : i % 13 == 0 ? 0 : Uint8(rnd() % 256);
        // Centres from outside the clip to outside the output, sizes from under a pixel up.
        q.add(float(rnd() % 18000) / 100 - 10, float(rnd() % 11000) / 100 - 10, float(rnd() % 900) / 100 + 0.2f, c);
    }
    SurfacePtr triangles = drawnOnSoftware([&](DrawContext& ctx, TextureCache&) {
        SDL_RenderGeometry(ctx.sdl, nullptr, q.vertices.data(), int(q.vertices.size()), q.indices.data(),
                           int(q.indices.size()));
    });
    SurfacePtr copies = drawnOnSoftware([&](DrawContext& ctx, TextureCache&) {
        EXPECT_TRUE(ctx.drawFlatQuads(q.vertices.data(), q.count, q.indices.data()));
    });
    ASSERT_TRUE(triangles && copies);
    // Blending rounds a little apart, a little more where quads pile up; a
    // pixel covered by one and not the other would differ by far more.
    const auto [count, largest] = difference(triangles.get(), copies.get(), 8);
    EXPECT_EQ(count, 0) << "largest difference " << largest;
    EXPECT_GT(difference(triangles.get(), drawnOnSoftware([](DrawContext&, TextureCache&) {}).get(), 2).first, 2000)
        << "the quads drew something";
}

TEST(FlatQuadDrawing, QuadsBeyondThePicturesHeldStillDraw) {
    // More colours than flat pictures are held, and a quad too large for one.
    FlatQuads q;
    for (int i = 0; i < int(TextureCache::kMaxFlat) + 40; ++i)
        q.add(float(10 + i % 140), float(10 + (i / 140) * 20), 3, {Uint8(i % 256), Uint8(i / 256 * 100), 7, 200});
    q.add(80, 45, float(TextureCache::kMaxFlatSide), {255, 255, 255, 128});
    SurfacePtr triangles = drawnOnSoftware([&](DrawContext& ctx, TextureCache&) {
        SDL_RenderGeometry(ctx.sdl, nullptr, q.vertices.data(), int(q.vertices.size()), q.indices.data(),
                           int(q.indices.size()));
    });
    SurfacePtr copies = drawnOnSoftware([&](DrawContext& ctx, TextureCache& cache) {
        EXPECT_TRUE(ctx.drawFlatQuads(q.vertices.data(), q.count, q.indices.data()));
        // A new frame lets go of the pictures of the last one.
        cache.purge();
        cache.purge();
        EXPECT_NE(cache.flat(1, 2, 3, 4, 4), nullptr) << "room again for a new colour";
    });
    ASSERT_TRUE(triangles && copies);
    EXPECT_EQ(difference(triangles.get(), copies.get(), 2).first, 0);
}

// A picture whose every pixel differs from its neighbours; `smooth`, only a
// little from them, so that a sampler choosing the next pixel changes the
// colour a little.
std::shared_ptr<Texture> gradientTexture(int w, int h, bool opaque, bool smooth = false) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Uint8 b = smooth ? 128 : Uint8((x * 7 + y * 13) % 256);
            const Uint8 a = opaque ? 255 : smooth ? Uint8(120 + x * 100 / w) : Uint8(60 + (x + y) % 190);
            const Uint32 px = SDL_MapRGBA(s->format, Uint8(x * 255 / w), Uint8(y * 255 / h), b, a);
            std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, &px, 4);
        }
    return Texture::fromSurface(std::move(s));
}

// An upright quad of the whole picture over (x, y, w, h) in output pixels.
std::array<SDL_Vertex, 4> uprightQuad(float x, float y, float w, float h, SDL_Color c) {
    return {SDL_Vertex{{x, y}, c, {0, 0}}, SDL_Vertex{{x + w, y}, c, {1, 0}}, SDL_Vertex{{x + w, y + h}, c, {1, 1}},
            SDL_Vertex{{x, y + h}, c, {0, 1}}};
}

TEST(ScaledQuadDrawing, TheSoftwareCopiesOfScaledPicturesShowWhatScalingWhileCopyingShows) {
    const auto opaque = gradientTexture(32, 20, true), seeThrough = gradientTexture(24, 24, false);
    seeThrough->filterMode = FilterMode::Point;
    struct Case {
        const Texture* picture;
        float x, y, w, h;
        SDL_Color colour;
    };
    const Case cases[] = {
        {opaque.get(), 10.4f, 8.7f, 72, 45, {255, 255, 255, 255}},   // enlarged, opaque
        {opaque.get(), -30.2f, 50.5f, 90, 60, {255, 255, 255, 255}},  // beyond the clip
        {opaque.get(), 100, 10, 16, 10, {255, 255, 255, 140}},       // shrunk, faded
        {seeThrough.get(), 60.6f, 20.1f, 50, 50, {200, 120, 255, 255}},  // blended, tinted
        {seeThrough.get(), 120, 60, 24, 24, {255, 255, 255, 255}},       // its own size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        const auto quad = uprightQuad(c.x, c.y, c.w, c.h, c.colour);
        // Without the software flag the quad is scaled while it is copied.
        SurfacePtr direct = drawnOnSoftware([&](DrawContext& ctx, TextureCache&) {
            ctx.softwareRenderer = false;
            EXPECT_TRUE(ctx.drawQuad(*c.picture, quad.data()));
        });
        SurfacePtr copied = drawnOnSoftware([&](DrawContext& ctx, TextureCache&) {
            EXPECT_TRUE(ctx.drawQuad(*c.picture, quad.data()));
            EXPECT_TRUE(ctx.drawQuad(*c.picture, quad.data())) << "the kept copy, drawn again";
        });
        SurfacePtr twice = drawnOnSoftware([&](DrawContext& ctx, TextureCache&) {
            ctx.softwareRenderer = false;
            EXPECT_TRUE(ctx.drawQuad(*c.picture, quad.data()));
            EXPECT_TRUE(ctx.drawQuad(*c.picture, quad.data()));
        });
        ASSERT_TRUE(direct && copied && twice);
        const auto [count, largest] = difference(twice.get(), copied.get(), 2);
        EXPECT_EQ(count, 0) << "largest difference " << largest;
        EXPECT_GT(difference(direct.get(), drawnOnSoftware([](DrawContext&, TextureCache&) {}).get(), 2).first, 20)
            << "the quad drew something";
    }
}

TEST(ScaledQuadDrawing, TintedCopiesShowWhatTintingWhileCopyingShows) {
    const auto opaque = gradientTexture(32, 20, true), seeThrough = gradientTexture(24, 24, false);
    struct Case {
        const Texture* picture;
        float x, y, w, h;
        SDL_Color colour;
    };
    const Case cases[] = {
        {seeThrough.get(), 60.6f, 20.1f, 50, 50, {200, 120, 255, 255}},  // scaled, tinted
        {seeThrough.get(), 20, 30, 24, 24, {255, 255, 255, 229}},        // its own size, faded
        {opaque.get(), 10.4f, 8.7f, 72, 45, {90, 255, 160, 255}},        // opaque, tinted
        {opaque.get(), -30.2f, 50.5f, 90, 60, {255, 40, 255, 140}},      // opaque, both, beyond the clip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        const auto quad = uprightQuad(c.x, c.y, c.w, c.h, c.colour);
        SurfacePtr direct = drawnOnSoftware([&](DrawContext& ctx, TextureCache&) {
            ctx.softwareRenderer = false;
            EXPECT_TRUE(ctx.drawQuad(*c.picture, quad.data()));
        });
        SurfacePtr copied = drawnOnSoftware([&](DrawContext& ctx, TextureCache& cache) {
            // The same tint frame after frame: the last frame is drawn from
            // the copy with the tint in it.
            for (int frame = 0; frame <= TextureCache::kSteadyTint; ++frame) {
                SDL_SetRenderDrawColor(ctx.sdl, 40, 80, 120, 255);
                SDL_RenderClear(ctx.sdl);
                EXPECT_TRUE(ctx.drawQuad(*c.picture, quad.data()));
                cache.purge();
            }
            const SDL_Rect all{0, 0, c.picture->width(), c.picture->height()};
            EXPECT_NE(cache.tinted(*c.picture, all, int(c.w), int(c.h), c.colour), nullptr) << "the tinted copy is kept";
        });
        ASSERT_TRUE(direct && copied);
        const auto [count, largest] = difference(direct.get(), copied.get(), 2);
        EXPECT_EQ(count, 0) << "largest difference " << largest;
        EXPECT_GT(difference(direct.get(), drawnOnSoftware([](DrawContext&, TextureCache&) {}).get(), 2).first, 20)
            << "the quad drew something";
    }
}

TEST(ScaledQuadDrawing, ATintThatKeepsChangingMakesNoCopies) {
    std::string error;
    auto backend = HeadlessBackend::create(16, 16, error);
    ASSERT_TRUE(backend) << error;
    TextureCache cache(backend->renderer());
    auto picture = gradientTexture(8, 8, false);
    const SDL_Rect all{0, 0, 8, 8};
    for (int frame = 0; frame < 4 * TextureCache::kSteadyTint; ++frame) {
        EXPECT_EQ(cache.tinted(*picture, all, 20, 12, {255, 255, 255, Uint8(100 + frame)}), nullptr) << frame;
        cache.purge();
    }
    SDL_Texture* steady = nullptr;
    for (int ask = 0; ask < TextureCache::kSteadyTint; ++ask) steady = cache.tinted(*picture, all, 20, 12, {9, 9, 9, 9});
    EXPECT_NE(steady, nullptr);
    EXPECT_EQ(cache.tinted(*picture, all, 20, 12, {9, 9, 9, 9}), steady) << "kept";
}

TEST(ScaledQuadDrawing, CopiesAreKeptWhileAskedForAndHeldWithinTheirBudget) {
    std::string error;
    auto backend = HeadlessBackend::create(16, 16, error);
    ASSERT_TRUE(backend) << error;
    TextureCache cache(backend->renderer());
    auto picture = gradientTexture(8, 8, true);
    const SDL_Rect all{0, 0, 8, 8};
    SDL_Texture* copy = cache.scaled(*picture, all, 20, 12);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(cache.scaled(*picture, all, 20, 12), copy);
    cache.purge();
    EXPECT_EQ(cache.scaled(*picture, all, 20, 12), copy) << "asked for since the last purge";
    EXPECT_NE(cache.scaled(*picture, all, 21, 12), nullptr) << "another size";
    // Too large for the budget: none, and the caller scales while copying.
    EXPECT_EQ(cache.scaled(*picture, all, 8192, int(TextureCache::kMaxScaledPixels / 8192) + 1), nullptr);
    EXPECT_EQ(cache.scaled(*picture, SDL_Rect{0, 0, 0, 8}, 4, 4), nullptr) << "an empty part";
}

// A quad of the whole picture turned by `degrees` about (cx, cy), w x h.
std::array<SDL_Vertex, 4> turnedQuad(float cx, float cy, float w, float h, float degrees, SDL_Color c) {
    const float r = degrees * 3.14159265f / 180, cs = std::cos(r), sn = std::sin(r);
    auto at = [&](float x, float y) { return SDL_FPoint{cx + x * cs - y * sn, cy + x * sn + y * cs}; };
    return {SDL_Vertex{at(-w / 2, -h / 2), c, {0, 0}}, SDL_Vertex{at(w / 2, -h / 2), c, {1, 0}},
            SDL_Vertex{at(w / 2, h / 2), c, {1, 1}}, SDL_Vertex{at(-w / 2, h / 2), c, {0, 1}}};
}

TEST(TurnedQuadDrawing, TheSoftwareCopiesOfTurnedQuadsShowWhatTrianglesShow) {
    const auto opaque = gradientTexture(30, 40, true, true), seeThrough = gradientTexture(36, 24, false, true);
    struct Case {
        const Texture* picture;
        float degrees;
        SDL_Color colour;
    } cases[] = {
        {opaque.get(), 17, {255, 255, 255, 255}},
        {opaque.get(), -4.5f, {255, 255, 255, 255}},
        {seeThrough.get(), 33, {200, 120, 255, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const auto quad = turnedQuad(80.3f, 60.6f, 60, 80, c.degrees, c.colour);
        static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
        SurfacePtr triangles = drawnOnSoftware([&](DrawContext& ctx, TextureCache&) {
            ctx.softwareRenderer = false;
            EXPECT_TRUE(ctx.drawTriangles(c.picture, quad.data(), 4, kQuad, 6));
        });
        SurfacePtr copied = drawnOnSoftware([&](DrawContext& ctx, TextureCache& cache) {
            SDL_Rect at{};
            EXPECT_NE(cache.turned(*c.picture, quad.data(), at), nullptr);
            EXPECT_TRUE(ctx.drawTriangles(c.picture, quad.data(), 4, kQuad, 6));
        });
        ASSERT_TRUE(triangles && copied);
        // The two samplers may pick the picture's next pixel (a step of at
        // most 12 in a channel here), and the edges' pixels may fall either
        // way: no more than the edges may differ by more.
        const auto [count, largest] = difference(triangles.get(), copied.get(), 16);
        EXPECT_LT(count, 2 * (60 + 80)) << "largest difference " << largest;
        EXPECT_GT(difference(triangles.get(), drawnOnSoftware([](DrawContext&, TextureCache&) {}).get(), 2).first, 2000)
            << "the quad drew something";
    }
}

TEST(TurnedQuadDrawing, CopiesFollowWholePixelMovesAndOutliveABriefRest) {
    std::string error;
    auto backend = HeadlessBackend::create(64, 64, error);
    ASSERT_TRUE(backend) << error;
    TextureCache cache(backend->renderer());
    auto picture = gradientTexture(16, 16, true);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Rect at{}, moved{};
    auto quad = turnedQuad(30.3f, 30.6f, 40, 40, 12, white);
    SDL_Texture* copy = cache.turned(*picture, quad.data(), at);
    ASSERT_NE(copy, nullptr);
    for (SDL_Vertex& v : quad) v.position.x += 3;
    EXPECT_EQ(cache.turned(*picture, quad.data(), moved), copy) << "three pixels on, the same pixels";
    EXPECT_EQ(moved.x, at.x + 3);
    EXPECT_EQ(moved.y, at.y);
    for (int i = 0; i < TextureCache::kTurnedKeep; ++i) cache.purge();
    EXPECT_EQ(cache.turned(*picture, quad.data(), moved), copy) << "kept while the pose may come back";
    for (int i = 0; i <= TextureCache::kTurnedKeep + 1; ++i) cache.purge();
    SDL_Rect again{};
    EXPECT_NE(cache.turned(*picture, quad.data(), again), nullptr) << "made again";
    // Not a parallelogram, or too small to be worth a copy: triangles.
    auto bent = quad;
    bent[2].position.x += 4;
    EXPECT_EQ(cache.turned(*picture, bent.data(), again), nullptr);
    auto small = turnedQuad(30, 30, 8, 8, 12, white);
    EXPECT_EQ(cache.turned(*picture, small.data(), again), nullptr);
}

TEST(Overlay, CoversEveryCameraAndBlends) {
    RenderStage s;
    s.camera->rect = {0, 0, 0.5f, 1};
    s.sprite("far right", kWhite, {3, 0, 0});
    auto* o = s.t.world.createObject("Fader")->addComponent<ScreenOverlay>();
    s.draw();
    // Black by default, over all of the output.
    EXPECT_EQ(s.atScreen(10, 30), rgba(Color::black()));
    o->color = {1, 0, 0, 0.5f};
    s.draw();
    EXPECT_TRUE(near(s.atScreen(10, 30), {128, 0, 0, 255})) << s.atScreen(10, 30);
    EXPECT_TRUE(near(s.atScreen(70, 30), {128, 0, 0, 255})) << s.atScreen(70, 30);

    // A later overlay draws over an earlier one; a disabled one not at all.
    auto* o2 = s.t.world.createObject("Flash")->addComponent<ScreenOverlay>();
    o2->color = kGreen;
    s.draw();
    EXPECT_EQ(s.atScreen(70, 30), rgba(kGreen));
    o2->setEnabled(false);
    o->color = {0, 0, 0, 0};
    s.draw();
    EXPECT_EQ(s.atScreen(10, 30), rgba(s.camera->backgroundColor));
}

struct RecordingPass : ScreenPass {
    std::vector<std::string>* calls;
    std::string name;
    RecordingPass(std::vector<std::string>* c, std::string n) : calls(c), name(std::move(n)) {}
    void drawScreen(DrawContext& ctx) override {
        calls->push_back(name);
        // Paint the top-left pixel, so the order shows in the picture too.
        SDL_SetRenderDrawColor(ctx.sdl, name == "under" ? 255 : 0, 0, name == "over" ? 255 : 0, 255);
        const SDL_FRect pixel{0, 0, 1, 1};
        ctx.fillRectF(&pixel);
    }
};

TEST(Overlay, ScreenPassesDrawOnEitherSideOfIt) {
    RenderStage s;
    std::vector<std::string> calls;
    RecordingPass over(&calls, "over"), under(&calls, "under");
    s.system->addScreenPass(&over, 10);
    s.system->addScreenPass(&under, -10);
    auto* o = s.t.world.createObject("Fader")->addComponent<ScreenOverlay>();
    o->color = {0, 1, 0, 0.5f};
    s.draw();
    EXPECT_EQ(calls, (std::vector<std::string>{"under", "over"}));
    EXPECT_EQ(s.atScreen(0, 59), rgba(kBlue));
    s.system->removeScreenPass(&over);
    calls.clear();
    s.draw();
    EXPECT_EQ(calls, (std::vector<std::string>{"under"}));
    EXPECT_TRUE(near(s.atScreen(0, 59), {128, 128, 0, 255})) << s.atScreen(0, 59);
}

TEST(RenderTarget, ACameraDrawsIntoATextureThatASpriteShows) {
    RenderStage s;
    auto target = RenderTexture::create(40, 40);
    ASSERT_TRUE(target);
    // A second camera far off, looking at a red square on its own.
    GameObject* eye = s.t.world.createObject("eye");
    eye->transform()->setPosition({100, 0, -10});
    auto* cam = eye->addComponent<Camera>();
    cam->orthographicSize = 2;
    cam->backgroundColor = kGreen;
    cam->setTargetTexture(target);
    cam->depth = 5;  // drawn before the screen anyway: it has a target
    s.sprite("seen", kRed, {100, 0, 0}, 2);
    // On screen, a 4-unit sprite shows the texture.
    auto* screen = s.t.world.createObject("screen")->addComponent<SpriteRenderer>();
    screen->sprite = Sprite::create(target, {0.5f, 0.5f}, 10);
    s.draw();
    EXPECT_EQ(s.at({0, 0}), rgba(kRed));
    EXPECT_EQ(s.at({1.5f, 1.5f}), rgba(kGreen));
    EXPECT_EQ(s.at({2.5f, 0}), rgba(Color::black()));
}

TEST(Backends, HeadlessFramesSaveAsPng) {
    RenderStage s;
    s.sprite("square", kRed, {0, 0, 0});
    s.system->setCaptureFrames(true);
    std::string error;
    const std::string file = std::string(VELMOR_BINARY_DIR) + "/render-test-shot.png";
    EXPECT_FALSE(s.system->saveLastFrame(file, error));
    s.t.world.setRenderEnabled(true);
    s.t.frames(1);
    ASSERT_TRUE(s.system->saveLastFrame(file, error)) << error;
    SurfacePtr back(IMG_Load(file.c_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->w, 80);
    EXPECT_EQ(back->h, 60);
    EXPECT_EQ(pixelOf(back.get(), 40, 30), rgba(kRed));
    EXPECT_EQ(pixelOf(back.get(), 5, 5), rgba(Color::black()));
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
    std::filesystem::remove(file);
    EXPECT_FALSE(savePng(back.get(), "/no/such/folder/x.png", error));
}

TEST(Backends, AWindowOpensWithTheDummyVideoDriver) {
    // No display is needed: SDL's dummy driver gives a window with a
    // software renderer.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    TestWorld t;
    std::string error;
    WindowOptions o;
    o.width = 64;
    o.height = 48;
    auto w = WindowBackend::create(o, error);
    ASSERT_TRUE(w) << error;
    EXPECT_FALSE(w->accelerated());
    SDL_Window* window = w->window();
    RenderSystem rs(t.world, std::move(w));
    GameObject* cam = t.world.createObject("cam");
    cam->setTag("MainCamera");
    cam->addComponent<Camera>()->backgroundColor = kBlue;
    rs.draw();
    SurfacePtr px = rs.readPixels();
    ASSERT_TRUE(px);
    EXPECT_EQ(px->w, 64);
    EXPECT_EQ(pixelOf(px.get(), 10, 10), rgba(kBlue));
    t.world.setRenderEnabled(true);
    t.frames(2);
    EXPECT_EQ(Screen::width(), 64);
    EXPECT_EQ(Screen::height(), 48);

    // The game's change of resolution resizes the window.
    EXPECT_TRUE(Screen::setResolution(96, 72, false));
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    EXPECT_EQ(ww, 96);
    EXPECT_EQ(wh, 72);
    Screen::reset();
}

TEST(Backends, HeadlessTheScreenListsFixedModesAndKeepsItsSize) {
    std::string error;
    auto b = HeadlessBackend::create(320, 200, error);
    ASSERT_TRUE(b) << error;
    const auto& modes = Screen::resolutions();
    ASSERT_GE(modes.size(), 8u);
    EXPECT_EQ(modes.front(), (Resolution{320, 200, 60})) << "its own size is listed, smallest first";
    EXPECT_EQ(Screen::currentResolution(), (Resolution{320, 200, 60}));
    EXPECT_FALSE(Screen::setResolution(1280, 720, false)) << "the surface cannot grow";
    EXPECT_TRUE(Screen::setResolution(320, 200, false));
    b.reset();
    Screen::reset();
}

TEST(Backends, BadSizesAreRefused) {
    std::string error;
    EXPECT_FALSE(HeadlessBackend::create(0, 10, error));
    EXPECT_NE(error.find("bad headless size"), std::string::npos);
    EXPECT_FALSE(RenderTexture::create(0, 4));
    EXPECT_FALSE(RenderTexture::create(9000, 4));
}

}  // namespace
}  // namespace eng::test
