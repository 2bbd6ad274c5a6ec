// Drawing only what changed gives the pixels of drawing every frame whole:
// two stages play the same frames, one each way, and every pixel of every
// frame is compared. Pictures are noise, so that a copy sampled from
// another place than a whole redraw would sample shows.
#include <cstring>
#include <memory>
#include <sstream>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/platform/Screen.h"
#include "engine/render/CopyKernels.h"
#include "engine/render/PixelRows.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ScreenOverlay.h"
#include "tests/engine/render/RenderFixture.h"

namespace eng::test {
namespace {

std::shared_ptr<Texture> noise(int w, int h, uint32_t seed, bool opaque) {
    SurfacePtr s = makeSurface(w, h, 0, 0, 0, 0);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Uint8 a = opaque ? 255 : Uint8(rng() % 4 == 0 ? 0 : rng());
            const Uint32 px = SDL_MapRGBA(s->format, Uint8(rng()), Uint8(rng()), Uint8(rng()), a);
            std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, &px, 4);
        }
    return Texture::fromSurface(std::move(s));
}

// The same small room in a stage: a background and sprites in every way
// the renderer draws them (scaled, turned, mirrored, tinted, faded, with
// either filter), a line, particles and a fade over the screen. `step`
// plays frame `f`: one or two things change, the rest stays, so that calls
// that did not change are drawn again clipped to what did.
struct Room {
    explicit Room(RenderStage& s) : stage(s), rng(5) {
        Random::seed(11);
        GameObject* bg = s.t.world.createObject("bg");
        bg->transform()->setPosition({0, 0, 1});
        auto* b = bg->addComponent<SpriteRenderer>();
        b->sprite = Sprite::create(noise(320, 240, 1, true), {0.5f, 0.5f}, 10);
        b->sortingOrder = -10;
        std::mt19937 place(3);
        for (int i = 0; i < 24; ++i) {
            GameObject* o = s.t.world.createObject("sprite");
            o->transform()->setPosition({float(place() % 300) / 10 - 15, float(place() % 220) / 10 - 11, 0});
            auto* r = o->addComponent<SpriteRenderer>();
            auto tex = noise(5 + i % 11, 4 + (i * 7) % 13, 10 + uint32_t(i), i % 3 == 0);
            if (i % 4 == 1) tex->filterMode = FilterMode::Point;
            r->sprite = Sprite::create(tex, {0.5f, 0.5f}, 10);
            r->sortingOrder = i % 5;
            sprites.push_back(r);
            change(i, 0);
        }
        GameObject* l = s.t.world.createObject("line");
        line = l->addComponent<LineRenderer>();
        line->positions = {{-3, -2, 0}, {3, -1.5f, 0}};
        line->startColor = {1, 1, 0, 0.6f};
        line->endColor = {0, 1, 1, 0.9f};
        GameObject* p = s.t.world.createObject("particles");
        p->transform()->setPosition({1, 1, 0});
        particles = p->addComponent<ParticleSystem>();
        particles->playOnAwake = false;
        particles->startColor = {0.9f, 0.6f, 0.2f, 0.7f};
        particles->startSize = 0.15f;
        particles->shapeRadius = 0.5f;
        particles->emit(12);
        GameObject* tp = s.t.world.createObject("motes");
        tp->transform()->setPosition({-4, -3, 0});
        motes = tp->addComponent<ParticleSystem>();
        motes->playOnAwake = false;
        motes->sprite = Sprite::create(noise(6, 6, 99, false), {0.5f, 0.5f}, 10);
        motes->startSize = 0.7f;
        motes->shapeRadius = 1;
        motes->emit(8);
        fade = s.t.world.createObject("fade")->addComponent<ScreenOverlay>();
        fade->color = {0, 0, 0, 0};
    }

    // Sprite i's own change, by its kind.
    void change(int i, int f) {
        SpriteRenderer* r = sprites[size_t(i)];
        Transform* t = r->transform();
        const float k = float(rng() % 100) / 100;
        switch (i % 6) {
            case 0: t->setPosition(t->position() + Vec3{k - 0.5f, 0.37f * k - 0.2f, 0}); break;  // by parts of a pixel
            case 1: t->setLocalScale({1 + 3 * k, 1 + 2 * (1 - k), 1}); break;                    // scaled
            case 2: t->setEulerAngles({0, 0, 360 * k}); break;                                  // turned
            case 3:  // mirrored and scaled
                r->flipX = !r->flipX;
                t->setLocalScale({1.5f + k, 1.3f, 1});
                break;
            case 4: r->color = {1, 0.5f + k / 2, 0.8f, 0.2f + 0.8f * k}; break;  // tinted
            case 5: r->gameObject()->setActive(f == 0 || !r->gameObject()->activeSelf()); break;
        }
    }

