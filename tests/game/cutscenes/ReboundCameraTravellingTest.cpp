// The camera glide of cut-scenes: the clamp that keeps the view inside the
// room (an axis that would show past a wall does not move at all), and the
// glide an animation event starts, which ends even when its goal is refused.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "game/cutscenes/ReboundCameraTravelling.h"
#include "tests/game/core/LevelTestSupport.h"

namespace {

using Velmor::AnimatorTravellingComponent;
using Velmor::ReboundCameraTravelling;

struct CameraTravelling : leveltest::LevelWorld {
    void SetUp() override {
        LevelWorld::SetUp();
        gs = startGame(true);
        eng::GameObject* c = t.world.createObject("Main Camera");
        c->setTag("MainCamera");
        cam = c->addComponent<eng::Camera>();
        cam->orthographicSize = 5;
        cam->setAspect(2);  // half width 10
        c->transform()->setPosition({0, 0, -10});
        bounds(-12, 12, -5, 5);
    }
    void bounds(double minX, double maxX, double minY, double maxY) {
        gs->camMinX = minX;
        gs->camMaxX = maxX;
        gs->camMinY = minY;
        gs->camMaxY = maxY;
    }
    eng::Vec3 camPos() const { return cam->transform()->position(); }

    GameSingleton* gs = nullptr;
    eng::Camera* cam = nullptr;
};

TEST_F(CameraTravelling, TheClampKeepsTheCurrentCoordinateOfARefusedAxis) {
    cam->transform()->setPosition({0.5f, 0.25f, -10});
    struct Case {
        eng::Vec3 target, expected;
    } cases[] = {
        {{1.5f, 0, -3}, {1.5f, 0, -3}},      // inside, up to the edges themselves
        {{2, 0, -10}, {2, 0, -10}},          // x + w == max is still inside
        {{2.5f, 0, -10}, {0.5f, 0, -10}},    // too far right: x stays
        {{-2.5f, 0, -10}, {0.5f, 0, -10}},   // too far left
        {{1, 0.5f, -10}, {1, 0.25f, -10}},   // too high: y stays, x moves
        {{3, -1, -7}, {0.5f, 0.25f, -7}},    // both refused; z is the target's
    };
    for (const Case& c : cases) {
        const eng::Vec3 r = ReboundCameraTravelling::ReboundCamera(c.target);
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.target.x << "," << c.target.y;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.target.x << "," << c.target.y;
        EXPECT_FLOAT_EQ(r.z, c.expected.z);
    }
    // A room narrower than the view refuses every sideways move.
    bounds(-8, 8, -5, 5);
    for (float x : {-0.1f, 0.0f, 0.3f}) EXPECT_FLOAT_EQ(ReboundCameraTravelling::ReboundCamera({x, 0, -10}).x, 0.5f);
}

TEST_F(CameraTravelling, AGlideTowardARefusedGoalStopsOnThatAxisAndFinishesOnTheOther) {
    bounds(-12, 12, -8, 8);
    auto* glide = t.world.createObject("priest")->addComponent<AnimatorTravellingComponent>();
    glide->cameraEndPosition = {50, 2, -10};
    glide->startTraveling(1);
    ASSERT_TRUE(glide->TravelingCamera);
    int frames = 0;
    while (glide->TravelingCamera && frames < 2000) {
        t.frames(1);
        ++frames;
        ASSERT_LE(camPos().x + 10, 12 + 1e-4) << "never past the wall";
    }
    ASSERT_FALSE(glide->TravelingCamera) << "the glide finished";
    EXPECT_FLOAT_EQ(glide->cameraEndPosition.x, camPos().x) << "the refused goal became the camera's x";
    EXPECT_GT(camPos().x, 1.8f) << "it went as far as the wall allowed";
    EXPECT_NEAR(camPos().y, 2, 0.05);
    EXPECT_FLOAT_EQ(camPos().z, -10);
}

TEST_F(CameraTravelling, AGlideAlreadyThereMovesOneEightiethAndStops) {
    auto* glide = t.world.createObject("priest")->addComponent<AnimatorTravellingComponent>();
    glide->cameraEndPosition = {0.04f, 0, -10};
    glide->startTraveling(1);
    t.frames(1);
    EXPECT_FALSE(glide->TravelingCamera);
    EXPECT_FLOAT_EQ(camPos().x, 0.04f / 80);
    t.frames(3);
    EXPECT_FLOAT_EQ(camPos().x, 0.04f / 80) << "idle until the next event";
    glide->startTraveling(0);
    EXPECT_FALSE(glide->TravelingCamera);
}

TEST_F(CameraTravelling, TheUnclampedStepTakesANthOfTheRest) {
    eng::Vec3 goal{4, 40, -10};
    EXPECT_FALSE(ReboundCameraTravelling::GlideStep(goal, 40, false));
    EXPECT_FLOAT_EQ(camPos().x, 0.1f);
    EXPECT_FLOAT_EQ(camPos().y, 1);
    EXPECT_FLOAT_EQ(goal.y, 40) << "without the clamp the goal is kept";
}

}  // namespace
