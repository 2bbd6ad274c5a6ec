/*
 * Runs each action class on an object named "lock" and watches the results from outside: the ids
 * spoken, the sound, the lock's own enigma, and a second enigma, "bell", reached through the
 * action's event binding. A table shows which steps of the base action each class keeps; the other
 * tests cover carried objects, zone changes and the ghost's powers. addGhost has to come before
 * `carry` and before the power flags are set, because both go through pointers it fills in. In the
 * table tests, makeLock and clearRoom enclose each case so that solved enigmas do not leak into
 * the next.
 */
#include "game/enigmas/GatedActions.h"

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "game/enigmas/GabrielsWardrobe.h"
#include "game/enigmas/SimpleActions.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"
#include "tests/game/enigmas/SoundPack.h"

namespace {

using enigmatest::FakeMessageBox;

struct GatedTest : enigmatest::EnigmaWorld {
    enigmatest::SoundPack sounds;

    // The object "lock" with a message box, an audio source, the action of
    // `type` with `fields`, and an enigma unless `withEnigma` is false; the
    // object "bell" is solved by the action's event binding and "target"
    // counts the named calls.
    void makeLock(const std::string& type, const std::string& fields, bool withEnigma = true) {
        // `fields` is spliced in after the fixed fields, with a comma only when it is not empty.
        // For example "needVision": true follows the event list as one more field, while an empty
        // string adds nothing and so leaves no trailing comma, which JSON does not allow.
        build(R"({"objects": [
            {"name": "bell", "components": [{"type": "EnigmaComponent"}]},
            {"name": "lock", "components": [{"type": "FakeMessageBox"}, {"type": "AudioSource", "playOnAwake": false},
                {"type": "SpriteRenderer"}, {"type": "Animator"},
                {"type": ")" + type + R"(", "soundPath": "wavonly", "message": "m", "idMessage": "blocked_key",
                 "doit_event": [{"target": "bell", "component": "EnigmaComponent", "method": "activTrigg"}])" +
              (fields.empty() ? "" : ", ") + fields + "}" + (withEnigma ? R"(, {"type": "EnigmaComponent"})" : "") + "]}]}");
        t.frames(1);
    }
    // Looks the action up by its base type, so one accessor serves every class under test.
    ActionComponent* action() { return component<ActionComponent>("lock"); }
    FakeMessageBox* box() { return component<FakeMessageBox>("lock"); }
    // The scene says only "wavonly"; the clip found for it carries the full path, with folder and
    // extension.
    bool playedItsSound() {
        auto* a = component<eng::AudioSource>("lock");
        return a->isPlaying() && a->clip && a->clip->path == "Assets/sounds/wavonly.wav";
    }
    bool said(const std::string& id) {
        const auto& s = box()->said;
        return std::find(s.begin(), s.end(), id) != s.end();
    }
    void clearRoom() {
        // The next room of the same names starts unsolved.
        for (const char* n : {"lock", "bell"}) {
            eng::destroy(t.find(n));
            // The save outlives the destroyed objects, so an id left in it would carry over to the
            // next object of that name.
            save().DeleteEnigma(n);
        }
        t.frames(1);
    }
};

// What each action keeps of the base action: the blocked flag, the sound,
// the action event and the solving of the object's enigma, each class given
// what it needs to act (the right object, a power).
TEST_F(GatedTest, WhatEachActionKeepsOfTheBaseAction) {
    addGhost();
    // "old_key" contains the "key" that the first row requires, and `vision` meets the need of the
    // ActionWithPowerComponent row.
    carry("old_key");
    ghost->vision = true;
    // `honoursBlock` tells whether actionBlocked stops the class. The other flags describe a run
    // that goes through: `event` is read from "bell" and `solves` from "lock".
    struct Row {
        const char* type;
        std::string fields;
        bool honoursBlock, sound, event, solves;
    } rows[] = {
        {"ActionWithObjectComponent", R"("objectNameRequired": "key")", true, true, false, true},
        {"ActionChangeZoneComponent", R"("nextLevel": "01_01_hall", "from": "Left")", false, false, false, true},
        {"ActionWithPowerComponent", R"("needVision": true)", true, true, true, true},
        {"ActionGlowComponent", "", false, false, false, false},
        {"ActionOnOffComponent", "", false, true, true, false},
        {"ActionStartAnimComponent", R"("idTrigger": "go")", false, false, false, false},
        {"GabrielsWardrobe", R"("enigma": "wardrobe_open")", false, false, false, false},
    };
    for (const Row& r : rows) {
        for (bool blocked : {false, true}) {
            SCOPED_TRACE(std::string(r.type) + (blocked ? ", blocked" : ""));
            makeLock(r.type, r.fields);
            action()->actionBlocked = blocked;
            action()->doIt();
            // ActionOnOffComponent ignores the flag, so `acts` is true in both passes and "bell"
            // is solved each time. A blocked ActionWithObjectComponent gives false, and neither
            // enigma is solved.
            const bool acts = !(blocked && r.honoursBlock);
            EXPECT_EQ(said("blocked_key"), blocked && r.honoursBlock);
            EXPECT_EQ(enigma("lock")->trigger, r.solves && acts);
            EXPECT_EQ(enigma("bell")->trigger, r.event && acts);
            // A blocked base action still plays; the object action does not.
            const bool baseBlocked = blocked && std::string(r.type) == "ActionWithPowerComponent";
            // When blocked, ActionWithPowerComponent has `acts` false but `baseBlocked` true, so
            // its sound is expected; for ActionWithObjectComponent both are false, so silence is.
            EXPECT_EQ(playedItsSound(), r.sound && (acts || baseBlocked));
            clearRoom();
        }
    }
}

TEST_F(GatedTest, TheObjectMustBeCarriedAndItsNameContainsTheRequiredPartInTheSameCase) {
    addGhost();
    makeLock("ActionWithObjectComponent", R"("objectNameRequired": "Key", "idMessWrongObject": "wrong",
                                             "idMessagePrecTriggOk": "opened", "idMessageEnigmaOk": "open_already")");
    // Nothing is carried at this first attempt. The second has "rusty_key", which contains "key"
    // but not "Key", so both are refused alike.
    action()->doIt();
    carry("rusty_key");
    action()->doIt();
    EXPECT_EQ(box()->lines, (std::vector<std::pair<std::string, std::string>>{{"m", "wrong"}, {"m", "wrong"}}));
    EXPECT_FALSE(enigma("lock")->trigger);
    EXPECT_FALSE(playedItsSound());
    EXPECT_FALSE(action()->actionDisabled) << "with a refusal to speak the action stays available";

    // The required part may stand anywhere in the name, here in the middle.
    carry("rustyKeyOfTheCellar");
    action()->doIt();
    EXPECT_TRUE(enigma("lock")->trigger);
    EXPECT_TRUE(playedItsSound());
    // The enigma is solved by now, so this use says "open_already" instead of "opened".
    action()->doIt();
    EXPECT_EQ(box()->said, (std::vector<std::string>{"wrong", "wrong", "opened", "open_already"}));
    EXPECT_FALSE(enigma("bell")->trigger) << "no action event";
}

TEST_F(GatedTest, TheRightObjectWithMissingPrerequisitesIgnoredEnigmaOrNoEnigma) {
    addGhost();
    carry("key");
    // The right object alone is not enough. Missing prerequisites give the blocked message with
    // the sound, an ignored enigma gives the same message in silence, and an object with no enigma
    // just says its good-object id.
    struct Case {
        const char* what;
        std::string fields;
        bool withEnigma;
        std::vector<std::string> said;
        bool sound;
    } cases[] = {
        {"prerequisites missing", R"("objectNameRequired": "key", "idMessagePrecTriggOk": "ok")", true, {"blocked_key"}, true},
        {"enigma ignored", R"("objectNameRequired": "key", "ignoreEnigma": true, "idMessagePrecTriggOk": "ok")", true,
         {"blocked_key"}, false},
        {"no enigma", R"("objectNameRequired": "key", "idMessGoodObject": "good")", false, {"good"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeLock("ActionWithObjectComponent", c.fields, c.withEnigma);
        // No enigma called "elsewhere" is built or saved here, so the prerequisite stays unmet.
        if (c.withEnigma && std::string(c.what) == "prerequisites missing")
            enigma("lock")->nomsTriggerPrereq = {"elsewhere"};
        action()->doIt();
        EXPECT_EQ(box()->said, c.said);
        EXPECT_EQ(playedItsSound(), c.sound);
        // Without an EnigmaComponent on the lock, enigma("lock") returns null and must not be
        // dereferenced.
        if (c.withEnigma) EXPECT_FALSE(enigma("lock")->trigger);
        clearRoom();
    }
}

TEST_F(GatedTest, WithoutARefusalTheActionIsGreyedWhileNoMatchingObjectIsCarried) {
    addGhost();
    makeLock("ActionChangeZoneComponent", R"("nextLevel": "01_01_hall", "from": "Left")");
    // Greying follows the carried object from frame to frame, so a frame has to run after each
    // change before actionDisabled is read.
    t.frames(1);
    EXPECT_TRUE(action()->actionDisabled) << "an empty name wants any carried object";
    carry("anything");
    t.frames(1);
    EXPECT_FALSE(action()->actionDisabled);
    possessor->carry(nullptr);
    t.frames(1);
    EXPECT_TRUE(action()->actionDisabled);

    // Greyed or not, the action itself goes: an empty name asks for nothing.
    action()->doIt();
    EXPECT_TRUE(enigma("lock")->trigger);
    // The action's `nextLevel` and `from` fields end up in the game singleton, even though nothing
    // is carried.
    EXPECT_EQ(gs->NextLevelName(), "01_01_hall");
    EXPECT_EQ(gs->_fromPortal, "Left");
}

TEST_F(GatedTest, ChangingZoneWithTheWrongObjectOnlySpeaks) {
    addGhost();
    carry("stone");
    makeLock("ActionChangeZoneComponent", R"("nextLevel": "01_01_hall", "from": "Left", "objectNameRequired": "ladder",
                                             "idMessWrongObject": "no_ladder")");
    action()->doIt();
    EXPECT_EQ(box()->said, (std::vector<std::string>{"no_ladder"}));
    EXPECT_FALSE(enigma("lock")->trigger);
    // The refusal comes before any zone change, so no next level has been set.
    EXPECT_EQ(gs->NextLevelName(), "");
}

TEST_F(GatedTest, APowerActionRunsTheBaseActionWithAnyAcceptedPowerElseRefusesForTheJournal) {
    addGhost();
    // Built once, outside the loop: clearRoom removes only "lock" and "bell", so the journal
    // enigma serves all cases.
    build(R"({"objects": [{"name": "journal_E01", "components": [{"type": "EnigmaComponent"}]}]})");
    // One accepted power is enough, so passer alone satisfies vision or passer. Powers that were
    // not asked for do not count: vision and passer fail where strong is needed, and with no need
    // set even all three are refused.
    struct Case {
        const char* what;
        std::string fields;
        bool vision, passer, strong;
        bool runs;
    } cases[] = {
        {"vision or passer, with passer", R"("needVision": true, "needPasser": true)", false, true, false, true},
        {"vision or passer, with vision", R"("needVision": true, "needPasser": true)", true, false, false, true},
        {"strong, with the others", R"("needStrong": true)", true, true, false, false},
        {"nothing accepted", "", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ghost->vision = c.vision;
        ghost->passer = c.passer;
        ghost->strongSoul = c.strong;
        // The last two cases both refuse. Without this reset the flag left by the first of them
        // would let the second pass even if it never reached the journal.
        enigma("journal_E01")->trigger = false;
        makeLock("ActionWithPowerComponent", c.fields + (c.fields.empty() ? "" : ", ") + R"("messageNoPower": "too_weak")");
        // Set again in each case because makeLock creates a new action component.
        component<ActionWithPowerComponent>("lock")->journalEnigmaNoPower = enigma("journal_E01");
        action()->doIt();
        EXPECT_EQ(enigma("lock")->trigger, c.runs);
        EXPECT_EQ(enigma("bell")->trigger, c.runs);
        // The journal enigma is solved exactly when the action is refused.
        EXPECT_EQ(enigma("journal_E01")->trigger, !c.runs);
        EXPECT_EQ(box()->said, c.runs ? std::vector<std::string>{} : std::vector<std::string>{"too_weak"});
        clearRoom();
    }
}

}  // namespace
