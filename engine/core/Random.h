#pragma once
// The random source of the game. Integer ranges are [min, max) and float
// ranges [min, max], as the game's rules expect; tests seed it.
#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    static void seed(uint32_t s);
    // An integer in [min, max); min when max <= min.
    static int range(int min, int max);
    // A float in [min, max] (both ends included).
    static float range(float min, float max);
    // A float in [0, 1].
    static float value();

private:
    static std::mt19937& engine();
};

}  // namespace eng
