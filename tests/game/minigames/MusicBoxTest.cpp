// The music box, built in the test's room with the demo pack's note clips:
// a game root with its source, note toggles with slot labels, a play button
// and a wheel; the room's music player beside it.
#include <gtest/gtest.h>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/MusicSingleton.h"
#include "game/minigames/ButtonComponent.h"
#include "game/minigames/MiniGameMusicBoxCOmponent.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

using Velmor::MusicSingleton;

// Builds a music box with six notes and works it by pointer-down events on its controls, then
// steps frames and reads slots, flags, sound and wheel. A note press goes through its button to
// checkCode, which fills or frees a slot; the play button starts the tune, and musicGo stays true
// until it ends. Winning takes both the right slots and a tune played through afterwards. The
// room's music player is shared state: an open box mutes it and its removal brings it back.
constexpr const char* kPath = "sounds/Sounds FX/musicbox/";
// Each name serves as child object, clip file and two-character piece of the code: "03071215" is
// 03, 07, 12, 15.
const std::vector<std::string> kNotes = {"01", "03", "07", "10", "12", "15"};

class MusicBoxTest : public minigametest::MiniGameWorld {
protected:
    void SetUp() override {
        MiniGameWorld::SetUp();
        // Sources play their clips to the end.
        eng::Audio::install(std::make_unique<eng::NullAudio>());
        // The world is given the address of a fixture member, so TearDown has to take it out
        // again.
        t.world.addSystem(&audio);
        // These flags are static and would otherwise carry over from an earlier test.
        MusicSingleton::fadeIn = MusicSingleton::fadeOut = false;
        eng::GameObject* sm = t.world.createObject("SoundManager");
        sm->addComponent<eng::AudioSource>();
        music = sm->addComponent<MusicSingleton>();
        music->noMusic = true;
        t.frames(1);
    }

    // `extra` is pasted right after the buttons array, so it has to start with a comma. `wheelOn`
    // decides whether the wheel object starts active.
    MiniGameMusicBoxCOmponent* box(const std::string& code, const std::string& extra = "", bool wheelOn = true) {
        std::string children, refs;
        for (const std::string& n : kNotes) {
            // Each note ends in a comma because the play button follows it in the children array.
            children += R"({"name": ")" + n + R"(", "components": [{"type": "SpriteRenderer"},
                {"type": "ButtonComponent", "controller": "box", "function": "checkCode"}],
                "children": [{"name": "label", "components": [{"type": "Text", "text": ""}]}]},)";
            // The references end their array, so the comma goes between them: "box/01","box/03".
            refs += std::string(refs.empty() ? "" : ",") + "\"box/" + n + "\"";
        }
        const std::string json = R"({"objects": [
            {"name": "boxEnigma", "components": [{"type": "EnigmaComponent"}]},
            {"name": "journalStep", "components": [{"type": "EnigmaComponent"}]},
            {"name": "box", "tag": "MiniGame", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 1]},
              {"type": "AudioSource", "playOnAwake": false},
              {"type": "MiniGameMusicBoxCOmponent", "enigmaName": "boxEnigma", "journalEnigmaAfterOpen": "journalStep",
               "musicPath": ")" + std::string(kPath) + R"(", "wheel": "box/wheel", "code": ")" + code +
                                 R"(", "buttons": [)" + refs + "]" + extra + R"(}],
             "children": [)" + children + R"(
               {"name": "play", "components": [{"type": "ButtonComponent", "controller": "box", "function": "PlayMusic"}]},
               {"name": "wheel", "active": )" + (wheelOn ? "true" : "false") + "}]}]}";
        EXPECT_EQ(t.load(json), 0) << json;
        t.frames(1);
        return t.find("box")->getComponent<MiniGameMusicBoxCOmponent>();
    }
    eng::GameObject* child(const std::string& name) { return t.find("box")->transform()->find(name)->gameObject(); }
    // Hides the base fixture's press() without arguments. No frame is run, so what a test checks
    // right after it must have happened within the event itself.
    void press(const std::string& name) { CursorScript::OnObjectPointerDownEvent(child(name)); }
    std::string label(const std::string& n) { return child(n)->getComponentInChildren<eng::Text>()->text(); }
    bool on(const std::string& n) { return child(n)->getComponent<ButtonComponent>()->isOn; }
    // Gives 0 when the clip cannot be loaded, which the length assertions in the tune test catch
    // before any timing relies on it.
    static double noteLength(const std::string& n) {
        auto clip = GameManager::LoadCustomFile<eng::AudioClip>("sounds", std::string("Assets/") + kPath + n + ".mp3");
        return clip ? clip->length() : 0;
    }
    // Seconds until the tune that starts now is over.
    float playToEnd(MiniGameMusicBoxCOmponent* g) {
        // Counts 0.02 s per frame and gives up at 30 s, so a tune that never ends cannot hang the
        // run. A tune that did not start gives 0.
        press("play");
        float s = 0;
        for (; g->musicGo && s < 30; s += 0.02f) t.frames(1);
        return s;
    }

    void TearDown() override {
        // Objects go first, while the audio system is still in the world. The system is then
        // removed before the fixture member behind it is destroyed.
        t.world.destroyAllObjects();
        t.world.removeSystem(&audio);
        MiniGameWorld::TearDown();
    }

    MusicSingleton* music = nullptr;
    eng::AudioSystem audio;
};

