/*
 * Steps a tappable wheel through a list of pictures and keeps its collider matched to the one
 * shown. A tap passes from the cursor event through the panel's check to next, which moves index,
 * loads the picture, puts it on the renderer and fits the collider again. The press handler is
 * added once, at the first enabling, and is removed when the object is destroyed.
 */
#include "game/minigames/CombiComponent.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Registry.h"
#include "game/core/GameManager.h"
#include "game/minigames/ActionCodeComponent.h"
#include "game/player/CursorScript.h"

namespace {
constexpr const char* kPictureBundle = "panneau-code";
}

VELMOR_COMPONENT(CombiComponent, "CombiComponent", "Component") {
    c.field("nbMaxCombi", &CombiComponent::nbMaxCombi);
    c.field("path", &CombiComponent::path);
    c.field("imgs", &CombiComponent::imgs);
    c.field("index", &CombiComponent::index);
    c.method("next", &CombiComponent::next);
}

void CombiComponent::onEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    if (!gameObject()->getComponent<eng::PolygonCollider2D>()) gameObject()->addComponent<eng::PolygonCollider2D>();
    // Renderer must be set before fitCollider, which reads the picture's bounds through it.
    Renderer = gameObject()->getComponent<eng::SpriteRenderer>();
    fitCollider();
    CursorScript::OnObjectPointerDownEvent.add([this](eng::GameObject* go) { onObjectPointerDown(go); }, this);
}

// The panel gives the wheel its first symbol after making it: the outline
// follows that picture.
void CombiComponent::start() { fitCollider(); }

void CombiComponent::onDestroy() { CursorScript::OnObjectPointerDownEvent.removeOwner(this); }

// Uses the sprite's own bounds as a rectangle of four corners. Without a picture, or with one of
// no width or height, the former outline stays.
void CombiComponent::fitCollider() {
    auto* poly = gameObject()->getComponent<eng::PolygonCollider2D>();
    const eng::SpriteRenderer* r = Renderer.get();
    if (!poly || !r || !r->sprite) return;
    const eng::Bounds b = r->sprite->bounds();
    const eng::Vec3 lo = b.min(), hi = b.max();
    if (hi.x - lo.x <= 0 || hi.y - lo.y <= 0) return;
    poly->setPoints({{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}});
}

void CombiComponent::onObjectPointerDown(eng::GameObject* go) {
    if (go != gameObject()) return;
    const ActionCodeComponentBase* panel = actionCodeComponent.get();
    // A wheel with no panel ignores taps, though a direct call of next still turns it.
    if (!panel || !panel->Active()) return;
    next();
}

void CombiComponent::next() {
    if (nbMaxCombi <= 0) {
        eng::logWarning("CombiComponent on \"", gameObject()->path(), "\": nbMaxCombi is ", nbMaxCombi,
                        "; the wheel does not turn");
        return;
    }
    // With 10 symbols, 9 steps to 0. The remainder keeps the sign of a negative index, so -3 gives
    // -2 and the next line brings it to 8.
    index = (index + 1) % nbMaxCombi;
    if (index < 0) index += nbMaxCombi;
    // An imgs list shorter than nbMaxCombi gives an empty name, which skips the loading below and
    // ends in the warning.
    const std::string name = index < static_cast<int>(imgs.size()) ? imgs[static_cast<size_t>(index)] : std::string();
    const std::string base = "Assets/" + path + name;
    std::shared_ptr<eng::Sprite> sprite;
    for (const char* ext : {".png", ".jpg"}) {
        if (name.empty() || !eng::Assets::instance().hasAsset(kPictureBundle, base + ext)) continue;
        sprite = GameManager::LoadCustomFile<eng::Sprite>(kPictureBundle, base + ext);
        if (sprite) break;
    }
    if (!sprite) eng::logWarning("CombiComponent::Sprite is NULL, path: ", base, ".png");
    if (eng::SpriteRenderer* r = Renderer.get()) {
        // A missing picture blanks the wheel, but the collider keeps its last outline, so the
        // player can still tap on to the next symbol.
        r->sprite = sprite;
        fitCollider();
    }
}
