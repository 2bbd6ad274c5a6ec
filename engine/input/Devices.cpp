/*
 * Turns raw key, mouse, touch and pad events into state that stays readable for a whole frame.
 * beginFrame() must come first in each frame: it clears the last frame's edges, drops finished
 * touches and replays touch events that had to wait. Events fed after it change the held state and
 * set edges, and the queries then read the result. A touch event passes through touchEvent(),
 * which either applies it at once or queues it in pending_. Pads live in fixed slots, and a query
 * can ask one slot or all of them.
 */
#include "engine/input/Devices.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace eng {

namespace {

// Tap rules. A touch is a tap when it is lifted within kTapMaxHold of coming
// down and never strays more than kTapSlop pixels from where it began. A
// touch that begins within kTapInterval of the last tap's release, and within
// kTapSlop of where that tap began, continues its series: its tap count is
// one more. The numbers are those of common phone double-tap detection; the
// slop is generous because a fingertip on a small screen spans many pixels.
constexpr double kTapMaxHold = 0.5;
// Measured between frame times given to beginFrame(), not between the moments the events arrived.
constexpr double kTapInterval = 0.3;
constexpr float kTapSlop = 50.0f;

// Events held back for fingers that already changed phase this frame. Real
// devices stay far below this; the bound only keeps a runaway feed in check.
constexpr size_t kMaxPendingTouches = 1024;

// Indexed by the KeyCode value, so the entries must stay in the order of the enumerators; a name
// put in the middle would shift the ones after it.
constexpr std::string_view kKeyNames[kKeyCount] = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Escape", "Return", "Space", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "Up", "Down", "Left", "Right",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
};

constexpr std::string_view kMouseButtonNames[kMouseButtonCount] = {"left", "right", "middle", "x1", "x2"};

constexpr std::string_view kPadButtonNames[kPadButtonCount] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad",
};

constexpr std::string_view kPadAxisNames[kPadAxisCount] = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger",
};

constexpr std::string_view kTouchPhaseNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};

// Ignores case for ASCII letters only and does not depend on the locale, so "escape" matches
// "Escape"; other bytes must be identical.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Linear search that gives the index of the first match, or -1. Starting at 1 lets keyFromName()
// skip the entry for None.
template <size_t N>
int indexOf(const std::string_view (&names)[N], std::string_view name, size_t first = 0) {
    for (size_t i = first; i < N; ++i)
        if (sameText(names[i], name)) return int(i);
    return -1;
}

bool ended(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

}  // namespace

// None and values out of range give an empty name, so a caller can tell that there is nothing to
// show.
std::string_view keyName(KeyCode key) {
    int i = int(key);
    return i > 0 && i < kKeyCount ? kKeyNames[i] : std::string_view();
}
KeyCode keyFromName(std::string_view name) {
    int i = indexOf(kKeyNames, name, 1);
    return i < 0 ? KeyCode::None : KeyCode(i);
}
std::string_view mouseButtonName(int button) {
    return button >= 0 && button < kMouseButtonCount ? kMouseButtonNames[button] : std::string_view();
}
int mouseButtonFromName(std::string_view name) { return indexOf(kMouseButtonNames, name); }
std::string_view padButtonName(PadButton button) {
    int i = int(button);
    return i >= 0 && i < kPadButtonCount ? kPadButtonNames[i] : std::string_view();
}
// An unknown name gives Count, which padButtonName() does not name, so callers have to test for it
// before using the result.
PadButton padButtonFromName(std::string_view name) {
    int i = indexOf(kPadButtonNames, name);
    return i < 0 ? PadButton::Count : PadButton(i);
}
std::string_view padAxisName(PadAxis axis) {
    int i = int(axis);
    return i >= 0 && i < kPadAxisCount ? kPadAxisNames[i] : std::string_view();
}
PadAxis padAxisFromName(std::string_view name) {
    int i = indexOf(kPadAxisNames, name);
    return i < 0 ? PadAxis::Count : PadAxis(i);
}
// The phase is used as an index without a check, so it must be a real enumerator.
std::string_view touchPhaseName(TouchPhase phase) { return kTouchPhaseNames[size_t(phase)]; }

// --- buttons

template <int N>
void InputDevices::Buttons<N>::set(int i, bool d) {
    if (!valid(i)) return;
    auto k = size_t(i);
    // Only a change of state makes an edge, so key repeat events while a key is held do not set
    // wentDown again. A press and release within one frame leaves both edges set and now false, so
    // the press can still be seen.
    if (d && !now[k]) {
        now[k] = true;
        wentDown[k] = true;
    } else if (!d && now[k]) {
        now[k] = false;
        wentUp[k] = true;
    }
}

