#pragma once
// The touches as the game reads them: the fingers on the screen, and the
// mouse's left button as one more finger. A click is a tap, a double-click a
// tap count of 2, a held button a finger held down and dragged with the
// pointer, so that play by mouse goes through exactly the paths of play by
// touch (the first touch's press and release, the double tap, the cursor that
// follows a held finger).
//
// The list is made once per frame, on the first question of the frame, and
// stays the same for the rest of it.
#include "engine/input/Devices.h"

class TouchInput {
public:
    // The mouse follows the tap rules of the fingers: a press lifted within
    // kTapMaxHold of coming down, never further than kTapSlop pixels from
    // where it came down, is a click; a press within kTapInterval of the last
    // click's release, and within kTapSlop of where that click came down,
    // continues its series.
    static constexpr double kTapMaxHold = 0.5;
    static constexpr double kTapInterval = 0.3;
    static constexpr float kTapSlop = 50.0f;

    static int touchCount();
    // Index in [0, touchCount()); the touches in the order they came down,
    // except that the mouse counts as the first while no finger was down
    // when it was pressed.
    static const eng::Touch& getTouch(int index);
    // The mouse's entry is listed this frame.
    static bool mouseTouchActive();

private:
    static void refresh();
};