    void step(int f) {
        change(int(rng() % sprites.size()), f);
        if (f % 3 == 0) change(int(rng() % sprites.size()), f);
        if (f % 8 == 4) line->positions[1].y = -1.5f + 0.11f * float(f % 6);
        if (f % 5 == 1) particles->simulate(0.05f);
        if (f % 4 == 2) motes->simulate(0.05f);
        fade->color.a = f >= 20 && f < 26 ? 0.1f * float(f - 19) : 0;
        // The camera moves, by part of a pixel, then stays.
        if (f == 30 || f == 31) stage.camera->transform()->setPosition({0.013f * float(f - 29), 0, -10});
    }

    RenderStage& stage;
    std::mt19937 rng;
    std::vector<SpriteRenderer*> sprites;
    LineRenderer* line = nullptr;
    ParticleSystem* particles = nullptr;
    ParticleSystem* motes = nullptr;
    ScreenOverlay* fade = nullptr;
};

// The first pixel where the two frames differ, or "" when none does.
std::string firstDifference(const SDL_Surface* a, const SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (!(pixelOf(a, x, y) == pixelOf(b, x, y))) {
                std::ostringstream o;
                o << "at " << x << "," << y << ": " << pixelOf(a, x, y) << " drawn in part, " << pixelOf(b, x, y)
                  << " drawn whole";
                return o.str();
            }
    return "";
}

// The list on its own, with calls as SDL takes them, in every kind the list
// keeps: copies at their size and scaled (either filter), turned and
// mirrored, triangles, fills in each blend mode, clears, clips. Its
// pictures are streaming ones, as the texture cache makes them for the
// software renderer, four with alpha and two without (RGB888, as flat
// colours are); given `direct`, the list draws the copies it can itself.
class ListStage {
public:
    explicit ListStage(bool direct = false, int w = 256, int h = 192) {
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        sdl = SDL_CreateSoftwareRenderer(surface.get());
        list = std::make_unique<DrawList>(sdl);
        if (direct) list->setPixels(surface.get());
        for (int i = 0; i < 6; ++i) {
            auto tex = noise(7 + 5 * i, 5 + 3 * i, 40 + uint32_t(i), i == 0);
            const Uint32 format = i < 4 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
            SurfacePtr pixels(SDL_ConvertSurfaceFormat(tex->pixels(), format, 0));
            SDL_Texture* t = SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_STREAMING, pixels->w, pixels->h);
            SDL_UpdateTexture(t, nullptr, pixels->pixels, pixels->pitch);
            SDL_SetTextureScaleMode(t, i % 2 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            DrawList::stamp(t);
            textures.push_back(t);
        }
    }
    ~ListStage() {
        list.reset();
        for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(sdl);
    }
    SurfacePtr surface;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<DrawList> list;
    std::vector<SDL_Texture*> textures;
};

struct Call {
    int kind, texture;
    SDL_FRect dst;
    double angle;
    SDL_Color colour;
    SDL_BlendMode blend;
    bool clipped;
    SDL_Rect clip;
};

Call randomCall(std::mt19937& g) {
    auto f = [&](int n) { return float(g() % uint32_t(n * 8)) / 8; };
    Call c;
    c.kind = int(g() % 6);
    c.texture = int(g() % 4);
    c.dst = {f(240) - 20, f(180) - 20, f(60) + 1, f(50) + 1};
    c.angle = c.kind == 3 ? f(360) : 0;
    c.colour = {Uint8(g()), Uint8(g()), Uint8(g()), Uint8(g() % 3 == 0 ? 255 : g())};
    const SDL_BlendMode modes[] = {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_NONE, SDL_BLENDMODE_ADD, SDL_BLENDMODE_MOD,
                                   SDL_BLENDMODE_MUL};
    c.blend = modes[g() % 5];
    c.clipped = g() % 4 == 0;
    c.clip = {int(g() % 200), int(g() % 150), int(g() % 120) + 1, int(g() % 100) + 1};
    // Pictures without alpha, copies without modulation and with the
    // alpha's alone go other ways through SDL's blitter (and the list's).
    // They are chosen apart, so that the calls are otherwise as they were.
    static std::mt19937 other(23);
    if (c.texture >= 2 && other() % 2 == 0) c.texture += 2;
    if (other() % 2 == 0) c.colour.r = c.colour.g = c.colour.b = 255;
    if (other() % 2 == 0) c.colour.a = 255;
    if (c.kind != 0 && other() % 3 == 0) c.kind = 0;
    if (c.blend != SDL_BLENDMODE_BLEND && other() % 2 == 0) c.blend = SDL_BLENDMODE_BLEND;
    return c;
}

