// The demo's departure room speaks: the table's look in the ghost's bubble
// and voice, the portrait's sequence of three bubbles, the first-possession
// tutorial, in English and in French, drawn at 1280 x 720 and at 640 x 480.
// Screenshots go to the build folder (box-shots/) to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/core/GlobalSettings.h"
#include "game/core/Localization.h"
#include "game/core/Utils.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/interface/MultiMessageBoxComponent.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace {

// Each test opens the demo pack in a fresh world with a headless renderer, loads the departure
// scene, adds the ghost, and then calls Display on components found on the room's own objects.
// Time moves only through the frame and runFor helpers, and boxes are closed by simulated touches
// or directly. The results are read from the open box, its label, the caller lists in Utils and
// the drawn pixels. Those lists, the settings, the language and the pack are global state, so
// SetUp and TearDown both reset them between tests.
const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";

// The parameter is the screen's width and height in pixels. Geometry is checked against these two,
// so the tests hold no position made for one size.
struct DemoBoxes : playertest::PlayerWorld, ::testing::WithParamInterface<std::pair<int, int>> {
    void SetUp() override {
        PlayerWorld::SetUp();
        width = GetParam().first;
        height = GetParam().second;
        // The screen and the render backend get the same size, which lets a screen point be used
        // as a pixel position in the image read back.
        eng::Screen::setSize(width, height);
        std::string err;
        // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs, so it
        // has to cope with a half-built fixture.
        ASSERT_TRUE(eng::Assets::instance().openPack(kDemo, err)) << err;
        // The layers come from the pack's settings, so the pack must be open by now.
        eng::SortingLayers::configure(eng::Assets::instance().packSettings());
        eng::Font::setDefaultFont(nullptr);
        GlobalSettings::reset();
        Localization::reset();
        // The first texts the tests expect are the English ones.
        Localization::setLanguage("English");
        Utils::resetCaller();
        auto backend = eng::HeadlessBackend::create(width, height, err);
        ASSERT_TRUE(backend) << err;
        render = std::make_unique<eng::RenderSystem>(t.world, std::move(backend));
        ui = eng::installUi(t.world, render.get());
        GameManager::Instance()->Initialize();
        auto r = eng::Assets::instance().loadSceneFromBundle("scenes/00/00_01_depart", "00_01_depart");
        ASSERT_FALSE(r->failed()) << r->error;
        t.frames(5);
        ASSERT_EQ(t.world.activeScene().name, "00_01_depart");
        auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>("common", "Assets/Prefabs/graphic/ghostie.prefab");
        ASSERT_NE(prefab, nullptr);
        // The table test reads the voice from this object's AudioSource.
        ghost = eng::instantiate(*prefab);
        ghost->setName("ghostie");
        ghost->transform()->setPosition({-4, -2, -4});
        // The room fades in from black first.
        t.runFor(2);
    }
    void TearDown() override {
        Utils::resetCaller();
        // Objects go first, while the UI and the renderer still exist. The UI was installed with a
        // raw pointer to the renderer, so it is released before it.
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

    // Draws a frame and writes it as box-shots/NAME-WIDTH.png.
    eng::SurfacePtr shot(const std::string& name) {
        const std::string dir = std::string(VELMOR_BINARY_DIR) + "/box-shots";
        std::filesystem::create_directories(dir);
        render->draw();
        eng::SurfacePtr px = render->readPixels();
        std::string err;
        // The width in the name keeps the two sizes from overwriting each other's picture. A
        // failed read or write marks the test as failed without stopping it, and a null surface is
        // never passed to savePng.
        EXPECT_TRUE(px && eng::savePng(px.get(), dir + "/" + name + "-" + std::to_string(width) + ".png", err)) << err;
        return px;
    }
    // A tap in the middle of the screen, through the devices.
    void tap() {
        const eng::Vec2 at{float(width) / 2, float(height) / 2};
        // Press and release go in separate frames, with the same touch id, so that they make one
        // tap.
        frameWith([at](eng::InputDevices& d) { d.touchDown(1, at); });
        frameWith([at](eng::InputDevices& d) { d.touchUp(1, at); });
    }
    static eng::Text* labelOf(const MessageBoxComponent* box) {
        eng::GameObject* b = box->newCamBox.get();
        // Gives null when no box is open or it has no Label child. The tests use the result
        // directly, so they call this only on an open box.
        eng::Transform* l = b ? b->transform()->find("Label") : nullptr;
        return l ? l->gameObject()->getComponent<eng::Text>() : nullptr;
    }
    // The bubble lies wholly on the screen.
    void expectOnScreen(const MessageBoxComponent* box) {
        eng::Vec3 c[4];
        eng::rectOf(box->newCamBox->transform())->getWorldCorners(c);
        auto* cam = eng::Camera::main();
        for (const eng::Vec3& w : c) {
            // Each corner is projected through the main camera; half a pixel of slack absorbs
            // rounding for a box flush with an edge.
            const eng::Vec2 s = cam->worldToScreenPoint(w).xy();
            EXPECT_GE(s.x, -0.5f);
            EXPECT_LE(s.x, float(width) + 0.5f);
            EXPECT_GE(s.y, -0.5f);
            EXPECT_LE(s.y, float(height) + 0.5f);
        }
    }

    int width = 0, height = 0;
    std::unique_ptr<eng::RenderSystem> render;
    std::unique_ptr<eng::UiSystem> ui;
    // Owned by the world and destroyed with its other objects in TearDown.
    eng::GameObject* ghost = nullptr;
};

TEST_P(DemoBoxes, TheTableSpeaksInTheGhostsBubbleAndVoice) {
    auto* table = t.find("table")->getComponent<MessageBoxComponent>();
    ASSERT_NE(table, nullptr);
    table->Display();
    ASSERT_TRUE(table->BoxOn());
    EXPECT_EQ(table->newCamBox->getComponent<eng::Image>()->sprite(), GlobalSettings::Instance()->abigailTextBox);
    EXPECT_EQ(labelOf(table)->text(),
              "A bare oak table. Someone left in a hurry: the dust keeps the shape of a letter.");
    auto* voice = ghost->getComponent<eng::AudioSource>();
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->isPlaying());
    // An open bubble holds exactly one entry in the list; the tap below must take it out again.
    EXPECT_EQ(Utils::callersPlayer.size(), 1u);
    // Goes past the first second, during which a tap would not close the bubble.
    t.runFor(1.1f);
    expectOnScreen(table);
    eng::SurfacePtr px = shot("bubble-table");
    // The bubble's pale skin shows where it lies on the screen.
    eng::Vec3 c[4];
    eng::rectOf(table->newCamBox->transform())->getWorldCorners(c);
    // A point 4% along the diagonal from one corner to the opposite one: 12 pixels in and 4 up for
    // a 300 by 100 bubble. That is inside the skin but near its edge, away from the text.
    const eng::Vec2 inner = eng::Camera::main()->worldToScreenPoint(c[0] + (c[2] - c[0]) * 0.04f).xy();
    Uint32 v = 0;
    // Screen y counts up from the bottom while surface rows count down from the top, so with a
    // height of 720 an inner.y of 100 reads row 619. A pixel takes 4 bytes, and memcpy reads it
    // whatever its alignment.
    std::memcpy(&v, static_cast<const Uint8*>(px->pixels) + (px->h - 1 - int(inner.y)) * px->pitch + int(inner.x) * 4,
                4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, px->format, &r, &g, &b, &a);
    EXPECT_GT(r, 200);
    EXPECT_GT(g, 190);

