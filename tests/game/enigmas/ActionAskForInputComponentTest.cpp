// The typed answer: which texts solve which enigma, the quarter second before
// the box closes, the message said before the box opens, and the action
// offered only with the required object.
#include "game/enigmas/ActionAskForInputComponent.h"

#include <gtest/gtest.h>

#include "game/interface/InputBoxComponent.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"

namespace {

using enigmatest::FakeMessageBox;

// The door carries the action, its box and its own enigma, while "secret" is a separate object
// that the action reaches by name. The base SetUp has to run first, since the ghost and the scene
// go into the world it prepares. Both pointers are looked up once and hold only as long as the
// door exists.
struct TypedAnswerTest : enigmatest::EnigmaWorld {
    void SetUp() override {
        EnigmaWorld::SetUp();
        addGhost();
        build(R"({"objects": [
            {"name": "secret", "components": [{"type": "EnigmaComponent"}]},
            {"name": "door", "components": [{"type": "FakeMessageBox"}, {"type": "EnigmaComponent"},
                {"type": "InputBoxComponent"},
                {"type": "ActionAskForInputComponent", "correctInput": "LUMEN", "enigmaEaster": "secret",
                 "message": "m", "idMessage": "missing", "idMessagePrecTriggOk": "ask", "idMessageEnigmaOk": "done"}]}
        ]})");
        t.frames(1);
        action = component<ActionAskForInputComponent>("door");
        box = component<InputBoxComponent>("door");
    }
    ActionAskForInputComponent* action = nullptr;
    InputBoxComponent* box = nullptr;
};

TEST_F(TypedAnswerTest, EachTextSolvesItsEnigmaOrNone) {
    struct Case {
        const char* correct;
        const char* typed;
        bool accepted;
        const char* solves;  // "" for none
    };
    // Case is ignored, and a leading blank is forgiven in the stored answer but not in the typed
    // text. The secret text solves the other enigma although it differs from the stored answer.
    // Two empty texts are equal and still refused.
    const Case cases[] = {
        {"LUMEN", "lumen", true, "door"},
        {"LUMEN", "LuMeN", true, "door"},
        {" LUMEN", "lumen", true, "door"},  // one leading blank in the answer
        {"LUMEN", " lumen", false, ""},
        {"LUMEN", "lume", false, ""},
        {"LUMEN", "lumens", false, ""},
        {"LUMEN", "piko-lun", true, "secret"},
        {"LUMEN", "Piko-Lun", true, "secret"},
        {"ÉTÉ", "été", true, "door"},
        {"", "", false, ""},  // an answer left empty is never typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.correct) + " / " + c.typed);
        action->correctInput = c.correct;
        // An accepted answer sets both flags, so they are cleared before each row.
        box->blockMessage = false;
        box->close = false;
        EXPECT_EQ(action->checkInput(c.typed), c.accepted);
        EXPECT_EQ(box->blockMessage, c.accepted);
        // checkInput() answers and blocks the message at once, but saving and closing wait a
        // quarter of a second; 0.3 s takes the test past that.
        t.runFor(0.3f);
        EXPECT_EQ(box->close, c.accepted);
        EXPECT_EQ(saved("door"), std::string(c.solves) == "door");
        EXPECT_EQ(saved("secret"), std::string(c.solves) == "secret");
        // The rows share one save, and a row that solves nothing may follow one that solved the
        // door. Clearing the triggers and loading the game again makes both enigmas unsolved.
        enigma("door")->trigger = false;
        enigma("secret")->trigger = false;
        gs->LoadGame(GameDataManager::kSaveFileName, true);
    }
}

TEST_F(TypedAnswerTest, TwoMatchesSolveOnceAndWaitAQuarterSecond) {
    EXPECT_TRUE(action->checkInput("lumen"));
    t.runFor(0.1f);
    // The wait runs from the first match: nothing is solved at 0.2 s, but it is at 0.3 s, before a
    // wait begun here would end at 0.35 s. By 0.5 s that second wait would be over too, and the
    // door has still been heard once.
    EXPECT_TRUE(action->checkInput("LUMEN"));
    t.runFor(0.1f);
    EXPECT_FALSE(saved("door"));
    EXPECT_FALSE(box->close);
    t.runFor(0.1f);
    EXPECT_TRUE(saved("door"));
    EXPECT_TRUE(box->close);
    t.runFor(0.2f);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "door"), 1);
}

TEST_F(TypedAnswerTest, TheMessageBeforeTheBox) {
    auto* said = component<FakeMessageBox>("door");
    // Without a canvas the box cannot open; it still knows who asked.
    action->doIt();
    EXPECT_EQ(said->said, (std::vector<std::string>{"ask"}));
    EXPECT_EQ(box->action.get(), action);

    enigma("door")->activTrigg();
    // Emptied before each use, so that a filled reference proves this doIt() set it.
    box->action.reset();
    action->doIt();
    EXPECT_EQ(said->said.back(), "done");
    EXPECT_EQ(box->action.get(), action);

    // Prerequisites missing: the refusal, and the box all the same.
    enigma("door")->trigger = false;
    // "secret" is not solved in this test, so the prerequisite stays unmet.
    enigma("door")->nomsTriggerPrereq = {"secret"};
    box->action.reset();
    action->doIt();
    EXPECT_EQ(said->lines.back(), (std::pair<std::string, std::string>{"m", "missing"}));
    EXPECT_EQ(box->action.get(), action);

    // Blocked: its message and no box.
    action->actionBlocked = true;
    box->action.reset();
    action->doIt();
    EXPECT_EQ(said->said.back(), "missing");
    EXPECT_FALSE(box->action);
}

TEST_F(TypedAnswerTest, NoEnigmaNoBoxAndTheRequiredObject) {
    // This object has no enigma, so doIt() neither speaks nor hands itself to the box, although a
    // message is set.
    build(R"({"objects": [{"name": "plate", "components": [{"type": "FakeMessageBox"}, {"type": "InputBoxComponent"},
        {"type": "ActionAskForInputComponent", "correctInput": "X", "objectNameRequired": "chalk",
         "idMessagePrecTriggOk": "ask"}]}]})");
    t.frames(1);
    auto* plate = component<ActionAskForInputComponent>("plate");
    plate->doIt();
    EXPECT_TRUE(component<FakeMessageBox>("plate")->said.empty());
    EXPECT_FALSE(component<InputBoxComponent>("plate")->action);

    EXPECT_TRUE(plate->actionDisabled);
    // The required name "chalk" is met by "chalk_white", so it need not be the full name. The flag
    // follows on the next frame.
    carry("chalk_white");
    t.frames(1);
    EXPECT_FALSE(plate->actionDisabled);
    EXPECT_FALSE(action->actionDisabled);  // nothing required
}

TEST(TypedAnswerUpperCase, LettersAPlayerTypes) {
    EXPECT_EQ(ActionAskForInputComponent::upperCase("abc-xyz 09"), "ABC-XYZ 09");
    // In UTF-8 the accented letter goes from C3 A9 to C3 89, down by 0x20, but the ligature from
    // C5 93 to C5 92, down by one. The division sign C3 B7 lies among the lower-case letters and
    // must not change.
    EXPECT_EQ(ActionAskForInputComponent::upperCase("\xC3\xA9t\xC3\xA9 \xC5\x93il \xC3\xB7"), "\xC3\x89T\xC3\x89 \xC5\x92IL \xC3\xB7");
    EXPECT_EQ(ActionAskForInputComponent::upperCase("\xC3"), "\xC3");  // a cut sequence stays as it is
}

}  // namespace
