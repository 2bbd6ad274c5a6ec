// Picture effects: the blitter's passes on pictures in memory, and the
// standard effects on a camera's picture.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/render/DrawList.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/PixelKernels.h"
#include "engine/render/PixelRows.h"
#include "engine/render/StandardEffects.h"
#include "tests/engine/render/RenderFixture.h"

namespace eng::test {
namespace {

uint32_t grey(int v) { return 0xFF000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v); }
int red(uint32_t p) { return int((p >> 16) & 0xFF); }

const std::array<Vec2, 4> kDown{Vec2{-1, -1}, Vec2{-1, 1}, Vec2{1, 1}, Vec2{1, -1}};

TEST(ImageBlitter, TheDownSamplingAveragesEachFourByFourBlockAndBlursSpreadAsBilinearTaps) {
    Picture pic;
    pic.allocate(8, 4);
    // Left block 0..15 by position, right block all 200.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) pic.row(y)[x] = grey(x < 4 ? (y * 4 + x) * 16 : 200);
    CpuImageBlitter b;
    b.begin(pic);
    const ImageTarget small = b.acquire(2, 1);
    b.fourTap(b.source(), small, kDown);
    EXPECT_NEAR(red(b.pixels(small)->at(0, 0)), 120, 1) << "mean of 0, 16, ..., 240";
    EXPECT_EQ(red(b.pixels(small)->at(1, 0)), 200);

    // Offsets (±0.5) on a 2 x 1 picture: each pixel mixes itself and its
    // neighbour half and half, edges clamped.
    const ImageTarget next = b.acquire(2, 1);
    const float o = 0.5f;
    b.fourTap(small, next, {Vec2{-o, -o}, Vec2{-o, o}, Vec2{o, o}, Vec2{o, -o}});
    EXPECT_NEAR(red(b.pixels(next)->at(0, 0)), 140, 1);
    EXPECT_NEAR(red(b.pixels(next)->at(1, 0)), 180, 1);
    // Offsets that are not the (±a, ±b) pattern take the general path, to
    // the same samples.
    const ImageTarget other = b.acquire(2, 1);
    b.fourTap(small, other, {Vec2{-o, 0}, Vec2{-o, 0}, Vec2{o, 0}, Vec2{o, 0}});
    EXPECT_NEAR(red(b.pixels(other)->at(0, 0)), 140, 1);
    b.release(small);
    b.release(next);
    EXPECT_EQ(b.heldTargets(), 1);
    b.end();
    EXPECT_EQ(b.heldTargets(), 0) << "the frame's end takes back what was left";
}

// Between pictures of one size the middle pixels take a fixed filter; it
// gives the samples that the general path takes, at the edges too.
TEST(ImageBlitter, FixedTapsInTheMiddleMatchTheBilinearSamples) {
    Picture pic;
    pic.allocate(24, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 24; ++x) pic.row(y)[x] = grey((x * 37 + y * 91) % 256);
    for (float o : {0.5f, 1.3f, 2.0f, 3.75f}) {
        CpuImageBlitter b;
        b.begin(pic);
        const ImageTarget fast = b.acquire(24, 6), general = b.acquire(24, 6);
        b.fourTap(b.source(), fast, {Vec2{-o, -o}, Vec2{-o, o}, Vec2{o, o}, Vec2{o, -o}});
        // Same samples, listed so that the blitter cannot split them by axis.
        b.fourTap(b.source(), general, {Vec2{-o, -o}, Vec2{o, o}, Vec2{-o, o}, Vec2{o, -o + 1e-4f}});
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_NEAR(red(b.pixels(fast)->at(x, y)), red(b.pixels(general)->at(x, y)), 2)
                    << "offset " << o << " at " << x << "," << y;
        b.end();
    }
}

TEST(ImageBlitter, TheMaskChoosesBetweenTheSharpAndTheBlurredPicture) {
    Picture pic;
    pic.allocate(8, 2);
    for (int x = 0; x < 8; ++x) pic.row(0)[x] = pic.row(1)[x] = grey(10);
    CpuImageBlitter b;
    b.begin(pic);
    const ImageTarget blurred = b.acquire(2, 1);
    for (int x = 0; x < 2; ++x) b.pixels(blurred)->row(0)[x] = grey(250);
    // Four columns: white, white, black, black (alpha 255).
    SurfacePtr m(SDL_CreateRGBSurfaceWithFormat(0, 4, 1, 32, SDL_PIXELFORMAT_RGBA32));
    auto* px = static_cast<uint8_t*>(m->pixels);
    for (int x = 0; x < 4; ++x) {
        const uint8_t v = x < 2 ? 255 : 0;
        px[4 * x] = px[4 * x + 1] = px[4 * x + 2] = v;
        px[4 * x + 3] = 255;
    }
    auto mask = Texture::fromSurface(std::move(m));
    b.blendByMask(blurred, b.source(), *mask, b.source());
    EXPECT_NEAR(red(pic.at(0, 0)), 250, 1) << "white: blurred";
    EXPECT_NEAR(red(pic.at(1, 1)), 250, 1);
    EXPECT_EQ(red(pic.at(7, 0)), 10) << "black: sharp";
    EXPECT_EQ(red(pic.at(6, 1)), 10);
    b.release(blurred);
    b.end();
}

// A grey floor with a white square in the middle.
void room(RenderStage& s) {
    s.sprite("floor", {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0}, 10);
    s.sprite("square", kWhite, {0, 0, 0}, 2);
}

TEST(StandardEffects, TheVignetteDarkensTheCornersAndLeavesTheCentre) {
    RenderStage plain, s;
    room(plain);
    room(s);
    plain.draw();
    auto* a = s.camera->gameObject()->addComponent<AberrationEffect>();
    a->intensity = 0.6f;
    a->chromaticAberration = 0;
    s.draw();
    EXPECT_TRUE(near(s.atScreen(40, 30), plain.atScreen(40, 30), 2)) << s.atScreen(40, 30);
    EXPECT_LT(s.atScreen(1, 1).r, plain.atScreen(1, 1).r - 40) << s.atScreen(1, 1);
    // Disabled, it leaves the picture alone.
    a->setEnabled(false);
    s.draw();
    EXPECT_EQ(s.atScreen(1, 1), plain.atScreen(1, 1));
}

TEST(StandardEffects, FringesColourTheEdgesOfShapesAwayFromTheCentre) {
    RenderStage s;
    s.sprite("bar", kWhite, {3, 0, 0}, 1);  // x from 2.5 to 3.5 units: pixels 65..74
    auto* a = s.camera->gameObject()->addComponent<AberrationEffect>();
    a->intensity = 0;
    a->chromaticAberration = 0;
    a->axialAberration = 4;
    s.draw();
    // Red is pushed out (right of the bar), blue pulled in (left of it).
    const Rgba outer = s.atScreen(76, 30), inner = s.atScreen(64, 30);
    EXPECT_GT(outer.r, 200) << outer;
    EXPECT_LT(outer.b, 50) << outer;
    EXPECT_GT(inner.b, 200) << inner;
    EXPECT_LT(inner.r, 50) << inner;
}

TEST(StandardEffects, GrainChangesThePictureFrameByFrameAndNothingAtZero) {
    RenderStage plain, s;
    room(plain);
    room(s);
    plain.draw();
    auto* g = s.camera->gameObject()->addComponent<GrainEffect>();
    g->intensityMultiplier = 0;
    s.draw();
    for (int x = 0; x < 80; x += 7) ASSERT_EQ(s.atScreen(x, 20), plain.atScreen(x, 20));
    g->intensityMultiplier = 1;
    s.draw();
    int changed = 0;
    for (int x = 0; x < 80; ++x) changed += s.atScreen(x, 20) == plain.atScreen(x, 20) ? 0 : 1;
    EXPECT_GT(changed, 40);
    const Rgba first = s.atScreen(10, 10);
    bool moved = false;
    for (int i = 0; i < 4 && !moved; ++i) {
        s.draw();
        moved = !(s.atScreen(10, 10) == first);
    }
    EXPECT_TRUE(moved) << "a new pattern each frame";
}

// A busy picture (stripes, squares, a gradient) at a size whose quarter is
// exact, so that every fast path runs, through all the effects at once.
TEST(StandardEffects, OneThreadOrSeveralGiveTheSamePixels) {
    auto run = [](int threads) {
        setPixelThreads(threads);
        RenderStage s(320, 200);
        for (int i = -8; i < 8; ++i)
            s.sprite("stripe", i % 3 ? Color{0.9f, 0.2f, 0.1f, 1} : Color{0.1f, 0.5f, 0.9f, 1}, {float(i) + 0.5f, 0, 0}, 1);
        s.sprite("square", kWhite, {3, 2, 0}, 2);
        auto* a = s.camera->gameObject()->addComponent<AberrationEffect>();
        a->intensity = 0.5f;
        a->axialAberration = 4;
        a->blur = 0.8f;
        a->blurDistance = 3;
        s.camera->gameObject()->addComponent<GrainEffect>()->intensityMultiplier = 0.6f;
        s.draw();
        std::vector<uint32_t> px;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const Rgba c = s.atScreen(x, y);
                px.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b));
            }
        return px;
    };
    const int before = pixelThreads();
    const auto one = run(1), four = run(4);
    setPixelThreads(before);
    ASSERT_EQ(one.size(), four.size());
    size_t differ = 0;
    for (size_t i = 0; i < one.size(); ++i) differ += one[i] != four[i];
    EXPECT_EQ(differ, 0u);
}


