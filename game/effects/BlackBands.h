#pragma once
// The two side bands that cover what lies beyond the room's left and right
// bounds. One object holds both and lives across scene loads: the first one
// made stays, and a copy that a later scene brings destroys itself. On every
// scene load the bands go to the new room's bounds ("bottomLeft" and
// "topRight"), their inner edges on the bounds, and then follow the
// camera's height; a scene without those markers parks them out of sight at
// (0, 50, 0).
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Velmor {

class BlackBands : public eng::Component {
public:
    static constexpr eng::Vec3 kParking{0, 50, 0};

    // Each carries a sprite renderer.
    eng::Ref<eng::GameObject> leftBand;
    eng::Ref<eng::GameObject> rightBand;
    // World widths of the bands' sprites, measured when they are made.
    float leftWidth = 0;
    float rightWidth = 0;
    // The bands track the camera's height.
    bool follow = false;

    // The live bands (empty before any were made).
    static BlackBands* Instance() { return instance.get(); }

    // Makes the bands' object a root object that the next scene load keeps.
    // The level change calls it first.
    void changeParent();

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void onSceneLoaded();
    float widthOf(const eng::GameObject* band) const;

    static inline eng::Ref<BlackBands> instance;
};

}  // namespace Velmor
