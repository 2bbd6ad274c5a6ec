#pragma once
// Canvases, their scaler, and canvas groups.
//
// A canvas is the root of a tree of UI objects. Three kinds:
//   ScreenSpaceOverlay  covers the screen, over everything (fades included);
//                       its world units are screen pixels, origin at the
//                       bottom-left corner, divided by the scale factor;
//   ScreenSpaceCamera   covers the view of `worldCamera`, `planeDistance` in
//                       front of it, so its objects have world positions in
//                       the camera's world (the game places bubbles at world
//                       points); drawn after the world, under full-screen
//                       fades. Without a camera it acts as an overlay;
//   WorldSpace          a rectangle placed in the world by its own Transform,
//                       seen through `worldCamera` (or the main camera).
// A screen canvas drives its own RectTransform (the screen's size divided by
// the scale factor) and Transform. Canvases draw after the world, in sorting
// layer, then order, then creation order; a nested canvas draws inside its
// parent's tree unless it overrides the sorting, in which case it is drawn
// on its own with its own sorting layer and order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class Camera;
class RectTransform;
class GameObject;
struct CameraView;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// How one canvas maps its world to the screen and back. Screen points are
// pixels, origin at the bottom-left corner.
struct CanvasView {
    enum class Kind { Overlay, Camera } kind = Kind::Overlay;
    // Camera kind.
    Vec3 position, right{1, 0, 0}, up{0, 1, 0};
    float halfWidth = 1, halfHeight = 1;
    Rect pixelRect;

    Vec2 toScreen(Vec3 world) const;
    Vec3 toWorld(Vec2 screen) const;
    static CanvasView fromCamera(const CameraView& v);
    bool operator==(const CanvasView&) const = default;
};

class Canvas : public Component {
public:
    Canvas();
    ~Canvas() override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    bool overrideSorting = false;
    int sortingOrder = 0;

    int sortingLayerID() const;
    void setSortingLayerID(int id);
    std::string sortingLayerName() const;
    // An unknown name is logged and puts the canvas on "Default".
    void setSortingLayerName(std::string_view name);

    // Canvas units per screen pixel, inverted: screen pixels per canvas unit
    // (the scaler's, else the canvas's own, 1 by default). Nested canvases
    // take their root's.
    float scaleFactor() const;
    void setScaleFactor(float f) { scaleFactor_ = f > 0 ? f : 1; }
    float referencePixelsPerUnit() const;

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    RectTransform* rectTransform() const;
    // The mode that decides placement and drawing: the root's.
    RenderMode effectiveMode() const;
    // The camera it is seen through; null for overlays.
    Camera* viewCamera() const;
    CanvasView view() const;
    // Draws as a separate entry (a root, or a nested canvas with its own sorting).
    bool drawsOnItsOwn() const { return isRootCanvas() || overrideSorting; }

    // Sizes and places a screen canvas for the current screen (done at each
    // frame start and before drawing; call it after changing the scaler or
    // the camera to read the new size at once).
    void updateLayout();

    uint64_t creationIndex() const { return creationIndex_; }
    // Enabled canvases on active objects, of every world, in enabling order.
    static const std::vector<Canvas*>& enabledCanvases();

protected:
    void engineEnabled() override;
    void engineDisabled() override;

private:
    friend struct CanvasFields;
    void resolveLayerName() const;
    mutable int layerId_ = 0;
    mutable std::string pendingLayerName_;
    float scaleFactor_ = 1;
    float referencePixelsPerUnit_ = 100;
    uint64_t creationIndex_;
    bool listed_ = false;
};

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

// Sets the scale factor of the screen canvas on its object.
class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;                 // ConstantPixelSize
    Vec2 referenceResolution{800, 600};    // ScaleWithScreenSize
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 matches the width, 1 the height, between them a blend in log space.
    float matchWidthOrHeight = 0;
    float referencePixelsPerUnit = 100;

    float scaleFor(Vec2 screen) const;
};

// Alpha and interaction for a subtree. Groups multiply down the hierarchy
// until one ignores its parents.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The product of the groups' alphas over `go` (1 without groups).
    static float alphaOf(const GameObject* go);
    // False when a group over `go` is not interactable.
    static bool allowsInteraction(const GameObject* go);
    // False when a group over `go` lets the pointer through.
    static bool blocksPointer(const GameObject* go);
};

}  // namespace eng
