#pragma once
// The writer's sheet of paper: a row of symbol slots filled from left to
// right. The symbol buttons preview into the current slot (half transparent)
// and stamp into it, which moves on to the next slot.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"

class SymbolController : public eng::Component {
public:
    // The slots in writing order.
    std::vector<eng::Ref<eng::SpriteRenderer>> symbols;
    // The slot that the next stamp fills (and the preview shows in).
    int curIdx = 0;

    // The size of a written symbol on the paper.
    static constexpr float kSymbolScale = 0.75f;

    // Writes `s` into the current slot, turned by `rotation` degrees
    // (counter-clockwise as the camera sees it), with alpha `opacity`; a
    // print moves on to the next slot. Past the last slot nothing happens.
    void changeCurrentSymbols(std::shared_ptr<eng::Sprite> s, float opacity, float rotation, bool print);
    // The same, scaled by `scale` instead of turned (a negative component
    // mirrors the symbol).
    void changeCurrentSymbols(std::shared_ptr<eng::Sprite> s, float opacity, eng::Vec2 scale, bool print);
    // Empties the written slots, and a preview in the current one, and
    // starts again at the first.
    void clear();

private:
    // The renderer of the current slot, or null past the last one.
    eng::SpriteRenderer* current() const;
    void write(eng::SpriteRenderer* r, std::shared_ptr<eng::Sprite> s, float opacity, bool print);
};