template <int N>
void InputDevices::Buttons<N>::releaseAll() {
    // Goes through set(), so the buttons that were held get a release edge and the others stay as
    // they are.
    for (int i = 0; i < N; ++i) set(i, false);
}

// --- frame

InputDevices::InputDevices() { reset(); }

// Forgets everything at once, connected pads and the tap series included, and produces no release
// edges or Canceled phases.
void InputDevices::reset() {
    keys_ = {};
    mouse_ = {};
    mousePosition_ = {};
    mouseScroll_ = {};
    typed_.clear();
    touches_.clear();
    pending_.clear();
    now_ = 0;
    lastTap_ = {};
    for (auto& p : pads_) p = Pad{};
}

void InputDevices::beginFrame(double now) {
    // Set before the replay below, because replayed events take their start and release times from
    // it.
    now_ = now;
    keys_.nextFrame();
    mouse_.nextFrame();
    mouseScroll_ = {};
    typed_.clear();
    for (auto& p : pads_) {
        p.buttons.nextFrame();
        p.freedThisFrame = false;
    }
    // Must run before the phases are reset: an Ended touch set to Stationary would look alive
    // again.
    std::erase_if(touches_, [](const TouchRecord& r) { return ended(r.touch.phase); });
    for (auto& r : touches_) {
        r.touch.phase = TouchPhase::Stationary;
        r.touch.deltaPosition = {};
        // Movement is measured from here for the whole frame, so several moves add up: from 10,
        // moves to 14 and 20 give a delta of 10.
        r.lastFramePosition = r.touch.position;
    }
    // Replay what waited, in order; whatever must still wait queues again.
    std::vector<PendingTouch> waiting;
    // The queue has to be emptied first, because mustWait() holds back any finger that still has
    // an entry in pending_. Events put back during the loop then also hold later events of the
    // same finger, which keeps their order.
    waiting.swap(pending_);
    for (const auto& ev : waiting) {
        if (mustWait(ev.source))
            pending_.push_back(ev);
        else
            applyTouch(ev);
    }
}

// --- keys and mouse

void InputDevices::keyEvent(KeyCode key, bool down) {
    // Without this test an event for None would mark index 0 as held, and anyKey() scans that
    // index too.
    if (key != KeyCode::None) keys_.set(int(key), down);
}

void InputDevices::mouseButtonEvent(int button, bool down) { mouse_.set(button, down); }

void InputDevices::mouseMoveEvent(Vec2 position) { mousePosition_ = position; }

// Adds up, since several wheel events can arrive in one frame; beginFrame() sets it back to zero.
void InputDevices::mouseWheelEvent(Vec2 delta) { mouseScroll_ += delta; }

// --- touches
//
// A finger shows at most one edge (Began, Ended or Canceled) per frame, so a
// quick tap that comes down and lifts between two frames reads as Began in
// one frame and Ended in the next instead of being lost; events for a finger
// that already had its edge this frame wait for the next frame.

const Touch& InputDevices::touch(int i) const {
    assert(i >= 0 && i < touchCount() && "touch index out of range");
    static const Touch none{};
    // Keeps a bad index from reading past the list in builds where assert is compiled out.
    if (i < 0 || i >= touchCount()) return none;
    return touches_[size_t(i)].touch;
}

// True if the finger has events queued, which later ones must not overtake, or if it already shows
// an edge. With Down, Up, Down in one frame, the Up shows one frame later and the second Down the
// frame after that.
bool InputDevices::mustWait(uint64_t source) const {
    for (const auto& p : pending_)
        if (p.source == source) return true;
    for (const auto& r : touches_)
        if (r.source == source && r.touch.phase != TouchPhase::Moved && r.touch.phase != TouchPhase::Stationary)
            return true;
    return false;
}

// Finished touches stay listed until the next beginFrame() but take no more events, so a late Move
// or Up finds nothing.
InputDevices::TouchRecord* InputDevices::findLive(uint64_t source) {
    for (auto& r : touches_)
        if (r.source == source && !ended(r.touch.phase)) return &r;
    return nullptr;
}

// Gives the lowest id not in use: with 0 and 2 taken it returns 1. A finished touch keeps its id
// until it leaves the list, so two entries never share one.
int InputDevices::freeFingerId() const {
    for (int id = 0;; ++id) {
        bool used = std::any_of(touches_.begin(), touches_.end(),
                                [id](const TouchRecord& r) { return r.touch.fingerId == id; });
        if (!used) return id;
    }
}

