// Input scripts: what each line means, which lines are refused (with their
// line number), and a timeline played through the frame into what the game
// reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptInput.h"
#include "tests/support/TestWorld.h"

namespace eng {
namespace {

using K = ScriptEvent::Kind;

// The fields a line sets; the rest keep ScriptEvent's defaults.
void expectSame(const ScriptEvent& got, const ScriptEvent& want) {
    // The event's line field is left out of the comparison, so a case need not state it. Line
    // numbers have their own test, EventsKeepTheirLineNumbers.
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.frame, want.frame);
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.mouseButton, want.mouseButton);
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.position, want.position);
    // hasPosition tells a touch up without coordinates from one lifted at (0, 0). Both carry the
    // same position, so without this check the two would look alike.
    EXPECT_EQ(got.hasPosition, want.hasPosition);
    EXPECT_EQ(got.padButton, want.padButton);
    EXPECT_EQ(got.padAxis, want.padAxis);
    // The value is compared within float rounding, while positions must match exactly, so a
    // position in the table has to be a number a float holds exactly, such as 200.5.
    EXPECT_FLOAT_EQ(got.value, want.value);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.text, want.text);
}

// The text may hold several lines. The earlier ones set up what the last one needs, such as a
// connected pad before a button press, and only the last is compared with want.
struct GoodCase {
    const char* text;  // the last event is checked
    ScriptEvent want;
};

TEST(InputScriptParse, GoodLines) {
    // A field that a case doesn't name keeps its default and is still compared, so a plain touch
    // up must come out with no position. Where spaces matter differs by line: a pad name has runs
    // of blanks squeezed, so "Left  hand\tpad" becomes "Left hand pad", while quoted text keeps
    // its blanks as typed.
    const GoodCase cases[] = {
        {"frame 3 key down Escape", {.frame = 3, .kind = K::KeyDown, .key = KeyCode::Escape}},
        {"frame 1 key down space\nframe 2 key up SPACE", {.frame = 2, .kind = K::KeyUp, .key = KeyCode::Space}},
        {"frame 1 key down 7", {.frame = 1, .kind = K::KeyDown, .key = KeyCode::Num7}},
        {"frame 4 mouse move 100 200.5", {.frame = 4, .kind = K::MouseMove, .position = {100, 200.5f}}},
        {"frame 1 mouse down right", {.frame = 1, .kind = K::MouseDown, .mouseButton = 1}},
        {"frame 1 mouse down 2\nframe 1 mouse up middle", {.frame = 1, .kind = K::MouseUp, .mouseButton = 2}},
        {"frame 1 mouse wheel 0 -1", {.frame = 1, .kind = K::MouseWheel, .position = {0, -1}}},
        {"frame 10 touch down 400 300",
         {.frame = 10, .kind = K::TouchDown, .position = {400, 300}, .hasPosition = true}},
        {"frame 10 touch down 400 300\nframe 12 touch up", {.frame = 12, .kind = K::TouchUp}},
        {"frame 1 touch 3 down 1 2\nframe 2 touch 3 move -5 7",
         {.frame = 2, .kind = K::TouchMove, .id = 3, .position = {-5, 7}, .hasPosition = true}},
        {"frame 1 touch down 1 2\nframe 1 touch up 3 4",
         {.frame = 1, .kind = K::TouchUp, .position = {3, 4}, .hasPosition = true}},
        {"frame 1 touch down 1 2\nframe 1 touch cancel", {.frame = 1, .kind = K::TouchCancel}},
        {"frame 1 pad connect", {.frame = 1, .kind = K::PadConnect, .name = "Scripted gamepad"}},
        {"frame 1 pad 2 connect Left  hand\tpad  # mine",
         {.frame = 1, .kind = K::PadConnect, .id = 2, .name = "Left hand pad"}},
        {"frame 1 pad connect\nframe 30 pad button down a",
         {.frame = 30, .kind = K::PadButtonDown, .padButton = PadButton::A}},
        {"frame 1 pad connect\nframe 2 pad button down dpup\nframe 2 pad button up DPUP",
         {.frame = 2, .kind = K::PadButtonUp, .padButton = PadButton::DPadUp}},
        {"frame 1 pad connect\nframe 2 pad axis lefty -0.25",
         {.frame = 2, .kind = K::PadAxis, .padAxis = PadAxis::LeftY, .value = -0.25f}},
        {"frame 1 pad connect\nframe 2 pad disconnect\nframe 3 pad connect",
         {.frame = 3, .kind = K::PadConnect, .name = "Scripted gamepad"}},
        {"  # a comment\n\n\tframe 2 key down A\r\n", {.frame = 2, .kind = K::KeyDown, .key = KeyCode::A}},
        {"frame 5 text \"word\"", {.frame = 5, .kind = K::Text, .text = "word"}},
        {"frame 5 text  \" two  words \"  # typed as they stand\r",
         {.frame = 5, .kind = K::Text, .text = " two  words "}},
        {"frame 5 text \"\xC3\xA9t\xC3\xA9\"", {.frame = 5, .kind = K::Text, .text = "\xC3\xA9t\xC3\xA9"}},
    };
    for (const auto& c : cases) {
        // The cases share the same checks, so a failure would not say which script it came from.
        // The trace adds the script's text to the message.
        SCOPED_TRACE(c.text);
        InputScript s;
        std::string error;
        ASSERT_TRUE(parseInputScript(c.text, "t", s, error)) << error;
        // This has to stop the test, since back() on an empty list is undefined.
        ASSERT_FALSE(s.events.empty());
        expectSame(s.events.back(), c.want);
    }
}

