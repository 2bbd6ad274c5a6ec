#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read the log through hooks; keep the console for failures only.
    eng::Log::setMinLevel(eng::LogLevel::Error);
    return RUN_ALL_TESTS();
}
