#pragma once
// The game clock. The world advances it once per frame; tests drive it with a
// fixed frame time. Values mirror what the game reads: scaled and unscaled
// frame times, the time scale, the fixed step and the frame count.
#include <cstdint>

namespace eng {

struct Clock {
    float deltaTime = 0;          // scaled seconds of the current frame
    float unscaledDeltaTime = 0;  // real seconds of the current frame
    double time = 0;              // scaled seconds since start (as of the frame start)
    double unscaledTime = 0;      // unscaled seconds since start
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0;         // scaled time of the last fixed step
    bool inFixedStep = false;
    int64_t frameCount = 0;
    float maximumDeltaTime = 1.0f / 3.0f;  // longest frame the fixed steps catch up on
    double realtimeSinceStartup = 0;

    // Advances to the next frame by `unscaledDt` real seconds.
    void advance(float unscaledDt);
};

// The clock of the running world, as the game reads it: Time::deltaTime() etc.
namespace Time {
Clock& clock();
inline float deltaTime() { return clock().inFixedStep ? clock().fixedDeltaTime : clock().deltaTime; }
inline float unscaledDeltaTime() { return clock().unscaledDeltaTime; }
inline float fixedDeltaTime() { return clock().fixedDeltaTime; }
inline float time() { return float(clock().inFixedStep ? clock().fixedTime : clock().time); }
inline float unscaledTime() { return float(clock().unscaledTime); }
inline float timeScale() { return clock().timeScale; }
inline void setTimeScale(float s) { clock().timeScale = s < 0 ? 0 : s; }
inline int64_t frameCount() { return clock().frameCount; }
inline float realtimeSinceStartup() { return float(clock().realtimeSinceStartup); }
}  // namespace Time

}  // namespace eng