TEST(InputScriptParse, EventsKeepTheirLineNumbers) {
    InputScript s;
    std::string error;
    ASSERT_TRUE(parseInputScript("# header\nframe 1 key down A\n\nframe 2 key up A\n", "t", s, error)) << error;
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(s.events[0].line, 2);
    EXPECT_EQ(s.events[1].line, 4);
    // The same script object is passed again while it still holds two events. It must come back
    // empty, which shows that a successful parse replaces the old events instead of adding to
    // them.
    ASSERT_TRUE(parseInputScript("# nothing but a comment", "t", s, error));
    EXPECT_TRUE(s.events.empty());
}

// The field says holds only a piece of the expected message, so the wording around it can change
// without breaking the case. The line counts from 1, as in the message.
struct BadCase {
    const char* text;
    int line;
    const char* says;
};

TEST(InputScriptParse, BadLinesNameTheirLine) {
    const BadCase cases[] = {
        {"touch down 1 2", 1, "starts with \"frame N\""},
        {"frame", 1, "missing the frame number"},
        {"frame x key down A", 1, "expected the frame number"},
        {"frame 0 key down A", 1, "from 1 to 100000000"},
        {"frame 99999999999 key down A", 1, "from 1 to 100000000"},
        {"frame -3 key down A", 1, "from 1 to"},
        {"frame 5 key down A\n# ok\nframe 4 key up A", 3, "backwards"},
        {"frame 1", 1, "missing a device"},
        {"frame 1 keyboard down A", 1, "unknown device \"keyboard\""},
        {"frame 1 key press A", 1, "expected down or up after key"},
        {"frame 1 key down", 1, "missing a key name"},
        {"frame 1 key down Escap", 1, "unknown key \"Escap\""},
        {"frame 1 key up A", 1, "key A is not down"},
        {"frame 1 key down A\nframe 2 key down a", 2, "key A is already down"},
        {"frame 1 key down A extra", 1, "unexpected \"extra\""},
        {"frame 1 mouse click left", 1, "expected move, down, up or wheel"},
        {"frame 1 mouse down 9", 1, "unknown mouse button \"9\""},
        {"frame 1 mouse up left", 1, "mouse button left is not down"},
        {"frame 1 mouse move 10", 1, "missing the y position"},
        {"frame 1 touch up", 1, "finger 0 is not down"},
        {"frame 1 touch 12 down 1 2", 1, "finger number must be from 0 to 9"},
        {"frame 1 touch 2 down 1 2\nframe 2 touch 2 down 1 2", 2, "finger 2 is already down"},
        {"frame 1 touch down 10 nan", 1, "expected the y position (a decimal number)"},
        {"frame 1 touch down 1e9 5", 1, "expected the x position"},
        {"frame 1 touch down 0x10 5", 1, "expected the x position"},
        {"frame 1 touch down 200000 5", 1, "must lie within"},
        {"frame 1 touch down 1 2\nframe 2 touch cancel\nframe 3 touch move 1 1", 3, "finger 0 is not down"},
        {"frame 1 touch slide 1 2", 1, "expected down, move, up or cancel"},
        {"frame 1 pad button down a", 1, "pad 0 is not connected"},
        {"frame 1 pad 8 connect", 1, "pad number must be from 0 to 7"},
        {"frame 1 pad connect\nframe 2 pad connect", 2, "pad 0 is already connected"},
        {"frame 1 pad connect\nframe 1 pad button down q", 2, "unknown pad button \"q\""},
        {"frame 1 pad connect\nframe 1 pad button up a", 2, "button a is not down"},
        {"frame 1 pad connect\nframe 1 pad axis leftz 0", 2, "unknown pad axis \"leftz\""},
        {"frame 1 pad connect\nframe 1 pad axis leftx 1.5", 2, "must lie within -1 and 1"},
        {"frame 1 pad connect\nframe 1 pad axis lefttrigger -0.5", 2, "a trigger reads from 0 to 1"},
        {"frame 1 pad connect\nframe 2 pad disconnect\nframe 3 pad axis leftx 0", 3, "pad 0 is not connected"},
        {"frame 1 pad shake", 1, "expected connect, disconnect, button or axis"},
        {"frame 1 key down A\x01", 1, "control character"},
        {"frame 1 text", 1, "missing the text to type"},
        {"frame 1 text word", 1, "in double quotes"},
        {"frame 1 text \"word", 1, "in double quotes"},
        {"frame 1 text \"a#b\"", 1, "in double quotes"},
        {"frame 1 text \"\"", 1, "the text to type is empty"},
        {"frame 1 text \"say \"hi\"\"", 1, "holds no double quote"},
        {"frame 1 text \"\xC3\"", 1, "not valid UTF-8"},
        {"frame 1 text \"\xFF\xFE\"", 1, "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        InputScript s;
        s.events.resize(1);  // untouched on failure
        std::string error;
        EXPECT_FALSE(parseInputScript(c.text, "moves.txt", s, error));
        // The script went in with one placeholder event. A parse that cleared the list, or added
        // the good lines before the bad one, would change the count.
        EXPECT_EQ(s.events.size(), 1u);
        // The name passed to the parser begins the message, followed by the line, as in
        // "moves.txt:3: ". These checks don't stop the loop, so one wrong message leaves the later
        // cases to run.
        EXPECT_NE(error.find("moves.txt:" + std::to_string(c.line) + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(InputScriptParse, NulByteAndOversizedTextAreRefused) {
    using namespace std::string_literals;
    InputScript s;
    std::string error;
    // The s suffix builds a std::string that keeps the zero byte. A plain literal would end at
    // that byte, leaving two valid lines, and the parse would succeed.
    EXPECT_FALSE(parseInputScript("frame 1 key down A\nframe 2 key up A\0"s, "nul.txt", s, error));
    EXPECT_NE(error.find("nul.txt:2: the line holds a control character"), std::string::npos) << error;

    // One byte over the limit is the smallest size that must be refused, so this pins the edge of
    // the check.
    std::string big(kMaxScriptBytes + 1, ' ');
    EXPECT_FALSE(parseInputScript(big, "big.txt", s, error));
    EXPECT_NE(error.find("at most"), std::string::npos) << error;
}

// --- playback through the frame

class ScriptPlayback : public ::testing::Test {
protected:
    // The world is declared before the system that takes a reference to it. Members are destroyed
    // in reverse order, so the system goes first, while the world still exists.
    test::TestWorld tw;
    InputSystem system{tw.world};

    // Parses a script and hands its back end to the input system, which takes ownership. The
    // returned pointer is only for looking at progress and must not outlive the system. The parse
    // is checked with EXPECT because ASSERT can't be used in a function that returns a value.
    ScriptInputBackend* play(std::string_view text) {
        InputScript s;
        std::string error;
        EXPECT_TRUE(parseInputScript(text, "play", s, error)) << error;
        return system.addBackend(std::make_unique<ScriptInputBackend>(std::move(s)));
    }
};

TEST_F(ScriptPlayback, KeysTouchesPadsAndMouseOverFrames) {
    // Script frames count from 1, and each tw.frames() below plays one. Nothing is due in frame 1,
    // which gives a quiet frame to compare with. The finger goes down and up within frame 3, so
    // its lift has to wait a frame to be seen.
    auto* script = play(R"(frame 2 key down Escape
frame 3 touch down 400 300
frame 3 touch up
frame 4 key up Escape
frame 5 pad connect Test pad
frame 6 pad button down a
frame 6 pad axis lefty 0.5
frame 8 pad disconnect
frame 9 mouse move 100 200
)");
    tw.frames();  // 1
    EXPECT_FALSE(Input::getKey(KeyCode::Escape));
    tw.frames();  // 2
    EXPECT_TRUE(Input::getKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::getKey(KeyCode::Escape));
    tw.frames();  // 3
    EXPECT_FALSE(Input::getKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::getKey(KeyCode::Escape));
    ASSERT_EQ(Input::touchCount(), 1);
    // The touch up of this same frame is held back, so the game sees a Began before the Ended. If
    // both were applied at once, a quick tap would be missed.
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).position, (Vec2{400, 300}));
    tw.frames();  // 4
    EXPECT_TRUE(Input::getKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::getKey(KeyCode::Escape));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    // The script's touch up gives no coordinates, so the finger ends where it was last seen.
    EXPECT_EQ(Input::getTouch(0).position, (Vec2{400, 300}));
    tw.frames();  // 5
    // An ended touch is listed for one frame and then dropped.
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::getKeyUp(KeyCode::Escape));
    EXPECT_EQ(Input::getJoystickNames(), (std::vector<std::string>{"Test pad"}));
    tw.frames();  // 6
    EXPECT_TRUE(Input::getPadButtonDown(PadButton::A));
    EXPECT_FLOAT_EQ(Input::getPadAxis(PadAxis::LeftY), 0.5f);
    tw.frames();  // 7
    // No line is due in frame 7. The button stays held without new events, while its down edge
    // lasts one frame only.
    EXPECT_TRUE(Input::getPadButton(PadButton::A));
    EXPECT_FALSE(Input::getPadButtonDown(PadButton::A));
    // The lines for frames 8 and 9 are still to come, so the script isn't finished even though
    // this frame had nothing to play.
    EXPECT_FALSE(script->finished());
    tw.frames();  // 8
    // The script has no line that releases the button. The disconnect does it: the held button
    // reports an up edge, and the stick returns to 0 from 0.5.
    EXPECT_TRUE(Input::getPadButtonUp(PadButton::A));
    EXPECT_FLOAT_EQ(Input::getPadAxis(PadAxis::LeftY), 0.0f);
    EXPECT_TRUE(Input::getJoystickNames().empty());
    tw.frames();  // 9
    EXPECT_EQ(Input::mousePosition(), (Vec2{100, 200}));
    // The last line belongs to frame 9, so the script is finished as soon as that frame has
    // played, with no extra frame needed.
    EXPECT_TRUE(script->finished());
    EXPECT_EQ(script->frame(), 9);
}

TEST_F(ScriptPlayback, TypedTextLastsItsFrameOnly) {
    play("frame 2 text \"ab\"\nframe 2 text \"c\"\nframe 3 key down A\n");
    tw.frames();  // 1
    EXPECT_EQ(Input::devices().typedText(), "");
    tw.frames();  // 2
    // Two text lines in the same frame are joined in script order, "ab" and then "c".
    EXPECT_EQ(Input::devices().typedText(), "abc");
    tw.frames();  // 3
    // Frame 3 presses the A key, yet no text appears: a key event types nothing, and the text of
    // frame 2 is gone.
    EXPECT_EQ(Input::devices().typedText(), "");

    InputScript s;
    std::string error;
    // One byte over the limit. The message below spells out 200, so changing kMaxScriptTextLength
    // means changing that text as well.
    EXPECT_FALSE(parseInputScript("frame 1 text \"" + std::string(kMaxScriptTextLength + 1, 'x') + "\"", "long", s,
                                  error));
    EXPECT_NE(error.find("at most 200 bytes"), std::string::npos) << error;
}

TEST_F(ScriptPlayback, DoubleTapCountsInScriptTime) {
    // 20 ms frames: lifted at frame 4, down again at frame 10 (0.12 s later).
    play("frame 1 touch down 300 300\nframe 4 touch up\nframe 10 touch 1 down 310 300\n"
         "frame 12 touch 1 up\nframe 40 touch down 300 300\n");
    // Plays up to the second press. It comes from finger 1, 10 pixels to the right of where finger
    // 0 tapped, and still counts as the second tap, so the count doesn't depend on the finger
    // number.
    tw.frames(10);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).tapCount, 2);
    // Plays on to frame 40. The last lift was at frame 12, so 28 frames or 0.56 s have passed, too
    // long for another tap in the row, and the count starts again at 1.
    tw.frames(30);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).tapCount, 1);
}

TEST(InputScriptInstall, FromAFileOrItsError) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("velmor-input-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const char* text) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is handed out.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    std::string good = write("good.txt", "frame 1 key down Return\n");
    std::string bad = write("bad.txt", "frame 1 key down Return\nframe 2 key up Retrun\n");
    {
        test::TestWorld tw;
        std::string error;
        // The returned object keeps the input system going. It is declared after the world and so
        // is destroyed before it. The script leaves Return held down, which is what the check
        // after this block relies on.
        auto input = installScriptedInput(tw.world, good, false, error);
        ASSERT_TRUE(input) << error;
        tw.frames();
        EXPECT_TRUE(Input::getKeyDown(KeyCode::Return));
    }
    // Nothing stays held once the input system is gone.
    EXPECT_FALSE(Input::getKey(KeyCode::Return));
    {
        test::TestWorld tw;
        std::string error;
        EXPECT_FALSE(installScriptedInput(tw.world, bad, false, error));
        // The whole message is compared: the path as it was given, the line, and the reason.
        EXPECT_EQ(error, bad + ":2: unknown key \"Retrun\"");
        EXPECT_FALSE(installScriptedInput(tw.world, (dir / "missing.txt").string(), false, error));
        EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace eng
