// 2D lights: the global light darkens and brightens the whole picture, point
// lights light around them, canvases and unlit worlds are left alone.
#include <gtest/gtest.h>

#include <random>

#include "engine/render/DrawList.h"
#include "engine/render/Light2D.h"
#include "engine/render/LightMap.h"
#include "engine/render/PixelKernels.h"
#include "tests/engine/render/RenderFixture.h"

namespace eng::test {
namespace {

constexpr Color kGrey{0.4f, 0.4f, 0.4f, 1};

Light2D* light(RenderStage& s, Light2D::LightType type, float intensity, Vec3 pos = {}, float radius = 1,
               Color c = Color::white()) {
    GameObject* o = s.t.world.createObject("light");
    o->transform()->setPosition(pos);
    auto* l = o->addComponent<Light2D>();
    l->lightType = type;
    l->intensity = intensity;
    l->radius = radius;
    l->color = c;
    return l;
}

TEST(Lights, TheGlobalLightScalesThePictureBothWays) {
    // Grey 0.4 (102) under each intensity; above 1 brightens, clamped at 2.
    struct Case {
        float intensity;
        int expected;
    };
    for (const Case& c : {Case{0, 0}, Case{0.5f, 51}, Case{1, 102}, Case{1.5f, 153}, Case{2, 204}, Case{3, 204}}) {
        RenderStage s;
        s.sprite("floor", kGrey, {0, 0, 0}, 8);
        light(s, Light2D::LightType::Global, c.intensity);
        s.draw();
        EXPECT_TRUE(near(s.at({0, 0}), {c.expected, c.expected, c.expected, 255}))
            << "intensity " << c.intensity << ": " << s.at({0, 0});
    }
}

TEST(Lights, AWorldWithoutLightsIsDrawnAsItIsAndLightsAddUp) {
    RenderStage s;
    s.sprite("floor", kGrey, {0, 0, 0}, 8);
    s.draw();
    EXPECT_EQ(s.at({1, 1}), rgba(kGrey));
    // Two globals add, and a coloured one tints per channel.
    light(s, Light2D::LightType::Global, 0.5f);
    Light2D* red = light(s, Light2D::LightType::Global, 1, {}, 1, {1, 0, 0, 1});
    s.draw();
    EXPECT_TRUE(near(s.at({1, 1}), {153, 51, 51, 255})) << s.at({1, 1});
    // Disabled, it no longer counts.
    red->setEnabled(false);
    s.draw();
    EXPECT_TRUE(near(s.at({1, 1}), {51, 51, 51, 255})) << s.at({1, 1});
}

TEST(Lights, APointLightLightsAroundItAndFadesToItsRadius) {
    RenderStage s;
    s.sprite("floor", kGrey, {0, 0, 0}, 8);
    light(s, Light2D::LightType::Point, 2, {-1, 0, 0}, 2, Color::white());
    s.draw();
    const Rgba centre = s.at({-1, 0}), mid = s.at({0, 0}), out = s.at({2, 0});
    EXPECT_GT(centre.r, 180) << centre;  // about twice 102
    EXPECT_GT(mid.r, 40) << mid;
    EXPECT_LT(mid.r, centre.r) << mid;
    EXPECT_LT(out.r, 4) << "beyond the radius, no light: " << out;
    EXPECT_NEAR(Light2D::falloff(0, 2), 1, 1e-6);
    EXPECT_NEAR(Light2D::falloff(2, 2), 0, 1e-6);
    EXPECT_NEAR(Light2D::lightAt(s.t.world, {-1, 0, 0}).x, 2, 1e-5);
    EXPECT_NEAR(Light2D::lightAt(s.t.world, {1, 0, 0}).x, 0, 1e-5);
}

TEST(Lights, APointLightAddsToTheGlobalLight) {
    RenderStage s;
    s.sprite("floor", kGrey, {0, 0, 0}, 8);
    light(s, Light2D::LightType::Global, 0.5f);
    light(s, Light2D::LightType::Point, 1, {2, 1, 0}, 1, {0, 0, 1, 1});
    s.draw();
    EXPECT_TRUE(near(s.at({-2, -1}), {51, 51, 51, 255}, 4)) << s.at({-2, -1});
    const Rgba lit = s.at({2, 1});
    EXPECT_TRUE(near(lit, {51, 51, 153, 255}, 8)) << lit;
}

// A striped floor, so that a wrong tile shows.
void stripes(RenderStage& s) {
    for (int i = -4; i < 4; ++i)
        s.sprite("stripe", i % 2 ? Color{0.8f, 0.6f, 0.4f, 1} : Color{0.3f, 0.5f, 0.7f, 1}, {float(i) + 0.5f, 0, 0}, 8);
}

int countDiffering(const RenderStage& a, const RenderStage& b) {
    int n = 0;
    for (int y = 0; y < a.frame->h; ++y)
        for (int x = 0; x < a.frame->w; ++x) n += a.atScreen(x, y) == b.atScreen(x, y) ? 0 : 1;
    return n;
}

// The partial redraw lights again only the tiles a light's change reaches,
// and they come out as a whole redraw draws them; a white light alone
// changes nothing, so it redraws nothing.
TEST(Lights, ThePartialRedrawFollowsEachLightTileByTile) {
    RenderStage part(320, 160), whole(320, 160);
    whole.system->setPartialRedraw(false);
    struct Lights {
        Light2D *global, *a, *b;
    };
    auto setUp = [](RenderStage& s) {
        stripes(s);
        return Lights{light(s, Light2D::LightType::Global, 1), light(s, Light2D::LightType::Point, 1.5f, {-2, 0, 0}, 1),
                      light(s, Light2D::LightType::Point, 1, {2, 1, 0}, 1.5f, {1, 0.5f, 0.2f, 1})};
    };
    Lights p = setUp(part), w = setUp(whole);
    for (Light2D* l : {p.a, p.b, w.a, w.b}) l->setEnabled(false);
    part.draw();
    part.draw();
    EXPECT_EQ(part.system->drawList().dirtyTiles(), 0);
    // A white global light alone leaves every pixel as it was: nothing is
    // drawn again.
    p.global->intensity = 1;
    part.draw();
    EXPECT_EQ(part.system->drawList().dirtyTiles(), 0) << "an all-white light costs nothing";

    // Steps: lights on, one moved, one dimmed, the global darkened.
    const std::function<void(Lights&)> steps[] = {
        [](Lights& l) { l.a->setEnabled(true), l.b->setEnabled(true); },
        [](Lights& l) { l.a->transform()->setPosition({-1.5f, 0.5f, 0}); },
        [](Lights& l) { l.b->intensity = 0.4f; },
        [](Lights& l) { l.global->intensity = 0.3f; },
    };
    int step = 0;
    for (const auto& change : steps) {
        change(p);
        change(w);
        part.draw();
        whole.draw();
        EXPECT_EQ(countDiffering(part, whole), 0) << "step " << step;
        if (step == 1 || step == 2)
            EXPECT_LT(part.system->drawList().dirtyTiles(), part.system->drawList().tileCount() / 2)
                << "step " << step << ": only what the light reaches";
        ++step;
    }
}

// Renderers whose pixels cannot be reached are given the same map as a
// picture, stretched over the camera's and multiplied in: both ways give
// the same light, to a few levels.
TEST(Lights, TheMapDrawnAsAPictureLightsAsThePassOverThePixelsDoes) {
    const int w = 96, h = 64;
    const SDL_Rect clip{0, 0, w, h};
    LightMap map;
    map.build(clip, {0.3f, 0.3f, 0.35f},
              {{30, 20, 28, 28, {1.2f, 0.9f, 0.5f}}, {70, 44, 40, 30, {0.2f, 0.4f, 1.0f}}});
    EXPECT_EQ(map.cell(), 4);
    auto grey = [&] { return SurfacePtr(makeSurface(w, h, 160, 160, 160, 255)); };
    SurfacePtr direct(SDL_ConvertSurfaceFormat(grey().get(), SDL_PIXELFORMAT_ARGB8888, 0));
    map.light(static_cast<uint32_t*>(direct->pixels), direct->pitch / 4, clip);

    SurfacePtr drawn(SDL_ConvertSurfaceFormat(grey().get(), SDL_PIXELFORMAT_ARGB8888, 0));
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(drawn.get());
    ASSERT_TRUE(r);
    std::vector<uint32_t> px;
    map.halfLightPixels(px);
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, map.width(), map.height());
    SDL_UpdateTexture(t, nullptr, px.data(), map.width() * 4);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_MUL);
    const SDL_Rect dst{0, 0, map.width() * map.cell(), map.height() * map.cell()};
    SDL_RenderCopy(r, t, nullptr, &dst);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_MUL);
    SDL_SetRenderDrawColor(r, 255, 255, 255, 0);
    SDL_RenderFillRect(r, nullptr);
    SDL_RenderPresent(r);
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    int worst = 0;
    // Away from the picture's edges, where SDL's stretch clamps.
    for (int y = 4; y < h - 4; ++y)
        for (int x = 4; x < w - 4; ++x) {
            const Rgba a = pixelOf(direct.get(), x, y), b = pixelOf(drawn.get(), x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    EXPECT_LE(worst, 6);
    // The lit middle of the first spot, and the dark between them.
    EXPECT_GT(pixelOf(direct.get(), 30, 20).r, 200);
    EXPECT_LT(pixelOf(direct.get(), 90, 4).r, 60);
}

// A map kept from frame to frame works out again only the texels of the
// lights that flickered: each frame it lights the picture exactly as a map
// built afresh does, and the tiles' keys follow what changed.
TEST(Lights, AFlickeringLightLightsAsAFreshMapAndTheKeysFollowIt) {
    const int w = 192, h = 96;
    const SDL_Rect clip{0, 0, w, h};
    const Vec3 global{0.3f, 0.3f, 0.35f};
    std::vector<uint32_t> base(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) base[size_t(y) * w + size_t(x)] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y * 2) << 8 | 180;
    auto lit = [&](const LightMap& m) {
        std::vector<uint32_t> px = base;
        m.light(px.data(), w, clip);
        return px;
    };
    // Two overlapping spots and one apart; then flickers of one, of two,
    // back to the start, and one moved (a fresh layout).
    std::vector<LightMap::Spot> spots{{50, 40, 34, 30, {1.2f, 0.9f, 0.5f}},
                                      {90, 50, 40, 28, {0.2f, 0.4f, 1.0f}},
                                      {160, 30, 26, 26, {0.6f, 0.5f, 0.3f}}};
    const std::function<void(std::vector<LightMap::Spot>&)> steps[] = {
        [](auto& s) { s[1].colour = {0.25f, 0.45f, 1.1f}; },
        [](auto& s) { s[0].colour = {1.0f, 0.7f, 0.4f}, s[2].colour = {0.9f, 0.8f, 0.6f}; },
        [](auto& s) { s[0].colour = {1.2f, 0.9f, 0.5f}, s[1].colour = {0.2f, 0.4f, 1.0f}; },
        [](auto& s) { s[1].x = 96; },
        [](auto& s) { s[1].colour = {0.5f, 0.4f, 0.3f}; },
    };
    LightMap kept;
    kept.build(clip, global, spots);
    lit(kept);
    int step = 0;
    for (const auto& change : steps) {
        change(spots);
        kept.build(clip, global, spots);
        LightMap fresh;
        fresh.build(clip, global, spots);
        EXPECT_TRUE(lit(kept) == lit(fresh)) << "step " << step++;
    }

    // A flicker changes the key of the tiles it reaches, not the others'.
    const SDL_Rect away{0, 88, 8, 8}, middle{156, 26, 8, 8};
    const uint64_t awayKey = kept.tileKey(away), middleKey = kept.tileKey(middle);
    spots[2].colour = {0.3f, 0.2f, 0.1f};
    kept.build(clip, global, spots);
    EXPECT_EQ(kept.tileKey(away), awayKey);
    EXPECT_NE(kept.tileKey(middle), middleKey);
    // A small spot far away makes the texels finer, which changes the light
    // everywhere the others reach.
    const uint64_t finer = kept.tileKey(middle);
    spots.push_back({10, 90, 12, 12, {0.5f, 0.5f, 0.5f}});
    kept.build(clip, global, spots);
    EXPECT_EQ(kept.cell(), 2);
    EXPECT_NE(kept.tileKey(middle), finer);
}

