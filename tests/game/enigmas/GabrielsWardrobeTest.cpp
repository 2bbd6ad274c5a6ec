/*
 * Opens and closes one wardrobe through doIt and checks that its `open` flag, the animator, the
 * message box, the sound and the saved enigma change together. The save holds the enigma id while
 * the wardrobe is open, which is how a later visit finds it open again. `enter` has to run before
 * the accessors are used, since they look the object up by name in the current room.
 */
#include "game/enigmas/GabrielsWardrobe.h"

#include <gtest/gtest.h>

#include "tests/game/enigmas/EnigmaTestSupport.h"
#include "tests/game/enigmas/SoundPack.h"

namespace {

using enigmatest::FakeMessageBox;

// `loop` starts true, so finding it false after the two actions shows that the wardrobe cleared
// it.
constexpr const char* kWardrobe = R"({"objects": [{"name": "wardrobe", "components": [
    {"type": "FakeMessageBox"}, {"type": "AudioSource", "playOnAwake": false, "loop": true}, {"type": "Animator"},
    {"type": "GabrielsWardrobe", "enigma": "00_01_depart_armoire",
     "soundOpen": {"bundle": "sounds", "path": "Assets/sounds/wardrobe/open.wav"},
     "soundClose": {"bundle": "sounds", "path": "Assets/sounds/wardrobe/close.wav"}}]}]})";

struct WardrobeTest : enigmatest::EnigmaWorld {
    enigmatest::SoundPack sounds;

    void enter() {
        enterRoom("00_01_depart", kWardrobe);
        std::string err;
        // The scene's Animator gets its controller only once the room is loaded; one more frame
        // then passes before a test reads `open` and `init`.
        animator()->setController(eng::AnimatorController::fromText(R"({"parameters": [
            {"name": "open", "type": "bool"}, {"name": "init", "type": "bool"}],
            "layers": [{"name": "Base", "defaultState": "closed", "states": [{"name": "closed"}]}]})",
                                                                     "t.controller", err));
        t.frames(1);
    }
    GabrielsWardrobe* wardrobe() { return component<GabrielsWardrobe>("wardrobe"); }
    eng::Animator* animator() { return component<eng::Animator>("wardrobe"); }
    FakeMessageBox* box() { return component<FakeMessageBox>("wardrobe"); }
    // Gives an empty string when nothing plays or no clip is set, so one comparison covers both.
    std::string playing() {
        auto* a = component<eng::AudioSource>("wardrobe");
        return a->isPlaying() && a->clip ? a->clip->path : "";
    }
};

TEST_F(WardrobeTest, OpeningAndClosingAgainLeavesTheSaveAsItWasWithOneEvent) {
    enter();
    EXPECT_FALSE(wardrobe()->open);
    EXPECT_TRUE(animator()->getBool("init"));
    EXPECT_TRUE(box()->messageBoxDisabled) << "closed: nothing to look at";
    const std::vector<std::string> before = save().Enigmas();

    wardrobe()->doIt();
    EXPECT_TRUE(wardrobe()->open);
    EXPECT_TRUE(animator()->getBool("open"));
    EXPECT_FALSE(box()->messageBoxDisabled);
    EXPECT_TRUE(saved("00_01_depart_armoire"));
    EXPECT_EQ(playing(), "Assets/sounds/wardrobe/open.wav");

    wardrobe()->doIt();
    EXPECT_FALSE(wardrobe()->open);
    EXPECT_FALSE(animator()->getBool("open"));
    EXPECT_TRUE(box()->messageBoxDisabled);
    EXPECT_EQ(playing(), "Assets/sounds/wardrobe/close.wav");
    EXPECT_FALSE(component<eng::AudioSource>("wardrobe")->loop);

    // Comparing whole lists shows that closing removed the id again and left the other entries and
    // their order alone.
    EXPECT_EQ(save().Enigmas(), before);
    EXPECT_EQ(heard, (std::vector<std::string>{"00_01_depart_armoire"}));
}

TEST_F(WardrobeTest, AWardrobeLeftOpenIsOpenAtTheNextVisit) {
    enter();
    wardrobe()->actionBlocked = true;  // not honoured
    wardrobe()->doIt();
    // Leaving the room destroys the wardrobe, so its open state at the next visit cannot come from
    // the old component.
    enterRoom("01_01_hall", R"({"objects": []})");
    // Drops the event of the first opening, so the check below concerns the second visit alone.
    heard.clear();
    enter();
    EXPECT_TRUE(wardrobe()->open);
    EXPECT_TRUE(animator()->getBool("open"));
    EXPECT_TRUE(animator()->getBool("init"));
    EXPECT_FALSE(box()->messageBoxDisabled);
    EXPECT_TRUE(heard.empty()) << "already saved";
    EXPECT_EQ(playing(), "") << "putting back the state plays nothing";
}

}  // namespace
