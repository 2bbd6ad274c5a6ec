/*
 * Runs the base action on a table built from JSON and checks what one use of it does, and in what
 * order. A single doIt() starts the sound, sets the animator's flag, raises the event, speaks and
 * then solves the table's enigma. The results are read from the fake message box, the audio
 * source, the animator and the two enigmas, where "bell" shows that the event arrived. The world
 * and the save outlive a table row, so a test that rebuilds the table has to clear both.
 */
#include "game/enigmas/ActionComponent.h"

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"
#include "tests/game/enigmas/SoundPack.h"

namespace {

using enigmatest::FakeMessageBox;

// One state and no transitions: the flag "used" is there to be set and read, and moves nothing.
constexpr const char* kController = R"({"parameters": [{"name": "used", "type": "bool"}],
    "layers": [{"name": "Base", "defaultState": "idle", "states": [{"name": "idle"}]}]})";

struct ActionTest : enigmatest::EnigmaWorld {
    enigmatest::SoundPack sounds;

    // The object "table" with a message box, an audio source, an animator,
    // an action with `actionFields` and, unless `enigmaFields` is null, an
    // enigma; and a second enigma "bell" the scene's event binding solves.
    void makeTable(const std::string& actionFields, const char* enigmaFields = "") {
        // The fields are pasted into the JSON as text, so a comma is added only when there are
        // some. For the enigma, null leaves the component out, an empty text adds a plain one, and
        // other text adds one with those fields.
        std::string components = R"({"type": "FakeMessageBox"}, {"type": "AudioSource", "playOnAwake": false},
            {"type": "Animator"}, {"type": "ActionComponent", "doit_event": [{"target": "bell", "component": "EnigmaComponent",
             "method": "activTrigg"}])" + std::string(actionFields.empty() ? "" : ", ") + actionFields + "}";
        if (enigmaFields) components += std::string(R"(, {"type": "EnigmaComponent")") + (*enigmaFields ? ", " : "") + enigmaFields + "}";
        build(R"({"objects": [{"name": "bell", "components": [{"type": "EnigmaComponent"}]},
                              {"name": "table", "components": [)" + components + "]}]}");
        std::string err;
        // The JSON makes a bare animator, so the controller that declares "used" is set here,
        // before the first frame.
        animator()->setController(eng::AnimatorController::fromText(kController, "t.controller", err));
        t.frames(1);
    }
    // These look the table up by name on each call, so they find the new one after a rebuild.
    ActionComponent* action() { return component<ActionComponent>("table"); }
    FakeMessageBox* box() { return component<FakeMessageBox>("table"); }
    eng::AudioSource* audio() { return component<eng::AudioSource>("table"); }
    eng::Animator* animator() { return component<eng::Animator>("table"); }
    bool eventRaised() { return enigma("bell")->trigger; }
};

TEST_F(ActionTest, TheBaseActionPlaysSetsRaisesSpeaksThenSolvesInThatOrder) {
    makeTable(R"("soundPath": "wavonly", "isAnim": true, "triggerAnim": "used", "idMessagePrecTriggOk": "table_ok")");
    std::vector<std::string> order;
    // Runs inside doIt() when the event is raised, so it sees the state at that moment: sound
    // playing and flag set, but nothing said yet.
    action()->doit_event.addListener([&] {
        order.push_back("event");
        EXPECT_TRUE(audio()->isPlaying());
        EXPECT_TRUE(animator()->getBool("used"));
        EXPECT_TRUE(box()->said.empty());
    });
    box()->onSpeak = [&](const std::string& id) {
        order.push_back("say " + id);
        EXPECT_FALSE(enigma("table")->trigger) << "spoken before solving";
    };
    action()->doIt();
    order.push_back(enigma("table")->trigger ? "solved" : "unsolved");
    EXPECT_EQ(order, (std::vector<std::string>{"event", "say table_ok", "solved"}));
    EXPECT_TRUE(eventRaised()) << "the scene's binding ran through the registry";
    // The bell comes first because the event solves it before the action solves its own enigma.
    EXPECT_EQ(heard, (std::vector<std::string>{"bell", "table"}));
}

