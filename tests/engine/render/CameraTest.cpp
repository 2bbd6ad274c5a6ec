// Conversions between screen, viewport and world through orthographic
// cameras of several sizes, aspects and placements, and their rays.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/platform/Screen.h"
#include "tests/engine/render/RenderFixture.h"

namespace eng::test {
namespace {

// Checks an orthographic camera's conversions against corners worked out by hand, then its output
// settings and the pixels it draws. Each View row runs the parameterised test once, in a fresh
// world with one camera, and expectNear compares the results component by component. The later
// tests use a bare world when properties are enough, or a RenderStage when a frame has to be drawn
// and read back. The screen size is static state that outlives a test's world, so the fixture
// resets it after each case.
void expectNear(Vec3 a, Vec3 b, const std::string& what, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

struct View {
    const char* what;
    int screenW, screenH;
    // Half the height seen, in world units: size 5 at y = 0 sees y from -5 to 5. The half width is
    // this times the aspect.
    float size;
    Vec3 position;
    // In fractions of the screen: {0.5, 0, 0.5, 1} on 800 x 400 is the 400 x 400 pixels from x =
    // 400, so the aspect becomes 1, not 2.
    Rect rect;
    float aspect;  // 0: from the screen
    // World corners of the view.
    Vec2 bottomLeft, topRight;
};

void PrintTo(const View& v, std::ostream* os) { *os << v.what; }

class CameraConversions : public ::testing::TestWithParam<View> {
protected:
    void TearDown() override { Screen::reset(); }
};

TEST_P(CameraConversions, CornersCentreAndRoundTrips) {
    const View& v = GetParam();
    TestWorld t;
    Screen::setSize(v.screenW, v.screenH);
    GameObject* o = t.world.createObject("cam");
    o->transform()->setPosition(v.position);
    auto* cam = o->addComponent<Camera>();
    cam->orthographicSize = v.size;
    cam->rect = v.rect;
    if (v.aspect > 0) cam->setAspect(v.aspect);

    const Rect px = cam->pixelRect();
    // Conversions take z as the distance from the camera, not as a world z: a camera at z = -10
    // needs 20 here.
    const float d = 10 - v.position.z;  // distance to the plane z = 10
    expectNear(cam->screenToWorldPoint({px.x, px.y, d}), {v.bottomLeft.x, v.bottomLeft.y, 10}, v.what);
    expectNear(cam->screenToWorldPoint({px.xMax(), px.yMax(), d}), {v.topRight.x, v.topRight.y, 10}, v.what);
    expectNear(cam->viewportToWorldPoint({0, 0, d}), {v.bottomLeft.x, v.bottomLeft.y, 10}, v.what);
    // At distance 0 the middle of the viewport is the camera's own position.
    expectNear(cam->viewportToWorldPoint({0.5f, 0.5f, 0}), v.position, v.what);

    // World -> screen -> world and world -> viewport -> world.
    for (Vec3 w : {Vec3{0, 0, 0}, Vec3{1.25f, -0.75f, 3}, Vec3(v.topRight), Vec3(v.bottomLeft), Vec3{-7, 9, 20}}) {
        // Some of these points lie outside the view, such as x = -7 for the portrait case, so the
        // round trip holds only if nothing is clamped to the screen.
        Vec3 s = cam->worldToScreenPoint(w);
        expectNear(cam->screenToWorldPoint(s), w, v.what);
        expectNear(cam->viewportToWorldPoint(cam->worldToViewportPoint(w)), w, v.what);
        EXPECT_NEAR(s.z, w.z - v.position.z, 1e-3f) << v.what;
        expectNear(cam->viewportToScreenPoint(cam->worldToViewportPoint(w)), s, v.what);
    }

    // Rays start on the near plane and look along +z.
    Ray r = cam->screenPointToRay({px.x, px.y, 123});
    // The z of 123 passed in has no effect: the origin stays on the near plane.
    expectNear(r.origin, {v.bottomLeft.x, v.bottomLeft.y, v.position.z + cam->nearClipPlane}, v.what);
    expectNear(r.direction, {0, 0, 1}, v.what);
    Ray rv = cam->viewportPointToRay({1, 1, 0});
    // The ray already starts nearClipPlane ahead of the camera, so that much is taken off the
    // distance to reach z = 10.
    expectNear(rv.getPoint(d - cam->nearClipPlane), {v.topRight.x, v.topRight.y, 10}, v.what);
}

// Corners are position ± (size * aspect, size). For "4:3 moved" the half width is 3 * 800 / 600 =
// 4, giving x = 2 ± 4 and y = -1 ± 3. The last case sets aspect 2 over the screen's 4:3, giving x
// = 10 ± 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraConversions,
    ::testing::Values(
        View{"16:9 at the origin", 1280, 720, 5, {0, 0, -10}, {0, 0, 1, 1}, 0, {-80.f / 9, -5}, {80.f / 9, 5}},
        View{"4:3 moved", 800, 600, 3, {2, -1, -10}, {0, 0, 1, 1}, 0, {-2, -4}, {6, 2}},
        View{"portrait, small size", 600, 1000, 0.5f, {0, 0, -5}, {0, 0, 1, 1}, 0, {-0.3f, -0.5f}, {0.3f, 0.5f}},
        View{"right half of the screen", 800, 400, 2, {0, 0, -10}, {0.5f, 0, 0.5f, 1}, 0, {-2, -2}, {2, 2}},
        View{"fixed aspect", 800, 600, 1, {10, 10, 0}, {0, 0, 1, 1}, 2, {8, 9}, {12, 11}}));

TEST(CameraOutput, ATargetTextureSetsThePixelSize) {
    TestWorld t;
    auto* cam = t.world.createObject("cam")->addComponent<Camera>();
    cam->setTargetTexture(RenderTexture::create(200, 100));
    EXPECT_EQ(cam->pixelWidth(), 200);
    EXPECT_EQ(cam->pixelHeight(), 100);
    EXPECT_FLOAT_EQ(cam->aspect(), 2);
    cam->setAspect(1.5f);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.5f);
    // Drops the fixed 1.5, so that the aspect follows the target again: 200 / 100.
    cam->resetAspect();
    EXPECT_FLOAT_EQ(cam->aspect(), 2);
}

TEST(CameraOutput, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    TestWorld t;
    auto* other = t.world.createObject("other")->addComponent<Camera>();
    // An enabled camera without the tag doesn't count.
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* a = t.world.createObject("a");
    a->setTag("MainCamera");
    auto* first = a->addComponent<Camera>();
    GameObject* b = t.world.createObject("b");
    b->setTag("MainCamera");
    auto* second = b->addComponent<Camera>();
    EXPECT_EQ(Camera::main(), first);
    first->setEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->setEnabled(true);
    EXPECT_EQ(Camera::main(), first);  // creation order, not enable order
    a->setTag("Untagged");
    EXPECT_EQ(Camera::main(), second);
    b->setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    (void)other;
}

// The conversions and the drawing agree: a sprite shows where
// worldToScreenPoint says, with the screen's origin at the bottom left.
TEST(CameraOutput, DrawingMatchesTheConversions) {
    RenderStage s(120, 80);
    s.camera->transform()->setPosition({3, 1, -10});
    s.camera->orthographicSize = 2;  // 20 pixels per unit
    s.sprite("dot", kRed, {4.5f, 2.0f, 0}, 0.5f);
    s.draw();
    Vec3 p = s.camera->worldToScreenPoint({4.5f, 2.0f, 0});
    // 80 pixels over 4 units is 20 per unit, and the camera sits at pixel (60, 40): x = 60 + 1.5 *
    // 20, y = 40 + 1 * 20.
    EXPECT_NEAR(p.x, 90, 1e-3);
    EXPECT_NEAR(p.y, 60, 1e-3);
    EXPECT_EQ(s.atScreen(int(p.x), int(p.y)), rgba(kRed));
    // 0.25 units (5 pixels) around it: inside just within, outside just beyond.
    EXPECT_EQ(s.atScreen(int(p.x) + 4, int(p.y) + 4), rgba(kRed));
    EXPECT_EQ(s.atScreen(int(p.x) + 6, int(p.y)), rgba(Color::black()));
    EXPECT_EQ(s.atScreen(int(p.x), int(p.y) - 6), rgba(Color::black()));
    Vec3 w = s.camera->screenToWorldPoint({90, 60, 10});
    expectNear(w, {4.5f, 2.0f, 0}, "back to the world");
}

TEST(CameraOutput, RectsBackgroundsAndDepthOrder) {
    RenderStage s(80, 60);
    s.camera->backgroundColor = kBlue;
    auto* right = s.t.world.createObject("right")->addComponent<Camera>();
    right->transform()->setPosition({0, 0, -10});
    right->orthographicSize = 3;
    // Pixels 40 to 79 of the 80: x = 70 lies in both cameras' areas, x = 10 only in the main
    // one's.
    right->rect = {0.5f, 0, 0.5f, 1};
    right->backgroundColor = kGreen;
    right->depth = 1;
    s.draw();
    EXPECT_EQ(s.atScreen(10, 30), rgba(kBlue));
    EXPECT_EQ(s.atScreen(70, 30), rgba(kGreen));
    // A lower depth draws first, so the main camera now covers the other one.
    right->depth = -1;
    s.draw();
    EXPECT_EQ(s.atScreen(70, 30), rgba(kBlue));
    // A camera that keeps what is under it.
    s.camera->clearFlags = CameraClearFlags::Nothing;
    s.draw();
    EXPECT_EQ(s.atScreen(70, 30), rgba(kGreen));
    // No camera clears the left half now, and it comes out black rather than keeping the blue of
    // the frame before.
    EXPECT_EQ(s.atScreen(10, 30), rgba(Color::black()));
}

TEST(CameraOutput, ObjectsBehindTheCameraOrBeyondItsRangeAreNotDrawn) {
    RenderStage s;
    s.sprite("behind", kRed, {0, 0, -20});
    s.sprite("far", kGreen, {1, 0, 2000});
    s.sprite("off to the side", kBlue, {30, 0, 0});
    s.draw();
    // The count shows that the sprites were skipped, which a black pixel in the middle alone would
    // not prove.
    EXPECT_EQ(s.system->drawnLastFrame(), 0);
    EXPECT_EQ(s.at({0, 0}), rgba(Color::black()));
}

}  // namespace
}  // namespace eng::test
