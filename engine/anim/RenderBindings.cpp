// What clips can animate on the render module's components: a sprite
// renderer's colour and picture.
#include "engine/anim/PropertyBindings.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {
namespace {

const bool registered = [] {
    PropertyBindings::addColor<SpriteRenderer>(
        "SpriteRenderer", "color", [](SpriteRenderer& s) { return s.color; },
        [](SpriteRenderer& s, Color c) { s.color = c; });
    PropertyBindings::addAsset<SpriteRenderer, Sprite>(
        "SpriteRenderer", "sprite", [](SpriteRenderer& s, std::shared_ptr<Sprite> p) { s.sprite = std::move(p); });
    return true;
}();

}  // namespace
}  // namespace eng