// A blocked action still plays its sound and gives its refusal, but sets no flag and raises no
// event. Missing prerequisites hold back only the solving; the event is raised all the same. A
// solved enigma speaks only if it has a message for that state, and without an enigma
// `displayMessage` decides.
TEST_F(ActionTest, WhatTheBaseActionSaysAndDoesByTheStateOfItsEnigma) {
    struct Case {
        const char* what;
        std::string action;
        const char* enigma;  // null: no enigma
        std::vector<std::pair<std::string, std::string>> said;
        bool event, solved;
    } cases[] = {
        {"blocked", R"("actionBlocked": true, "message": "m", "idMessage": "locked", "isAnim": true, "triggerAnim": "used")", "",
         {{"m", "locked"}}, false, false},
        {"prerequisites missing", R"("message": "m", "idMessage": "not_yet", "idMessagePrecTriggOk": "ok")",
         R"("nomsTriggerPrereq": ["elsewhere"])", {{"m", "not_yet"}}, true, false},
        {"already solved, nothing to say", R"("idMessage": "not_yet", "idMessagePrecTriggOk": "ok")", R"("trigger": true)", {},
         true, true},
        {"already solved", R"("idMessageEnigmaOk": "done")", R"("trigger": true)", {{"", "done"}}, true, true},
        {"no enigma", R"("displayMessage": true, "idMessagePrecTriggOk": "ok")", nullptr, {{"", "ok"}}, true, false},
        {"no enigma, quiet", R"("idMessagePrecTriggOk": "ok")", nullptr, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable(R"("soundPath": "wavonly", )" + c.action, c.enigma);
        action()->doIt();
        // Compares the whole list, so an extra message fails as well as a missing one.
        EXPECT_EQ(box()->lines, c.said);
        EXPECT_TRUE(audio()->isPlaying()) << "every use plays the sound";
        EXPECT_EQ(eventRaised(), c.event);
        EXPECT_FALSE(animator()->getBool("used"));
        if (EnigmaComponent* e = enigma("table")) EXPECT_EQ(e->trigger, c.solved);
        // The next row builds objects with the same names, so both go, along with their entries in
        // the save. The frame after the loop lets the destruction take effect.
        for (const char* n : {"table", "bell"}) {
            eng::destroy(t.find(n));
            save().DeleteEnigma(n);
        }
        t.frames(1);
    }
}

TEST_F(ActionTest, WithoutAMessageBoxTheActionStillSolves) {
    // This object has no audio source or animator either, and its message has nowhere to go;
    // solving must not depend on them.
    build(R"({"objects": [{"name": "mute", "components": [{"type": "ActionComponent", "idMessagePrecTriggOk": "ok"},
                                                        {"type": "EnigmaComponent"}]}]})");
    component<ActionComponent>("mute")->doIt();
    EXPECT_TRUE(enigma("mute")->trigger);
}

TEST_F(ActionTest, TheSoundIsTheWavElseTheMp3AndAMissingOnePlaysNothing) {
    struct Case {
        const char* name;
        const char* path;  // null: nothing plays
    } cases[] = {{"both", "Assets/sounds/both.wav"}, {"mp3only", "Assets/sounds/mp3only.mp3"}, {"gone", nullptr}};
    makeTable("", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stopped first, so that a sound still playing from the row before cannot pass for this
        // one.
        audio()->stop();
        action()->soundPath = c.name;
        // Set on purpose, to show that each use turns it off, even when no sound is found.
        audio()->loop = true;
        action()->doIt();
        EXPECT_FALSE(audio()->loop);
        if (c.path) {
            ASSERT_TRUE(audio()->clip);
            EXPECT_EQ(audio()->clip->path, c.path);
            EXPECT_TRUE(audio()->isPlaying());
        } else {
            // The row before left the .mp3 in the source, so a missing sound must also clear the
            // old clip.
            EXPECT_FALSE(audio()->clip);
            EXPECT_FALSE(audio()->isPlaying());
        }
    }
    EXPECT_TRUE(eventRaised()) << "the action ran without its sound";
    EXPECT_FALSE(t.log.contains("both.mp3")) << "the .wav was enough";
}

TEST_F(ActionTest, TheBaseStepFreesTheActionOnceThePrerequisitesAreMetAndNeverGreysIt) {
    // No object is called "key"; the prerequisite is met through the save alone.
    makeTable(R"("isEnigmaEnableAction": true, "actionDisabled": true)", R"("nomsTriggerPrereq": ["key"])");
    t.frames(2);
    EXPECT_TRUE(action()->actionDisabled);
    save().UpdateEnigma("key");
    t.frames(1);
    EXPECT_FALSE(action()->actionDisabled);
    // The prerequisite is unmet again, yet the frames that follow must not disable the action.
    save().DeleteEnigma("key");
    action()->actionDisabled = false;
    t.frames(2);
    EXPECT_FALSE(action()->actionDisabled) << "the step only ever clears it";
}

}  // namespace
