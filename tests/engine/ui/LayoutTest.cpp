// Rectangles against their parents and the screen: anchors and pivots at two
// screen sizes, stretching, resizing parents, direct moves, the scaler, and
// a canvas over a camera.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "tests/engine/ui/UiStage.h"

namespace eng::test {
namespace {

// Only x and y are compared, so a wrong z passes here, and a test that cares about depth checks it
// separately. The tolerance of a thousandth absorbs float rounding from anchors and scales.
void expectNear(Vec3 a, Vec2 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

TEST(Layout, AnchorsAndPivotsFollowTheScreenSize) {
    // The expected corners are functions of the screen size, so one row serves every size in the
    // loop. The lambdas capture nothing, which is what lets them convert to plain function
    // pointers.
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, size, pos;
        // Expected corners from the screen size W x H.
        Vec2 (*lo)(float W, float H);
        Vec2 (*hi)(float W, float H);
    };
    // Where the anchors are apart, size is added to the distance between them. The margin row at
    // 800 x 600 gives 800 - 20 = 780 wide, centred, so 10 is left on each side. In the last row
    // the pivot is on the top edge: the top lies at H - 5 and the bottom 30 lower, at H - 35.
    const Case cases[] = {
        {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20},
         [](float, float) { return Vec2{10, 20}; }, [](float, float) { return Vec2{110, 70}; }},
        {"top-right", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20},
         [](float W, float H) { return Vec2{W - 110, H - 70}; }, [](float W, float H) { return Vec2{W - 10, H - 20}; }},
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0},
         [](float W, float H) { return Vec2{W / 2 - 50, H / 2 - 25}; },
         [](float W, float H) { return Vec2{W / 2 + 50, H / 2 + 25}; }},
        {"bottom-centre, pivot at its top", {0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {80, 40}, {5, 60},
         [](float W, float) { return Vec2{W / 2 + 5 - 40, 20}; }, [](float W, float) { return Vec2{W / 2 + 5 + 40, 60}; }},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0},
         [](float, float) { return Vec2{10, 10}; }, [](float W, float H) { return Vec2{W - 10, H - 10}; }},
        {"stretched across the top", {0, 1}, {1, 1}, {0.5f, 1}, {-100, 30}, {0, -5},
         [](float, float H) { return Vec2{50, H - 35}; }, [](float W, float H) { return Vec2{W - 50, H - 5}; }},
    };
    // The rectangles are made once and kept through both sizes, so the second pass shows that
    // existing ones follow a resize, not just that new ones are placed correctly.
    UiStage s(800, 600);
    std::vector<RectTransform*> rects;
    for (const Case& c : cases)
        rects.push_back(s.object(c.name, c.pos, c.size, nullptr, c.anchorMin, c.anchorMax, c.pivot)->getComponent<RectTransform>());
    for (Vec2 screen : {Vec2{800, 600}, Vec2{1280, 720}}) {
        Screen::setSize(int(screen.x), int(screen.y));
        // A frame runs between the size change and the reading of the corners, so the canvas has
        // taken the new size by then.
        s.frame();
        for (size_t i = 0; i < std::size(cases); ++i) {
            Vec3 w[4];
            rects[i]->getWorldCorners(w);
            const std::string what = std::string(cases[i].name) + " at " + std::to_string(int(screen.x));
            // Corner 0 is the lower-left and corner 2 the upper-right, diagonal opposites that fix
            // the whole rectangle.
            expectNear(w[0], cases[i].lo(screen.x, screen.y), what + " lower-left");
            expectNear(w[2], cases[i].hi(screen.x, screen.y), what + " upper-right");
            // The anchored position is what the scene gave, whatever the screen.
            EXPECT_EQ(rects[i]->anchoredPosition(), cases[i].pos) << what;
        }
    }
}

TEST(Layout, ChildrenKeepTheirAnchoredPlaceWhenTheParentChanges) {
    UiStage s;
    GameObject* panel = s.object("Panel", {0, 0}, {200, 100});
    RectTransform* p = panel->getComponent<RectTransform>();
    GameObject* corner = s.object("Corner", {-5, -5}, {20, 20}, panel, {1, 1}, {1, 1}, {1, 1});
    RectTransform* c = corner->getComponent<RectTransform>();
    GameObject* fill = s.object("Fill", {0, 0}, {0, 0}, panel, {0, 0}, {1, 1});
    RectTransform* f = fill->getComponent<RectTransform>();

    // Local positions count from the panel's centre: half of 200 x 100 is (100, 50), less the 5
    // inset, gives (95, 45).
    EXPECT_EQ(corner->transform()->localPosition().xy(), (Vec2{95, 45}));
    p->setSizeDelta({400, 200});
    EXPECT_EQ(corner->transform()->localPosition().xy(), (Vec2{195, 95}));
    EXPECT_EQ(f->rect().width, 400);
    EXPECT_EQ(f->rect().height, 200);

    // Moving the object itself (in world space, as the game places bubbles)
    // changes its anchored position, which the next resize keeps.
    corner->transform()->setPosition(panel->transform()->position());
    // The corner's pivot now sits on the panel's centre, while its anchor is at (200, 100) from
    // there, hence the negative offset. At 100 x 100 the anchor is at (50, 50), and -200 + 50 =
    // -150.
    EXPECT_EQ(c->anchoredPosition(), (Vec2{-200, -100}));
    p->setSizeDelta({100, 100});
    EXPECT_EQ(corner->transform()->localPosition().xy(), (Vec2{-150, -50}));

    // Offsets of a stretched child.
    f->setOffsetMin({10, 5});
    // The offsets are measured from the panel's lower-left and upper-right corners: 100 - 10 - 10
    // = 80 wide and 100 - 5 - 5 = 90 high.
    f->setOffsetMax({-10, -5});
    EXPECT_EQ(f->rect().width, 80);
    EXPECT_EQ(f->rect().height, 90);
    EXPECT_EQ(f->offsetMin(), (Vec2{10, 5}));
    EXPECT_EQ(f->offsetMax(), (Vec2{-10, -5}));

    // A new parent, local place kept: the anchors now refer to the new one.
    GameObject* other = s.object("Other", {0, 0}, {40, 40});
    corner->transform()->setParent(other->transform(), false);
    EXPECT_EQ(c->anchoredPosition(), (Vec2{-200, -100}));
    // The top-right anchor of a 40 x 40 parent is (20, 20) from its centre, so -200 + 20 = -180
    // and -100 + 20 = -80.
    EXPECT_EQ(corner->transform()->localPosition().xy(), (Vec2{-180, -80}));
}

