#include "game/core/LevelInfo.h"

#include "engine/physics/Collider2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

VELMOR_COMPONENT(LevelInfo, "LevelInfo", "Component") {
    c.field("noFog", &LevelInfo::noFog);
    c.field("echelleGhost", &LevelInfo::echelleGhost);
    c.field("disableHorizontalScroll", &LevelInfo::disableHorizontalScroll);
    c.field("disableVerticalScroll", &LevelInfo::disableVerticalScroll);
}

void LevelInfo::start() {
    Portals.clear();
    boundy.clear();
    for (eng::GameObject* portal : eng::World::current()->findGameObjectsWithTag("Portal")) {
        Portals.emplace_back(portal);
        eng::Bounds b;
        if (auto* box = portal->getComponent<eng::BoxCollider2D>()) {
            // A switched-off collider has no bounds in the simulation: it is
            // switched on just for the reading.
            const bool wasEnabled = box->enabled();
            if (!wasEnabled) box->setEnabled(true);
            eng::Rect r = box->bounds();
            if (!wasEnabled) box->setEnabled(false);
            const eng::Vec2 c = r.center();
            b.center = {c.x, c.y, portal->transform()->position().z};
            b.extents = {r.width * 0.5f, r.height * 0.5f, 0};
        }
        // A portal without a box keeps an empty entry so the two lists stay in step.
        boundy.push_back(b);
    }
}
