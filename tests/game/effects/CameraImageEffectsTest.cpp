// The camera's image effects: the effects added from a template, the ramps
// of their strengths, and the masked blur's passes and picture.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/Noise.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/effects/CameraImageEffects.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/TestWorld.h"

namespace {

using eng::test::TestWorld;

// Frames of 0.02 s until `done`, at most `limit`; the number it took.
template <typename F>
int framesUntil(TestWorld& tw, F done, int limit = 1000) {
    // The limit keeps a ramp that never gets there from hanging the test. In that case the result
    // is the limit itself, and the check on the time then fails.
    int n = 0;
    while (!done() && n < limit) {
        tw.frames(1);
        ++n;
    }
    return n;
}

struct Ramps : ::testing::Test {
    TestWorld tw;
    eng::AberrationEffect* vignette = nullptr;
    eng::GrainEffect* noise = nullptr;
    AnimatorChromaticEffect* anim = nullptr;
    void SetUp() override {
        eng::GameObject* cam = tw.world.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<eng::Camera>();
        vignette = cam->addComponent<eng::AberrationEffect>();
        noise = cam->addComponent<eng::GrainEffect>();
        // Both strengths start from zero, so the frames counted below measure the whole ramp.
        vignette->axialAberration = vignette->blurDistance = 0;
        noise->intensityMultiplier = 0;
        anim = tw.world.createObject("anim")->addComponent<AnimatorChromaticEffect>();
        tw.frames(1);
    }
};

TEST_F(Ramps, StartRisesToItsBoundsFromTheMainCameraAndStopFallsBackPastZero) {
    // The effects are looked up inside this call, not at the component's start, so both pointers
    // can be checked at once.
    anim->startAberation();
    EXPECT_EQ(anim->vignette.get(), vignette) << "taken from the main camera";
    EXPECT_EQ(anim->noise.get(), noise);
    // The rise is 2 a second, or 0.04 a frame, so 5 takes about 125 frames. The value is tested
    // between steps, which is why it may end up to 0.04 above the bound.
    const int toFive = framesUntil(tw, [&] { return vignette->axialAberration >= 5; });
    EXPECT_NEAR(toFive * 0.02, 2.5, 0.05) << "0 to 5 in about 2.5 s";
    EXPECT_NEAR(vignette->blurDistance, vignette->axialAberration, 1e-4);
    EXPECT_LT(vignette->axialAberration, 5 + 0.04 + 1e-4) << "at most one step past";
    // Both ramps run together, so the frames already spent on the aberration count for the noise
    // too. It gains 0.002 a frame and needs about 200.
    const int toNoise = toFive + framesUntil(tw, [&] { return noise->intensityMultiplier >= 0.4f; });
    EXPECT_NEAR(toNoise * 0.02, 4, 0.05) << "0.4 in about 4 s";
    tw.frames(5);
    EXPECT_LT(noise->intensityMultiplier, 0.4f + 0.002f + 1e-5f) << "the ramp has ended";

    anim->stopAberation();
    // The fall goes at half the speed of the rise, 0.02 a frame, so it takes about 250 frames. Its
    // last step may again pass the bound, here to just below zero.
    const int down = framesUntil(tw, [&] { return vignette->axialAberration <= 0; });
    EXPECT_NEAR(down * 0.02, 5, 0.1) << "the fall takes about 5 s";
    EXPECT_GT(vignette->axialAberration, -0.02f - 1e-4f);
    tw.frames(250);
    EXPECT_LE(noise->intensityMultiplier, 0);
}

TEST_F(Ramps, StoppingAtZeroChangesNothingAndStartingDuringAStopFightsIt) {
    // Stopping works on the effects the scene (or an earlier start) gave.
    anim->vignette = vignette;
    anim->noise = noise;
    anim->stopAberation();
    tw.frames(3);
    EXPECT_EQ(vignette->axialAberration, 0);
    EXPECT_EQ(noise->intensityMultiplier, 0);

    // Both values are well between their bounds, so neither the rise nor the fall comes to its end
    // within the frames counted below.
    vignette->axialAberration = 2;
    noise->intensityMultiplier = 0.2f;
    anim->stopAberation();
    tw.frames(1);
    anim->startAberation();
    // Both sets run: the aberration grows by dt a frame, the noise holds.
    const float before = vignette->axialAberration, noiseBefore = noise->intensityMultiplier;
    // In each frame the aberration gets 0.04 from the start and loses 0.02 to the stop, a gain of
    // 0.02. The noise rises and falls by the same 0.002, so it stands still.
    tw.frames(10);
    EXPECT_NEAR(vignette->axialAberration - before, 10 * 0.02f, 1e-3);
    EXPECT_NEAR(noise->intensityMultiplier, noiseBefore, 1e-4);
}

TEST(ActiveEffects, TheCameraGetsAnEffectConfiguredAsTheTemplatesExceptOnTheOldestSystems) {
    struct Case {
        const char* system;
        bool added;
    };
    for (const Case& c : {Case{"Linux", true}, Case{"Microsoft Windows XP Service Pack 3", false},
                          Case{"Windows 7 Service Pack 1", false}, Case{"Windows 10", true}}) {
        // The description is shared by the whole process and is read when the components wake, so
        // it is set before they are made and put back after the loop.
        systemDescriptionForEffects() = c.system;
        TestWorld tw;
        eng::GameObject* model = tw.world.createObject("template");
        auto* a = model->addComponent<eng::AberrationEffect>();
        a->intensity = 0.9f;
        a->blur = 0.7f;
        auto* g = model->addComponent<eng::GrainEffect>();
        g->generalIntensity = 0.3f;
        eng::GameObject* cam = tw.world.createObject("Main Camera");
        auto* ca = cam->addComponent<ActiveChromaticAberation>();
        ca->prefabComponent = model;
        // The component was added before it had its template, so it is woken by hand once the
        // template is set. The grain component below is left to the frame.
        ca->awake();
        auto* cg = cam->addComponent<ActiveNoiseAndGrain>();
        cg->prefabComponent = model;
        tw.frames(1);
        auto* got = cam->getComponent<eng::AberrationEffect>();
        auto* grain = cam->getComponent<eng::GrainEffect>();
        // Both checks are fatal and against the same flag, so the test on `got` alone is enough to
        // read through `grain` as well.
        ASSERT_EQ(got != nullptr, c.added) << c.system;
        ASSERT_EQ(grain != nullptr, c.added) << c.system;
        if (got) {
            EXPECT_FLOAT_EQ(got->intensity, 0.9f);
            EXPECT_FLOAT_EQ(got->blur, 0.7f);
            EXPECT_FLOAT_EQ(grain->generalIntensity, 0.3f);
        }
    }
    systemDescriptionForEffects() = "Linux";
}

// Writes down the passes and gives out numbered targets.
class RecordingBlitter : public eng::ImageBlitter {
public:
    explicit RecordingBlitter(int w, int h) : w_(w), h_(h) {}
    std::ostringstream log;
    // Targets taken and not yet given back. It has to be zero after a render, or a target would be
    // lost with each picture.
    int held = 0;
    // The source is number 0 and taken targets count up from 1, so the log tells the camera's
    // picture from the temporary ones.
    eng::ImageTarget source() override { return {0, w_, h_}; }
    eng::ImageTarget acquire(int w, int h) override {
        ++held;
        log << "take " << next_ << " " << w << "x" << h << "\n";
        return {next_++, w, h};
    }
    void release(eng::ImageTarget t) override {
        --held;
        log << "give " << t.id << "\n";
    }
    void fourTap(eng::ImageTarget s, eng::ImageTarget d, const std::array<eng::Vec2, 4>& o) override {
        log << "tap " << s.id << ">" << d.id;
        for (const auto& v : o) log << " " << v.x << "," << v.y;
        log << "\n";
        // The third corner is the one with both signs positive, (1, 1) in the first pass, so its x
        // is the spread of the pass.
        offsets.push_back(o[2].x);
    }
    void blendByMask(eng::ImageTarget b, eng::ImageTarget s, const eng::Texture&, eng::ImageTarget d) override {
        log << "blend " << b.id << "," << s.id << ">" << d.id << "\n";
    }
    // There is no picture behind these targets; only the order and the sizes of the passes can be
    // checked here.
    eng::Picture* pixels(eng::ImageTarget) override { return nullptr; }
    std::vector<float> offsets;

private:
    int w_, h_, next_ = 1;
};

TEST(BlurMaskPasses, DownSampleThenBreathingPassesThenTheBlendWithEveryTargetGivenBack) {
    TestWorld tw;
    auto* bm = tw.world.createObject("Main Camera")->addComponent<BlurMask>();
    bm->blurShader = "blur";
    bm->mask = eng::test::solidTexture(eng::Color::white(), 2, 2);
    tw.frames(3);
    // Neither side divides evenly by four: 1022 / 4 = 255.5 and 766 / 4 = 191.5 are cut to 255 and
    // 191.
    RecordingBlitter r(1022, 766);
    bm->renderImage(r);
    const std::string log = r.log.str();
    EXPECT_EQ(log.substr(0, log.find('\n')), "take 1 255x191") << log;
    EXPECT_NE(log.find("tap 0>1 -1,-1 -1,1 1,1 1,-1\n"), std::string::npos) << log;
    // One down-sampling pass and three blur passes, which use the targets 1 to 4 in turn. That is
    // why the blend reads number 4.
    ASSERT_EQ(r.offsets.size(), 4u);
    // No frame has run since the render, so the time is the same and the noise can be worked out
    // again. Pass i, counted from 0, spreads by 0.5 + 0.6 * i * n, so the first one does not
    // breathe.
    const float t = eng::Time::time(), n = eng::mathf::perlinNoise(t, t);
    EXPECT_FLOAT_EQ(r.offsets[1], 0.5f);
    EXPECT_FLOAT_EQ(r.offsets[2], 0.5f + 0.6f * n);
    EXPECT_FLOAT_EQ(r.offsets[3], 0.5f + 1.2f * n);
    EXPECT_NE(log.find("take 2 255x191\ntap 1>2"), std::string::npos) << log;
    EXPECT_NE(log.find("give 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("blend 4,0>0\ngive 4\n"), std::string::npos) << log;
    EXPECT_EQ(r.held, 0);

    // No passes: the down-sampled picture is blended directly.
    bm->iterations = 0;
    // A fresh recorder, so the numbering starts at 1 again and the whole log can be compared.
    RecordingBlitter z(1022, 766);
    bm->renderImage(z);
    EXPECT_EQ(z.log.str(), "take 1 255x191\ntap 0>1 -1,-1 -1,1 1,1 1,-1\nblend 1,0>0\ngive 1\n");
}

TEST(BlurMaskPasses, WithoutABlurProgramItTurnsItselfOff) {
    TestWorld tw;
    // The program's name is left unset, and one frame is enough for the component to notice.
    auto* bm = tw.world.createObject("Main Camera")->addComponent<BlurMask>();
    tw.frames(1);
    EXPECT_FALSE(bm->enabled());
}

TEST(BlurMaskPicture, TheBlurShowsWhereTheMaskIsWhiteAndNowhereElse) {
    // Stripes a unit wide, left half of the mask white.
    auto stripes = [](eng::test::RenderStage& s) {
        for (int i = -4; i < 4; ++i)
            s.sprite("stripe", i % 2 ? eng::test::kWhite : eng::test::kBlue, {float(i) + 0.5f, 0, 0}, 1);
        // The dots sit in every other cell, so the picture has detail in both directions and a
        // blur changes many pixels.
        for (int i = -4; i < 4; ++i)
            for (int k = -3; k < 3; ++k)
                if ((i + k) % 2 == 0) s.sprite("dot", eng::test::kRed, {float(i) + 0.5f, float(k) + 0.5f, 0}, 0.5f);
    };
    // Two stages with the same scene, one without the effect, so any difference between the
    // pictures comes from the blur.
    eng::test::RenderStage off, on;
    stripes(off);
    stripes(on);
    auto* bm = on.camera->gameObject()->addComponent<BlurMask>();
    bm->blurShader = "blur";
    SDL_Surface* m = SDL_CreateRGBSurfaceWithFormat(0, 4, 1, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<uint8_t*>(m->pixels);
    // The mask is four pixels in one row, four bytes each: the first two are white, the others
    // black, and all are opaque.
    for (int x = 0; x < 4; ++x) {
        px[4 * x] = px[4 * x + 1] = px[4 * x + 2] = x < 2 ? 255 : 0;
        px[4 * x + 3] = 255;
    }
    bm->mask = eng::Texture::fromSurface(eng::SurfacePtr(m));
    // Only the blurred stage needs a frame, to let its component start before it draws.
    on.t.frames(1);
    off.draw();
    on.draw();
    int leftDiffers = 0, rightDiffers = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            // A difference of up to 2 counts as equal, so that rounding in the extra passes is not
            // taken for blur.
            const bool differs = !eng::test::near(on.atScreen(x, y), off.atScreen(x, y), 2);
            // The mask changes from white to black at the middle, x = 40. The columns 30 to 49 are
            // left out, since the two halves may run into each other there.
            if (x < 30) leftDiffers += differs;
            if (x >= 50) rightDiffers += differs;
        }
    // The left part has 30 * 60 = 1800 pixels, so at least a third of them must have changed.
    EXPECT_GT(leftDiffers, 600) << "blurred under the white";
    EXPECT_EQ(rightDiffers, 0) << "sharp under the black";
}

}  // namespace
