/*
 * Answers the game's input queries from a single InputDevices object and a table that binds names
 * to keys and pad controls. Plain queries forward to the devices. A named query looks up the
 * sources bound to the name and combines them on the spot, so no pressed or released state is
 * stored per name and a new binding counts from the next query on. Answers change only as the
 * devices are fed or the bindings are edited.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/Log.h"

namespace eng {

namespace {

// std::less<> lets the maps and the set be searched with a string_view, without building a
// std::string for each query.
struct Bindings {
    std::map<std::string, std::vector<ButtonSource>, std::less<>> buttons;
    std::map<std::string, std::vector<AxisSource>, std::less<>> axes;
    std::set<std::string, std::less<>> warned;
};

Bindings& bindings() {
    static Bindings b;
    return b;
}

// The kind is part of the remembered key, so a button and an axis that share an unbound name get
// one warning each.
void warnOnce(std::string_view kind, std::string_view name) {
    auto& w = bindings().warned;
    std::string key = std::string(kind) + ":" + std::string(name);
    if (!w.insert(key).second) return;
    logWarning("Input: no ", kind, " is bound to the name \"", name, "\"; it reads as idle");
}

// The result points into the table, so it must not be kept across clearBindings. A name bound to
// an empty list is still found: it reads as idle without a warning.
const std::vector<ButtonSource>* buttonSources(std::string_view name) {
    auto& b = bindings().buttons;
    auto it = b.find(name);
    if (it == b.end()) {
        warnOnce("button", name);
        return nullptr;
    }
    return &it->second;
}

bool held(const ButtonSource& s) {
    auto& d = Input::devices();
    return s.kind == ButtonSource::Kind::Key ? d.key(s.key) : d.padButton(s.button, s.pad);
}
bool heldBefore(const ButtonSource& s) {
    auto& d = Input::devices();
    return s.kind == ButtonSource::Kind::Key ? d.keyHeldLastFrame(s.key) : d.padButtonHeldLastFrame(s.button, s.pad);
}
bool wentDown(const ButtonSource& s) {
    auto& d = Input::devices();
    return s.kind == ButtonSource::Kind::Key ? d.keyDown(s.key) : d.padButtonDown(s.button, s.pad);
}
bool wentUp(const ButtonSource& s) {
    auto& d = Input::devices();
    return s.kind == ButtonSource::Kind::Key ? d.keyUp(s.key) : d.padButtonUp(s.button, s.pad);
}

// Rescales what lies beyond the dead zone so the value grows from 0 instead of jumping at its
// edge. With a dead zone of 0.2, -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and copysign makes it -0.5.
// The clamp to 0.99 keeps the divisor above zero.
float stickValue(const AxisSource& s) {
    float v = Input::devices().padAxis(s.axis, s.pad);
    float dz = std::clamp(s.deadZone, 0.0f, 0.99f);
    float m = std::fabs(v);
    if (m <= dz) return 0;
    return std::copysign((m - dz) / (1 - dz), v);
}

}  // namespace

namespace Input {

InputDevices& devices() {
    static InputDevices d;
    return d;
}

bool getKey(KeyCode key) { return devices().key(key); }
bool getKeyDown(KeyCode key) { return devices().keyDown(key); }
bool getKeyUp(KeyCode key) { return devices().keyUp(key); }
bool anyKey() { return devices().anyKey(); }

bool getMouseButton(int button) { return devices().mouseButton(button); }
bool getMouseButtonDown(int button) { return devices().mouseButtonDown(button); }
bool getMouseButtonUp(int button) { return devices().mouseButtonUp(button); }
Vec2 mousePosition() { return devices().mousePosition(); }
Vec2 mouseScrollDelta() { return devices().mouseScrollDelta(); }

int touchCount() { return devices().touchCount(); }
const Touch& getTouch(int index) { return devices().touch(index); }

std::vector<std::string> getJoystickNames() { return devices().padNames(); }
bool padConnected(int slot) { return devices().padConnected(slot); }
bool getPadButton(PadButton button, int pad) { return devices().padButton(button, pad); }
bool getPadButtonDown(PadButton button, int pad) { return devices().padButtonDown(button, pad); }
bool getPadButtonUp(PadButton button, int pad) { return devices().padButtonUp(button, pad); }
float getPadAxis(PadAxis axis, int pad) { return devices().padAxis(axis, pad); }

void bindButton(std::string name, std::vector<ButtonSource> sources) {
    // Must come before the next line, which moves `name` away.
    bindings().warned.erase("button:" + name);
    bindings().buttons[std::move(name)] = std::move(sources);
}

void bindAxis(std::string name, std::vector<AxisSource> sources) {
    bindings().warned.erase("axis:" + name);
    bindings().axes[std::move(name)] = std::move(sources);
}

// Also empties the set of warnings, so a name that is asked for while unbound is reported again.
void clearBindings() { bindings() = Bindings{}; }

bool getButton(std::string_view name) {
    const auto* sources = buttonSources(name);
    if (!sources) return false;
    for (const auto& s : *sources)
        if (held(s)) return true;
    return false;
}

// A source's own edge counts unless another source kept the name held across
// it; with one source these are exactly that source's edges, so a press and a
// release between two frames still read as both.
bool getButtonDown(std::string_view name) {
    const auto* sources = buttonSources(name);
    if (!sources) return false;
    for (size_t i = 0; i < sources->size(); ++i) {
        if (!wentDown((*sources)[i])) continue;
        bool otherHeld = false;
        // Looks at the state before this frame, so two sources pressed in the same frame still
        // give a press. If Space was already held when a pad button goes down, the name was held
        // all along and no press is reported.
        for (size_t j = 0; j < sources->size() && !otherHeld; ++j)
            otherHeld = j != i && heldBefore((*sources)[j]);
        if (!otherHeld) return true;
    }
    return false;
}

bool getButtonUp(std::string_view name) {
    const auto* sources = buttonSources(name);
    if (!sources) return false;
    for (size_t i = 0; i < sources->size(); ++i) {
        if (!wentUp((*sources)[i])) continue;
        bool otherHeld = false;
        // Looks at the present state, unlike the press test. When one source lets go in the frame
        // another goes down, neither function reports an edge: the name passes from one source to
        // the other.
        for (size_t j = 0; j < sources->size() && !otherHeld; ++j)
            otherHeld = j != i && held((*sources)[j]);
        if (!otherHeld) return true;
    }
    return false;
}

float getAxis(std::string_view name) {
    auto& a = bindings().axes;
    auto it = a.find(name);
    if (it == a.end()) {
        warnOnce("axis", name);
        return 0;
    }
    float best = 0;
    for (const auto& s : it->second) {
        float v = 0;
        if (s.kind == AxisSource::Kind::Stick) {
            v = stickValue(s);
        } else {
            auto& d = devices();
            v = (d.key(s.positive) ? 1.0f : 0.0f) - (d.key(s.negative) ? 1.0f : 0.0f);
        }
        // The comparison is strict, so on equal distance the source bound first wins: a stick at
        // -1 listed before keys at +1 gives -1.
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

}  // namespace Input

}  // namespace eng