// The fringes read the picture as it was, however its rows are shared out
// over threads: on a noisy picture tall enough for several bands, each
// channel comes from its own place (red pushed out from the centre, blue
// pulled in, by the chromatic shift plus the axial one growing with the
// square of the distance), to the exact value.
TEST(StandardEffects, FringesTakeEveryChannelFromThePictureAsItWas) {
    const int w = 96, h = 480;
    Picture original;
    original.allocate(w, h);
    std::mt19937 rng(5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) original.row(y)[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
    const float chroma = 1, axial = 6;
    auto from = [&](int i, int n, float sign) {
        const float a = (float(i) + 0.5f) / float(n) * 2 - 1;
        return std::clamp(int(std::lround(float(i) + sign * a * (chroma + axial * std::fabs(a)))), 0, n - 1);
    };
    const int before = pixelThreads();
    for (int threads : {1, 3, 4}) {
        setPixelThreads(threads);
        Picture pic = original;
        pic.data = pic.store.data();
        AberrationEffect a;
        a.intensity = 0;
        a.chromaticAberration = chroma;
        a.axialAberration = axial;
        CpuImageBlitter b;
        b.begin(pic);
        a.renderImage(b);
        b.end();
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t want = 0xFF000000u | (original.at(from(x, w, -1), from(y, h, -1)) & 0xFF0000u) |
                                      (original.at(x, y) & 0xFF00u) | (original.at(from(x, w, 1), from(y, h, 1)) & 0xFFu);
                wrong += pic.at(x, y) != want;
            }
        EXPECT_EQ(wrong, 0) << threads << " thread(s)";
    }
    setPixelThreads(before);
}