void InputDevices::applyTouch(const PendingTouch& ev) {
    switch (ev.kind) {
    case PendingTouch::Down: {
        // A second Down for a finger already on the screen is ignored, and so is a finger beyond
        // the limit; its later events then find no live touch.
        if (findLive(ev.source) || int(touches_.size()) >= kMaxTouches) return;
        TouchRecord r;
        r.source = ev.source;
        r.touch.fingerId = freeFingerId();
        r.touch.phase = TouchPhase::Began;
        r.touch.position = ev.position;
        r.lastFramePosition = ev.position;
        r.startPosition = ev.position;
        r.startTime = now_;
        r.touch.tapCount = 1;
        // With the last tap released at 1.00 s, a touch at 1.25 s close to it gets count 2, while
        // one at 1.40 s starts again at 1.
        if (lastTap_.valid && now_ - lastTap_.endTime <= kTapInterval &&
            Vec2::distance(ev.position, lastTap_.position) <= kTapSlop)
            r.touch.tapCount = lastTap_.count + 1;
        touches_.push_back(r);
        return;
    }
    case PendingTouch::Move: {
        TouchRecord* r = findLive(ev.source);
        if (!r) return;
        r->touch.position = ev.position;
        r->touch.deltaPosition = ev.position - r->lastFramePosition;
        // Judged by the whole frame, so a finger that moves and comes back to where the frame
        // began reads as Stationary.
        r->touch.phase = r->touch.deltaPosition == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
        // Stays set once reached: a finger that goes 60 pixels away and returns is no longer a
        // tap.
        if (Vec2::distance(ev.position, r->startPosition) > kTapSlop) r->strayed = true;
        return;
    }
    case PendingTouch::Up:
        if (TouchRecord* r = findLive(ev.source)) endTouch(*r, ev.position, TouchPhase::Ended);
        return;
    case PendingTouch::Cancel:
        // A cancel carries no position of its own, so the touch keeps its last one.
        if (TouchRecord* r = findLive(ev.source)) endTouch(*r, r->touch.position, TouchPhase::Canceled);
        return;
    }
}

// Shared by Up and Cancel. The lift itself may move the finger, so the distance is checked once
// more before deciding on a tap.
void InputDevices::endTouch(TouchRecord& r, Vec2 position, TouchPhase phase) {
    r.touch.position = position;
    r.touch.deltaPosition = position - r.lastFramePosition;
    r.touch.phase = phase;
    if (Vec2::distance(position, r.startPosition) > kTapSlop) r.strayed = true;
    bool tap = phase == TouchPhase::Ended && !r.strayed && now_ - r.startTime <= kTapMaxHold;
    if (tap)
        lastTap_ = {true, r.startPosition, now_, r.touch.tapCount};
    else
        lastTap_.valid = false;
}

namespace {
// Searches back to the finger's newest queued event and overwrites it only if it is a Move: Down,
// Move, Move becomes Down, Move. Any other kind stops the search, so a Move never slips past a
// Down or Up. Once the queue is full, a new entry is dropped.
template <typename Queue, typename Ev>
void queueTouch(Queue& pending, const Ev& ev) {
    // Consecutive moves of one finger collapse into the last one.
    if (ev.kind == Ev::Move)
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
            if (it->source == ev.source) {
                if (it->kind == Ev::Move) {
                    it->position = ev.position;
                    return;
                }
                break;
            }
    if (pending.size() < kMaxPendingTouches) pending.push_back(ev);
}
}  // namespace

void InputDevices::touchEvent(const PendingTouch& ev) {
    // A finger that already changed this frame waits for the next one.
    if (mustWait(ev.source))
        queueTouch(pending_, ev);
    else
        applyTouch(ev);
}

void InputDevices::touchDown(uint64_t source, Vec2 position) { touchEvent({PendingTouch::Down, source, position}); }
void InputDevices::touchMove(uint64_t source, Vec2 position) { touchEvent({PendingTouch::Move, source, position}); }
void InputDevices::touchUp(uint64_t source, Vec2 position) { touchEvent({PendingTouch::Up, source, position}); }
void InputDevices::touchCancel(uint64_t source) { touchEvent({PendingTouch::Cancel, source, {}}); }

// Sources are collected before any cancel is sent, because touchCancel() can add to pending_ while
// it would still be iterated. Fingers whose Down is still queued are included, or they would
// appear later with nothing to end them. Cancels for fingers that began this frame show in the
// next.
void InputDevices::cancelAllTouches() {
    std::vector<uint64_t> live;
    for (const auto& r : touches_)
        if (!ended(r.touch.phase)) live.push_back(r.source);
    for (const auto& p : pending_)
        if (p.kind == PendingTouch::Down) live.push_back(p.source);
    for (uint64_t s : live) touchCancel(s);
}

// --- pads

const InputDevices::Pad* InputDevices::pad(int slot) const {
    return slot >= 0 && slot < kMaxPads ? &pads_[size_t(slot)] : nullptr;
}

