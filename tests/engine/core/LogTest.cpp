/*
 * Checks how the log folds a message that fails again on every frame into one line and a later
 * count. The tests play the part of the main loop by calling Log::beginFrame with rising numbers,
 * log in between, and collect what reaches the hook. The repeat state is shared by the whole
 * process, so each test flushes it before listening.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

// Collects written lines as "level: text" while it lives, then puts the previous hook back. The
// hook holds this object's address, so it must stay where it was made.
struct Heard {
    std::vector<std::string> lines;
    Log::Hook previous;
    Heard() {
        previous = Log::setHook([this](LogLevel l, std::string_view t) {
            lines.push_back(std::string(logLevelName(l)) + ": " + std::string(t));
        });
    }
    ~Heard() { Log::setHook(previous); }
};

// Frame numbers of their own, far from any world's.
int64_t g_frame = int64_t(1) << 40;

TEST(Log, AFailureRepeatedEveryFrameIsWrittenOnceThenCounted) {
    Log::flushRepeats();
    Heard heard;
    for (int i = 0; i < 60; ++i) {
        Log::beginFrame(++g_frame);
        logError("Scene \"x\" cannot be loaded");
        logInfo("an info line comes every time");
    }
    // 60 info lines, which are not folded, and the first error.
    EXPECT_EQ(heard.lines.size(), 61u);
    EXPECT_EQ(heard.lines.front(), "error: Scene \"x\" cannot be loaded");
    // This call closes the last frame that had the error. The next one closes a frame without it,
    // and that gap brings out the count: 60 errors less the one written is 59.
    Log::beginFrame(++g_frame);  // it stopped
    Log::beginFrame(++g_frame);
    ASSERT_EQ(heard.lines.size(), 62u);
    EXPECT_EQ(heard.lines.back(), "error: Scene \"x\" cannot be loaded [repeated 59 more times over 59 frames]");

    // Once stopped it is new again; repeats within a frame are all written,
    // and so is a failure that comes every other frame.
    heard.lines.clear();
    for (int i = 0; i < 6; ++i) {
        Log::beginFrame(++g_frame);
        if (i == 0) {
            logError("Scene \"x\" cannot be loaded");
            logError("Scene \"x\" cannot be loaded");
        }
        if (i % 2 == 0) logWarning("every other frame");
    }
    // The warning comes in frames 0, 2 and 4. The gaps between keep it from counting as a repeat,
    // so no summary line appears.
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"error: Scene \"x\" cannot be loaded", "error: Scene \"x\" cannot be loaded",
                                                     "warning: every other frame", "warning: every other frame",
                                                     "warning: every other frame"}));
}

TEST(Log, RepeatsStillGoingAreCountedAtTheEnd) {
    Log::flushRepeats();
    Heard heard;
    for (int i = 0; i < 3; ++i) {
        Log::beginFrame(++g_frame);
        logWarning("no fader in the scene");
        logWarning("no fader in the scene");
    }
    Log::flushRepeats();
    ASSERT_EQ(heard.lines.size(), 3u);
    // Six warnings in three frames: the first frame's two are written, the other four are counted
    // over the two later frames.
    EXPECT_EQ(heard.lines.back(), "warning: no fader in the scene [repeated 4 more times over 2 frames]");
    // The flush also forgets what it reported, so a second one writes nothing.
    Log::flushRepeats();
    EXPECT_EQ(heard.lines.size(), 3u);
}

}  // namespace
}  // namespace eng
