/*
 * Steps the shared game clock from frame to frame.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace eng {

void Clock::advance(float unscaledDt) {
    unscaledDt = std::max(0.0f, unscaledDt);
    unscaledDeltaTime = unscaledDt;
    unscaledTime += unscaledDt;
    realtimeSinceStartup += unscaledDt;
    // Capped before scaling: a 0.5 s frame at timeScale 2 gives 0.333 * 2 = 0.667.
    deltaTime = std::min(unscaledDt, maximumDeltaTime) * timeScale;
    time += deltaTime;
    ++frameCount;
}

namespace Time {
Clock& clock() {
    static Clock c;
    return c;
}
}  // namespace Time

}  // namespace eng