// The grain of one amplitude from black to white works from offsets made
// once for the amplitude; it gives what the general grain gives, for every
// channel value and every noise value, clamped at both ends.
TEST(StandardEffects, TheGrainOfOneAmplitudeMatchesTheGeneralGrain) {
    for (int a0 : {0, 51, 128, 200, 256}) {
        std::vector<uint32_t> general, flat, offsets;
        std::vector<int16_t> noise;
        for (int v = 0; v < 256; ++v)
            for (int n = -128; n < 128; ++n) {
                // The alpha and the three channels differ, so that a lane
                // mixed up with another shows.
                const uint32_t p = uint32_t(255 - v) << 24 | uint32_t(v) << 16 | uint32_t(255 - v) << 8 | uint32_t(v / 2);
                general.push_back(p);
                noise.push_back(int16_t(n));
                offsets.push_back(uint32_t(((n * a0) >> 8) + 256) * 0x00010001u);
            }
        flat = general;
        pixels::grain(general.data(), noise.data(), a0, 0, int(general.size()));
        pixels::grainFlat(flat.data(), offsets.data(), int(flat.size()));
        size_t differ = 0;
        for (size_t i = 0; i < flat.size(); ++i) differ += flat[i] != general[i];
        EXPECT_EQ(differ, 0u) << "amplitude " << a0;
    }
}

