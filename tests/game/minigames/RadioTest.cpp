// The radio and the pendulum, built in the test's room: the game root
// "miniGameRadio" with its message, a knob with its four sector points one
// unit around it, a needle between two borders, the station zone, and the
// sources of the static and the voice.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "game/core/SaveDataHandler.h"
#include "game/minigames/MiniGameRadio.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

class RadioTest : public minigametest::MiniGameWorld {
protected:
    // The needle starts at x = `needleX`; the station is at x = 2.
    MiniGameRadio* radio(float needleX, float sound = 0.8f) {
        SaveDataHandler::Instance()->gs.sound(sound);
        const std::string json = R"({"objects": [
            {"name": "radioEnigma", "components": [{"type": "EnigmaComponent"}]},
            {"name": "miniGameRadio", "tag": "MiniGame", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 1]},
              {"type": "MessageBoxComponent", "idMessage": "01_01_hall_KeypadOk"},
              {"type": "MiniGameRadio", "enigmaName": "radioEnigma", "button": "miniGameRadio/knob",
               "pointer": "miniGameRadio/needle", "correctZone": "miniGameRadio/zone",
               "noiseObject": "miniGameRadio/noise", "voiceObject": "miniGameRadio/voice"}],
             "children": [
               {"name": "knob", "position": [0, -3, 0], "components": [{"type": "potarComponent",
                 "sectors": [[1, 0, 0], [0, -1, 0], [-1, 0, 0], [0, 1, 0]], "pointer": "miniGameRadio/needle",
                 "borderMin": "miniGameRadio/min", "borderMax": "miniGameRadio/max"}]},
               {"name": "needle", "position": [)" +
                                 std::to_string(needleX) + R"(, 0, 0], "components": [{"type": "Rigidbody2D", "bodyType": 1},
                 {"type": "BoxCollider2D", "isTrigger": true, "size": [0.05, 1]}, {"type": "pointerComponent"}]},
               {"name": "zone", "tag": "MiniGameLocation", "position": [2, 0, 0],
                "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [0.2, 1]}]},
               {"name": "min", "position": [-3, 0, 0]},
               {"name": "max", "position": [3, 0, 0]},
               {"name": "noise", "components": [{"type": "AudioSource", "loop": true, "volume": 0.3}]},
               {"name": "voice", "components": [{"type": "AudioSource", "loop": true}]}]}]})";
        EXPECT_EQ(t.load(json), 0) << json;
        t.frames(2);
        return t.find("miniGameRadio")->getComponent<MiniGameRadio>();
    }
    eng::GameObject* child(const std::string& n) { return t.find("miniGameRadio")->transform()->find(n)->gameObject(); }
    float needleX() { return child("needle")->transform()->position().x; }
    void needleAt(float x) { child("needle")->transform()->setPosition({x, 0, 0}); }
    float noise() { return child("noise")->getComponent<eng::AudioSource>()->volume; }
    float voice() { return child("voice")->getComponent<eng::AudioSource>()->volume; }
};

TEST_F(RadioTest, DraggingRoundTheKnobInItsSenseMovesTheNeedleAndAgainstItNothing) {
    radio(-1);
    auto* knob = child("knob")->getComponent<potarComponent>();
    // Positions around the knob, which is at (0, -3).
    auto at = [](float x, float y) { return eng::Vec3{x, y - 3, 0}; };
    struct Case {
        eng::Vec3 from, to;
        int sense;
    };
    for (const Case& c : {
             Case{at(0.8f, -0.4f), at(0.6f, -0.6f), 1},    // lower right, towards the bottom
             Case{at(0.6f, -0.6f), at(0.8f, -0.4f), -1},   // and back
             Case{at(-0.2f, -0.8f), at(-0.4f, -0.6f), 1},  // lower left, towards the left
             Case{at(-0.6f, 0.2f), at(-0.4f, 0.4f), 1},    // upper left, towards the top
             Case{at(0.4f, 0.6f), at(0.6f, 0.4f), 1},      // upper right, towards the right
             Case{at(0.4f, 0.6f), at(0.2f, 0.8f), -1},
             Case{at(0.6f, -0.6f), at(0.8f, -0.8f), 0},    // lower right, across the sense
             Case{at(0.6f, -0.6f), at(0.4f, -0.6f), 0},    // one coordinate only
             Case{at(2, 0.2f), at(1.8f, 0), 0},            // outside the quarters
         }) {
        knob->lastMousePosition = c.from;
        EXPECT_EQ(knob->senseOf(c.to), c.sense) << c.to.x << "," << c.to.y;
    }
    knob->lastMousePosition = at(0.8f, -0.4f);
    knob->drag(at(0.6f, -0.6f));
    EXPECT_NEAR(needleX(), -1 + 2 * 0.02f, 1e-4f);
    EXPECT_LT(knob->transform()->eulerAngles().z, 360.f);
    EXPECT_GT(knob->transform()->eulerAngles().z, 300.f);  // clockwise
    EXPECT_EQ(knob->lastMousePosition, at(0.6f, -0.6f));
    knob->drag(at(0.8f, -0.8f));  // across the sense
    EXPECT_NEAR(needleX(), -1 + 2 * 0.02f, 1e-4f);
    for (int i = 0; i < 200; ++i) knob->movePointer(1);
    EXPECT_GE(needleX(), 3.f);
    EXPECT_LT(needleX(), 3.f + 2 * 0.02f + 1e-4f);  // one step past the border at most
    for (int i = 0; i < 400; ++i) knob->movePointer(0);
    EXPECT_LE(needleX(), -3.f);
    EXPECT_GT(needleX(), -3.f - 2 * 0.02f - 1e-4f);
    knob->blockButton = true;
    knob->lastMousePosition = {0.8f, -2.6f, 0};
    CursorScript::OnObjectPointerDragEvent(child("knob"));
    EXPECT_EQ(knob->lastMousePosition, (eng::Vec3{0.8f, -2.6f, 0}));  // a blocked knob hears nothing
}

