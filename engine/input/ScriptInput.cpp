/*
 * Reads a text script of timed input events and plays it back as device events. Each line is cut
 * into tokens and parsed into one ScriptEvent, while a Tracker carried from line to line refuses
 * what contradicts earlier lines, such as releasing a key that is not down. Parsing stops at the
 * first bad line, and the script is handed over only when every line has passed. Playback then
 * counts polls as frames and sends the events in file order, leaning on the parser for rising
 * frame numbers and for finger and pad numbers within range.
 */
#include "engine/input/ScriptInput.h"

#include <array>
#include <bitset>
#include <charconv>
#include <cmath>
#include <fstream>

#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr std::string_view kDefaultPadName = "Scripted gamepad";

// Finger sources of a script stay clear of any device back end's numbers.
constexpr uint64_t kScriptFingerSource = uint64_t(1) << 62;

// Thrown by LineParser from any depth and caught in parseInputScript, which puts the source name
// and line number in front of the message.
class LineError {
public:
    std::string message;
};

std::string quoted(std::string_view s) {
    std::string out = "\"";
    out += s;
    out += '"';
    return out;
}

// What the script has said so far, to reject lines that contradict it.
struct Tracker {
    // Frame of the latest line. It starts at 0, below the lowest frame a script may name, so the
    // first line is free to choose.
    int64_t frame = 0;
    std::bitset<kKeyCount> keys;
    std::bitset<kMouseButtonCount> mouse;
    std::array<bool, kMaxScriptFingers> fingers{};
    std::array<bool, kMaxScriptPads> pads{};
    std::array<std::bitset<kPadButtonCount>, kMaxScriptPads> padButtons;
};

// Parses one line by taking tokens from left to right through pos_. The tokens are views into
// `line`, so the text behind them must outlive the parser. The Tracker belongs to the caller and
// is shared by the parsers of all lines.
class LineParser {
public:
    LineParser(std::vector<std::string_view> tokens, std::string_view line, Tracker& t)
        : tokens_(std::move(tokens)), line_(line), t_(t) {}

    // For "frame 12 key down Space", frameNumber takes 12, the device word picks keyLine, and
    // keyLine takes "down" and "Space" to make a KeyDown event.
    ScriptEvent parse() {
        ScriptEvent ev;
        if (word("a line") != "frame") fail("a line starts with \"frame N\", not " + quoted(tokens_[0]));
        ev.frame = frameNumber();
        std::string_view device = word("a device after the frame number (key, mouse, touch, pad or text)");
        if (device == "text")
            textLine(ev);
        else if (device == "key")
            keyLine(ev);
        else if (device == "mouse")
            mouseLine(ev);
        else if (device == "touch")
            touchLine(ev);
        else if (device == "pad")
            padLine(ev);
        else
            fail("unknown device " + quoted(device) + " (key, mouse, touch, pad or text)");
        // The device readers take only the tokens they understand, so leftovers are caught here:
        // in "frame 3 touch 0 cancel 5" the 5 is refused.
        if (pos_ < tokens_.size()) fail("unexpected " + quoted(tokens_[pos_]) + " at the end of the line");
        return ev;
    }

private:
    // Marked noreturn because downOrUp ends in a call to it and has no value to return there.
    [[noreturn]] void fail(std::string message) { throw LineError{std::move(message)}; }

    std::string_view word(std::string_view what) {
        if (pos_ >= tokens_.size()) fail("missing " + std::string(what));
        return tokens_[pos_++];
    }
    bool more() const { return pos_ < tokens_.size(); }