TEST_F(MusicBoxTest, NotesFillTheFirstFreeSlotAndLabelIt) {
    auto* g = box("03071215");
    struct Step {
        const char* note;
        std::vector<std::string> slots;
        bool ok;
    };
    // The steps build on each other. Taking 07 out leaves a hole in the second slot, and 10 then
    // goes into that hole, not behind 15.
    const std::vector<Step> steps = {
        {"03", {"03", "", "", ""}, false},
        {"07", {"03", "07", "", ""}, false},
        {"12", {"03", "07", "12", ""}, false},
        {"15", {"03", "07", "12", "15"}, true},  // the code: ready, once played
        {"01", {"03", "07", "12", "15"}, true},  // refused: no free slot
        {"07", {"03", "", "12", "15"}, false},   // taken out: no longer the code
        {"10", {"03", "10", "12", "15"}, false},
    };
    for (const Step& s : steps) {
        press(s.note);
        EXPECT_EQ(g->currentCodeTab, s.slots) << s.note;
        EXPECT_EQ(g->minigameOk, s.ok) << s.note;
    }
    // Labels count slots from 1, and a note taken out loses its label.
    EXPECT_EQ(label("03"), "1");
    EXPECT_EQ(label("10"), "2");
    EXPECT_EQ(label("12"), "3");
    EXPECT_EQ(label("15"), "4");
    EXPECT_EQ(label("07"), "");
    // The refused note must not stay switched on, though it was pressed.
    EXPECT_FALSE(on("01"));
    EXPECT_FALSE(on("07"));
    EXPECT_TRUE(on("10"));
    EXPECT_EQ(g->codeToString(), "03101215");
}

TEST_F(MusicBoxTest, TheTunePlaysItsSlotsWithRestsOfThreeSecondsAndStopsAtTheFirstEmptySlot) {
    // The code ends in 10 while the test presses 15, so the tune cannot win and close the box
    // midway.
    auto* g = box("03071210");
    const double n03 = noteLength("03"), n12 = noteLength("12");
    // The checks below look up to about 0.14 s into a clip, so shorter notes would make them
    // meaningless.
    ASSERT_GT(n03, 0.3);
    ASSERT_GT(n12, 0.3);
    // 03 and 12 sound, while 07 and 15 are the rests: the order is note, 3 s, note, 3 s.
    for (const char* n : {"03", "07", "12", "15"}) press(n);
    auto* audio = t.find("box")->getComponent<eng::AudioSource>();
    eng::Transform* wheel = child("wheel")->transform();
    press("play");
    t.frames(2);
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_EQ(audio->clip->name, "03");
    EXPECT_TRUE(child("03")->getComponent<ButtonComponent>()->disableButton);
    press("01");  // ignored while the tune plays
    EXPECT_FALSE(on("01"));
    t.runFor(float(n03) + 1.5f);  // inside the rest
    EXPECT_FALSE(audio->isPlaying());
    EXPECT_TRUE(g->musicGo);
    // 1.5 s and 1.6 s make 3.1 s after the first note, just past the rest and into 12.
    t.runFor(1.6f);
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_EQ(audio->clip->name, "12");
    float rest = 0;
    while (g->musicGo && rest < 10) {
        t.frames(1);
        rest += 0.02f;
    }
    // The rest of the last note, then the last rest.
    EXPECT_GT(rest, 3.f);
    EXPECT_LT(rest, n12 + 3 + 0.05);
    EXPECT_GT(wheel->eulerAngles().z, 0.f);
    EXPECT_FALSE(child("03")->getComponent<ButtonComponent>()->disableButton);
    const float turned = wheel->eulerAngles().z;
    t.runFor(1);
    EXPECT_EQ(wheel->eulerAngles().z, turned);  // still once the tune is over

    // Two slots: two notes back to back, then the end.
    for (const char* n : {"07", "15"}) press(n);  // out again
    // Pressing the two rests again frees their slots and leaves the other notes where they were.
    EXPECT_EQ(g->currentCodeTab, (std::vector<std::string>{"03", "", "12", ""}));
    press("01");
    EXPECT_EQ(g->currentCodeTab, (std::vector<std::string>{"03", "01", "12", ""}));
    // Set directly, without the toggles, to put two sounding notes side by side. The empty slots
    // behind them must add no time.
    g->currentCodeTab = {"03", "12", "", ""};
    EXPECT_NEAR(playToEnd(g), n03 + n12, 0.15);
}

