// The code games, built in the test's room: a game root with its buttons,
// and the enigma object it solves.
#include <gtest/gtest.h>

#include "game/minigames/ButtonComponent.h"
#include "game/minigames/MiniGameCodes.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

// Each test loads one game through game(), feeds it names by tapping its buttons or by calling
// checkCode directly, then reads back the entry, the solved enigmas, the message bubbles and the
// fade flags. game() has to run first, because tapButton and on look up the object named "game"
// and use the result unchecked. Solved state is kept by enigma name, so a test that plays several
// games needs a fresh name for each.
class CodesTest : public minigametest::MiniGameWorld {
protected:
    // A game of class `cls` named "game" with `fields`, toggle buttons named
    // by `buttons`, and the enigma object "codeEnigma".
    template <typename T>
    T* game(const std::string& cls, const std::string& fields, const std::vector<std::string>& buttons = {}) {
        // Both strings grow in the same loop, so each path in the "buttons" list has a child of
        // that name, in the same order.
        std::string children, refs;
        for (const std::string& b : buttons) {
            children += std::string(children.empty() ? "" : ",") + R"({"name": ")" + b +
                        R"(", "components": [{"type": "SpriteRenderer"}, {"type": "ButtonComponent", "controller": "game", "function": "checkCode"}]})";
            refs += std::string(refs.empty() ? "" : ",") + "\"game/" + b + "\"";
        }
        const std::string json = R"({"objects": [
            {"name": "codeEnigma", "components": [{"type": "EnigmaComponent"}]},
            {"name": "journalStep", "components": [{"type": "EnigmaComponent"}]},
            {"name": "game", "tag": "MiniGame", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 1]},
              {"type": "MessageBoxComponent"},
              {"type": ")" + cls + R"(", "enigmaName": "codeEnigma", "buttons": [)" + refs + "]" +
                                 (fields.empty() ? "" : ", " + fields) + R"(}],
             "children": [)" + children + "]}]}";
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(t.load(json), 0) << json;
        t.frames(1);
        return t.find("game")->getComponent<T>();
    }
    void tapButton(const std::string& name) {
        CursorScript::OnObjectPointerDownEvent(t.find("game")->transform()->find(name)->gameObject());
    }
    bool on(const std::string& name) {
        return t.find("game")->transform()->find(name)->gameObject()->getComponent<ButtonComponent>()->isOn;
    }
};

TEST_F(CodesTest, InOrderTheRightOrderWinsAWrongOneSpeaksAndSwitchesEveryButtonOff) {
    auto* g = game<MiniGameCodeOrder>("MiniGameCodeOrder", R"("code": "312", "idMessMiniGameNok": "01_01_hall_KeypadWrong")",
                                      {"1", "2", "3"});
    // The third tap brings the entry to the code's length, so 123 is judged against 312 and
    // cleared.
    for (const char* b : {"1", "2", "3"}) tapButton(b);
    EXPECT_EQ(bubbles(), 1);
    EXPECT_EQ(g->currentCode, "");
    EXPECT_FALSE(on("1") || on("2") || on("3"));
    EXPECT_FALSE(solved("codeEnigma"));
    closeBoxes();

    tapButton("3");
    tapButton("3");  // on, then off again
    EXPECT_EQ(g->currentCode, "");
    // These taps only spell 312 because the wrong try left the buttons off; a button still on
    // would be switched off by its tap.
    for (const char* b : {"3", "1", "2"}) tapButton(b);
    EXPECT_TRUE(solved("codeEnigma"));
    EXPECT_TRUE(g->fadeOut);
    EXPECT_FALSE(solved("journalStep"));  // a win is not a quit
}

TEST_F(CodesTest, AMissingPrerequisiteIgnoresTheRightCodeSilently) {
    auto* g = game<MiniGameCodeOrder>("MiniGameCodeOrder", R"("code": "312", "enigmasPrerec": ["notYet"])", {"1", "2", "3", "4"});
    for (const char* b : {"3", "1", "2"}) tapButton(b);
    EXPECT_EQ(g->currentCode, "312");
    EXPECT_FALSE(g->fadeOut);
    EXPECT_EQ(bubbles(), 0);
    tapButton("4");  // longer than the code: never judged
    EXPECT_EQ(g->currentCode, "3124");
    solve("notYet");
    // The second tap switches button 4 off and takes its name out, so 3124 becomes 312 and is
    // judged again, now with the prerequisite solved.
    tapButton("4");  // back to the code's length
    EXPECT_TRUE(solved("codeEnigma"));
}