    // Both bounds are inclusive. from_chars stops at the first character it cannot use, so the end
    // is compared too: "12x" would otherwise pass as 12. A number too large for 64 bits comes back
    // as an error code and is refused in the same way.
    int64_t integer(std::string_view what, int64_t min, int64_t max) {
        std::string_view w = word(what);
        int64_t v = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || end != w.data() + w.size())
            fail("expected " + std::string(what) + ", not " + quoted(w));
        if (v < min || v > max)
            fail(std::string(what) + " must be from " + std::to_string(min) + " to " + std::to_string(max) +
                 ", not " + std::string(w));
        return v;
    }

    // Fixed format takes no exponent, so "1e3" stops at the e and is refused. from_chars does
    // accept spellings of infinity and NaN, hence the isfinite test. `limit` is printed as an
    // integer in the error, so it should be a whole number.
    float number(std::string_view what, float limit) {
        std::string_view w = word(what);
        float v = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v, std::chars_format::fixed);
        if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v))
            fail("expected " + std::string(what) + " (a decimal number), not " + quoted(w));
        if (std::fabs(v) > limit)
            fail(std::string(what) + " must lie within -" + std::to_string(int64_t(limit)) + " and " +
                 std::to_string(int64_t(limit)) + ", not " + std::string(w));
        return v;
    }

    Vec2 point() {
        float x = number("the x position", kMaxScriptCoordinate);
        float y = number("the y position", kMaxScriptCoordinate);
        return {x, y};
    }

    bool downOrUp(std::string_view after) {
        std::string_view w = word("down or up after " + std::string(after));
        if (w == "down") return true;
        if (w == "up") return false;
        fail("expected down or up after " + std::string(after) + ", not " + quoted(w));
    }

    // An optional number right after the device word: the finger or the pad.
    int optionalId(int count, std::string_view what) {
        // Only a leading digit marks a number: "touch 1 down" means finger 1, while "touch down"
        // means finger 0 and leaves "down" for the caller. Any other token, "-1" included, is left
        // in place and judged as the next word.
        if (!more() || tokens_[pos_].empty() || tokens_[pos_][0] < '0' || tokens_[pos_][0] > '9') return 0;
        return int(integer(what, 0, count - 1));
    }

    // Equal frames are allowed, so several lines can act in one frame. A lower one is refused
    // because playback walks the events once, from first to last.
    int64_t frameNumber() {
        int64_t f = integer("the frame number", 1, kMaxScriptFrame);
        if (f < t_.frame)
            fail("frame " + std::to_string(f) + " comes after frame " + std::to_string(t_.frame) +
                 "; frames must not go backwards");
        t_.frame = f;
        return f;
    }

    void keyLine(ScriptEvent& ev) {
        bool down = downOrUp("key");
        std::string_view name = word("a key name");
        ev.key = keyFromName(name);
        if (ev.key == KeyCode::None) fail("unknown key " + quoted(name));
        ev.kind = down ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
        // None was refused above, so the index lies within the bitset, whose operator[] does no
        // range check.
        const size_t k = size_t(ev.key);
        if (down && t_.keys[k]) fail("key " + std::string(keyName(ev.key)) + " is already down");
        if (!down && !t_.keys[k]) fail("key " + std::string(keyName(ev.key)) + " is not down");
        t_.keys[k] = down;
    }

    int mouseButton() {
        std::string_view w = word("a mouse button (left, right, middle, x1, x2 or 0 to 4)");
        int b = mouseButtonFromName(w);
        // A name is tried first, then a single digit: "1" becomes button 1, and with five buttons
        // '0' + 5 shuts out "5" and above. Longer numbers fail on the size test.
        if (b < 0 && w.size() == 1 && w[0] >= '0' && w[0] < char('0' + kMouseButtonCount)) b = w[0] - '0';
        if (b < 0) fail("unknown mouse button " + quoted(w) + " (left, right, middle, x1, x2 or 0 to 4)");
        return b;
    }

    void mouseLine(ScriptEvent& ev) {
        std::string_view w = word("move, down, up or wheel after mouse");
        if (w == "move") {
            ev.kind = ScriptEvent::Kind::MouseMove;
            ev.position = point();
        } else if (w == "down" || w == "up") {
            bool down = w == "down";
            ev.kind = down ? ScriptEvent::Kind::MouseDown : ScriptEvent::Kind::MouseUp;
            ev.mouseButton = mouseButton();
            const size_t b = size_t(ev.mouseButton);
            std::string which(mouseButtonName(ev.mouseButton));
            if (down && t_.mouse[b]) fail("mouse button " + which + " is already down");
            if (!down && !t_.mouse[b]) fail("mouse button " + which + " is not down");
            t_.mouse[b] = down;
        } else if (w == "wheel") {
            ev.kind = ScriptEvent::Kind::MouseWheel;
            float x = number("the wheel's x movement", kMaxScriptCoordinate);
            float y = number("the wheel's y movement", kMaxScriptCoordinate);
            // The wheel movement travels in `position`; playback hands it on as the wheel delta.
            ev.position = {x, y};
        } else {
            fail("expected move, down, up or wheel after mouse, not " + quoted(w));
        }
    }

    void touchLine(ScriptEvent& ev) {
        ev.id = optionalId(kMaxScriptFingers, "the finger number");
        // A reference into the tracker: the assignments to `down` below are what later lines of
        // the script are checked against.
        bool& down = t_.fingers[size_t(ev.id)];
        std::string finger = "finger " + std::to_string(ev.id);
        std::string_view w = word("down, move, up or cancel after touch");
        if (w == "down") {
            if (down) fail(finger + " is already down");
            ev.kind = ScriptEvent::Kind::TouchDown;
            ev.position = point();
            ev.hasPosition = true;
            down = true;
            return;
        }
        // Comes before the test of the finger's state, so a misspelt word is reported as such and
        // not as a finger that is not down.
        if (w != "move" && w != "up" && w != "cancel")
            fail("expected down, move, up or cancel after touch, not " + quoted(w));
        if (!down) fail(finger + " is not down");
        if (w == "move") {
            ev.kind = ScriptEvent::Kind::TouchMove;
            ev.position = point();
            ev.hasPosition = true;
        } else if (w == "up") {
            ev.kind = ScriptEvent::Kind::TouchUp;
            // The position is optional here. Without one hasPosition keeps its default, and
            // playback lifts the finger where it last was.
            if (more()) {
                ev.position = point();
                ev.hasPosition = true;
            }
            down = false;
        } else {
            ev.kind = ScriptEvent::Kind::TouchCancel;
            down = false;
        }
    }

    void padLine(ScriptEvent& ev) {
        ev.id = optionalId(kMaxScriptPads, "the pad number");
        bool& connected = t_.pads[size_t(ev.id)];
        auto& held = t_.padButtons[size_t(ev.id)];
        std::string pad = "pad " + std::to_string(ev.id);
        std::string_view w = word("connect, disconnect, button or axis after pad");
        if (w == "connect") {
            if (connected) fail(pad + " is already connected");
            ev.kind = ScriptEvent::Kind::PadConnect;
            std::string name;
            // Takes the rest of the line, so a name needs no quotes. Tokens are joined with one
            // space each, which shrinks longer runs of blanks inside the name.
            while (more()) {
                if (!name.empty()) name += ' ';
                name += tokens_[pos_++];
            }
            if (name.size() > kMaxPadNameLength)
                fail("a pad name has at most " + std::to_string(kMaxPadNameLength) + " characters");
            ev.name = name.empty() ? std::string(kDefaultPadName) : name;
            connected = true;
            held.reset();
            return;
        }
        if (w != "disconnect" && w != "button" && w != "axis")
            fail("expected connect, disconnect, button or axis after pad, not " + quoted(w));
        if (!connected) fail(pad + " is not connected (connect it first: \"pad " + std::to_string(ev.id) + " connect\")");
        if (w == "disconnect") {
            ev.kind = ScriptEvent::Kind::PadDisconnect;
            connected = false;
            // Buttons do not stay held across a disconnection: after connecting again, a button
            // must go down before an "up" line for it is accepted.
            held.reset();
        } else if (w == "button") {
            bool down = downOrUp("pad button");
            std::string_view name = word("a pad button name");
            ev.padButton = padButtonFromName(name);
            if (ev.padButton == PadButton::Count) fail("unknown pad button " + quoted(name));
            ev.kind = down ? ScriptEvent::Kind::PadButtonDown : ScriptEvent::Kind::PadButtonUp;
            // As with keys, Count was refused above, which keeps the index inside the bitset.
            const size_t b = size_t(ev.padButton);
            std::string which = pad + " button " + std::string(padButtonName(ev.padButton));
            if (down && held[b]) fail(which + " is already down");
            if (!down && !held[b]) fail(which + " is not down");
            held[b] = down;
        } else {
            std::string_view name = word("a pad axis name");
            ev.padAxis = padAxisFromName(name);
            if (ev.padAxis == PadAxis::Count) fail("unknown pad axis " + quoted(name));
            ev.kind = ScriptEvent::Kind::PadAxis;
            ev.value = number("the axis value", 1.0f);
            bool trigger = ev.padAxis == PadAxis::LeftTrigger || ev.padAxis == PadAxis::RightTrigger;
            // number() has already moved past the value, so its text is the token before pos_.
            if (trigger && ev.value < 0) fail("a trigger reads from 0 to 1, not " + std::string(tokens_[pos_ - 1]));
        }
    }

    // The rest of the line, in double quotes, is typed as it stands (blanks
    // included); it holds no double quote and is valid UTF-8.
    void textLine(ScriptEvent& ev) {
        if (!more()) fail("missing the text to type, in double quotes, after text");
        // Tokens are views into line_, so the difference of the two pointers is the offset of the
        // opening quote. Going back to the raw line keeps blanks that the tokens have lost: for
        // text "a  b" the first token is only "a with its quote, yet both spaces are typed.
        std::string_view rest = line_.substr(size_t(tokens_[pos_].data() - line_.data()));
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
            fail("the text to type goes in double quotes, as in text \"word\"");
        std::string_view inner = rest.substr(1, rest.size() - 2);
        if (inner.empty()) fail("the text to type is empty");
        if (inner.find('"') != std::string_view::npos) fail("the text to type holds no double quote");
        if (inner.size() > kMaxScriptTextLength)
            fail("a typed text has at most " + std::to_string(kMaxScriptTextLength) + " bytes");
        if (!validUtf8(inner)) fail("the text to type is not valid UTF-8");
        ev.kind = ScriptEvent::Kind::Text;
        ev.text = std::string(inner);
        // The text was read from line_ and not through word(), so the tokens are marked as used
        // here; otherwise parse() would report them as unexpected.
        pos_ = tokens_.size();
    }

    // The high bits of the first byte give the length n of a character, and the n - 1 bytes after
    // it must have the form 10xxxxxx. 0xE2 shifted right by 4 is 0xE, so n is 3 and two such bytes
    // must follow. A continuation byte in first place gives n = 0 and fails, as does a character
    // cut off by the end of the text.
    static bool validUtf8(std::string_view s) {
        for (size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
            if (n == 0 || i + n > s.size()) return false;
            for (size_t k = 1; k < n; ++k)
                if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
            i += n;
        }
        return true;
    }

    std::vector<std::string_view> tokens_;
    std::string_view line_;
    size_t pos_ = 0;
    Tracker& t_;
};

