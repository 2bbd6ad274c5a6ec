// The demo pack's hall as a player meets its effects: the caretaker's
// skeleton routine with its sound, the hint markers on the Hint key, and the
// camera shake when the keypad's enigma takes the wall down.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <sstream>

#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/skeletal/SkeletonSystem.h"
#include "game/core/GameManager.h"
#include "game/core/InstantiateAudioSource.h"
#include "game/effects/HightlightObjectController.h"
#include "game/effects/RigManager.h"
#include "game/enigmas/EnigmaComponent.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace {

const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";
const std::string kHall = kDemo + "/bundles/scenes/01/01_01_hall/01_01_hall.scene";

// The world t belongs to the base and is built before the members below and destroyed after them.
// So the systems can take it as they are built, and TearDown must unhook the one that was added by
// hand.
struct HallEffectsTest : playertest::PlayerWorld {
    void SetUp() override {
        PlayerWorld::SetUp();
        // audio receives no world when it is built, unlike the two systems declared beside it, so
        // it is registered here by pointer. It has to be in place before the scene loads, as the
        // rustle is expected to play from the start.
        t.world.addSystem(&audio);
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(kDemo, err)) << err;
        GameManager::Instance()->Initialize();
        // The hall as the pack has it, with the keypad's enigma that another
        // part of the room brings.
        std::ifstream in(kHall);
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json doc;
        ASSERT_TRUE(eng::parseSceneJson(text.str(), kHall, doc, err, false)) << err;
        // The brace levels matter to the JSON library: the innermost pair is a key with its value,
        // the next level makes it an object, and the outermost one makes an array holding that
        // single component.
        doc["objects"].push_back({{"name", "01_01_hall_E01"}, {"components", {{{"type", "EnigmaComponent"}}}}});
        // The request alone loads nothing yet. The callback builds the room while the two frames
        // below run, and the name check after them shows that the change went through.
        t.world.requestSceneChange(eng::SceneInfo{0, "01_01_hall", "scenes/01/01_01_hall"},
                                   [doc](eng::World& w, const eng::SceneInfo&) {
                                       EXPECT_EQ(eng::buildScene(w, doc, "01_01_hall.scene"), 0);
                                       return true;
                                   });
        t.frames(2);
        ASSERT_EQ(t.world.activeScene().name, "01_01_hall");
    }
    // The pack is closed and audio is taken out of the world before the base tears the world down.
    // Left in, its pointer would outlive the member it points to.
    void TearDown() override {
        eng::Assets::instance().close();
        t.world.removeSystem(&audio);
        PlayerWorld::TearDown();
    }
    // Sends the H key through the input devices and the frame loop, so the whole way from key to
    // controller is under test, not just the controller's handler.
    void hint(bool down) {
        frameWith([down](eng::InputDevices& d) { d.keyEvent(eng::KeyCode::H, down); });
    }

    eng::AnimationSystem animation{t.world};
    eng::SkeletonSystem skeletons{t.world};
    eng::AudioSystem audio;
};

