/*
 * Every draw comes from one shared Mersenne Twister, seeded from the system until seed() replaces
 * its state.
 */
#include "engine/core/Random.h"

namespace eng {

std::mt19937& Random::engine() {
    static std::mt19937 e{std::random_device{}()};
    return e;
}

void Random::seed(uint32_t s) { engine().seed(s); }

int Random::range(int min, int max) {
    if (max <= min) return min;
    // This distribution includes both ends, so max - 1 keeps max out: range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(engine());
}

float Random::value() {
    // 2^24 + 1 evenly spaced values from 0 to 1, both ends reachable.
    constexpr uint32_t steps = 1u << 24;
    std::uniform_int_distribution<uint32_t> d(0, steps);
    return float(d(engine())) / float(steps);
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

}  // namespace eng