// The kernels that mix two rows of the blurred picture on the way give what
// the plain kernels give on the row mixed first: on random pixels, over
// spans that start and end anywhere (so that the long stretches and the odd
// pixels at their ends are both worked), at every kind of weight (none,
// some, all, past all).
TEST(StandardEffects, MixingOnTheWayGivesWhatMixingFirstGives) {
    std::mt19937 rng(11);
    const int n = 77;
    auto row = [&] {
        std::vector<uint32_t> v(static_cast<size_t>(n));
        for (auto& p : v) p = rng();
        return v;
    };
    const auto r = row(), g = row(), b = row(), u0 = row(), u1 = row(), picture = row();
    std::vector<int> bx(static_cast<size_t>(n)), vx(static_cast<size_t>(n));
    std::vector<uint8_t> mask(static_cast<size_t>(n));
    for (int x = 0; x < n; ++x) {
        bx[size_t(x)] = int(rng() % 300);
        vx[size_t(x)] = 256 - int(rng() % 300);
        mask[size_t(x)] = x % 5 == 0 ? 0 : x % 7 == 0 ? 255 : uint8_t(rng());
    }
    for (uint32_t fy : {0u, 37u, 128u, 256u})
        for (int by : {0, 90, 256})
            for (int vy : {0, -60, -256})
                for (auto [first, end] : {std::pair{0, n}, std::pair{3, 12}, std::pair{5, 6}, std::pair{9, 70}}) {
                    std::vector<uint32_t> mixed(static_cast<size_t>(n));
                    for (int x = 0; x < n; ++x) mixed[size_t(x)] = pixels::lerp(u0[size_t(x)], u1[size_t(x)], fy);
                    std::vector<uint32_t> want = picture, got = picture;
                    pixels::aberrate(r.data(), g.data(), b.data(), mixed.data(), bx.data(), by, vx.data(), vy,
                                     want.data(), first, end);
                    pixels::aberrateMix(r.data(), g.data(), b.data(), u0.data(), u1.data(), fy, bx.data(), by,
                                        vx.data(), vy, got.data(), first, end);
                    EXPECT_EQ(got, want) << "aberration, fy " << fy << " by " << by << " vy " << vy << " from " << first;
                    want = got = picture;
                    pixels::lerpByMask(want.data(), mixed.data(), mask.data(), first, end);
                    pixels::lerpByMaskMix(got.data(), u0.data(), u1.data(), fy, mask.data(), first, end);
                    EXPECT_EQ(got, want) << "mask, fy " << fy << " from " << first;
                }
}

// Effects set to nothing hand out no picture: the frame is drawn as if they
// were not there, so a still frame draws nothing again.
TEST(StandardEffects, EffectsAtNothingLeaveThePartialRedrawAtWork) {
    RenderStage s(160, 120);
    room(s);
    auto* a = s.camera->gameObject()->addComponent<AberrationEffect>();
    a->intensity = 0;
    a->chromaticAberration = 0;
    a->blur = 0.8f;
    a->blurDistance = 0;
    auto* g = s.camera->gameObject()->addComponent<GrainEffect>();
    g->intensityMultiplier = 0;
    s.draw();
    s.draw();
    EXPECT_FALSE(s.system->drawList().lastWhole());
    EXPECT_EQ(s.system->drawList().dirtyTiles(), 0);
    // Ramped up, they work on the whole picture again.
    a->blurDistance = 2;
    g->intensityMultiplier = 0.4f;
    s.draw();
    s.draw();
    EXPECT_TRUE(s.system->drawList().lastWhole());
}

}  // namespace
}  // namespace eng::test
