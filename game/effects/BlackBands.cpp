#include "game/effects/BlackBands.h"

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

VELMOR_COMPONENT(Velmor::BlackBands, "BlackBands", "Component") {
    c.field("leftBand", &Velmor::BlackBands::leftBand);
    c.field("rightBand", &Velmor::BlackBands::rightBand);
    c.method("changeParent", &Velmor::BlackBands::changeParent);
}

namespace Velmor {

void BlackBands::awake() {
    if (instance && instance.get() != this) {
        eng::destroy(gameObject());
        return;
    }
    instance = this;
    // Bands placed under another object (the camera of a cut-scene) are
    // kept from the moment they are detached: keeping their root now would
    // keep that object too.
    if (!transform()->parent()) eng::dontDestroyOnLoad(gameObject());
    // Measured at once: the load of the scene that brings the bands is
    // announced before they would start, and places them already.
    leftWidth = widthOf(leftBand.get());
    rightWidth = widthOf(rightBand.get());
    gameObject()->world()->sceneLoaded.add([this](const eng::SceneInfo&) { onSceneLoaded(); }, this);
}

void BlackBands::onDestroy() { gameObject()->world()->sceneLoaded.removeOwner(this); }

float BlackBands::widthOf(const eng::GameObject* band) const {
    const auto* sr = band ? band->getComponent<eng::SpriteRenderer>() : nullptr;
    return sr ? sr->bounds().extents.x * 2 : 0;
}

void BlackBands::changeParent() {
    transform()->setParent(nullptr);
    if (instance.get() == this) eng::dontDestroyOnLoad(gameObject());
}

void BlackBands::onSceneLoaded() {
    eng::GameObject* left = leftBand.get();
    eng::GameObject* right = rightBand.get();
    const eng::GameObject* bl = eng::find("bottomLeft");
    const eng::GameObject* tr = eng::find("topRight");
    if (!bl || !tr) {
        if (left) left->transform()->setPosition(kParking);
        if (right) right->transform()->setPosition(kParking);
        follow = false;
        return;
    }
    if (left) left->transform()->setPosition({bl->transform()->position().x - leftWidth * 0.5f, 0, 0});
    if (right) right->transform()->setPosition({tr->transform()->position().x + rightWidth * 0.5f, 0, 0});
    follow = true;
}

void BlackBands::update() {
    if (!follow) return;
    const eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    const float y = cam->transform()->position().y;
    for (eng::GameObject* band : {leftBand.get(), rightBand.get()}) {
        if (!band) continue;
        eng::Vec3 p = band->transform()->position();
        p.y = y;
        band->transform()->setPosition(p);
    }
}

}  // namespace Velmor