std::vector<std::string_view> tokenize(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // When the line ends in blanks, the scan reaches the end with nothing between start and i;
        // the test keeps that from becoming an empty token.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

}  // namespace

// `out` is written only after the last line has passed, so a failed parse leaves the caller's
// script as it was. An empty text is a valid script with no events.
bool parseInputScript(std::string_view text, const std::string& source, InputScript& out, std::string& error) {
    InputScript script;
    Tracker tracker;
    if (text.size() > kMaxScriptBytes) {
        error = source + ": an input script has at most " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    int lineNo = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        // A last line without a newline is still parsed, and a newline at the very end adds no
        // extra line: "a\nb" and "a\nb\n" both give two.
        at = nl == std::string_view::npos ? text.size() : nl + 1;
        ++lineNo;
        // Lines ending in CR LF keep the CR after the split, and the control character test below
        // would refuse it.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Returns false so that a failure can set the error and leave the function in one
        // statement.
        auto lineError = [&](const std::string& message) {
            error = source + ":" + std::to_string(lineNo) + ": " + message;
            return false;
        };
        // Cut before the checks below, so a comment may hold any bytes. The cut applies wherever
        // the # stands, quoted text and pad names included.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 text, would be
        // negative and count as control characters.
        for (char c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
                return lineError("the line holds a control character");
        auto tokens = tokenize(line);
        if (tokens.empty()) continue;
        try {
            LineParser parser(std::move(tokens), line, tracker);
            ScriptEvent ev = parser.parse();
            // Set here because the parser does not know its line number; playback uses it in its
            // warning.
            ev.line = lineNo;
            script.events.push_back(std::move(ev));
        } catch (const LineError& e) {
            return lineError(e.message);
        }
    }
    out = std::move(script);
    return true;
}

bool loadInputScript(const std::string& path, InputScript& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the input script";
        return false;
    }
    std::string text;
    // Read one byte past the limit so that an oversized file is refused, not cut.
    text.resize(kMaxScriptBytes + 1);
    in.read(text.data(), std::streamsize(text.size()));
    // A file shorter than the buffer ends the read with eof and fail set, which is the normal
    // case, so only bad() means an error. gcount then gives the true length.
    if (in.bad()) {
        error = path + ": cannot read the input script";
        return false;
    }
    text.resize(size_t(in.gcount()));
    return parseInputScript(text, path, out, error);
}

