// The camera that follows a target, the layer placed by the camera's x, the
// shake and the clamp near the starting place.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "game/effects/CameraEffects.h"
#include "tests/support/TestWorld.h"

namespace {

// Compares each axis on its own within 1e-4, so a failure tells which axis is off.
void expectAt(eng::Vec3 got, eng::Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

// A camera showing 20 x 10 units, in a room from (-20, -5) to (20, 8).
class CameraEffectsTest : public ::testing::Test {
protected:
    eng::test::TestWorld tw;
    eng::Camera* cam = nullptr;

    void SetUp() override {
        // The screen size is state outside the world and outlives it, so TearDown puts it back for
        // the tests that follow.
        eng::Screen::setSize(1280, 720);
        eng::GameObject* c = tw.world.createObject("Main Camera");
        c->setTag("MainCamera");
        c->transform()->setPosition({0, 0, -10});
        cam = c->addComponent<eng::Camera>();
        // Half the height is 5, and with an aspect of 2 half the width is 10. The aspect is set by
        // hand, so the 1280 x 720 screen does not decide the view.
        cam->orthographicSize = 5;
        cam->setAspect(2);
    }
    void TearDown() override { eng::Screen::reset(); }

    // The components find the room by these two object names, so the markers are made before the
    // first frame runs.
    void bounds(eng::Vec3 lower, eng::Vec3 upper) {
        tw.world.createObject("bottomLeft")->transform()->setPosition(lower);
        tw.world.createObject("topRight")->transform()->setPosition(upper);
    }
    eng::Vec3 camAt() const { return cam->transform()->position(); }
    void moveCam(float x, float y = 0) { cam->transform()->setPosition({x, y, -10}); }
};

TEST_F(CameraEffectsTest, TheCameraJumpsToTheTargetOnEachAxisWhoseViewIsInside) {
    bounds({-20, -5, 0}, {20, 8, 0});
    eng::GameObject* target = tw.world.createObject("ghostie");
    auto* follow = cam->gameObject()->addComponent<CameraFollowTarget>();
    follow->objectToFollow = target;

    // What counts is the view before the move. Around (0, 0) it spans -10 to 10 and -5 to 5,
    // inside the room even though its lower edge touches the bound at -5. The camera then goes the
    // whole way to x = 15 in one frame, although the view there sticks out.
    target->transform()->setPosition({15, 2, -4});
    tw.frames(1);
    expectAt(camAt(), {15, 2, -10}, "both axes inside: straight to the target, z kept");

    // The view now reaches x = 25, beyond the bound: x stays, y follows.
    target->transform()->setPosition({0, 1, -4});
    // In height the view spans -3 to 7, within -5 to 8, so y is free while x is held. The target's
    // x of 0 would be a fine place, but it is not what is tested.
    tw.frames(1);
    expectAt(camAt(), {15, 1, -10}, "x held past the bound");
    tw.frames(3);
    EXPECT_FLOAT_EQ(camAt().x, 15) << "it stays put on that axis";

    // Below the floor the view crosses the lower bound.
    moveCam(0, -1);
    // At y = -1 the view spans -6 to 4, below the bound at -5, so even a target higher up cannot
    // lift the camera. In x it spans -10 to 10 and follows.
    target->transform()->setPosition({3, 0, -4});
    tw.frames(1);
    expectAt(camAt(), {3, -1, -10}, "y held below the bound");
}

TEST_F(CameraEffectsTest, AParallaxLayerFollowsTheCamerasTravelAcrossTheRoom) {
    bounds({-20, -5, 0}, {20, 8, 0});
    eng::GameObject* layer = tw.world.createObject("hills");
    layer->transform()->setPosition({0, 2, 5});
    auto* p = layer->addComponent<CameraParallaxComponent>();
    p->leftPosition = 3;
    p->rightPosition = -3;
    tw.frames(1);
    // The camera's travel is the room less the view, 40 - 20 = 20, which runs from x = -10 to x =
    // 10.
    EXPECT_FLOAT_EQ(p->hw, 10);
    EXPECT_FLOAT_EQ(p->range, 20);

    struct Case {
        float camX, layerX;
    };
    // The layer goes from leftPosition to rightPosition by the share of the travel covered. At
    // camera x = 5 that is 15 / 20 = 0.75, and 3 + 0.75 * -6 = -1.5. Beyond either end, at -15 and
    // 30, the share is clamped and the layer keeps its end position.
    for (const Case& c : {Case{-10, 3}, Case{-15, 3}, Case{0, 0}, Case{5, -1.5f}, Case{10, -3}, Case{30, -3}}) {
        moveCam(c.camX);
        tw.frames(1);
        EXPECT_NEAR(layer->transform()->position().x, c.layerX, 1e-5) << "camera at " << c.camX;
        EXPECT_FLOAT_EQ(layer->transform()->position().y, 2);
        EXPECT_FLOAT_EQ(layer->transform()->position().z, 5);
    }
}

TEST_F(CameraEffectsTest, ARightLimitShortensTheTravel) {
    bounds({-20, -5, 0}, {20, 8, 0});
    eng::GameObject* limit = tw.world.createObject("limit");
    // The limit replaces the room's right bound: the camera's centre now runs from -20 + 10 = -10
    // to 10 - 10 = 0, a travel of 10. At x = -5 it is halfway, so the layer is halfway from 0 to
    // 10.
    limit->transform()->setPosition({10, 0, 0});
    auto* p = tw.world.createObject("hills")->addComponent<CameraParallaxComponent>();
    p->rightLimit = limit->transform();
    p->leftPosition = 0;
    p->rightPosition = 10;
    tw.frames(1);
    EXPECT_FLOAT_EQ(p->range, 10);
    moveCam(-5);
    tw.frames(1);
    EXPECT_NEAR(p->transform()->position().x, 5, 1e-5);
}

TEST_F(CameraEffectsTest, InARoomNoWiderThanTheViewTheLayerStaysPut) {
    // The room is 12 wide and the view 20, so no travel is left to divide by. The layer must keep
    // the place it was given, 1.5, rather than go to either end position.
    bounds({-6, -5, 0}, {6, 5, 0});
    eng::GameObject* layer = tw.world.createObject("hills");
    layer->transform()->setPosition({1.5f, 0, 0});
    auto* p = layer->addComponent<CameraParallaxComponent>();
    p->leftPosition = 3;
    p->rightPosition = -3;
    for (float x : {0.0f, -4.0f, 4.0f}) {
        moveCam(x);
        tw.frames(1);
        EXPECT_FLOAT_EQ(layer->transform()->position().x, 1.5f) << "camera at " << x;
        EXPECT_TRUE(std::isfinite(layer->transform()->position().x));
    }
    EXPECT_LE(p->range, 0);
}

TEST_F(CameraEffectsTest, AShakeTremblesSidewaysAndEndsExactlyAtRest) {
    moveCam(1.25f, -0.5f);
    auto* shake = tw.world.createObject("quake")->addComponent<CameraShake>();
    tw.frames(1);
    // Taken before the shake begins, as the place the camera has to come back to.
    const eng::Vec3 rest = camAt();

    shake->StartShake(5);
    float widest = 0;
    for (int i = 0; i < 10; ++i) {
        tw.frames(1);
        // Single frames may land close to the rest place, so the widest swing over ten frames is
        // what gets checked.
        widest = std::max(widest, std::fabs(camAt().x - rest.x));
        EXPECT_FLOAT_EQ(camAt().y, rest.y) << "sideways only";
        EXPECT_FLOAT_EQ(camAt().z, rest.z);
    }
    EXPECT_GT(widest, 0.01f);
    // A stronger shake on top keeps the first rest place.
    shake->StartShake(20);
    // The camera is off its rest place when this second start comes. Saving the place again here
    // would make the shake end beside it.
    EXPECT_FLOAT_EQ(shake->intensity, 20);
    tw.frames(7);
    shake->EndShake();
    // Compared exactly and before another frame runs: EndShake itself puts the saved position
    // back, leaving no rounding error behind.
    EXPECT_EQ(camAt(), rest);
    EXPECT_FALSE(shake->startShake);
    tw.frames(3);
    EXPECT_EQ(camAt(), rest) << "and stays there";
}

TEST_F(CameraEffectsTest, AShakeWithoutStrengthOrWithoutStartMovesNothing) {
    moveCam(2);
    auto* shake = tw.world.createObject("quake")->addComponent<CameraShake>();
    tw.frames(1);
    // Ending a shake that never began leaves the camera where it is.
    shake->EndShake();
    EXPECT_EQ(camAt(), eng::Vec3(2, 0, -10));
    // NaN is in the list because each ordered comparison with it is false, so a check for "zero or
    // less" alone would let it through and spoil the camera's position.
    for (float intensity : {0.0f, -3.0f, NAN}) {
        shake->StartShake(intensity);
        tw.frames(5);
        EXPECT_EQ(camAt(), eng::Vec3(2, 0, -10)) << intensity;
        shake->EndShake();
    }
}

TEST_F(CameraEffectsTest, RestrainScrollingKeepsTheCameraNearItsStart) {
    moveCam(1);
    auto* clamp = tw.world.createObject("clamp")->addComponent<Velmor::RestrainScrolling>();
    tw.frames(1);
    // The start is read from the camera in the first frame, so the camera has to be placed before
    // it.
    EXPECT_FLOAT_EQ(clamp->startPosition.x, 1);

    struct Case {
        float x, after;
        bool locked;
    };
    // With the start at 1 and a reach of 2 the camera may be from -1 to 3. Standing exactly on an
    // end is allowed and does not lock. Locking and free cases alternate, which shows that the
    // flag is cleared again.
    for (const Case& c : {Case{3.5f, 3, true}, Case{3, 3, false}, Case{-1.5f, -1, true}, Case{-1, -1, false},
                          Case{2, 2, false}}) {
        moveCam(c.x, 0.75f);
        tw.frames(1);
        EXPECT_FLOAT_EQ(camAt().x, c.after) << "from " << c.x;
        EXPECT_FLOAT_EQ(camAt().y, 0.75f);
        EXPECT_EQ(clamp->locked, c.locked) << "from " << c.x;
    }
    tw.frames(1);
    EXPECT_FALSE(clamp->locked) << "only in a frame in which it moved the camera";
}

TEST_F(CameraEffectsTest, ARangeNotAboveZeroHoldsTheCameraAtItsStart) {
    moveCam(1);
    auto* clamp = tw.world.createObject("clamp")->addComponent<Velmor::RestrainScrolling>();
    tw.frames(1);
    // A negative reach turns the two ends around, 1 + -1 = 0 and 1 - -1 = 2, so clamping to them
    // in turn would throw the camera from one to the other. NaN gives no usable end at all.
    for (float reach : {0.0f, -1.0f, NAN}) {
        clamp->maxDistance = reach;
        for (float x : {1.5f, 0.0f, 1.0f}) {
            moveCam(x);
            tw.frames(1);
            EXPECT_FLOAT_EQ(camAt().x, 1) << "reach " << reach << " from " << x;
            // The second frame finds the camera already at its start, so it must neither move it
            // nor set the flag.
            tw.frames(1);
            EXPECT_FLOAT_EQ(camAt().x, 1) << "no flipping from side to side";
            EXPECT_FALSE(clamp->locked);
        }
    }
}

}  // namespace
