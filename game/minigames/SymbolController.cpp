#include "game/minigames/SymbolController.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"

VELMOR_COMPONENT(SymbolController, "SymbolController", "Component") {
    c.field("symbols", &SymbolController::symbols);
    c.field("curIdx", &SymbolController::curIdx);
    c.method("clear", &SymbolController::clear);
}

eng::SpriteRenderer* SymbolController::current() const {
    if (curIdx < 0 || curIdx >= static_cast<int>(symbols.size())) return nullptr;
    return symbols[curIdx].get();
}

void SymbolController::write(eng::SpriteRenderer* r, std::shared_ptr<eng::Sprite> s, float opacity, bool print) {
    r->sprite = std::move(s);
    eng::Color col = r->color;
    col.a = opacity;
    r->color = col;
    if (print) ++curIdx;
}

void SymbolController::changeCurrentSymbols(std::shared_ptr<eng::Sprite> s, float opacity, float rotation, bool print) {
    eng::SpriteRenderer* r = current();
    if (!r) return;
    eng::Transform* t = r->gameObject()->transform();
    t->setLocalRotation(eng::Quat::identity());
    t->setLocalScale({kSymbolScale, kSymbolScale, 1});
    t->rotate({0, 0, rotation});
    write(r, std::move(s), opacity, print);
}

void SymbolController::changeCurrentSymbols(std::shared_ptr<eng::Sprite> s, float opacity, eng::Vec2 scale, bool print) {
    eng::SpriteRenderer* r = current();
    if (!r) return;
    eng::Transform* t = r->gameObject()->transform();
    t->setLocalRotation(eng::Quat::identity());
    t->setLocalScale({kSymbolScale * scale.x, kSymbolScale * scale.y, 1});
    write(r, std::move(s), opacity, print);
}

// The current slot goes too: it can only hold a preview, which a stamp
// hovered again after its press leaves there, and which would otherwise stay
// on the cleared paper (its hover's exit then clears the first slot).
void SymbolController::clear() {
    const int last = std::min(curIdx + 1, static_cast<int>(symbols.size()));
    for (int i = last - 1; i >= 0; --i)
        if (eng::SpriteRenderer* r = symbols[i].get()) r->sprite = nullptr;
    curIdx = 0;
}