// --- playback

ScriptInputBackend::ScriptInputBackend(InputScript script) : script_(std::move(script)) {
    // -1 stands for a script pad that has no device slot.
    for (int& s : padSlot_) s = -1;
}

void ScriptInputBackend::poll(InputDevices& devices, World&) {
    // Each poll is one script frame. Events due by now are played in file order, and next_ only
    // moves forward, so none is played twice.
    ++frame_;
    while (next_ < script_.events.size() && script_.events[next_].frame <= frame_) play(script_.events[next_++], devices);
}

void ScriptInputBackend::play(const ScriptEvent& ev, InputDevices& devices) {
    using K = ScriptEvent::Kind;
    // The same finger number gives the same source in every event, which lets the devices match a
    // move or lift to its touch: finger 3 is always 2^62 + 3.
    const uint64_t finger = kScriptFingerSource + uint64_t(ev.id);
    switch (ev.kind) {
    case K::KeyDown: devices.keyEvent(ev.key, true); break;
    case K::KeyUp: devices.keyEvent(ev.key, false); break;
    case K::MouseMove: devices.mouseMoveEvent(ev.position); break;
    case K::MouseDown: devices.mouseButtonEvent(ev.mouseButton, true); break;
    case K::MouseUp: devices.mouseButtonEvent(ev.mouseButton, false); break;
    case K::MouseWheel: devices.mouseWheelEvent(ev.position); break;
    case K::TouchDown:
        // Remembered because touchUp needs a position even when the script gives none.
        fingerAt_[ev.id] = ev.position;
        devices.touchDown(finger, ev.position);
        break;
    case K::TouchMove:
        fingerAt_[ev.id] = ev.position;
        devices.touchMove(finger, ev.position);
        break;
    case K::TouchUp:
        if (ev.hasPosition) fingerAt_[ev.id] = ev.position;
        // After a down at 100 200 and a move to 150 200, a bare "up" lifts the finger at 150 200.
        devices.touchUp(finger, fingerAt_[ev.id]);
        break;
    case K::TouchCancel: devices.touchCancel(finger); break;
    case K::PadConnect:
        // The devices choose the slot, so it can differ from the script's pad number and later
        // events must go through padSlot_. A pad reconnected within one frame lands in another
        // slot, since a freed one is not reusable until the next frame.
        padSlot_[ev.id] = devices.padConnect(ev.name);
        if (padSlot_[ev.id] < 0) logWarning("input script line ", ev.line, ": no free pad slot for pad ", ev.id);
        break;
    case K::PadDisconnect:
        devices.padDisconnect(padSlot_[ev.id]);
        padSlot_[ev.id] = -1;
        break;
    case K::PadButtonDown: devices.padButtonEvent(padSlot_[ev.id], ev.padButton, true); break;
    case K::PadButtonUp: devices.padButtonEvent(padSlot_[ev.id], ev.padButton, false); break;
    case K::PadAxis: devices.padAxisEvent(padSlot_[ev.id], ev.padAxis, ev.value); break;
    case K::Text: devices.textEvent(ev.text); break;
    }
}

}  // namespace eng
