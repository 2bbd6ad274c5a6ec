// The departure scene: the cross's layer swaps at their strict boundaries,
// and the scene played from a new game's first entry into the first room,
// its lines closed by taps, recorded in the saved game, not recorded when
// the level changes in its middle, and losing no line to a screen opened
// over it. Screenshots of two of its lines go to the build folder
// (cutscene-shots/) to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/path/PathSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/GlobalSettings.h"
#include "game/core/Localization.h"
#include "game/core/SaveFormat.h"
#include "game/core/Utils.h"
#include "game/cutscenes/CutSceneDepComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/GhostieComponent.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace {

using Velmor::CutSceneDepComponent;

// Built from the source tree's path, so the tests find the pack whatever directory they are run
// from.
const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";

// The order counts as well as the layer: when both objects move in "intr4", the cross and the
// niche land in the same layer and differ only by 7 and 6.
struct Sorting {
    std::string layer;
    int order;
};

// A row that expects Default 0 means the renderer was left alone. In "intr2" only x counts: the
// cross has changed at -0.5 and at -3.5 but not at -0.6 or -3.4. In "intr4" x and y must both be
// past their limits: (-4.1, -0.8) moves both objects, while (-4.1, -0.7) and (-4, -2) move
// neither.
TEST(CutSceneDepSwaps, TheCrossAndItsNicheChangeSidesOnlyPastTheirBoundaries) {
    eng::test::TestWorld t;
    auto* cross = t.world.createObject("cross")->addComponent<eng::SpriteRenderer>();
    auto* niche = t.world.createObject("niche")->addComponent<eng::SpriteRenderer>();
    struct Case {
        const char* state;
        float x, y;
        Sorting cross, niche;  // after the swap, from Default 0 / Default 0
    } cases[] = {
        {"intr2", -0.5f, 0, {"Background", 7}, {"Default", 0}},
        {"intr2", -0.6f, 0, {"Default", 0}, {"Default", 0}},
        {"intr2", -2, 0, {"Default", 0}, {"Default", 0}},
        {"intr2", -3.4f, 0, {"Default", 0}, {"Default", 0}},
        {"intr2", -3.5f, 5, {"Character", 7}, {"Default", 0}},
        {"intr4", -4.1f, -0.8f, {"Character", 7}, {"Character", 6}},
        {"intr4", -4.1f, -0.7f, {"Default", 0}, {"Default", 0}},
        {"intr4", -4, -2, {"Default", 0}, {"Default", 0}},
        {"intr4", -3.1f, 0.5f, {"Background", 7}, {"Background", 6}},
        {"intr4", -3.2f, 0.5f, {"Default", 0}, {"Default", 0}},
        {"intr4", -3.1f, 0.4f, {"Default", 0}, {"Default", 0}},
        {"intr3", 0, 0, {"Default", 0}, {"Default", 0}},
        {"text4", -5, -2, {"Default", 0}, {"Default", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        // Both go back to Default 0 before each case. Otherwise the second row, which expects no
        // change, would still see the Background 7 left by the first.
        for (auto* r : {cross, niche}) {
            r->setSortingLayerName("Default");
            r->sortingOrder = 0;
        }
        // The position is passed in as numbers and the two objects are never moved, so the rule is
        // tried without a level or a running scene.
        CutSceneDepComponent::swapLayers(c.state, c.x, c.y, cross, niche);
        EXPECT_EQ(cross->sortingLayerName(), c.cross.layer);
        EXPECT_EQ(cross->sortingOrder, c.cross.order);
        EXPECT_EQ(niche->sortingLayerName(), c.niche.layer);
        EXPECT_EQ(niche->sortingOrder, c.niche.order);
    }
}

struct DepartureScene : playertest::PlayerWorld {
    // The order matters: the sorting layers are read from the opened pack, and the UI is given the
    // renderer, so each comes after what it needs. A failed ASSERT ends SetUp early and the test
    // body is skipped, but TearDown still runs, which is why it must cope with a null ui or
    // render.
    void SetUp() override {
        PlayerWorld::SetUp();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kDemo, err)) << err;
        eng::SortingLayers::configure(eng::Assets::instance().packSettings());
        eng::Font::setDefaultFont(nullptr);
        GlobalSettings::reset();
        Localization::reset();
        Localization::setLanguage("English");
        // The callers' lists and the cutscene flag are static and outlive a world. They are reset
        // here and in TearDown because a test may end with its scene still running, as the level
        // change test does.
        Utils::resetCaller();
        CutSceneComponent::Reset();
        auto backend = eng::HeadlessBackend::create(1280, 720, err);
        ASSERT_TRUE(backend) << err;
        render = std::make_unique<eng::RenderSystem>(t.world, std::move(backend));
        ui = eng::installUi(t.world, render.get());
        GameManager::Instance()->Initialize();
    }
    // The objects go first, while the UI and the renderer still exist; then the UI, which was
    // given the renderer's pointer, and then the renderer. The pack is closed only after all of
    // them.
    void TearDown() override {
        Utils::resetCaller();
        CutSceneComponent::Reset();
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
    // A new game, entering the first room as the title menu does.
    GameSingleton* newGame() {
        auto* gs = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
        // True starts afresh. APlayedSceneDoesNothing passes false instead, to load a saved game,
        // and takes the level to enter from the returned name.
        gs->LoadGame(GameDataManager::kSaveFileName, true);
        gs->setNextLevelName("00_01_depart");
        enter(gs);
        return gs;
    }
    // Loads whatever NextLevelName() holds, so a caller sets that name first. The level gets up to
    // 30 frames to become the active scene, then two more for its objects to start. A failed
    // ASSERT leaves only this helper, so the tests check scene() themselves afterwards.
    void enter(GameSingleton* gs) {
        GameManager::Instance()->Load(gs->NextLevelName());
        for (int i = 0; i < 30 && t.world.activeScene().name != "00_01_depart"; ++i) t.frames(1);
        ASSERT_EQ(t.world.activeScene().name, "00_01_depart");
        t.frames(2);
    }
    // Looked up anew on each call, since the object belongs to the level: after a level change an
    // old pointer must not be used. Null when the active level has no such object.
    CutSceneDepComponent* scene() {
        eng::GameObject* go = t.find("00_01_depart_intro");
        return go ? go->getComponent<CutSceneDepComponent>() : nullptr;
    }
    // Finger down and finger up go in separate frames, so that the press and the release are each
    // seen. The point is the middle of the 1280x720 screen made in SetUp.
    void tap() {
        const eng::Vec2 at{640, 360};
        frameWith([at](eng::InputDevices& d) { d.touchDown(1, at); });
        frameWith([at](eng::InputDevices& d) { d.touchUp(1, at); });
    }
    // Checks only that the pixels can be read and written; the picture itself is compared with
    // nothing. If readPixels gives null, savePng is not reached and err stays empty.
    void shot(const std::string& name) {
        const std::string dir = std::string(VELMOR_BINARY_DIR) + "/cutscene-shots";
        std::filesystem::create_directories(dir);
        render->draw();
        eng::SurfacePtr px = render->readPixels();
        std::string err;
        EXPECT_TRUE(px && eng::savePng(px.get(), dir + "/" + name + ".png", err)) << err;
    }
    // Reads the file from the disk rather than asking the running GameDataManager, so it shows
    // what was really written. A missing file gives no bytes to parse, hence the exists() test
    // before one of its uses.
    Velmor::SaveGameData readSave() const {
        std::ifstream in(savefs::dataFolder() + "/" + GameDataManager::kSaveFileName, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return Velmor::readSaveGameData(bytes);
    }
    // The list and each of its entries may be null; either counts as not listed. The name must
    // match whole.
    static bool listsCutScene(const Velmor::SaveGameData& s, const std::string& name) {
        if (!s.cutscenes) return false;
        return std::any_of(s.cutscenes->begin(), s.cutscenes->end(), [&](const Velmor::Text& e) { return e && *e == name; });
    }

    std::unique_ptr<eng::RenderSystem> render;
    std::unique_ptr<eng::UiSystem> ui;
    // Both systems hold on to the inherited world. As members of the derived fixture they are
    // built after it and destroyed before it.
    eng::PathSystem paths{t.world};
    eng::AnimationSystem animation{t.world};
};

TEST_F(DepartureScene, ANewGameOpensOnTheSceneWhichPlaysToItsEndAndIsSaved) {
    GameSingleton* gs = newGame();
    CutSceneDepComponent* s = scene();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->go) << "the scene runs from the room's first frame";
    EXPECT_TRUE(CutSceneComponent::InCutscene());
    eng::GameObject* ghost = t.world.findWithTag("Player");
    ASSERT_NE(ghost, nullptr);
    // The Animator is on the ghost only for the length of the scene: it is checked again once the
    // scene has ended and must be gone by then.
    ASSERT_NE(ghost->getComponent<eng::Animator>(), nullptr);
    EXPECT_TRUE(ghost->getComponent<GhostieComponent>()->disableWandering);
    EXPECT_FALSE(Utils::callersPlayer.empty());
    EXPECT_FALSE(Utils::callersObject.empty());
    EXPECT_FALSE(Utils::callersPortal.empty());
    const float camStart = eng::Camera::main()->transform()->position().x;

    // Each line is read for a while and closed with a tap.
    std::vector<std::string> shown;
    auto* box = t.find("00_01_depart_intro")->getComponent<MessageBoxComponent>();
    auto* cross = t.find(CutSceneDepComponent::kCross)->getComponent<eng::SpriteRenderer>();
    std::vector<std::string> crossLayers;
    // The frame limit turns a scene that never ends into a failed assertion below instead of an
    // endless loop.
    for (int i = 0; i < 6000 && !s->isTrigger; ++i) {
        t.frames(1);
        // Only changes are kept, so the list holds the order of the layers and not how long each
        // lasted.
        if (crossLayers.empty() || crossLayers.back() != cross->sortingLayerName())
            crossLayers.push_back(cross->sortingLayerName());
        // A line is tapped only once its box is on and its counter has passed 1.3, so none is
        // closed as soon as it appears.
        if (box->boxOn && box->mNextAction > 1.3f) {
            const auto& lines = *s->states[size_t(s->indiceEtatCour)].Messages();
            // The message index has already moved on when a line is on screen: for the first line
            // of a state it is 1 and the key is at 0, hence the minus one.
            const std::string key = lines[size_t(s->indiceMessCour - 1)];
            if (shown.empty() || shown.back() != key) shown.push_back(key);
            if (key == "00_01_depart_intro2") shot("intro2");
            if (key == "00_01_depart_intro6") shot("intro6");
            tap();
        }
    }
    ASSERT_TRUE(s->isTrigger) << "the scene ended; lines seen: " << shown.size();
    EXPECT_LT(eng::Camera::main()->transform()->position().x, camStart - 1) << "the camera glided to the cross";
    // swapLayers can give Background then Character in "intr2" and the same pair again in "intr4",
    // which fits the four entries expected here.
    EXPECT_EQ(crossLayers, (std::vector<std::string>{"Background", "Character", "Background", "Character"}));

    // isTrigger is already set when the loop stops; the frames after it let the scene release its
    // locks and give the ghost back before they are checked.
    t.frames(2);
    EXPECT_FALSE(CutSceneComponent::InCutscene());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
    EXPECT_EQ(ghost->getComponent<eng::Animator>(), nullptr);
    EXPECT_FALSE(ghost->getComponent<GhostieComponent>()->disableWandering);
    const auto& played = gs->GameDataManager()->CutScenes();
    EXPECT_NE(std::find(played.begin(), played.end(), "00_01_depart_intro"), played.end());

    // The name is so far checked in memory only. Leaving the level writes the save, and the file
    // is then read back.
    gs->GoToLevel("01_01_hall", true);
    EXPECT_TRUE(listsCutScene(readSave(), "00_01_depart_intro"));
}

// Leaves one second into the scene, then comes back. An interrupted scene must count as not
// played, or the player would never see the rest of it.
TEST_F(DepartureScene, ALevelChangeInTheMiddleRecordsNothingAndTheSceneReplays) {
    GameSingleton* gs = newGame();
    ASSERT_NE(scene(), nullptr);
    t.runFor(1);
    ASSERT_TRUE(CutSceneComponent::InCutscene());
    gs->GoToLevel("01_01_hall", true);
    for (int i = 0; i < 60 && t.world.activeScene().name != "01_01_hall"; ++i) t.frames(1);
    // The flag is static, so it has to be cleared even though the scene's object went away with
    // its level.
    EXPECT_FALSE(CutSceneComponent::InCutscene());
    EXPECT_TRUE(gs->GameDataManager()->CutScenes().empty());
    // No save file is written while the scene's bands are in.
    if (std::filesystem::exists(savefs::dataFolder() + "/" + GameDataManager::kSaveFileName))
        EXPECT_FALSE(listsCutScene(readSave(), "00_01_depart_intro"));

    // enter() loads the stored next level, which must therefore name the first room again.
    gs->setNextLevelName("00_01_depart");
    enter(gs);
    ASSERT_NE(scene(), nullptr);
    EXPECT_TRUE(scene()->go) << "not played yet: it starts again";
}

TEST_F(DepartureScene, APlayedSceneDoesNothing) {
    {
        // A separate manager writes the save and goes out of scope before the game singleton loads
        // the same file. The level name given to SaveGame is the one LoadGame returns below.
        GameDataManager gdm(GameDataManager::kSaveFileName, true);
        gdm.LoadGame();
        gdm.UpdateCutScene("00_01_depart_intro");
        ASSERT_TRUE(gdm.SaveGame("00_01_depart"));
    }
    auto* gs = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
    gs->setNextLevelName(gs->LoadGame(GameDataManager::kSaveFileName, false));
    enter(gs);
    ASSERT_NE(scene(), nullptr);
    // Played shows as isTrigger set without go ever being set: no lock is taken and the ghost gets
    // no Animator.
    EXPECT_TRUE(scene()->isTrigger);
    EXPECT_FALSE(scene()->go);
    EXPECT_FALSE(CutSceneComponent::InCutscene());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_EQ(t.world.findWithTag("Player")->getComponent<eng::Animator>(), nullptr);
}

// A screen opened on a line by its key: the pause menu, the codex, the map.
struct ScreenOnALine {
    // Must start with "the " and otherwise hold only letters and spaces, because the test's name
    // is cut from it at the end of the suite.
    const char* name;
    eng::KeyCode key;
};

// GoogleTest finds this by argument type and prints the name in its messages instead of the
// struct's raw bytes.
void PrintTo(const ScreenOnALine& s, std::ostream* os) { *os << s.name; }

// WithParamInterface adds the parameter to a fixture that already derives from GoogleTest's Test;
// TestWithParam would bring in that base a second time.
struct DepartureSceneUnderScreens : DepartureScene, ::testing::WithParamInterface<ScreenOnALine> {
    void key(eng::KeyCode k) {
        frameWith([k](eng::InputDevices& d) { d.keyEvent(k, true); });
        frameWith([k](eng::InputDevices& d) { d.keyEvent(k, false); });
    }
};

// The screen is opened once, over the second line. It must take the line's box away, and closing
// it must bring the same line back before the scene goes on.
TEST_P(DepartureSceneUnderScreens, TheLineTheScreenClosedShowsAgainOnceItHasGone) {
    GameSingleton* gs = newGame();
    // The codex and the map have something to show.
    gs->GameDataManager()->UpdateCodex(std::vector<std::string>{"00_lettre_01"});
    gs->GameDataManager()->UpdateEnigma("00_03_facade_E01-T-");
    CutSceneDepComponent* s = scene();
    ASSERT_NE(s, nullptr);
    auto* box = t.find("00_01_depart_intro")->getComponent<MessageBoxComponent>();
    // Reads the words on the screen, not the key. No box, or a box without its label, gives an
    // empty string.
    auto text = [&] {
        eng::GameObject* b = box->newCamBox.get();
        eng::Transform* l = b ? b->transform()->find("Label") : nullptr;
        return l ? l->gameObject()->getComponent<eng::Text>()->text() : std::string();
    };

    std::vector<std::string> shown;
    // Kept only to compare addresses and never followed, since the box it points to may already be
    // gone. A different box means a line has been put up.
    eng::GameObject* last = nullptr;
    bool screenOpened = false;
    for (int i = 0; i < 6000 && !s->isTrigger; ++i) {
        t.frames(1);
        if (box->newCamBox && box->newCamBox.get() != last) {
            last = box->newCamBox.get();
            shown.push_back(text());
        }
        if (!box->boxOn || box->mNextAction <= 1.3f) continue;
        // The flag keeps this to one time; the count alone stays at 2 until the line's box comes
        // back.
        if (shown.size() == 2 && !screenOpened) {
            screenOpened = true;
            key(GetParam().key);
            ASSERT_TRUE(gs->UiIsOn()) << GetParam().name << " opened";
            t.runFor(2);
            EXPECT_EQ(box->newCamBox.get(), nullptr) << "no line behind the screen";
            EXPECT_EQ(shown.size(), 2u);
            // Escape closes all three screens, including the pause menu that it also opened.
            key(eng::KeyCode::Escape);
            t.runFor(0.3f);
            ASSERT_FALSE(gs->UiIsOn());
            // Goes round without a tap, so that the line coming back is counted and read like the
            // others.
            continue;
        }
        tap();
    }
    ASSERT_TRUE(s->isTrigger) << "the scene ended; lines seen: " << shown.size();
    // The list runs 1, 2, 2, 3 up to 8, which makes nine; entries 1 and 2 are therefore equal and
    // entry 3 differs.
    ASSERT_EQ(shown.size(), 9u) << "the eight lines, the second twice";
    EXPECT_EQ(shown[2], shown[1]) << "shown again after the screen";
    EXPECT_NE(shown[3], shown[2]);
    t.frames(2);
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
}

INSTANTIATE_TEST_SUITE_P(Screens, DepartureSceneUnderScreens,
                         ::testing::Values(ScreenOnALine{"the pause menu", eng::KeyCode::Escape},
                                           ScreenOnALine{"the codex", eng::KeyCode::Up},
                                           ScreenOnALine{"the map", eng::KeyCode::Left}),
                         [](const auto& info) {
                             // Skips "the " and then drops the spaces, as GoogleTest takes no
                             // spaces in a parameter's name: "the pause menu" becomes "pausemenu".
                             std::string n = info.param.name + 4;
                             n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
                             return n;
                         });

// A text equal to its own key counts as missing, and one that is the same in both languages counts
// as not translated.
TEST_F(DepartureScene, ItsLinesExistInEnglishAndFrench) {
    for (int i = 1; i <= 8; ++i) {
        const std::string key = "00_01_depart_intro" + std::to_string(i);
        Localization::setLanguage("English");
        const std::string english = Localization::GetTextFromKey(key).Second;
        Localization::setLanguage("French");
        const std::string french = Localization::GetTextFromKey(key).Second;
        EXPECT_NE(english, key);
        EXPECT_NE(french, key);
        EXPECT_NE(english, french) << key;
    }
}

}  // namespace