// The light's kernels work two channels a word (and eight pixels at once):
// on random pixels and factors, each channel comes out as the plain sum
// over that channel alone gives it, at every share, over a row long enough
// for the vector loop and its odd end.
TEST(Lights, TheKernelsWorkEachChannelAsItsOwnSumDoes) {
    std::mt19937 rng(5);
    const int n = 77;
    const auto factors = [&](bool alpha) {
        std::vector<uint32_t> v(size_t(n) + 2);
        for (auto& f : v) f = pixels::factorLanes(rng() % 513, alpha ? 256 : rng() % 513);
        // Both ends of the range too.
        v[3] = pixels::factorLanes(512, alpha ? 256 : 0);
        v[4] = pixels::factorLanes(0, alpha ? 256 : 512);
        return v;
    };
    const auto lane = [](uint32_t word, int hi) { return hi ? word >> 16 : word & 0xFFFF; };
    const auto rbA = factors(false), rbB = factors(false), gA = factors(true), gB = factors(true);
    std::vector<uint32_t> picture(static_cast<size_t>(n));
    for (auto& p : picture) p = rng();
    for (uint32_t w = 0; w <= 8; ++w) {
        std::vector<uint32_t> out(static_cast<size_t>(n)), inPlace = picture;
        pixels::scaleRowsMix(picture.data(), out.data(), rbA.data(), rbB.data(), gA.data(), gB.data(), w, n);
        pixels::scaleRowsMix(inPlace.data(), inPlace.data(), rbA.data(), rbB.data(), gA.data(), gB.data(), w, n);
        EXPECT_EQ(inPlace, out) << "in place, share " << w;
        for (int x = 0; x < n; ++x) {
            const auto mixed = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int hi) {
                return (lane(a[size_t(x)], hi) * (8 - w) + lane(b[size_t(x)], hi) * w + 4) / 8;
            };
            const uint32_t f[3] = {mixed(rbA, rbB, 1), mixed(gA, gB, 0), mixed(rbA, rbB, 0)};
            uint32_t want = picture[size_t(x)] & 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = (picture[size_t(x)] >> (16 - 8 * c)) & 0xFF;
                want |= std::min(255u, v * f[c] / 256) << (16 - 8 * c);
            }
            ASSERT_EQ(out[size_t(x)], want) << "share " << w << " pixel " << x;
        }
    }
    // The stretches, lane by lane.
    const auto in = factors(false);
    std::vector<uint32_t> four(4 * size_t(n)), two(2 * size_t(n));
    pixels::stretchFactors4(in.data() + 1, four.data(), n);
    pixels::stretchFactors2(in.data() + 1, two.data(), n);
    for (int k = 0; k < n; ++k)
        for (int hi = 0; hi < 2; ++hi) {
            const uint32_t l = lane(in[size_t(k)], hi), c = lane(in[size_t(k) + 1], hi), r = lane(in[size_t(k) + 2], hi);
            const uint32_t want4[4] = {(3 * l + 5 * c + 4) / 8, (l + 7 * c + 4) / 8, (7 * c + r + 4) / 8,
                                       (5 * c + 3 * r + 4) / 8};
            for (int p = 0; p < 4; ++p) ASSERT_EQ(lane(four[4 * size_t(k) + size_t(p)], hi), want4[p]) << k;
            ASSERT_EQ(lane(two[2 * size_t(k)], hi), (l + 3 * c + 2) / 4) << k;
            ASSERT_EQ(lane(two[2 * size_t(k) + 1], hi), (3 * c + r + 2) / 4) << k;
        }
}