    // A tap closes it once a second has passed, and gives the control back.
    tap();
    EXPECT_FALSE(table->BoxOn());
    EXPECT_TRUE(Utils::callersPlayer.empty());

    // In French.
    Localization::setLanguage("French");
    // The language is changed while no bubble is open, so this checks the text chosen at opening,
    // not the relabelling of an open one.
    table->Display();
    EXPECT_EQ(labelOf(table)->text(),
              "Une table de chêne nue. Quelqu'un est parti en hâte : la poussière garde la forme d'une lettre.");
    t.runFor(0.6f);
    shot("bubble-table-fr");
}

TEST_P(DemoBoxes, OpeningABubbleLaysItsTextOutOnce) {
    auto* table = t.find("table")->getComponent<MessageBoxComponent>();
    render->draw();  // the room's own texts (its HUD) are laid out at their first draw
    for (int round = 0; round < 2; ++round) {
        // The counter runs on across the whole program, so only its growth during this round is
        // compared.
        const uint64_t before = eng::layoutTextCount();
        table->Display();
        render->draw();
        EXPECT_LE(eng::layoutTextCount() - before, 1u) << "round " << round;
        // Closes the box without a tap and lets a frame pass, so the second round measures a new
        // opening.
        table->DestroyMessageBoxQuiet();
        t.frames(1);
    }
}

