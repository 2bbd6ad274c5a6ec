#pragma once
// The colours of candle flames and of a scene light, which the enigmas'
// reactors fade: kept by particle systems and lights, reached through one
// function each for the whole game (the engine has no light yet: a scene
// light's colour is reached only where a part installs its link). Tests put their own in place and call
// useDefaults() afterwards.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"

namespace Velmor {

// A colour someone else keeps (a particle system's start colour, a light's).
struct ColourLink {
    std::function<eng::Color()> get;
    std::function<void(eng::Color)> set;
};

struct ReactorLinks {
    // The start colours of the particle systems under `root` (children
    // included). Default: those of its ParticleSystems.
    static std::function<std::vector<ColourLink>(eng::GameObject& root)>& flameColours();
    // The colour of the light on `light`. Default: none.
    static std::function<std::optional<ColourLink>(eng::GameObject& light)>& lightColour();

    // Puts every default back.
    static void useDefaults();
};

}  // namespace Velmor