int InputDevices::padConnect(std::string name) {
    for (int i = 0; i < kMaxPads; ++i) {
        Pad& p = pads_[size_t(i)];
        // A slot freed this frame is skipped because Pad{} would wipe the release edges still to
        // be read there. If slot 0 is unplugged and another pad arrives in the same frame, it goes
        // to a later free slot, or gets -1 if there is none.
        if (p.connected || p.freedThisFrame) continue;
        p = Pad{};
        p.connected = true;
        p.name = std::move(name);
        return i;
    }
    return -1;
}

void InputDevices::padDisconnect(int slot) {
    if (!padConnected(slot)) return;
    Pad& p = pads_[size_t(slot)];
    // Buttons are released, not cleared, so the game sees them come up; the axes go to 0 so that a
    // pushed stick does not stay pushed.
    p.buttons.releaseAll();
    p.axes.fill(0);
    p.connected = false;
    p.freedThisFrame = true;
    p.name.clear();
}

void InputDevices::padButtonEvent(int slot, PadButton button, bool down) {
    if (!padConnected(slot)) return;
    pads_[size_t(slot)].buttons.set(int(button), down);
}

void InputDevices::padAxisEvent(int slot, PadAxis axis, float value) {
    if (!padConnected(slot) || int(axis) >= kPadAxisCount) return;
    // std::clamp would let NaN through, so anything not finite counts as a centred axis.
    if (!std::isfinite(value)) value = 0;
    pads_[size_t(slot)].axes[size_t(axis)] = std::clamp(value, -1.0f, 1.0f);
}

bool InputDevices::padConnected(int slot) const {
    const Pad* p = pad(slot);
    return p && p->connected;
}

const std::string& InputDevices::padName(int slot) const {
    static const std::string none;
    const Pad* p = pad(slot);
    return p && p->connected ? p->name : none;
}

std::vector<std::string> InputDevices::padNames() const {
    std::vector<std::string> out;
    for (const auto& p : pads_)
        if (p.connected) out.push_back(p.name);
    return out;
}

// A pad that disconnected this frame is no longer connected but still shows
// the releases of its buttons, so these scan every slot (an empty slot holds
// nothing).
namespace {
// Asks every slot for kAnyPad, otherwise just the one given; a slot out of range answers false.
// With kAnyPad, a press on one pad counts as down even while another pad already holds that
// button.
template <typename Pads, typename Test>
bool anyPad(const Pads& pads, int pad, Test test) {
    if (pad == InputDevices::kAnyPad) {
        for (const auto& p : pads)
            if (test(p)) return true;
        return false;
    }
    return pad >= 0 && pad < int(pads.size()) && test(pads[size_t(pad)]);
}
}  // namespace

bool InputDevices::padButton(PadButton b, int pad) const {
    return anyPad(pads_, pad, [b](const Pad& p) { return p.buttons.held(int(b)); });
}
bool InputDevices::padButtonDown(PadButton b, int pad) const {
    return anyPad(pads_, pad, [b](const Pad& p) { return p.buttons.down(int(b)); });
}
bool InputDevices::padButtonUp(PadButton b, int pad) const {
    return anyPad(pads_, pad, [b](const Pad& p) { return p.buttons.up(int(b)); });
}
bool InputDevices::padButtonHeldLastFrame(PadButton b, int pad) const {
    return anyPad(pads_, pad, [b](const Pad& p) { return p.buttons.heldBefore(int(b)); });
}

// Covers mouse buttons, pad buttons and live touches as well as keys, but not sticks or triggers.
// It reads the held state, so a key pressed and released within one frame is not seen.
bool InputDevices::anyKey() const {
    for (bool held : keys_.now)
        if (held) return true;
    for (bool held : mouse_.now)
        if (held) return true;
    for (const Pad& p : pads_)
        if (p.connected)
            for (bool held : p.buttons.now)
                if (held) return true;
    for (const TouchRecord& r : touches_)
        if (!ended(r.touch.phase)) return true;
    return false;
}

float InputDevices::padAxis(PadAxis a, int pad) const {
    int i = int(a);
    if (i < 0 || i >= kPadAxisCount) return 0;
    if (pad != kAnyPad) {
        const Pad* p = this->pad(pad);
        return p ? p->axes[size_t(i)] : 0.0f;
    }
    // Across all pads the value furthest from 0 wins and keeps its sign: -0.8 beats 0.5. On a tie
    // the lower slot is kept, and unplugged pads read 0.
    float best = 0;
    for (const auto& p : pads_)
        if (std::fabs(p.axes[size_t(i)]) > std::fabs(best)) best = p.axes[size_t(i)];
    return best;
}

// Appends, so text from several events in one frame is joined in order of arrival until
// beginFrame() clears it.
void InputDevices::textEvent(const std::string& utf8) { typed_ += utf8; }

}  // namespace eng
