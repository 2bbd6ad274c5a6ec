#pragma once
// A sprite: a rectangle of a texture with a pivot and a scale. Sprites load
// from pictures in bundles ("x.png"), with an optional side file next to the
// picture ("x.png.sprite.json"):
//
//   {"pivot": [0.5, 0.5], "pixelsPerUnit": 100, "border": [left, bottom, right, top],
//    "packing": "tight", "outline": {"vertices": [[x, y], ...], "triangles": [0, 1, 2, ...]}}
//
// Every member is optional; without the file the sprite is the whole picture,
// pivot at its centre, 100 pixels per world unit, no border, not packed. A
// side file that cannot be read is logged and the defaults are used.
//
// "packing" says the picture was packed into an atlas, "rectangle" or
// "tight"; a tight sprite gives its outline mesh, vertices in pixels from the
// picture's bottom-left corner, y up, within the picture, and triangles of
// vertex indices (at most 65535 vertices).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/Texture.h"
#include "engine/scene/FieldTraits.h"

namespace eng {

// The edges (in pixels) that 9-slice drawing keeps unscaled.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const SpriteBorder&) const = default;
};

enum class SpritePackingMode { Rectangle = 0, Tight = 1 };

struct Sprite : Asset {
    std::shared_ptr<Texture> texture;
    Rect rect;                // pixels of the texture, origin at its top-left corner
    Vec2 pivot{0.5f, 0.5f};   // fraction of `rect`, from its bottom-left corner
    float pixelsPerUnit = 100;
    SpriteBorder border;
    bool packed = false;
    SpritePackingMode packingMode = SpritePackingMode::Rectangle;
    // A tight sprite's outline mesh: vertices in world units around the
    // pivot, one texture coordinate each (0, 0 at the texture's top-left
    // corner), and triangles of three vertex indices. Empty otherwise.
    std::vector<Vec2> vertices;
    std::vector<Vec2> uv;
    std::vector<uint16_t> triangles;

    // Null without a texture or with a rectangle outside it.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100, SpriteBorder border = {});
    // The whole texture.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100);

    // Size in world units.
    Vec2 size() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
    // The box it covers around its pivot, in the sprite's own units.
    Bounds bounds() const;

    // Applies side-file text to `s`; false with `error` when the text is not
    // a valid side file (then `s` is unchanged).
    static bool applySettings(const std::string& json, Sprite& s, std::string& error);
};

}  // namespace eng