void play(const Call& c, ListStage& s) {
    DrawList& l = *s.list;
    SDL_RenderSetClipRect(s.sdl, c.clipped ? &c.clip : nullptr);
    SDL_Texture* t = s.textures[size_t(c.texture)];
    SDL_SetTextureBlendMode(t, c.blend);
    SDL_SetTextureColorMod(t, c.colour.r, c.colour.g, c.colour.b);
    SDL_SetTextureAlphaMod(t, c.colour.a);
    SDL_SetRenderDrawBlendMode(s.sdl, c.blend);
    SDL_SetRenderDrawColor(s.sdl, c.colour.r, c.colour.g, c.colour.b, c.colour.a);
    const SDL_Rect part{1, 1, 4, 3};
    switch (c.kind) {
        case 0: {  // at its own size, from a whole pixel, or a part of it from anywhere
            int w = 0, h = 0;
            SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
            const SDL_Rect d{int(c.dst.x), int(c.dst.y), w, h};
            const SDL_FRect at{c.dst.x, c.dst.y, float(part.w) + 0.5f, float(part.h) + 0.25f};
            if (c.texture % 3 == 1) l.copyF(t, &part, &at);
            else l.copy(t, nullptr, &d);
            break;
        }
        case 1: l.copyF(t, nullptr, &c.dst); break;
        case 2: l.copyF(t, &part, &c.dst); break;
        case 3:
            l.copyExF(t, nullptr, &c.dst, c.angle, nullptr,
                      c.angle < 90 ? SDL_FLIP_HORIZONTAL : c.angle < 180 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
            break;
        case 4: {
            const SDL_Vertex v[4] = {{{c.dst.x, c.dst.y}, c.colour, {0, 0}},
                                     {{c.dst.x + c.dst.w, c.dst.y + 3}, c.colour, {1, 0}},
                                     {{c.dst.x + c.dst.w - 2, c.dst.y + c.dst.h}, c.colour, {1, 1}},
                                     {{c.dst.x, c.dst.y + c.dst.h}, {255, 255, 255, 255}, {0, 1}}};
            const int idx[6] = {0, 1, 2, 0, 2, 3};
            l.geometry(c.texture % 2 ? t : nullptr, v, 4, idx, 6);
            break;
        }
        case 5: l.fillRectF(&c.dst); break;
    }
}

TEST(PartialRedraw, ListCallsDrawTheSamePixelsAsAtOnce) {
    // Drawn in part with the copies the list can draw itself, and whole by
    // SDL alone.
    ListStage part(true), whole;
    std::mt19937 g(17);
    std::vector<Call> calls;
    for (int i = 0; i < 40; ++i) calls.push_back(randomCall(g));
    int partial = 0;
    for (int f = 0; f < 120; ++f) {
        // A call changes, is added or goes; now and then two swap places.
        const size_t i = g() % calls.size();
        switch (g() % 4) {
            case 0: calls[i] = randomCall(g); break;
            case 1: calls[i].dst.x += float(g() % 16) / 8 - 1; break;
            case 2: calls.insert(calls.begin() + std::ptrdiff_t(i), randomCall(g)); break;
            case 3:
                if (calls.size() > 10) calls.erase(calls.begin() + std::ptrdiff_t(i));
                break;
        }
        if (f % 5 == 0) std::swap(calls[g() % calls.size()], calls[g() % calls.size()]);
        // A frame draws all of the output, as the render system's do: it
        // starts with a clear, in a colour that changes now and then.
        const Uint8 shade = Uint8(f / 17 * 40);
        for (ListStage* s : {&part, &whole}) {
            s->list->begin(256, 192, s == &part);
            SDL_SetRenderDrawColor(s->sdl, 10, 20, shade, 255);
            SDL_RenderSetClipRect(s->sdl, &calls[0].clip);
            s->list->clear();
            for (const Call& c : calls) play(c, *s);
            s->list->finish();
        }
        ASSERT_EQ(firstDifference(part.surface.get(), whole.surface.get()), "") << "frame " << f;
        if (!part.list->lastWhole()) ++partial;
    }
    EXPECT_GT(partial, 60);
}

// On an output large enough, the copies and fills the list draws itself are
// shared out over the pixel threads, band by band, between the calls SDL
// draws: the frames are still SDL's own, drawn whole and in part.
TEST(PartialRedraw, CallsSharedOutOverThreadsDrawTheSamePixels) {
    const int before = pixelThreads();
    setPixelThreads(8);
    const int w = 1024, h = 576;
    ListStage part(true, w, h), whole(false, w, h);
    std::mt19937 g(29);
    const auto spread = [&](Call c) {
        // Over the whole output, from the middle of its own picture.
        c.dst.x = c.dst.x * 4;
        c.dst.y = c.dst.y * 3;
        c.clip = {c.clip.x * 4, c.clip.y * 3, c.clip.w * 4, c.clip.h * 3};
        return c;
    };
    std::vector<Call> calls;
    for (int i = 0; i < 120; ++i) calls.push_back(spread(randomCall(g)));
    for (int f = 0; f < 24; ++f) {
        for (int k = 0; k < 3; ++k) calls[g() % calls.size()] = spread(randomCall(g));
        for (ListStage* s : {&part, &whole}) {
            s->list->begin(w, h, s == &part);
            SDL_SetRenderDrawColor(s->sdl, 30, 20, 10, 255);
            SDL_RenderSetClipRect(s->sdl, nullptr);
            s->list->clear();
            for (const Call& c : calls) play(c, *s);
            s->list->finish();
        }
        ASSERT_EQ(firstDifference(part.surface.get(), whole.surface.get()), "") << "frame " << f;
    }
    setPixelThreads(before);
}

// A screen fade is a fill blended over every pixel: the list's own fill
// gives SDL's pixels for every value under it and every alpha over it.
TEST(PartialRedraw, BlendedFillsGiveSdlsPixelsForEveryValue) {
    ListStage part(true), whole;
    const SDL_Color colours[] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {200, 17, 99, 0}};
    const SDL_FRect all{0, 0, 256, 192};
    for (const SDL_Color& colour : colours)
        for (int a = 0; a < 256; ++a) {
            for (ListStage* s : {&part, &whole}) {
                // Under it, every value of every channel, in each row in
                // another order.
                for (int y = 0; y < 192; ++y)
                    for (int x = 0; x < 256; ++x) {
                        const Uint32 v = Uint32(x + 37 * y) & 255;
                        reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->surface->pixels) + y * s->surface->pitch)[x] =
                            (255 - v) << 24 | v << 16 | ((v * 7) & 255) << 8 | (v ^ 0x5a);
                    }
                s->list->begin(256, 192, s == &part);
                SDL_SetRenderDrawBlendMode(s->sdl, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(s->sdl, colour.r, colour.g, colour.b, Uint8(a));
                s->list->fillRectF(&all);
                s->list->finish();
                // Drawn whole every time: the pixels under it were written
                // behind the list's back.
                s->list->invalidate();
                SDL_RenderFlush(s->sdl);
            }
            ASSERT_EQ(firstDifference(part.surface.get(), whole.surface.get()), "")
                << "colour " << int(colour.r) << "," << int(colour.g) << "," << int(colour.b) << " alpha " << a;
        }
}