TEST_P(DemoBoxes, ThePortraitSpeaksASequenceOfThreeBubbles) {
    auto* portrait = t.find("portrait")->getComponent<MultiMessageBoxComponent>();
    ASSERT_NE(portrait, nullptr);
    portrait->Display();
    const char* expected[] = {"A portrait in a gilded frame. The face is lost in the shadows.",
                              "Little ghost, this house forgets nothing. Neither do I.",
                              "...Did the portrait just speak to me?"};
    const std::shared_ptr<eng::Sprite> skins[] = {GlobalSettings::Instance()->abigailTextBox,
                                                  GlobalSettings::Instance()->elriasTextBox,
                                                  GlobalSettings::Instance()->abigailTextBox};
    // Each pass checks one bubble and taps it away, which brings the next. The lists must hold one
    // entry every time: a bubble that left its own behind would make two at the second pass.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        t.frames(1);
        ASSERT_TRUE(portrait->newCamBox);
        EXPECT_EQ(labelOf(portrait)->text(), expected[i]);
        EXPECT_EQ(portrait->newCamBox->getComponent<eng::Image>()->sprite(), skins[i]);
        EXPECT_EQ(Utils::callersPlayer.size(), 1u);
        EXPECT_EQ(Utils::callersScroll.size(), 1u);
        // Well past the wait before a tap counts.
        t.runFor(2.1f);
        expectOnScreen(portrait);
        if (i == 1) shot("bubble-portrait");
        tap();
        t.frames(1);
    }
    // After the third tap no bubble may follow, and both lists must be empty or the control would
    // stay held.
    t.frames(2);
    EXPECT_FALSE(portrait->goDisplay);
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());
}

TEST_P(DemoBoxes, TheFirstPossessionTutorialShowsInTheUpperLeftCorner) {
    auto* tuto = t.find("Canvas_UI")->getComponent<DisplayTutoBox>();
    ASSERT_NE(tuto, nullptr);
    // The anchor (-9000, 9000) is far outside either screen size, so the on-screen check below
    // passes only if the box was brought back inside.
    tuto->Display("", "tuto_possess1", eng::Vec3{-9000, 9000, 0}, "tutoPosessible", false, true);
    ASSERT_TRUE(tuto->BoxOn());
    // Unlike the bubbles, a tutorial adds no caller.
    EXPECT_TRUE(Utils::callersPlayer.empty());
    t.runFor(1.1f);
    expectOnScreen(tuto);
    shot("tutorial-possession");
    tap();
    EXPECT_FALSE(tuto->BoxOn());
}

// Tests are named by width alone, as the pictures are, so a further size needs a width of its own.
INSTANTIATE_TEST_SUITE_P(Sizes, DemoBoxes, ::testing::Values(std::pair{1280, 720}, std::pair{640, 480}),
                         [](const auto& info) { return std::to_string(info.param.first); });

}  // namespace
