/*
 * Works out where a canvas sits, how large it is and how its world maps to screen pixels, and
 * answers what alpha and interaction an object gets from the groups above it. Canvas settings are
 * read from the root canvas, found by climbing the hierarchy, so nested canvases follow their
 * root. updateLayout() combines the mode, the camera's view and the scale factor, taken from an
 * enabled CanvasScaler if the root has one, and drives the root's RectTransform and Transform. The
 * enabled canvases stand in one shared list, kept up by the enable and disable hooks and the
 * destructor.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/platform/Screen.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {
// Grows by one per canvas made, so creationIndex() is larger for a canvas made later.
uint64_t g_nextCanvas = 1;
std::vector<Canvas*>& canvasList() {
    // A function-local static is built on the first call, so the list exists whatever the order of
    // static initialisation.
    static std::vector<Canvas*> v;
    return v;
}

// The tolerance grows with the first argument once that passes 1: about 0.001 at 1000, but
// 0.000001 at 0.5. updateLayout() uses these tests to leave out writes that would change nothing.
bool near(float a, float b) { return std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::fabs(a)); }
bool near(Vec3 a, Vec3 b) { return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z); }
bool near(Quat a, Quat b) { return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z) && near(a.w, b.w); }
}  // namespace

// --- CanvasView

Vec2 CanvasView::toScreen(Vec3 world) const {
    if (kind == Kind::Overlay) return world.xy();
    const Vec3 d = world - position;
    // In view the offset runs from -halfWidth to halfWidth, which becomes 0 to 1. With halfWidth
    // 8, an offset of 4 gives 4 / 16 + 0.5 = 0.75. Depth in front of the camera plays no part.
    const float vx = Vec3::dot(d, right) / (2 * halfWidth) + 0.5f;
    const float vy = Vec3::dot(d, up) / (2 * halfHeight) + 0.5f;
    return {pixelRect.x + vx * pixelRect.width, pixelRect.y + vy * pixelRect.height};
}

Vec3 CanvasView::toWorld(Vec2 s) const {
    if (kind == Kind::Overlay) return {s.x, s.y, 0};
    // An empty pixel rect would divide by zero; 0.5 puts the point on `position` along that axis
    // instead.
    const float vx = pixelRect.width > 0 ? (s.x - pixelRect.x) / pixelRect.width : 0.5f;
    const float vy = pixelRect.height > 0 ? (s.y - pixelRect.y) / pixelRect.height : 0.5f;
    // Undoes toScreen(): 0.75 becomes half of halfWidth to the right. Depth cannot be recovered
    // from a screen point, so the result lies in the plane through the camera's position, not in
    // the canvas's plane.
    return position + right * ((vx * 2 - 1) * halfWidth) + up * ((vy * 2 - 1) * halfHeight);
}

CanvasView CanvasView::fromCamera(const CameraView& v) {
    CanvasView c;
    c.kind = Kind::Camera;
    c.position = v.position;
    c.right = v.right;
    c.up = v.up;
    c.halfWidth = v.halfWidth;
    c.halfHeight = v.halfHeight;
    c.pixelRect = v.pixelRect;
    return c;
}

// --- Canvas

Canvas::Canvas() : creationIndex_(g_nextCanvas++) {}

Canvas::~Canvas() {
    // engineDisabled() clears listed_, so there is work here only for a canvas destroyed while
    // listed; its pointer would otherwise dangle in the list.
    if (listed_) std::erase(canvasList(), this);
}

const std::vector<Canvas*>& Canvas::enabledCanvases() { return canvasList(); }

void Canvas::engineEnabled() {
    if (!gameObject()->getComponent<RectTransform>()) gameObject()->addComponent<RectTransform>();
    // listed_ keeps a canvas from entering the list twice.
    if (!listed_) {
        listed_ = true;
        canvasList().push_back(this);
    }
    updateLayout();
}

void Canvas::engineDisabled() {
    if (listed_) {
        listed_ = false;
        std::erase(canvasList(), this);
    }
    // A canvas that is nested again (or turned off) no longer owns its size.
    if (RectTransform* r = rectTransform()) r->clearDriven();
}

// Turns a waiting layer name into an id when the id is first needed. The members are mutable so
// that const getters can do this. The name is taken out before the lookup, so an unknown one is
// logged once and not at every read.
void Canvas::resolveLayerName() const {
    if (pendingLayerName_.empty()) return;
    std::string name = std::move(pendingLayerName_);
    pendingLayerName_.clear();
    int id = SortingLayers::idFromName(name);
    if (id < 0) {
        logWarning("Canvas \"", gameObject() ? gameObject()->path() : std::string("?"), "\": no sorting layer named \"",
                   name, "\"; it draws on \"Default\"");
        id = SortingLayers::kDefaultId;
    }
    layerId_ = id;
}

int Canvas::sortingLayerID() const {
    resolveLayerName();
    return layerId_;
}
void Canvas::setSortingLayerID(int id) {
    // A name still waiting would overwrite this id at the next read.
    pendingLayerName_.clear();
    layerId_ = id;
}
std::string Canvas::sortingLayerName() const { return SortingLayers::nameFromId(sortingLayerID()); }
void Canvas::setSortingLayerName(std::string_view name) {
    pendingLayerName_ = std::string(name);
    // Empty means "nothing waiting" to resolveLayerName(), which would then keep the old layer.
    if (pendingLayerName_.empty()) pendingLayerName_ = "Default";
    resolveLayerName();
}

RectTransform* Canvas::rectTransform() const { return gameObject() ? gameObject()->getComponent<RectTransform>() : nullptr; }

// Climbs to the top and keeps the last enabled canvas met, so the highest one wins and disabled
// ones are passed over. Never null: with none above, the canvas is its own root, even when
// disabled itself.
Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
        if (Canvas* c = t->gameObject()->getComponent<Canvas>())
            if (c->enabled()) root = c;
    return const_cast<Canvas*>(root);
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

RenderMode Canvas::effectiveMode() const {
    const Canvas* r = rootCanvas();
    if (r->renderMode == RenderMode::ScreenSpaceCamera && !r->worldCamera) return RenderMode::ScreenSpaceOverlay;
    return r->renderMode;
}

Camera* Canvas::viewCamera() const {
    const Canvas* r = rootCanvas();
    switch (effectiveMode()) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        // Not null here, since effectiveMode() reports this mode only when the camera is set.
        case RenderMode::ScreenSpaceCamera: return r->worldCamera.get();
        case RenderMode::WorldSpace: return r->worldCamera ? r->worldCamera.get() : Camera::main();
    }
    return nullptr;
}

CanvasView Canvas::view() const {
    if (Camera* cam = viewCamera()) return CanvasView::fromCamera(cam->view());
    // The default view is of the Overlay kind, where world units are read as pixels. A world
    // canvas without any camera gets it too.
    return {};
}

float Canvas::scaleFactor() const {
    const Canvas* r = rootCanvas();
    if (r->effectiveMode() == RenderMode::WorldSpace) return 1;
    if (const CanvasScaler* s = r->gameObject()->getComponent<CanvasScaler>(); s && s->enabled()) {
        Vec2 screen{float(Screen::width()), float(Screen::height())};
        // A camera may cover only part of the screen, so the scaler is given the camera's pixel
        // rect.
        if (Camera* cam = r->viewCamera()) {
            const Rect pr = cam->pixelRect();
            screen = {pr.width, pr.height};
        }
        return s->scaleFor(screen);
    }
    return r->scaleFactor_;
}

float Canvas::referencePixelsPerUnit() const {
    const Canvas* r = rootCanvas();
    if (const CanvasScaler* s = r->gameObject()->getComponent<CanvasScaler>(); s && s->enabled())
        return s->referencePixelsPerUnit;
    return r->referencePixelsPerUnit_;
}

void Canvas::updateLayout() {
    if (!gameObject() || !isRootCanvas()) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const RenderMode mode = effectiveMode();
    if (mode == RenderMode::WorldSpace) {
        rt->clearDriven();
        return;
    }
    const float s = scaleFactor();
    Transform* t = transform();
    Vec3 pos;
    Quat rot;
    float k;  // world units per canvas unit
    Vec2 screen;
    if (mode == RenderMode::ScreenSpaceCamera) {
        Camera* cam = worldCamera.get();
        const CameraView v = cam->view();
        screen = {v.pixelRect.width, v.pixelRect.height};
        pos = v.position + v.forward * planeDistance;
        rot = cam->transform()->rotation();
        // World units per pixel, times pixels per canvas unit. With halfHeight 5, a height of 1000
        // and s = 2 this is 10 / 1000 * 2 = 0.02.
        k = screen.y > 0 ? 2 * v.halfHeight / screen.y * s : s;
    } else {
        screen = {float(Screen::width()), float(Screen::height())};
        pos = {screen.x / 2, screen.y / 2, 0};
        k = s;
    }
    // The size shrinks by what the scale adds: an overlay of 1920 x 1080 with s = 2 is 960 x 540
    // units, and its scale of 2 fills the screen again.
    rt->setDrivenSize({screen.x / s, screen.y / s});
    if (!near(t->position(), pos)) t->setPosition(pos);
    if (!near(t->rotation(), rot)) t->setRotation(rot);
    Vec3 want{k, k, k};
    if (Transform* p = t->parent()) {
        // k is a world scale but the local scale is what gets set, so the parent's is divided out:
        // k = 2 under a parent scaled by 4 gives 0.5. An axis with parent scale 0 takes k itself.
        const Vec3 ps = p->lossyScale();
        want = {ps.x != 0 ? k / ps.x : k, ps.y != 0 ? k / ps.y : k, ps.z != 0 ? k / ps.z : k};
    }
    if (!near(t->localScale(), want)) t->setLocalScale(want);
}

struct CanvasFields {
    static void describe(ClassBuilder<Canvas>& c) {
        c.field("renderMode", &Canvas::renderMode);
        c.field("worldCamera", &Canvas::worldCamera);
        c.field("planeDistance", &Canvas::planeDistance);
        c.field("overrideSorting", &Canvas::overrideSorting);
        c.field("sortingOrder", &Canvas::sortingOrder);
        // These two fields bypass the setters. A name written to pendingLayerName_ wins over the
        // id, because resolveLayerName() replaces layerId_ at the next read.
        c.field("sortingLayerID", &Canvas::layerId_);
        c.field("sortingLayerName", &Canvas::pendingLayerName_);
        c.field("scaleFactor", &Canvas::scaleFactor_);
        c.field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit_);
    }
};

VELMOR_COMPONENT(Canvas, "Canvas", "Component") { CanvasFields::describe(c); }

// --- CanvasScaler

float CanvasScaler::scaleFor(Vec2 screen) const {
    // Stays in force for ConstantPixelSize, and when a size is zero or negative and so has no
    // usable ratio.
    float s = scaleFactor;
    if (uiScaleMode == ScaleMode::ScaleWithScreenSize && referenceResolution.x > 0 && referenceResolution.y > 0 &&
        screen.x > 0 && screen.y > 0) {
        const float rw = screen.x / referenceResolution.x;
        const float rh = screen.y / referenceResolution.y;
        switch (screenMatchMode) {
            case ScreenMatchMode::MatchWidthOrHeight: {
                // In log space, so that halving and doubling weigh the same.
                const float m = mathf::clamp01(matchWidthOrHeight);
                // With rw = 2, rh = 0.5 and m = 0.5 the logs 1 and -1 blend to 0, so s = 1, where
                // a plain average would give 1.25.
                s = std::exp2(mathf::lerpUnclamped(std::log2(rw), std::log2(rh), m));
                break;
            }
            // The smaller ratio keeps the canvas at least as large as the reference: 1600 x 600
            // against 800 x 600 gives s = 1 and 1600 x 600 units. Shrink takes 2 there, for 800 x
            // 300 units.
            case ScreenMatchMode::Expand: s = std::min(rw, rh); break;
            case ScreenMatchMode::Shrink: s = std::max(rw, rh); break;
        }
    }
    // updateLayout() divides by the result, so zero, negative and non-finite values become 1.
    return s > 0 && std::isfinite(s) ? s : 1;
}

VELMOR_COMPONENT(CanvasScaler, "CanvasScaler", "Component") {
    c.field("uiScaleMode", &CanvasScaler::uiScaleMode);
    c.field("scaleFactor", &CanvasScaler::scaleFactor);
    c.field("referenceResolution", &CanvasScaler::referenceResolution);
    c.field("screenMatchMode", &CanvasScaler::screenMatchMode);
    c.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    c.field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
}

// --- CanvasGroup

float CanvasGroup::alphaOf(const GameObject* go) {
    float a = 1;
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (const CanvasGroup* g = t->gameObject()->getComponent<CanvasGroup>(); g && g->enabled()) {
            // A group that ignores its parents still counts itself before the climb stops. Two
            // nested groups of 0.5 give 0.25, or 0.5 if the lower one ignores its parents.
            a *= g->alpha;
            if (g->ignoreParentGroups) break;
        }
    return a;
}

bool CanvasGroup::allowsInteraction(const GameObject* go) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (const CanvasGroup* g = t->gameObject()->getComponent<CanvasGroup>(); g && g->enabled()) {
            // Tested before the break, so a group cut off from its parents still applies its own
            // flag.
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    return true;
}

bool CanvasGroup::blocksPointer(const GameObject* go) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (const CanvasGroup* g = t->gameObject()->getComponent<CanvasGroup>(); g && g->enabled()) {
            // Independent of `interactable`: a group may refuse interaction and still stop the
            // pointer.
            if (!g->blocksRaycasts) return false;
            if (g->ignoreParentGroups) break;
        }
    return true;
}

VELMOR_COMPONENT(CanvasGroup, "CanvasGroup", "Component") {
    c.field("alpha", &CanvasGroup::alpha);
    c.field("interactable", &CanvasGroup::interactable);
    c.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    c.field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace eng
