#pragma once
// The colours of candle flames, which the enigmas' reactors fade: kept by
// particle systems, reached through one function for the whole game. Tests
// put their own in place and call useDefaults() afterwards.
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"

namespace Velmor {

// A colour someone else keeps (a particle system's start colour).
struct ColourLink {
    std::function<eng::Color()> get;
    std::function<void(eng::Color)> set;
};

struct ReactorLinks {
    // The start colours of the particle systems under `root` (children
    // included). Default: those of its ParticleSystems.
    static std::function<std::vector<ColourLink>(eng::GameObject& root)>& flameColours();

    // Puts every default back.
    static void useDefaults();
};

}  // namespace Velmor
