// 2D lights: the global light darkens and brightens the whole picture, point
// lights light around them, canvases and unlit worlds are left alone.
#include <gtest/gtest.h>

#include "engine/render/Light2D.h"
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

}  // namespace
}  // namespace eng::test
