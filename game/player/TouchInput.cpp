/*
 * Turns the fingers of the input devices and the left mouse button into one list of touches per
 * frame. Both public readers and mouseTouchActive go through refresh, which does its work on the
 * first call of a frame: it steps the mouse's press through its phases, copies the fingers, then
 * adds the mouse's entry. The state kept between frames is the mouse's current press and its last
 * click, from which tap counts are built.
 */
#include "game/player/TouchInput.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace {

struct MouseTouch {
    bool live = false;
    // Listed ahead of the fingers: no finger was down when it was pressed.
    bool first = false;
    // Pressed and released between two frames: it shows as begun in one
    // frame and ended in the next, as a quick finger does.
    bool endNextFrame = false;
    // Stays set once the pointer has gone beyond the slop, so coming back to the start does not
    // make the press a click again.
    bool strayed = false;
    eng::Touch touch;
    eng::Vec2 startPosition;
    double startTime = 0;
};

struct LastClick {
    bool valid = false;
    // Where the click was pressed, not where it was released; the next press is measured against
    // this point.
    eng::Vec2 position;
    double endTime = 0;
    int count = 0;
};

struct State {
    // Matches no real frame, so the first question builds the list.
    int64_t frame = -1;
    MouseTouch mouse;
    LastClick lastClick;
    std::vector<eng::Touch> list;
};

State& state() {
    static State s;
    return s;
}

bool ended(eng::TouchPhase p) { return p == eng::TouchPhase::Ended || p == eng::TouchPhase::Canceled; }

void endMouse(State& s, eng::Vec2 position, eng::TouchPhase phase, double now) {
    MouseTouch& m = s.mouse;
    // The delta needs the old position, so it is taken before the position is overwritten.
    m.touch.deltaPosition = position - m.touch.position;
    m.touch.position = position;
    m.touch.phase = phase;
    if (eng::Vec2::distance(position, m.startPosition) > TouchInput::kTapSlop) m.strayed = true;
    // A press at 2.0 released at 2.4 without straying is a click; released at 2.6 it is not, and
    // the series of taps starts over.
    const bool click = phase == eng::TouchPhase::Ended && !m.strayed && now - m.startTime <= TouchInput::kTapMaxHold;
    if (click)
        s.lastClick = {true, m.startPosition, now, m.touch.tapCount};
    else
        s.lastClick.valid = false;
}

void stepMouse(State& s, const eng::InputDevices& d, double now) {
    MouseTouch& m = s.mouse;
    // An ended touch stays listed for one frame. Dropping it before the button is read lets a new
    // press begin in this same frame.
    if (m.live && ended(m.touch.phase)) m.live = false;
    const eng::Vec2 position = d.mousePosition();
    if (m.live) {
        if (m.endNextFrame) {
            m.endNextFrame = false;
            endMouse(s, position, eng::TouchPhase::Ended, now);
        } else if (d.mouseButtonUp(0)) {
            endMouse(s, position, eng::TouchPhase::Ended, now);
        } else if (!d.mouseButton(0)) {
            // Let go without a release we could see (the devices were reset).
            endMouse(s, position, eng::TouchPhase::Canceled, now);
        } else {
            m.touch.deltaPosition = position - m.touch.position;
            m.touch.position = position;
            m.touch.phase = m.touch.deltaPosition == eng::Vec2{} ? eng::TouchPhase::Stationary : eng::TouchPhase::Moved;
            if (eng::Vec2::distance(position, m.startPosition) > TouchInput::kTapSlop) m.strayed = true;
        }
        return;
    }
    if (!d.mouseButtonDown(0)) return;
    m = MouseTouch{};
    m.live = true;
    m.first = d.touchCount() == 0;
    // The button went down this frame yet is no longer held, so the release has already happened
    // and must be played out next frame.
    m.endNextFrame = !d.mouseButton(0);
    m.touch.phase = eng::TouchPhase::Began;
    m.touch.position = position;
    m.startPosition = position;
    m.startTime = now;
    m.touch.tapCount = 1;
    // With a click released at 1.0, a press at 1.2 close by gets tap count 2; at 1.4 it starts
    // again at 1.
    const LastClick& last = s.lastClick;
    if (last.valid && now - last.endTime <= TouchInput::kTapInterval &&
        eng::Vec2::distance(position, last.position) <= TouchInput::kTapSlop)
        m.touch.tapCount = last.count + 1;
}

}  // namespace

void TouchInput::refresh() {
    State& s = state();
    const int64_t frame = eng::Time::frameCount();
    if (s.frame == frame) return;
    s.frame = frame;
    const eng::InputDevices& d = eng::Input::devices();
    // Unscaled time keeps the tap limits in real seconds whatever the game's time scale.
    stepMouse(s, d, eng::Time::clock().unscaledTime);

    s.list.clear();
    const int fingers = d.touchCount();
    for (int i = 0; i < fingers; ++i) s.list.push_back(d.touch(i));
    if (!s.mouse.live) return;
    // The mouse takes the lowest finger number the fingers leave free.
    int id = 0;
    while (std::any_of(s.list.begin(), s.list.end(), [id](const eng::Touch& t) { return t.fingerId == id; })) ++id;
    // With fingers 0 and 2 down, the mouse gets 1. The number is worked out anew each frame.
    s.mouse.touch.fingerId = id;
    if (s.mouse.first)
        s.list.insert(s.list.begin(), s.mouse.touch);
    else
        s.list.push_back(s.mouse.touch);
}

int TouchInput::touchCount() {
    refresh();
    return int(state().list.size());
}

// The reference points into the list, so it holds only until the next frame's rebuild. An index
// out of range gives a default touch.
const eng::Touch& TouchInput::getTouch(int index) {
    refresh();
    static const eng::Touch none{};
    const auto& list = state().list;
    if (index < 0 || index >= int(list.size())) return none;
    return list[size_t(index)];
}

bool TouchInput::mouseTouchActive() {
    refresh();
    return state().mouse.live;
}