TEST(Layout, TheScalerMatchesWidthHeightOrBoth) {
    struct Case {
        ScreenMatchMode mode;
        float match;
        int w, h;
        float scale;
    };
    // Against 800 x 600, a 1600 x 600 screen has ratios 2 in width and 1 in height. Expand takes
    // the smaller and Shrink the larger. A match of 0.5 blends them as a geometric mean, sqrt(2 *
    // 1), not the average 1.5.
    const Case cases[] = {
        {ScreenMatchMode::MatchWidthOrHeight, 0, 1600, 1200, 2},
        {ScreenMatchMode::MatchWidthOrHeight, 0, 1600, 600, 2},
        {ScreenMatchMode::MatchWidthOrHeight, 1, 1600, 600, 1},
        {ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1600, 600, std::sqrt(2.0f)},
        {ScreenMatchMode::Expand, 0, 1600, 600, 1},
        {ScreenMatchMode::Shrink, 0, 1600, 600, 2},
    };
    for (const Case& c : cases) {
        UiStage s(c.w, c.h);
        auto* scaler = s.canvas->gameObject()->addComponent<CanvasScaler>();
        scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {800, 600};
        scaler->screenMatchMode = c.mode;
        scaler->matchWidthOrHeight = c.match;
        GameObject* top = s.object("TopRight", {0, 0}, {10, 10}, nullptr, {1, 1}, {1, 1}, {1, 1});
        // The scaler's settings take effect in this frame, so the scale and corners are read only
        // after it.
        s.frame();
        const std::string what = "mode " + std::to_string(int(c.mode)) + " match " + std::to_string(c.match);
        EXPECT_NEAR(s.canvas->scaleFactor(), c.scale, 1e-4) << what;
        const Vec2 size = s.canvas->rectTransform()->size();
        // The canvas size is in its own units: 1600 pixels at scale 2 are 800 units, at scale 1
        // still 1600.
        EXPECT_NEAR(size.x, float(c.w) / c.scale, 1e-2) << what;
        // Corners stay on the screen's corners; sizes scale.
        Vec3 w[4];
        top->getComponent<RectTransform>()->getWorldCorners(w);
        expectNear(w[2], {float(c.w), float(c.h)}, what);
        EXPECT_NEAR(w[2].x - w[0].x, 10 * c.scale, 1e-3) << what;
    }
}

TEST(Layout, ACameraCanvasCoversTheCameraView) {
    UiStage s(800, 600);
    GameObject* camObj = s.t.world.createObject("Main Camera");
    camObj->setTag("MainCamera");
    camObj->transform()->setPosition({3, 2, -10});
    auto* cam = camObj->addComponent<Camera>();
    // This is half the height of the view, so 10 world units span the 600 pixels.
    cam->orthographicSize = 5;
    s.canvas->renderMode = RenderMode::ScreenSpaceCamera;
    s.canvas->worldCamera = cam;
    s.canvas->planeDistance = 10;
    s.frame();

    EXPECT_EQ(s.canvas->rectTransform()->size(), (Vec2{800, 600}));
    GameObject* corner = s.object("Corner", {0, 0}, {80, 60}, nullptr, {0, 0}, {0, 0}, {0, 0});
    Vec3 w[4];
    corner->getComponent<RectTransform>()->getWorldCorners(w);
    // Half the view's width is 5 * 800 / 600, about 6.67, which puts its left edge at 3 - 6.67 =
    // -3.67.
    const float halfW = 5.0f * 800 / 600;
    expectNear(w[0], {3 - halfW, 2 - 5}, "lower-left on the view's corner");
    expectNear(w[2], {3 - halfW + 80.0f / 60, 2 - 4}, "60 canvas units are a tenth of the view's height");
    EXPECT_NEAR(w[0].z, 0, 1e-4);  // planeDistance in front of the camera

    // A world point set on an object shows at that point's screen position.
    corner->transform()->setPosition({4, 3, 0});
    const Vec3 screen = cam->worldToScreenPoint({4, 3, 0});
    // Local (0, 0) is the pivot, here the lower-left corner, and that is the point setPosition
    // placed.
    const Vec2 shown = corner->getComponent<RectTransform>()->localToScreen({0, 0});
    EXPECT_NEAR(shown.x, screen.x, 1e-2);
    EXPECT_NEAR(shown.y, screen.y, 1e-2);
    // The camera moves: the canvas follows at the next frame.
    camObj->transform()->setPosition({13, 2, -10});
    s.frame();
    // The earlier setPosition changed the anchored position, so it is reset to bring the corner
    // back to the view's lower-left.
    corner->getComponent<RectTransform>()->setAnchoredPosition({0, 0});
    corner->getComponent<RectTransform>()->getWorldCorners(w);
    expectNear(w[0], {13 - halfW, -3}, "after the camera moved");
}

}  // namespace
}  // namespace eng::test
