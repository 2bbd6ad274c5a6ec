#pragma once
// Input from a script: a timeline of device events by frame, for tests and
// for repeatable runs of the game (`velmor --script FILE`). The format is in
// the README ("Input scripts"): one event a line, `frame N DEVICE ...`.
//
// Scripts come from outside, so the reader is strict: the first line that is
// not understood, or that makes no sense where it stands (lifting a finger
// that is not down, a pad that is not connected, frames going backwards), is
// an error naming the file and the line, and nothing is played.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Devices.h"
#include "engine/input/InputSystem.h"

namespace eng {

struct ScriptEvent {
    enum class Kind : uint8_t {
        KeyDown, KeyUp,
        MouseMove, MouseDown, MouseUp, MouseWheel,
        TouchDown, TouchMove, TouchUp, TouchCancel,
        PadConnect, PadDisconnect, PadButtonDown, PadButtonUp, PadAxis,
        Text,
    };
    int64_t frame = 0;  // 1 is the first frame the script sees
    int line = 0;
    Kind kind = Kind::KeyDown;
    KeyCode key = KeyCode::None;
    int mouseButton = 0;
    int id = 0;          // the script's number of the finger or pad
    Vec2 position;       // or the wheel's movement
    bool hasPosition = false;  // a touch lifted where it last was when false
    PadButton padButton = PadButton::A;
    PadAxis padAxis = PadAxis::LeftX;
    float value = 0;
    std::string name;    // of a connecting pad
    std::string text;    // typed (UTF-8)
};

struct InputScript {
    std::vector<ScriptEvent> events;  // in file order, frames never decreasing
};

// Limits of what a script may say.
constexpr int64_t kMaxScriptFrame = 100'000'000;
constexpr int kMaxScriptFingers = 10;  // finger numbers 0 to 9
constexpr int kMaxScriptPads = InputDevices::kMaxPads;
constexpr float kMaxScriptCoordinate = 100'000.0f;
constexpr size_t kMaxScriptBytes = 4u << 20;
constexpr size_t kMaxPadNameLength = 100;
constexpr size_t kMaxScriptTextLength = 200;  // bytes of one typed text

// `source` names the text in errors ("name:LINE: ...").
bool parseInputScript(std::string_view text, const std::string& source, InputScript& out, std::string& error);
bool loadInputScript(const std::string& path, InputScript& out, std::string& error);

// Plays a script: at its N-th poll it delivers every event of frame N.
class ScriptInputBackend final : public InputBackend {
public:
    explicit ScriptInputBackend(InputScript script);
    void poll(InputDevices& devices, World& world) override;
    // The number of the frame polled last (0 before the first poll).
    int64_t frame() const { return frame_; }
    bool finished() const { return next_ >= script_.events.size(); }

private:
    void play(const ScriptEvent& ev, InputDevices& devices);

    InputScript script_;
    size_t next_ = 0;
    int64_t frame_ = 0;
    Vec2 fingerAt_[kMaxScriptFingers];
    int padSlot_[kMaxScriptPads];
};

}  // namespace eng
