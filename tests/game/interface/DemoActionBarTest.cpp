// The demo's rooms through the action bar, as a player reaches it: in the
// departure room a tap on the lantern opens the bar beside it, a tap on
// Possess possesses it, and every interactive object opens the bar with the
// buttons it offers; in the hall, scrolled away from its middle, the bar
// opens at the tapped object and stays open for its buttons. Drawn at
// 1280 x 720; the pictures go to the build folder (bar-shots/) to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/assets/Assets.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/core/GlobalSettings.h"
#include "game/core/Localization.h"
#include "game/core/Utils.h"
#include "game/interface/MenuButtonComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/interface/MenuComponent.h"
#include "game/player/MouseComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace {

const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";

// Opens a room of the real demo pack with a headless renderer, the UI and a ghost, then drives it
// with touches. A test goes from a world point through tapAt() to the bar, and reads the result
// from MenuComponent. A derived fixture changes the room by overriding room(), which SetUp calls
// once the object is fully built, so the override takes effect.
struct DemoActionBarTest : playertest::PlayerWorld {
    virtual std::string room() const { return "00/00_01_depart"; }
    void SetUp() override {
        PlayerWorld::SetUp();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kDemo, err)) << err;
        // The sorting layers come from the settings of the pack, so the pack must be open by now.
        eng::SortingLayers::configure(eng::Assets::instance().packSettings());
        eng::Font::setDefaultFont(nullptr);
        GlobalSettings::reset();
        Localization::reset();
        Localization::setLanguage("English");
        Utils::resetCaller();
        auto backend = eng::HeadlessBackend::create(1280, 720, err);
        ASSERT_TRUE(backend) << err;
        render = std::make_unique<eng::RenderSystem>(t.world, std::move(backend));
        // The UI is given a plain pointer to the renderer, so the renderer has to outlive it.
        // TearDown resets them in that order.
        ui = eng::installUi(t.world, render.get());
        GameManager::Instance()->Initialize();
        // The part after the slash is the scene name and the whole string completes the bundle
        // name: "00/00_01_depart" gives scene "00_01_depart" in bundle "scenes/00/00_01_depart".
        const std::string scene = room().substr(room().find('/') + 1);
        auto r = eng::Assets::instance().loadSceneFromBundle("scenes/" + room(), scene);
        ASSERT_FALSE(r->failed()) << r->error;
        t.frames(5);
        // Confirms that the five frames were enough for the load to finish, since the ghost
        // created next belongs in the room and not in the scene before it.
        ASSERT_EQ(t.world.activeScene().name, scene);
        auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>("common", "Assets/Prefabs/graphic/ghostie.prefab");
        ASSERT_NE(prefab, nullptr);
        ghost = eng::instantiate(*prefab);
        ghost->setName("ghostie");
        ghost->transform()->setPosition({-3, -2, -4});
        t.runFor(2);
    }
    // Objects are destroyed first, while the UI and the renderer they may refer to still exist.
    // The pack closes after that, and the base fixture ends last, as it was set up first.
    void TearDown() override {
        Utils::resetCaller();
        t.world.destroyAllObjects();
        ui.reset();
        render.reset();
        GlobalSettings::reset();
        Localization::reset();
        eng::SortingLayers::reset();
        eng::Assets::instance().close();
        eng::Font::setDefaultFont(nullptr);
        PlayerWorld::TearDown();
    }
    // Draws the current state and saves it for a person to look at. Nothing compares the picture,
    // so a test fails here only when no pixels come back or the file can't be written.
    void shot(const std::string& name) {
        const std::string dir = std::string(VELMOR_BINARY_DIR) + "/bar-shots";
        std::filesystem::create_directories(dir);
        render->draw();
        eng::SurfacePtr px = render->readPixels();
        std::string err;
        EXPECT_TRUE(px && eng::savePng(px.get(), dir + "/" + name + ".png", err)) << err;
    }
    // A finger down and up at a world point, a few frames apart.
    void tapAt(eng::Vec2 w) {
        // The point is converted with the camera as it stands now, so a test that moves the camera
        // must do so before tapping. Down and up share finger 1 and the same screen point, which
        // makes them a tap and not a drag.
        const eng::Vec3 p = eng::Camera::main()->worldToScreenPoint({w.x, w.y, 0});
        const eng::Vec2 s{p.x, p.y};
        frameWith([s](eng::InputDevices& d) { d.touchDown(1, s); });
        t.frames(2);
        frameWith([s](eng::InputDevices& d) { d.touchUp(1, s); });
    }
    // Gives a world position, ready for tapAt(), which turns it into a screen point. The bar must
    // exist and the name must be that of one of its children.
    eng::Vec2 buttonAt(const char* name) const {
        eng::Transform* b = MenuComponent::Instance()->transform()->find(name);
        return b->position().xy();
    }
    // The name must match the object in the scene exactly, including the spelling "Posses" for the
    // possess button.
    bool interactable(const char* name) const {
        return MenuComponent::Instance()->transform()->find(name)->gameObject()->getComponent<MenuButtonComponent>()->interactable();
    }

    std::unique_ptr<eng::RenderSystem> render;
    std::unique_ptr<eng::UiSystem> ui;
    // The world owns the ghost, so this pointer holds until TearDown destroys the objects.
    eng::GameObject* ghost = nullptr;
};

