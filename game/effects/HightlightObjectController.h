#pragma once
// The hint overlay: while the player holds the Hint key, a marker shows over
// every interactive object that offers something to do. Releasing the key,
// or loading another scene, hides the markers.
//
// One controller lives across scene loads, on the object "hightlightObject":
// the first one made stays, and a copy that a later scene brings destroys
// itself. It keeps a pool of markers, children of its object, that grows by
// one for each object beyond the pool's size and never shrinks. Each marker
// (a sprite renderer and a LinkTwoObjects) follows the object it marks.
#include <memory>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneLoader.h"

class Key;

class HightlightObjectController : public eng::Component {
public:
    static constexpr const char* kObjectName = "hightlightObject";
    // Markers without a MarkerRenderer on their object are drawn here.
    static constexpr const char* kDefaultLayer = "Foreground";
    static constexpr int kDefaultOrder = 9;
    // Hidden markers wait here.
    static constexpr eng::Vec3 kParking{900, 900, 0};
    // The depth of a marker placed on a box or circle collider.
    static constexpr float kMarkerZ = -8;

    // Markers made when the controller starts.
    int nbToCreate = 0;
    std::shared_ptr<eng::PrefabAsset> markerPrefab;
    std::vector<eng::Ref<eng::GameObject>> markers;
    // Pool entries in use since the last hide.
    int index = 0;
    bool isDisplayed = false;

    // The controller that lives across loads (empty before one is made).
    static HightlightObjectController* Instance() { return instance.get(); }

    void InputManager_OnInputEvent(Key& key);

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void displayMarker();
    void hideMarker();
    void onSceneLoaded();
    eng::GameObject* makeMarker();

    static inline eng::Ref<HightlightObjectController> instance;
};

// On each marker: follows the marked object (plus its collider's offset)
// every frame, opaque white while that collider is enabled and transparent
// while it is not.
class LinkTwoObjects : public eng::Component {
public:
    eng::Ref<eng::GameObject> link;
    eng::Ref<eng::Collider2D> collider2d;
    eng::Ref<eng::SpriteRenderer> sprite;

    // Takes the first 2D collider of `link` and the marker's own sprite.
    void init();

    void update() override;
};
