// The mini-game controls: toggles, piano keys and rotation buttons reporting
// to a recording game.
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/scene/Registry.h"
#include "game/minigames/ButtonComponent.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

// Writes down every name its buttons report.
struct RecordingGame : eng::Component {
    // Kept in order of arrival and with repeats, so a test can check how often a press was
    // reported as well as by whom.
    std::vector<std::string> heard;
    void checkCode(const std::string& name) { heard.push_back(name); }
};

}  // namespace

// The scene text names the component and its function as strings; this registration ties both to
// the struct, which lets a button call checkCode without knowing the type.
VELMOR_COMPONENT(RecordingGame, "RecordingGame", "Component") { c.method("checkCode", &RecordingGame::checkCode); }

namespace {

class ButtonTest : public minigametest::MiniGameWorld {
protected:
    void SetUp() override {
        MiniGameWorld::SetUp();
    }
    // A button "b" of class `cls` with `fields`, reporting to the recorder.
    template <typename T>
    T* button(const std::string& cls, const std::string& fields = "", const std::string& extraComponents = "") {
        // The pieces are pasted in as raw JSON, so their commas matter: extraComponents must end
        // with a comma because the button follows it, while fields must not begin with one because
        // it is added here.
        const std::string json = R"({"objects": [{"name": "recorder", "components": [{"type": "RecordingGame"}]},
            {"name": "b", "components": [{"type": "SpriteRenderer"},)" +
                                 extraComponents + R"({"type": ")" + cls +
                                 R"(", "controller": "recorder", "function": "checkCode")" +
                                 (fields.empty() ? "" : ", " + fields) + "}]}]}";
        EXPECT_EQ(t.load(json), 0) << json;
        t.frames(1);
        recorder = t.find("recorder")->getComponent<RecordingGame>();
        // T has to be the C++ class that cls names, since the lookup goes by T and the scene is
        // built from the string.
        return t.find("b")->getComponent<T>();
    }
    // Raises the cursor's event directly, without input devices or a hit test, so a press costs no
    // frame and no game time.
    void tapB() { CursorScript::OnObjectPointerDownEvent(t.find("b")); }
    std::shared_ptr<eng::Sprite> sprite() { return t.find("b")->getComponent<eng::SpriteRenderer>()->sprite; }

    RecordingGame* recorder = nullptr;
};

constexpr const char* kOn = R"({"bundle": "common", "path": "Assets/Sprites/minigame/key_1_on.png"})";
constexpr const char* kOff = R"({"bundle": "common", "path": "Assets/Sprites/minigame/key_1_off.png"})";

TEST_F(ButtonTest, AToggleReportsEveryPressAndEndsOffAfterTwo) {
    auto* b = button<ButtonComponent>("ButtonComponent", std::string(R"("spriteOn": )") + kOn + R"(, "spriteOff": )" + kOff);
    tapB();
    EXPECT_TRUE(b->isOn);
    EXPECT_EQ(sprite()->name, "key_1_on");
    // The event reaches the button with another object as its target; the button must compare it
    // with its own, or the toggle and the count below would be off by one.
    CursorScript::OnObjectPointerDownEvent(t.find("recorder"));  // someone else's press
    tapB();
    EXPECT_FALSE(b->isOn);
    EXPECT_EQ(sprite()->name, "key_1_off");
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"b", "b"}));

    // Two presses are needed here: the first turns the button on, the second turns it off and so
    // asks for the missing sprite.
    b->spriteOff = nullptr;
    tapB();
    tapB();
    EXPECT_EQ(sprite(), nullptr);  // no off sprite: none shown
    b->disableButton = true;
    tapB();
    // Two presses before the sprite was removed and two after it make four; the disabled one adds
    // nothing.
    EXPECT_EQ(recorder->heard.size(), 4u);
}

TEST_F(ButtonTest, WithItsMessageTheGameHearsOfThePressOnlyOnceTheBoxIsClosed) {
    button<ButtonComponent>("ButtonComponent", R"("displayMessage": true)",
                            R"({"type": "MessageBoxComponent", "idMessage": "01_01_hall_LookKeypad"},)");
    tapB();
    t.frames(2);
    EXPECT_EQ(bubbles(), 1);
    // The press has opened the box, but the report is held back while it is up.
    EXPECT_TRUE(recorder->heard.empty());
    closeBoxes();
    EXPECT_EQ(recorder->heard, std::vector<std::string>{"b"});
}

TEST_F(ButtonTest, APianoKeyIsReleasedAfterAFifthOfASecondAndSoundsAtMostFifteenNotes) {
    // A clip longer than the sixteen presses, so no note ends meanwhile.
    auto* k = button<ButtonPianoComponent>(
        "ButtonPianoComponent", "",
        R"({"type": "InstantiateAudioSource", "clip": {"bundle": "sounds", "path": "Assets/sounds/Sounds FX/Global Others/Atmospheric/Blackwood - Inside ambiance.wav"}},)");
    ASSERT_EQ(k->sources.size(), 15u);
    auto playing = [&] {
        return std::count_if(k->sources.begin(), k->sources.end(), [](const auto& s) { return s->isPlaying(); });
    };
    tapB();
    t.runFor(0.1f);
    tapB();  // within 0.2 s: ignored entirely
    EXPECT_EQ(recorder->heard.size(), 1u);
    EXPECT_EQ(playing(), 1);
    // Press i + 1 in total: at i = 1 two notes sound, at i = 14 all fifteen sources are busy, and
    // at i = 15 the count stays at 15 because no source is free.
    for (int i = 1; i < 16; ++i) {
        t.runFor(0.25f);
        EXPECT_FALSE(k->isOn) << i;
        tapB();
        EXPECT_EQ(playing(), std::min(i + 1, 15)) << i;
    }
    EXPECT_EQ(recorder->heard.size(), 16u);  // the sixteenth is reported, not sounded
    EXPECT_FLOAT_EQ(k->sources[0]->volume, k->original->volume);
}

TEST_F(ButtonTest, RotationButtonsTurnAndReportOnEveryPressButAdvanceOncePerFifthOfASecond) {
    auto* r = button<RotationButtonComponent>(
        "RotationButtonComponent", R"("rotations": [0, 90, 180, 270], "rotateSprite": true, "degree": 90)");
    eng::GameObject* dial = t.world.createObject("dial");
    r->ObjectToRotate = dial;
    // No time passes between these two presses, so both turn the dial and report, but only the
    // first moves the index, from 0 to 1.
    tapB();
    tapB();
    EXPECT_EQ(r->idxRotation, 1);
    EXPECT_EQ(recorder->heard.size(), 2u);
    EXPECT_NEAR(dial->transform()->eulerAngles().z, 180.f, 1e-3f);
    // Each wait exceeds 0.2 s, so the index goes 1, 2, 3 and then wraps to 0 after the last of the
    // four rotations.
    for (int i = 0; i < 3; ++i) {
        t.runFor(0.25f);
        tapB();
    }
    EXPECT_EQ(r->idxRotation, 0);  // four accepted presses come back round
    t.frames(1);
    // Five turns of -90 make -450 degrees, which is 270 once brought into 0 to 360. The earlier
    // check at 180 could not tell the two directions apart.
    EXPECT_NEAR(dial->transform()->eulerAngles().z, 270.f, 1e-3f);  // five quarter turns clockwise
}

}  // namespace