TEST_F(DemoActionBarTest, ATapOnTheLanternOpensTheBarAndATapOnPossessPossessesIt) {
    eng::GameObject* lantern = t.find("lantern");
    ASSERT_NE(lantern, nullptr);
    const eng::Vec2 at = lantern->transform()->position().xy();
    tapAt(at);
    ASSERT_TRUE(MenuComponent::Active()) << "the tap opened the bar";
    EXPECT_TRUE(interactable("Posses"));
    EXPECT_FALSE(interactable("Action"));
    EXPECT_FALSE(interactable("Look"));
    EXPECT_TRUE(ghost->getComponent<GhostieComponent>()->disabled) << "the ghost waits";
    t.frames(5);
    shot("lantern-bar");

    // The button is pressed with a finger as well, not by a direct call, so the touch has to find
    // its way to the button through the UI.
    tapAt(buttonAt("Posses"));
    EXPECT_FALSE(MenuComponent::Active());
    auto* possessor = ghost->getComponent<PossessorComponent>();
    auto* body = lantern->getComponent<PosessibleComponent>();
    // Possession may take a while after the tap. The loop stops as soon as it happens and gives up
    // after 400 frames, leaving the check below to report the failure.
    for (int i = 0; i < 400 && possessor->Possessed() != body; ++i) t.frames(1);
    EXPECT_EQ(possessor->Possessed(), body);
    t.runFor(1);
    shot("lantern-possessed");
}

TEST_F(DemoActionBarTest, EveryInteractiveObjectOfTheRoomOpensTheBarWithWhatItOffers) {
    struct Case {
        const char* name;
        bool look, action, possess;
    } cases[] = {{"table", true, true, false}, {"portrait", true, true, false}, {"wardrobe", false, true, false},
                 {"lantern", false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::GameObject* go = t.find(c.name);
        ASSERT_NE(go, nullptr);
        ASSERT_NE(go->getComponent<MouseComponent>(), nullptr);
        tapAt(go->transform()->position().xy());
        ASSERT_TRUE(MenuComponent::Active());
        // An open bar alone would not prove that this tap opened it for this object, so its target
        // is checked too.
        EXPECT_EQ(MenuComponent::Instance()->curObj.get(), go);
        EXPECT_EQ(interactable("Look"), c.look);
        EXPECT_EQ(interactable("Action"), c.action);
        EXPECT_EQ(interactable("Posses"), c.possess);
        shot(std::string(c.name) + "-bar");
        // Closed again, with two frames to settle, so that the next tap starts without a bar on
        // the screen.
        MenuComponent::Instance()->CloseAction();
        t.frames(2);
    }
}

// Only the room differs. The tests of the base fixture are not repeated here, since TEST_F
// registers a test for the fixture it names.
struct DemoHallActionBarTest : DemoActionBarTest {
    std::string room() const override { return "01/01_01_hall"; }
};

TEST_F(DemoHallActionBarTest, InTheScrolledHallTheBarStaysOpenAtTheTappedObject) {
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    for (const char* name : {"hallPainting", "caretaker"}) {
        SCOPED_TRACE(name);
        eng::GameObject* go = t.find(name);
        ASSERT_NE(go, nullptr);
        // The tap aims at the middle of the collider, which need not be where the object's
        // transform stands.
        const eng::Rect b = go->getComponent<eng::Collider2D>()->bounds();
        const eng::Vec2 at{b.x + b.width / 2, b.y + b.height / 2};
        // The camera stands by the object, well away from the room's middle
        // and inside its walls.
        cam->transform()->setPosition({std::max(at.x - 1, -11.0f), 0, -10});
        t.frames(2);
        // Guards the premise of the test. An object at x = 8 puts the camera at 7, which passes;
        // one at x = -20 is held at -11 and passes too; one at x = -3 would give -4 and fail here.
        ASSERT_GT(std::fabs(cam->transform()->position().x), 5) << "the hall is scrolled";
        tapAt(at);
        // Ten frames go by before the check, so a bar that opened and closed again at once would
        // be caught.
        t.frames(10);
        ASSERT_TRUE(MenuComponent::Active()) << "the bar is still open for its buttons";
        EXPECT_EQ(MenuComponent::Instance()->curObj.get(), go);
        // Drawn where the finger came down: its middle button under the cursor.
        const eng::Vec3 bar = cam->worldToScreenPoint(MenuComponent::Instance()->transform()->position());
        const eng::Vec3 tap = cam->worldToScreenPoint({at.x, at.y, 0});
        // The distance is measured in screen pixels of the 1280 x 720 view. Offsets of 30 and 20
        // give about 36 and pass, while 30 and 30 give about 42 and fail.
        EXPECT_LT(std::hypot(bar.x - tap.x, bar.y - tap.y), 40.0f);
        shot(std::string("hall-") + name + "-bar");
        MenuComponent::Instance()->CloseAction();
        t.frames(2);
    }
}

}  // namespace
