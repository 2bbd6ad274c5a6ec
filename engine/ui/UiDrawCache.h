#pragma once
// Engine side: what the UI system kept of a graphic's last draw, so that a
// graphic that did not move or change is drawn again without placing its
// vertices anew.
#include <SDL_render.h>

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"

namespace eng {

struct UiDrawCache {
    bool valid = false;
    uint64_t transformVersion = 0;
    uint64_t meshGeneration = 0;
    CanvasView view;
    float outputHeight = 0;
    Color tint;
    float pixelsPerUnit = 0;
    std::vector<SDL_Vertex> vertices;  // in output pixels, placed and rounded
    float lx = 0, ly = 0, hx = 0, hy = 0;  // their box
    // The picture it was drawn from last (see UiSystem::drawComposed).
    const void* composed = nullptr;
    uint64_t composedGeneration = 0;
};

}  // namespace eng