// Many areas lit in one call, from another picture, give what copying each
// area in and lighting it alone gives, and leave the rest alone: areas in
// the spots' reach, across its edge and away from it, under a global light
// that changes the pixels and one that keeps them.
TEST(Lights, ManyAreasLitAtOnceFromAPictureAsEachCopiedAndLit) {
    const int w = 160, h = 96;
    const SDL_Rect clip{0, 0, w, h};
    std::mt19937 rng(3);
    std::vector<uint32_t> kept(size_t(w) * size_t(h)), screen(kept.size());
    for (auto& p : kept) p = rng();
    for (auto& p : screen) p = rng();
    const std::vector<SDL_Rect> areas{{32, 0, 64, 32}, {0, 32, 32, 32}, {96, 32, 64, 64}, {40, 70, 8, 3}};
    for (Vec3 global : {Vec3{0.3f, 0.3f, 0.35f}, Vec3{1, 1, 1}}) {
        LightMap map;
        map.build(clip, global, {{50, 20, 30, 26, {1.2f, 0.9f, 0.5f}}, {110, 60, 28, 30, {0.2f, 0.4f, 1.0f}}});
        std::vector<uint32_t> want = screen, got = screen;
        for (const SDL_Rect& a : areas) {
            for (int y = a.y; y < a.y + a.h; ++y)
                std::copy_n(kept.begin() + long(y * w + a.x), a.w, want.begin() + long(y * w + a.x));
            map.light(want.data(), w, a);
        }
        map.light(got.data(), w, areas.data(), areas.size(), kept.data(), w);
        EXPECT_TRUE(got == want) << "global " << global.x;
        // And in place.
        want = got = screen;
        for (const SDL_Rect& a : areas) map.light(want.data(), w, a);
        map.light(got.data(), w, areas.data(), areas.size(), nullptr, 0);
        EXPECT_TRUE(got == want) << "in place, global " << global.x;
    }
}

}  // namespace
}  // namespace eng::test
