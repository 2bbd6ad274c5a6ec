// Codes entered by acting on objects: the fragments arrive as the scene's
// bound calls would bring them (by method name on the code object), with
// the demo pack's tick, win and fail sounds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/SceneLoader.h"
#include "game/minigames/CodeObjectComponent.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

using minigametest::MiniGameWorld;

constexpr const char* kEnigma = "05_13_R-ruines_E02";
constexpr const char* kWrong = "05_13_R-ruines_E03";
constexpr const char* kSounds = R"("pathSongWin": "Sounds FX/minigame/code_win",
    "pathSongFail": "Sounds FX/minigame/code_fail", "pathSongTimer": "Sounds FX/minigame/code_tick")";

class CodeObjectTest : public MiniGameWorld {
protected:
    void SetUp() override {
        MiniGameWorld::SetUp();
        t.world.addSystem(&audio);
    }
    void TearDown() override {
        t.world.removeSystem(&audio);
        MiniGameWorld::TearDown();
    }
    // The room: the code's enigma object, the consequence enigma, and a code
    // object "fragments" of `type` with `fields`.
    std::string room(const std::string& type, const std::string& fields) const {
        return R"({"objects": [
            {"name": ")" + std::string(kEnigma) + R"(", "tag": "Enigma", "components": [{"type": "EnigmaComponent"}]},
            {"name": ")" + std::string(kWrong) + R"(", "tag": "Enigma", "components": [{"type": "EnigmaComponent"}]},
            {"name": "fragments", "components": [{"type": "AudioSource", "playOnAwake": false},
               {"type": "MessageBoxComponent"},
               {"type": ")" + type + R"(", "finalCode": "ABC", "enigmaName": ")" + kEnigma + "\", " + fields +
               "}]}]}";
    }
    template <typename T>
    T* build(const std::string& type, const std::string& fields) {
        EXPECT_EQ(t.load(room(type, fields)), 0);
        t.frames(1);
        eng::GameObject* go = t.find("fragments");
        return go ? go->getComponent<T>() : nullptr;
    }
    // Hands fragments in as the scene's bindings do: by name on the room's
    // own code object.
    void give(eng::GameObject* codeObject, const std::string& method, const std::string& fragments) {
        for (char f : fragments) {
            codeObject->sendMessage(method, std::string(1, f));
            t.frames(1);
        }
    }
    // Replaces the room (objects kept across loads stay).
    void enterRoom(const std::string& name, const std::string& json) {
        nlohmann::json doc;
        std::string err;
        ASSERT_TRUE(eng::parseSceneJson(json, name + ".scene", doc, err, false)) << err;
        t.world.requestSceneChange(eng::SceneInfo{0, name, ""}, [doc](eng::World& w, const eng::SceneInfo& s) {
            return eng::buildScene(w, doc, s.name + ".scene") == 0;
        });
        t.frames(1);
    }
    static std::string clipOf(const CodeObjectComponent* c) {
        const eng::AudioSource* s = c->audioSource.get();
        return s && s->clip && s->isPlaying() ? s->clip->name : std::string("-");
    }
    // Takes the room's objects away and forgets both enigmas.
    void clearRoom() {
        for (const char* name : {"fragments", kEnigma, kWrong})
            if (eng::GameObject* go = t.find(name)) eng::destroy(go);
        t.frames(1);
        level->GameDataManager()->DeleteEnigma(kEnigma);
        level->GameDataManager()->DeleteEnigma(kWrong);
    }
    int codeObjects() const { return int(t.world.findObjectsOfType<CodeObjectComponent>().size()); }

    // Sources run their clips' time only under the audio step.
    eng::AudioSystem audio;
};

TEST_F(CodeObjectTest, RuinFragmentsSwitchInAndOut) {
    struct Case {
        const char* fragments;
        const char* entry;
        bool solves;
    };
    for (const Case& c : {Case{"ABC", "ABC", true}, Case{"ABBC", "AC", false}, Case{"ABBCB", "ACB", false}}) {
        auto* code = build<CodeObjectRuinComponent>("CodeObjectRuinComponent", R"("currentCode": "")");
        ASSERT_NE(code, nullptr);
        give(code->gameObject(), "updateCode", c.fragments);
        EXPECT_EQ(code->currentCode, c.entry) << c.fragments;
        EXPECT_EQ(solved(kEnigma), c.solves) << c.fragments;
        clearRoom();
    }
}

TEST_F(CodeObjectTest, AnOrderedEntryRestartsFromAWrongFragmentAndTicksUntilTheWin) {
    auto* code = build<CodeObjectComponent>(
        "CodeObjectComponent", std::string(R"("countdown": 30, "enigmaToEnableIfWrong": ")") + kWrong + "\", " + kSounds);
    ASSERT_NE(code, nullptr);
    EXPECT_FALSE(code->isCountdownStart);
    give(code->gameObject(), "updateCode", "A");
    EXPECT_TRUE(code->isCountdownStart);
    EXPECT_EQ(clipOf(code), "code_tick");
    EXPECT_TRUE(code->audioSource->loop);
    give(code->gameObject(), "updateCode", "X");
    EXPECT_EQ(code->currentCode, "X");
    EXPECT_TRUE(solved(kWrong));
    give(code->gameObject(), "updateCode", "AB");
    EXPECT_EQ(code->currentCode, "AB");
    t.runFor(2.5f);
    EXPECT_EQ(clipOf(code), "code_tick");  // looped past its one second
    EXPECT_GT(code->timer, 2.f);
    give(code->gameObject(), "updateCode", "C");
    EXPECT_TRUE(solved(kEnigma));
    EXPECT_FALSE(code->isCountdownStart);
    EXPECT_EQ(clipOf(code), "code_win");
    EXPECT_TRUE(t.find("fragments"));
    t.runFor(1.2f);  // the win sound has ended
    EXPECT_FALSE(t.find("fragments"));
}

TEST_F(CodeObjectTest, AFullLengthWrongEntryFailsAtTheNextFrameOrAtOnceWhenNotTimed) {
    struct Case {
        bool timed;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        auto* code = build<CodeObjectComponent>(
            "CodeObjectComponent", std::string(R"("countdown": 30, "oneCodePerTry": true, "isTimed": )") +
                                       (c.timed ? "true" : "false") + ", " + kSounds);
        code->gameObject()->sendMessage("updateCode", std::string("A"));
        code->gameObject()->sendMessage("updateCode", std::string("X"));
        code->gameObject()->sendMessage("updateCode", std::string("C"));
        // The timed attempt runs out in the next frame; the other has no
        // countdown to do it and is emptied at once.
        EXPECT_EQ(code->currentCode, c.timed ? "AXC" : "") << c.timed;
        t.frames(1);
        EXPECT_EQ(code->currentCode, "") << c.timed;
        EXPECT_FALSE(code->isCountdownStart);
        EXPECT_EQ(clipOf(code), c.timed ? "code_fail" : "-") << c.timed;
        // Either way a fresh try can still solve it.
        give(code->gameObject(), "updateCode", "ABC");
        EXPECT_TRUE(solved(kEnigma)) << c.timed;
        t.runFor(1.2f);
        clearRoom();
    }
}

TEST_F(CodeObjectTest, AnUnorderedEntryWantsEveryFragmentOnce) {
    auto* code = build<CodeObjectComponent>(
        "CodeObjectComponent", std::string(R"("countdown": 30, "codeWithoutOrder": ["A", "B", "C"],
            "displayMessIfWrong": true, "idMessageWrong": "01_01_hall_PianoAfter", )") + kSounds);
    give(code->gameObject(), "updateCodeWithoutOrder", "CAA");
    EXPECT_EQ(code->currentCode, "");
    EXPECT_EQ(bubbles(), 1);
    EXPECT_FALSE(solved(kEnigma));
    // The wrong entry ends the running countdown: its time-out comes at once.
    EXPECT_FALSE(code->isCountdownStart);
    EXPECT_EQ(clipOf(code), "code_fail");
    closeBoxes();
    give(code->gameObject(), "updateCodeWithoutOrder", "CAB");
    EXPECT_TRUE(solved(kEnigma));
    EXPECT_EQ(clipOf(code), "code_win");
}

TEST_F(CodeObjectTest, ATimedAttemptGoesOnAcrossRoomsAndItsRoomsCopyHandsItTheFragments) {
    const std::string fields = std::string(R"("countdown": 3, "enigmaToEnableIfWrongName": ")") + kWrong + "\", " + kSounds;
    auto* code = build<CodeObjectComponent>("CodeObjectComponent", fields);
    give(code->gameObject(), "updateCode", "AB");
    enterRoom("02_11_caverne-cachee", R"({"objects": [{"name": "cave"}]})");
    ASSERT_EQ(codeObjects(), 1);
    EXPECT_TRUE(code->isCountdownStart);
    EXPECT_EQ(clipOf(code), "code_tick");
    // Its time-out in a room without the consequence enigma: the saved game
    // takes the id.
    t.runFor(3.f);
    EXPECT_FALSE(code->isCountdownStart);
    EXPECT_EQ(code->currentCode, "");
    EXPECT_TRUE(solved(kWrong));
    EXPECT_FALSE(solved(kEnigma));
    level->GameDataManager()->DeleteEnigma(kWrong);

    // Back in its room, the room's own copy stands aside; the fragments its
    // room's bindings give it reach the kept one.
    ASSERT_EQ(t.load(room("CodeObjectComponent", fields)), 0);
    t.frames(1);
    ASSERT_EQ(codeObjects(), 2);
    CodeObjectComponent* roomCopy = nullptr;
    for (auto* c : t.world.findObjectsOfType<CodeObjectComponent>())
        if (c != code) roomCopy = c;
    ASSERT_NE(roomCopy, nullptr);
    EXPECT_TRUE(roomCopy->standsAside());
    give(roomCopy->gameObject(), "updateCode", "A");
    EXPECT_EQ(code->currentCode, "A");
    EXPECT_EQ(roomCopy->currentCode, "");
    EXPECT_TRUE(code->isCountdownStart);
    // A time-out in its own room solves the consequence enigma's object.
    t.runFor(3.f);
    EXPECT_TRUE(solved(kWrong));
    give(roomCopy->gameObject(), "updateCode", "ABC");
    EXPECT_TRUE(solved(kEnigma));
    t.runFor(1.2f);
    EXPECT_EQ(codeObjects(), 0);

    // A solved room has no code object.
    enterRoom("05_13_R-ruines", room("CodeObjectComponent", fields));
    t.frames(1);
    EXPECT_EQ(codeObjects(), 0);
}

}  // namespace