// A video's pictures come as RGBA and are swizzled into their texture by
// our own loop: the pixels SDL's conversion gives.
TEST(PartialRedraw, PicturesSwizzledAsSdlConvertsThem) {
    std::mt19937 g(3);
    std::vector<uint32_t> rgba(4099), ours(rgba.size()), sdls(rgba.size());
    for (uint32_t& v : rgba) v = g();
    pixels::rgbaToArgbRow(rgba.data(), ours.data(), int(rgba.size()));
    ASSERT_EQ(SDL_ConvertPixels(int(rgba.size()), 1, SDL_PIXELFORMAT_RGBA32, rgba.data(), int(rgba.size()) * 4,
                                SDL_PIXELFORMAT_ARGB8888, sdls.data(), int(rgba.size()) * 4),
              0);
    EXPECT_EQ(ours, sdls);
}

// The blends work eight pixels at once, and the odd ones at a row's end
// one at a time (the loop SDL's pixels were checked on above): a row gives
// each pixel what it gives that pixel alone, on random pixels with clear,
// opaque and every other alpha, at modulations and surface alphas from
// none to all.
TEST(PartialRedraw, BlendsGiveEachPixelOfARowWhatTheyGiveItAlone) {
    std::mt19937 g(9);
    const int n = 77;
    std::vector<uint32_t> src(static_cast<size_t>(n)), dst(src.size());
    for (int x = 0; x < n; ++x) {
        src[size_t(x)] = x % 9 == 0 ? g() & 0xFFFFFFu : x % 7 == 0 ? g() | 0xFF000000u : g();
        dst[size_t(x)] = g();
    }
    const auto check = [&](const char* what, uint32_t value, const auto& blend) {
        std::vector<uint32_t> row = dst, alone = dst;
        blend(src.data(), row.data(), n);
        for (int x = 0; x < n; ++x) blend(src.data() + x, alone.data() + x, 1);
        EXPECT_EQ(row, alone) << what << " " << value;
    };
    check("blend", 0, [](const uint32_t* s, uint32_t* d, int k) { pixels::blendRow(s, d, k); });
    for (uint32_t alpha : {0u, 1u, 128u, 254u, 255u})
        check("surface alpha", alpha,
              [&](const uint32_t* s, uint32_t* d, int k) { pixels::blendOpaqueRow(s, d, alpha, k); });
    for (uint32_t m : {0u, 1u, 77u, 254u, 255u})
        for (bool hasAlpha : {true, false})
            check("modulated", m, [&](const uint32_t* s, uint32_t* d, int k) {
                pixels::blendModulatedRow(s, d, m, 255 - m, (m * 3) & 255, 255 - m / 2, hasAlpha, k);
            });
}