TEST_F(MusicBoxTest, TheRightSlotsWinOnlyOnceATunePlayedToItsEnd) {
    auto* g = box("0312");
    press("03");
    // More than 0.3 s shows that a tune really ran, so the failed win below is not for lack of
    // playing.
    EXPECT_GT(playToEnd(g), 0.3f);  // the wrong tune, played to its end
    t.frames(1);
    EXPECT_FALSE(g->musicOk);
    // Completing the slots sets minigameOk at once, but the earlier tune was played with other
    // slots and does not count.
    press("12");
    EXPECT_TRUE(g->minigameOk);
    t.runFor(1);
    EXPECT_FALSE(solved("boxEnigma"));  // the right slots, not played since
    playToEnd(g);
    // The win is checked a frame after the tune ends, to give the game time to act on it.
    t.frames(1);
    EXPECT_TRUE(solved("boxEnigma"));
    EXPECT_TRUE(solved("journalStep"));
    EXPECT_TRUE(g->fadeOut);
}

TEST_F(MusicBoxTest, AnUnsolvedPrerequisiteKeepsTheRightSlotsFromCounting) {
    // The slots match the code here, so the unsolved "notYet" alone keeps minigameOk false.
    auto* g = box("0312", R"(, "enigmasPrerec": ["notYet"])");
    press("03");
    press("12");
    EXPECT_FALSE(g->minigameOk);
    playToEnd(g);
    t.runFor(0.5f);
    EXPECT_FALSE(solved("boxEnigma"));
}

TEST_F(MusicBoxTest, TheMusicIsSilencedOnceWhenTheBoxOpensAndResumedOnceItIsGone) {
    auto* g = box("0312");
    EXPECT_TRUE(g->musicStop);
    EXPECT_TRUE(music->mute());
    // Unmuted by someone else meanwhile, the box does not silence it again.
    music->setMute(false);
    t.runFor(0.5f);
    EXPECT_FALSE(music->mute());
    music->setMute(true);
    // Cleared so that a true value below can only come from the box's removal.
    MusicSingleton::fadeIn = false;
    eng::destroy(t.find("box"));
    t.frames(1);
    EXPECT_FALSE(music->mute());
    EXPECT_TRUE(MusicSingleton::fadeIn);

    // A box whose wheel never shows touches neither.
    MusicSingleton::fadeIn = false;
    // box() creates both enigma objects again, and leftovers would give two objects of the same
    // name.
    for (const char* old : {"boxEnigma", "journalStep"}) eng::destroy(t.find(old));
    t.frames(1);
    music->setMute(false);
    auto* quiet = box("0312", "", false);
    t.runFor(0.5f);
    EXPECT_FALSE(quiet->musicStop);
    EXPECT_FALSE(music->mute());
    // Muted by hand, so a wrong resume by the departing box would show.
    music->setMute(true);
    eng::destroy(t.find("box"));
    t.frames(2);
    EXPECT_TRUE(music->mute());
    EXPECT_FALSE(MusicSingleton::fadeIn);
}

}  // namespace