TEST_F(CodesTest, QuittingAnOrderedGameSolvesItsJournalStep) {
    for (const char* cls : {"MiniGameCodeOrder", "MiniGameCodeOrderRotation", "MiniGamePianoOrder"}) {
        // The next load reuses these names, so the old objects must be gone before anything is
        // looked up by name again.
        for (const char* old : {"game", "codeEnigma", "journalStep"})
            if (eng::GameObject* go = t.find(old)) eng::destroy(go);
        t.frames(1);
        // The code "x" is never entered, so a solved step can only come from quitting.
        auto* g = game<MiniGameCodeOrder>(cls, R"("code": "x")");
        // One name per class, or the step solved in an earlier pass would satisfy the later ones.
        const std::string step = std::string("journal_") + cls;
        auto* journal = t.world.createObject(step)->addComponent<EnigmaComponent>();
        t.frames(1);
        g->journalEnigmaAfterOpen = journal;
        // Runs past the fade-in, which the next line confirms before the quit key is sent.
        t.runFor(1.5f);
        ASSERT_FALSE(g->fadeIn) << cls;
        key(InputManager::KeyName::ActionBottom, Key::KeyState::Released);
        EXPECT_TRUE(g->fadeOut) << cls;
        EXPECT_TRUE(solved(step)) << cls;
    }
}

TEST_F(CodesTest, DialsCountTurnsAndTheOldestTurnsDropOut) {
    auto* g = game<MiniGameCodeOrderRotation>("MiniGameCodeOrderRotation", R"("code": "R2L1")");
    struct Step {
        const char* dial;
        const char* entry;
    };
    // Repeating a dial raises its count and changing dial appends a new pair. The entry keeps the
    // code's four characters, so the fourth turn makes R1L2R1 and drops R1, leaving L2R1.
    for (const Step& s : {Step{"R", "R1"}, Step{"L", "R1L1"}, Step{"L", "R1L2"}, Step{"R", "L2R1"}, Step{"R", "L2R2"}}) {
        g->checkCode(s.dial);
        EXPECT_EQ(g->currentCode, s.entry) << s.dial;
    }
    EXPECT_FALSE(solved("codeEnigma"));
    g->checkCode("L");  // L2R2L1, trimmed to R2L1 without a comparison
    EXPECT_EQ(g->currentCode, "R2L1");
    EXPECT_FALSE(solved("codeEnigma"));

    // The last dial is cleared with the entry, so the next turn starts a new pair instead of
    // counting on from an old one.
    g->currentCode.clear();
    g->lastInputName.clear();
    // Five characters leave room for R10, showing that the tenth turn replaces the whole count 9
    // without trimming.
    g->code = "R9R10";
    for (int i = 0; i < 9; ++i) g->checkCode("R");
    EXPECT_EQ(g->currentCode, "R9");
    g->checkCode("R");
    EXPECT_EQ(g->currentCode, "R10");

    g->currentCode.clear();
    g->lastInputName.clear();
    g->code = "R2L1";
    // R1, R2, R2L1: the entry reaches four characters with nothing to trim, so this time it is
    // compared and wins.
    for (const char* d : {"R", "R", "L"}) g->checkCode(d);
    EXPECT_TRUE(solved("codeEnigma"));
    EXPECT_TRUE(g->fadeOut);
}

TEST_F(CodesTest, ThePianoKeepsItsLastNotesAndWinsSilently) {
    auto* g = game<MiniGamePianoOrder>("MiniGamePianoOrder", R"("code": "CEG", "idMessMiniGameOk": "01_01_hall_KeypadOk")");
    for (const char* n : {"D", "C", "E"}) g->checkCode(n);
    EXPECT_EQ(g->currentCode, "DCE");
    EXPECT_FALSE(solved("codeEnigma"));
    // DCEG is trimmed to CEG and still compared, unlike the dials, where a trimmed entry does not
    // win.
    g->checkCode("G");
    EXPECT_EQ(g->currentCode, "CEG");
    EXPECT_TRUE(solved("codeEnigma"));
    EXPECT_TRUE(g->fadeOut);
    EXPECT_EQ(bubbles(), 0);
}

TEST_F(CodesTest, SwitchesWinWithExactlyTheListedSetOnAndIgnoreNamesOutsideTheBoard) {
    auto* g = game<MiniGameCodeWithoutOrder>(
        "MiniGameCodeWithoutOrder", R"("code": [0, 2], "currentCode": ["x", "x", "x", "x"], "idMessMiniGameOk": "01_01_hall_KeypadOk")");
    // The four placeholders set the number of switches, and startup has already turned each into
    // "nok".
    EXPECT_EQ(g->currentCode, (std::vector<std::string>{"nok", "nok", "nok", "nok"}));
    // Names count from 1, so "0" and "5" both fall outside four switches, and "1x" shows that the
    // whole name must be a number.
    for (const char* bad : {"0", "5", "-1", "two", "1x", ""}) {
        g->checkCode(bad);
        EXPECT_EQ(g->currentCode, (std::vector<std::string>{"nok", "nok", "nok", "nok"})) << bad;
    }
    g->checkCode("1");
    g->checkCode("2");
    g->checkCode("3");
    EXPECT_FALSE(solved("codeEnigma"));  // 1, 2 and 3 on
    // Switching 2 off leaves 1 and 3 on, which are the zero-based positions 0 and 2 in the code.
    g->checkCode("2");
    EXPECT_TRUE(solved("codeEnigma"));
    EXPECT_TRUE(g->msgWinIsShow);
    EXPECT_EQ(bubbles(), 1);
    EXPECT_TRUE(g->fadeOut);
}

}  // namespace