TEST(PartialRedraw, SameFramesAsWholeRedraws) {
    RenderStage part(320, 240), whole(320, 240);
    whole.system->setPartialRedraw(false);
    Room a(part), b(whole);
    int partial = 0;
    for (int f = 0; f < 80; ++f) {
        a.step(f);
        b.step(f);
        part.draw();
        whole.draw();
        ASSERT_EQ(firstDifference(part.frame.get(), whole.frame.get()), "") << "frame " << f;
        if (!part.system->drawList().lastWhole()) ++partial;
    }
    // Most frames did draw in part.
    EXPECT_GT(partial, 40);
}

// A flickering light and a fade change every pixel they cover while the
// room under them changes only here and there: the tiles are put back from
// the picture kept under them, and give the pixels of a whole redraw.
TEST(PartialRedraw, PicturesKeptUnderALightOrAFadeGiveWholeRedrawsPixels) {
    RenderStage part(320, 240), whole(320, 240);
    whole.system->setPartialRedraw(false);
    Room a(part), b(whole);
    std::vector<Light2D*> lights;
    for (RenderStage* s : {&part, &whole}) {
        GameObject* o = s->t.world.createObject("candle");
        o->transform()->setPosition({2, 1, 0});
        auto* l = o->addComponent<Light2D>();
        l->lightType = Light2D::LightType::Point;
        l->radius = 6;
        lights.push_back(l);
    }
    int kept = 0;
    for (int f = 0; f < 90; ++f) {
        for (Room* r : {&a, &b}) {
            r->step(f);
            // A fade over the lit room, from the 40th frame to the 70th.
            r->fade->color.a = f >= 40 && f < 70 ? 0.3f + 0.02f * float(f - 40) : 0;
        }
        for (Light2D* l : lights) l->intensity = 0.8f + 0.07f * float(f % 5);
        part.draw();
        whole.draw();
        ASSERT_EQ(firstDifference(part.frame.get(), whole.frame.get()), "") << "frame " << f;
        if (part.system->drawList().keptTiles() > 0) ++kept;
    }
    EXPECT_GT(kept, 60);
}

