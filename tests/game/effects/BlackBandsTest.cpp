// The side bands: placed at each room's bounds, following the camera's
// height, parked without bounds, and one set across scene loads.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/effects/BlackBands.h"
#include "tests/support/TestWorld.h"

namespace {

using Velmor::BlackBands;

// The rect is in pixels at 100 to a unit: widthUnits 2 makes a sprite 200 pixels wide, which the
// bands measure as a width of 2.
std::shared_ptr<eng::Sprite> bandSprite(float widthUnits) {
    auto s = std::make_shared<eng::Sprite>();
    s->rect = {0, 0, widthUnits * 100, 1000};
    return s;
}

class BlackBandsTest : public ::testing::Test {
protected:
    eng::test::TestWorld tw;

    // Loads a room with the camera at height `camY`, and the bound markers
    // when `withBounds`; `extra` objects (JSON) join it.
    void enter(bool withBounds, float camY = 0, const std::string& extra = "") {
        // The camera is in each room's own file, so each load brings a new one and the bands have
        // to find it again.
        std::string objects = R"({"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]})";
        if (withBounds)
            objects += R"(, {"name": "bottomLeft", "position": [-12, -5, 0]}, {"name": "topRight", "position": [12, 5, 0]})";
        if (!extra.empty()) objects += "," + extra;
        nlohmann::json doc;
        std::string err;
        ASSERT_TRUE(eng::parseSceneJson("{\"objects\": [" + objects + "]}", "room.scene", doc, err, false)) << err;
        // This only asks for the change. The callback runs within the frame at the end of this
        // helper, and sets the camera's height once buildScene has made the camera.
        tw.world.requestSceneChange(eng::SceneInfo{0, "01_01_hall", ""}, [doc, camY](eng::World& w, const eng::SceneInfo&) {
            EXPECT_EQ(eng::buildScene(w, doc, "room.scene"), 0);
            w.find("Main Camera")->transform()->setPosition({0, camY, -10});
            return true;
        });
        tw.frames(1);
    }
    // Bands made in code, as a root object kept across loads.
    BlackBands* makeBands(eng::Transform* parent = nullptr) {
        // The sides get different widths, 2 and 4, so that a mix-up of left and right shows in the
        // positions.
        eng::GameObject* go = tw.world.createObject("Bands", parent);
        eng::GameObject* l = tw.world.createObject("left", go->transform());
        l->addComponent<eng::SpriteRenderer>()->sprite = bandSprite(2);
        eng::GameObject* r = tw.world.createObject("right", go->transform());
        r->addComponent<eng::SpriteRenderer>()->sprite = bandSprite(4);
        // Fields first, as a scene sets them before the component wakes.
        auto c = std::make_unique<BlackBands>();
        c->leftBand = l;
        c->rightBand = r;
        return static_cast<BlackBands*>(go->addComponent(std::move(c)));
    }
    static eng::Vec3 at(const eng::Ref<eng::GameObject>& band) { return band->transform()->position(); }
};

TEST_F(BlackBandsTest, TheBandsEdgeTheRoomAndFollowTheCamerasHeight) {
    BlackBands* bands = makeBands();
    // No frame has run yet: the widths are measured while the component is being added, which is
    // why both bands must be set before that.
    EXPECT_FLOAT_EQ(bands->leftWidth, 2);
    EXPECT_FLOAT_EQ(bands->rightWidth, 4);
    enter(true, 1.5f);
    EXPECT_TRUE(bands->follow);
    // A band sits half its width outside the bound: -12 - 2 / 2 = -13 on the left and 12 + 4 / 2 =
    // 14 on the right. The height is still 0 although the camera is at 1.5; it is taken over from
    // the next frame on.
    EXPECT_EQ(at(bands->leftBand), eng::Vec3(-13, 0, 0)) << "inner edge on the left bound";
    EXPECT_EQ(at(bands->rightBand), eng::Vec3(14, 0, 0));
    tw.frames(1);
    EXPECT_EQ(at(bands->leftBand), eng::Vec3(-13, 1.5f, 0));
    eng::Camera::main()->transform()->setPosition({4, -2, -10});
    tw.frames(1);
    EXPECT_EQ(at(bands->rightBand), eng::Vec3(14, -2, 0)) << "only the height follows";
}

TEST_F(BlackBandsTest, WithoutBoundsTheBandsAreParkedAndStay) {
    BlackBands* bands = makeBands();
    enter(true);
    // The room before had bounds, so this load must undo a placement, not just leave the starting
    // state. The camera's height of 3 must not reach the parked bands.
    enter(false, 3);
    EXPECT_FALSE(bands->follow);
    EXPECT_EQ(at(bands->leftBand), eng::Vec3(0, 50, 0));
    EXPECT_EQ(at(bands->rightBand), eng::Vec3(0, 50, 0));
    tw.frames(3);
    EXPECT_EQ(at(bands->leftBand), eng::Vec3(0, 50, 0));
    // The next room with bounds brings them back.
    enter(true);
    EXPECT_EQ(at(bands->leftBand), eng::Vec3(-13, 0, 0));
}

TEST_F(BlackBandsTest, TheFirstBandsStayAndALaterRoomsCopyGoes) {
    BlackBands* bands = makeBands();
    enter(true);
    // The copy arrives with neither side set, so it must give way without touching its bands.
    enter(true, 0, R"({"name": "Bands2", "components": [{"type": "BlackBands"}]})");
    tw.frames(1);
    EXPECT_EQ(BlackBands::Instance(), bands);
    EXPECT_EQ(tw.find("Bands2"), nullptr);
    EXPECT_EQ(tw.world.findObjectsOfType<BlackBands>().size(), 1u);
}

TEST_F(BlackBandsTest, BandsUnderTheCameraAreKeptOnceDetached) {
    // The room comes first here, since its camera is needed as the parent.
    enter(true);
    eng::GameObject* camera = tw.find("Main Camera");
    BlackBands* bands = makeBands(camera->transform());
    EXPECT_FALSE(camera->persistent()) << "the camera is the room's, not kept with the bands";
    bands->changeParent();
    EXPECT_EQ(bands->transform()->parent(), nullptr);
    EXPECT_TRUE(bands->gameObject()->persistent());
    // This load removes the old camera. Bands still attached to it would go too, so detaching has
    // to come before it.
    enter(true, 2);
    // A fatal check, because the lines below read through the pointer and that is valid only if
    // the bands outlived the load.
    ASSERT_EQ(BlackBands::Instance(), bands);
    EXPECT_NE(tw.find("Bands"), nullptr);
    tw.frames(1);
    EXPECT_EQ(at(bands->leftBand), eng::Vec3(-13, 2, 0));
}

}  // namespace