TEST_F(RadioTest, TheStaticAndTheVoiceMixByTheNeedlesDistanceWhileThePointerIsHeld) {
    auto* g = radio(1.75f);
    EXPECT_FLOAT_EQ(g->maxVolume, 0.8f);
    EXPECT_NEAR(voice(), 0.8f * 0.75f, 1e-5f);  // set at start
    EXPECT_FLOAT_EQ(noise(), 0.3f);             // the template's
    struct Case {
        float x;
        float noise, voice;
    };
    for (const Case& c : {Case{1.75f, 0.2f, 0.6f}, Case{1, 0.8f, 0}, Case{-2, 0.8f, 0}}) {
        needleAt(c.x);
        press();
        t.frames(1);
        EXPECT_FALSE(g->isOk);
        EXPECT_NEAR(noise(), c.noise, 1e-5f) << c.x;
        EXPECT_NEAR(voice(), c.voice, 1e-5f) << c.x;
        release();
    }
    needleAt(1.75f);
    t.frames(1);
    EXPECT_NEAR(noise(), 0.8f, 1e-5f);  // released: the mix stays where it was

    // Unset, the effects setting becomes the ambience's default.
    for (const char* old : {"miniGameRadio", "radioEnigma"}) eng::destroy(t.find(old));
    t.frames(1);
    auto* quiet = radio(1.75f, -1);
    EXPECT_FLOAT_EQ(quiet->maxVolume, 0.01f);
    EXPECT_FLOAT_EQ(SaveDataHandler::Instance()->gs.sound(), 0.01f);
}

TEST_F(RadioTest, HoldingTheNeedleOnTheStationForASecondWinsAndAReleasePausesTheHold) {
    auto* g = radio(2);
    t.frames(2);
    EXPECT_TRUE(g->isOk);  // the needle's trigger told the game
    press();
    t.runFor(0.6f);
    const float held = g->timer;
    EXPECT_NEAR(held, 0.6f, 0.03f);
    release();
    t.runFor(1);
    EXPECT_FLOAT_EQ(g->timer, held);  // paused
    press();
    t.runFor(0.3f);
    EXPECT_FALSE(solved("radioEnigma"));
    t.runFor(0.2f);
    EXPECT_TRUE(solved("radioEnigma"));
    EXPECT_TRUE(child("knob")->getComponent<potarComponent>()->blockButton);
    EXPECT_FLOAT_EQ(noise(), 0);
    EXPECT_FLOAT_EQ(voice(), 0.8f);
    EXPECT_EQ(bubbles(), 1);
    EXPECT_TRUE(g->messageDisplayed);
    EXPECT_FALSE(g->fadeOut);  // not while the message is open
    release();
    closeBoxes();
    EXPECT_EQ(bubbles(), 0);
    press();
    t.frames(1);
    EXPECT_TRUE(g->fadeOut);
    EXPECT_EQ(bubbles(), 0);  // the message is said once
}

TEST_F(RadioTest, OutsideTheZoneAHoldStartsAgainFromNothing) {
    auto* g = radio(2);
    t.frames(2);
    press();
    t.runFor(0.5f);
    EXPECT_GT(g->timer, 0.4f);
    needleAt(-1);
    t.frames(3);
    EXPECT_FALSE(g->isOk);
    EXPECT_FLOAT_EQ(g->timer, 0);
    release();
}

TEST_F(RadioTest, ThePendulumSwingsOverAGoodPlaceAndHangsStraightAwayFromIt) {
    const std::string json = R"({"objects": [
        {"name": "place", "position": [1, 1, 0]},
        {"name": "pendulum", "position": [1, 1.2, 0], "components": [{"type": "penduleComponent", "goodPlaces": ["place"]}],
         "children": [{"name": "bob"}]}]})";
    ASSERT_EQ(t.load(json), 0);
    eng::Transform* bob = t.find("pendulum")->transform()->find("bob");
    auto angle = [&] {
        float z = bob->localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    };
    // A step a frame one way, then the other every fifth of a second.
    std::vector<float> angles;
    for (int i = 0; i < 50; ++i) {
        t.frames(1);
        angles.push_back(angle());
    }
    EXPECT_GT(angles[0], 0.f);
    int turns = 0;
    for (size_t i = 2; i < angles.size(); ++i)
        if ((angles[i] - angles[i - 1]) * (angles[i - 1] - angles[i - 2]) < 0) ++turns;
    EXPECT_GE(turns, 4);
    EXPECT_LE(turns, 5);
    EXPECT_LE(*std::max_element(angles.begin(), angles.end()), 0.25f * 12 + 1e-3f);  // a fifth of a second's steps
    t.find("place")->transform()->setPosition({4, 1, 0});
    t.frames(1);
    EXPECT_EQ(angle(), 0.f);
}

}  // namespace
