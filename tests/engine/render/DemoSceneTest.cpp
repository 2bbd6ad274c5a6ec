// The demo room draws its layers in order: a screenshot of it, pixel by
// pixel where two pictures overlap.
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "tests/engine/render/RenderFixture.h"

namespace eng::test {
namespace {

// Loads the demo scene from its content pack, draws it without a window and compares single pixels
// where pictures overlap, so that a wrong sorting order shows as a wrong colour. The pack is
// opened first because both the sorting layers and the scene come from it, and the render system
// exists before the scene loads.
TEST(DemoScene, AScreenshotShowsTheSortingOrder) {
    TestWorld t;
    std::string error;
    Assets& assets = Assets::instance();
    ASSERT_TRUE(assets.openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", error)) << error;
    SortingLayers::configure(assets.packSettings());
    auto backend = HeadlessBackend::create(1280, 720, error);
    ASSERT_TRUE(backend) << error;
    RenderSystem render(t.world, std::move(backend));
    ASSERT_FALSE(assets.loadSceneFromBundle("scenes/main/demo", "demo")->failed());
    t.frames(2);
    EXPECT_EQ(t.log.count(LogLevel::Error), 0);
    // The lookup below dereferences the main camera, so the test stops here without one.
    ASSERT_TRUE(Camera::main());
    render.draw();
    SurfacePtr shot = render.readPixels();
    ASSERT_TRUE(shot);
    auto at = [&](Vec2 w) {
        Vec3 s = Camera::main()->worldToScreenPoint({w.x, w.y, 0});
        // Screen y counts up from the bottom, surface rows down from the top: y = 0 is row 719.
        return pixelOf(shot.get(), int(s.x), shot->h - 1 - int(s.y));
    };

    struct Check {
        const char* what;
        Vec2 world;
        Rgba expected;
    };
    const Check checks[] = {
        {"the moon (Background 1) over the sky (Background 0)", {5.5f, 3}, {255, 247, 209, 255}},
        {"the hills (Background 2) over the sky", {6, -4.5f}, {18, 51, 26, 255}},
        {"the manor (Default) over the hills (Background)", {-5, -3.5f}, {107, 92, 102, 255}},
        {"the nearer crate over the farther one (same layer and order)", {0.5f, -3}, {158, 107, 56, 255}},
        {"the tree trunk (Foreground) over the crates (Default)", {-0.5f, -3.4f}, {56, 36, 20, 255}},
        {"the tree's leaves (Foreground) over the manor (Default)", {-1.3f, -1.6f}, {13, 77, 31, 255}},
    };
    // Each channel gets some tolerance, not an exact match.
    for (const Check& c : checks) EXPECT_TRUE(near(at(c.world), c.expected, 12)) << c.what << ": " << at(c.world);
    // The ghost (Character) over the manor's dark roof and over the tree:
    // pale, whatever is behind.
    for (Vec2 w : {Vec2{-2, 0.5f}, Vec2{-0.4f, 0.5f}}) EXPECT_GT(at(w).r, 180) << at(w);

    // Assets is one shared instance, so the pack would otherwise stay open after this test.
    assets.close();
}

}  // namespace
}  // namespace eng::test