// The checks fall 3.2, 4.9, 6.6 and 8.1 seconds after the first look. Each sits inside a phase of
// the routine rather than on its edge, so a change to the length of a clip or a pause can shift a
// check into the wrong phase.
TEST_F(HallEffectsTest, TheCaretakerLoopsWavesOnceAndBowsWithItsRustle) {
    eng::GameObject* caretaker = t.find("caretaker");
    ASSERT_NE(caretaker, nullptr);
    auto* sk = caretaker->getComponent<eng::SkeletonAnimation>();
    auto* sound = caretaker->getComponent<Velmor::InstantiateAudioSource>()->audioS.get();
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(caretaker->getComponent<RigManager>()->rig.get(), sk);
    ASSERT_TRUE(sk->skeleton());
    EXPECT_EQ(sk->meshRenderer()->sortingLayerName(), "Character");
    // Describes the entry on track 0 as its name plus its loop mode. With no entry it gives
    // "none", so a routine that stopped shows up as a readable mismatch instead of a null access.
    auto at = [&] {
        auto e = sk->state().current(0);
        return e ? e->animationName + (e->loop ? " looping" : " once") : std::string("none");
    };

    EXPECT_EQ(at(), "idle looping");
    EXPECT_TRUE(sound->isPlaying()) << "the routine's first start replays the rustle";
    // The sound must be less than 0.3 s in at 3.2 s, so it was started again after about 2.9 s.
    // The first start would have left it much further on or finished.
    t.runFor(3.2f);
    EXPECT_EQ(at(), "wave once");
    EXPECT_LT(sound->time(), 0.3) << "restarted with the wave";
    t.runFor(1.7f);
    EXPECT_EQ(at(), "idle looping") << "back to the loop after the wave";
    t.runFor(1.7f);
    EXPECT_EQ(at(), "bow once");
    t.runFor(1.5f);
    EXPECT_EQ(at(), "idle looping");
}

TEST_F(HallEffectsTest, TheHintKeyMarksTheCaretakerInFrontOfIt) {
    HightlightObjectController* hintController = HightlightObjectController::Instance();
    ASSERT_NE(hintController, nullptr);
    EXPECT_EQ(hintController->gameObject()->name(), "hightlightObject");
    hint(true);
    std::vector<std::string> marked;
    eng::SpriteRenderer* sprite = nullptr;
    // Markers are judged by their renderer, since the pool may be larger than the number of marked
    // objects. The link is followed without a test, so a shown marker must have one here.
    for (auto& m : hintController->markers)
        if (m->getComponent<eng::SpriteRenderer>()->enabled()) {
            marked.push_back(m->getComponent<LinkTwoObjects>()->link->name());
            if (marked.back() == "caretaker") sprite = m->getComponent<eng::SpriteRenderer>();
        }
    // Sorting makes the result independent of the order in which the controller visits the
    // objects. The expected list is therefore in byte order, digits before letters, and includes
    // the enigma object that SetUp added.
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, (std::vector<std::string>{"01_01_hall_E01", "01_01_hall_E04", "01_09_remise_E02", "caretaker",
                                                "hallNotice", "hallPainting", "heavyChest"}))
        << "every object of the hall that offers something";
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->sortingLayerName(), "Character") << "drawn over the skeleton";
    EXPECT_NE(sprite->sprite, nullptr);
    // The sprite pointer stays usable after the release because markers are hidden and kept, not
    // destroyed.
    hint(false);
    EXPECT_FALSE(sprite->enabled());
}

TEST_F(HallEffectsTest, TheWallsEnigmaShakesTheCameraOnceAndPutsItBack) {
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    // A copy of the position, taken before anything moves, against which later positions are
    // compared.
    const eng::Vec3 rest = cam->transform()->position();
    EXPECT_FALSE(t.find("wallQuake")) << "waits, hidden, for the enigma";
    t.runFor(1);
    EXPECT_EQ(cam->transform()->position(), rest);

    // The keypad solves the enigma during this visit.
    auto* enigma = t.find("01_01_hall_E01")->getComponent<EnigmaComponent>();
    // Both flags are set by hand in place of playing the keypad.
    enigma->trigger = true;
    enigma->firstActivation = true;
    // Keeps the largest sideways distance over 50 frames, because a single sample could catch the
    // camera just as it passes its resting place.
    float widest = 0;
    for (int i = 0; i < 50; ++i) {
        t.frames(1);
        widest = std::max(widest, std::fabs(cam->transform()->position().x - rest.x));
    }
    EXPECT_GT(widest, 0.02f) << "the camera trembled";
    t.runFor(0.5f);
    EXPECT_EQ(cam->transform()->position(), rest) << "and came back exactly";
    // One more second with the enigma's flags left as they are shows that the shake does not start
    // over.
    t.runFor(1);
    EXPECT_EQ(cam->transform()->position(), rest);
}

}  // namespace