TEST(PartialRedraw, StillFrameDrawsNothingAndAChangeDrawsItsTiles) {
    RenderStage s(160, 120);
    s.sprite("a", kRed, {0, 0, 0}, 1);
    auto* b = s.sprite("b", kGreen, {2, 1, 0}, 1);
    s.draw();
    EXPECT_TRUE(s.system->drawList().lastWhole());
    s.draw();
    EXPECT_FALSE(s.system->drawList().lastWhole());
    EXPECT_EQ(s.system->drawList().dirtyTiles(), 0);
    // A move of half a pixel leaves the sprite on the same pixels; one of a
    // pixel and a half draws its tiles again.
    b->transform()->setPosition({2.05f, 1, 0});
    s.draw();
    EXPECT_EQ(s.system->drawList().dirtyTiles(), 0);
    b->transform()->setPosition({2.15f, 1, 0});
    s.draw();
    EXPECT_GT(s.system->drawList().dirtyTiles(), 0);
    EXPECT_LE(s.system->drawList().dirtyTiles(), 4);
    EXPECT_EQ(s.at({2.15f, 1}), rgba(kGreen));
    // A sprite going leaves the background where it was.
    b->gameObject()->setActive(false);
    s.draw();
    EXPECT_EQ(s.at({2.15f, 1}), rgba(Color::black()));
    EXPECT_EQ(s.at({0, 0}), rgba(kRed));
}

TEST(PartialRedraw, OtherTargetsAndLostPixelsDrawWhole) {
    RenderStage s(160, 120);
    s.sprite("a", kRed, {0, 0, 0}, 1);
    s.draw();
    s.draw();
    ASSERT_FALSE(s.system->drawList().lastWhole());
    // A point light draws into a light map: the frame, and the next, are whole.
    GameObject* lo = s.t.world.createObject("light");
    auto* l = lo->addComponent<Light2D>();
    l->lightType = Light2D::LightType::Point;
    l->intensity = 1;
    l->radius = 2;
    s.draw();
    EXPECT_TRUE(s.system->drawList().lastWhole());
    lo->setActive(false);
    s.draw();
    EXPECT_TRUE(s.system->drawList().lastWhole());
    s.draw();
    EXPECT_FALSE(s.system->drawList().lastWhole());
    // A camera drawing into a texture.
    auto target = RenderTexture::create(16, 16);
    GameObject* co = s.t.world.createObject("cam2");
    co->transform()->setPosition({0, 0, -10});
    co->addComponent<Camera>()->setTargetTexture(target);
    s.draw();
    EXPECT_TRUE(s.system->drawList().lastWhole());
    co->setActive(false);
    s.draw();
    s.draw();
    EXPECT_FALSE(s.system->drawList().lastWhole());
    // Turned off.
    s.system->setPartialRedraw(false);
    s.draw();
    s.draw();
    EXPECT_TRUE(s.system->drawList().lastWhole());
}

TEST(PartialRedraw, AWindowKeepsItsPixelsUntilSomethingHappensToIt) {
    // The dummy video driver gives a window with the software renderer,
    // drawing into the window's own surface, which keeps its pixels.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    TestWorld t;
    std::string error;
    WindowOptions o;
    o.width = 320;
    o.height = 192;
    auto w = WindowBackend::create(o, error);
    ASSERT_TRUE(w) << error;
    SDL_Window* window = w->window();
    RenderSystem rs(t.world, std::move(w));
    GameObject* cam = t.world.createObject("cam");
    cam->setTag("MainCamera");
    cam->transform()->setPosition({0, 0, -10});
    auto* camera = cam->addComponent<Camera>();
    camera->orthographicSize = 9.6f;
    camera->backgroundColor = kBlue;
    GameObject* o2 = t.world.createObject("square");
    auto* r = o2->addComponent<SpriteRenderer>();
    r->sprite = Sprite::create(solidTexture(kRed), {0.5f, 0.5f}, 10);
    auto at = [&](int x, int y) {
        SurfacePtr px = rs.readPixels();
        return pixelOf(px.get(), x, y);
    };
    rs.render();
    EXPECT_TRUE(rs.drawList().lastWhole()) << "the window may have shown anything before";
    EXPECT_EQ(at(160, 96), rgba(kRed));
    o2->transform()->setPosition({2, 0, 0});
    rs.render();
    EXPECT_FALSE(rs.drawList().lastWhole());
    EXPECT_EQ(at(160, 96), rgba(kBlue)) << "where the square was";
    EXPECT_EQ(at(180, 96), rgba(kRed));
    // Anything that happens to the window draws the next frame whole.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
    rs.render();
    EXPECT_TRUE(rs.drawList().lastWhole());
    rs.render();
    EXPECT_FALSE(rs.drawList().lastWhole());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Screen::reset();
}

}  // namespace
}  // namespace eng::test
