#pragma once
// Draws a sprite at its object's transform, tinted by a colour (alpha
// included) and optionally mirrored around the pivot. Without a sprite it
// draws nothing.
#include <memory>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace eng {

class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    // Scrolls the picture inside its own box, in fractions of the picture
    // (x to the left, y upwards as the offset grows); what leaves one edge
    // comes back in at the other.
    Vec2 textureOffset{0, 0};

    // The sprite's box through the transform; an empty box at the object's
    // position without a sprite.
    Bounds bounds() const override;
    void draw(DrawContext& ctx) override;

private:
    // The four corners in world space: bottom-left, bottom-right, top-right, top-left.
    void corners(Vec3 out[4]) const;
};

}  // namespace eng
