/*
 * Keeps a graphic's colour, its cross-fade tint and its cached mesh. Changes raise a counter, and
 * mesh() compares that counter, the rectangle's layout version and, where it matters, the pixel
 * density with the values of the last build before calling populateMesh again. The tint is
 * computed from the clock when asked for, so a fade needs no update per frame and never rebuilds
 * the mesh.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawCache.h"

namespace eng {

// Corners go bottom-left, top-left, top-right, bottom-right when y points up. Indices are offset
// by the vertices already there: a second quad uses 4, 5, 6 and 6, 7, 4.
void UiMesh::addQuad(Vec2 lo, Vec2 hi, Color c, Vec2 uvLo, Vec2 uvHi) {
    const int base = int(vertices.size());
    vertices.push_back({{lo.x, lo.y}, c, {uvLo.x, uvLo.y}});
    vertices.push_back({{lo.x, hi.y}, c, {uvLo.x, uvHi.y}});
    vertices.push_back({{hi.x, hi.y}, c, {uvHi.x, uvHi.y}});
    vertices.push_back({{hi.x, lo.y}, c, {uvHi.x, uvLo.y}});
    for (int i : {0, 1, 2, 2, 3, 0}) indices.push_back(base + i);
}

Graphic::Graphic() = default;
// Defined here, where UiDrawCache is included, because the header only declares it and unique_ptr
// needs the full type to delete it.
Graphic::~Graphic() = default;

void Graphic::setColor(Color c) {
    if (c == color_) return;
    color_ = c;
    setVerticesDirty();
}

RectTransform* Graphic::rectTransform() const { return rectOf(this); }

Canvas* Graphic::canvas() const {
    RectTransform* r = rectTransform();
    return r ? r->canvas() : nullptr;
}

static double nowFor(bool unscaled) { return unscaled ? Time::unscaledTime() : Time::time(); }

Color Graphic::tint() const {
    // Zero duration means the fade is already at its end, and returning here avoids dividing by
    // zero.
    if (fade_.duration <= 0) return fade_.to;
    // A fade of 0.5 s started at 10 gives 0.4 at 10.2; after 10.5 it stays at 1.
    const float t = mathf::clamp01(float((nowFor(fade_.unscaled) - fade_.start) / fade_.duration));
    return Color::lerp(fade_.from, fade_.to, t);
}

void Graphic::crossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
    if (!useRGB && !useAlpha) return;
    // Read before fade_ is overwritten, so a new fade starts from the tint now showing, even
    // halfway through another.
    const Color now = tint();
    Color to = target;
    if (!useRGB) to = {now.r, now.g, now.b, target.a};
    if (!useAlpha) to.a = now.a;
    fade_.from = now;
    fade_.to = to;
    fade_.unscaled = ignoreTimeScale;
    fade_.start = nowFor(ignoreTimeScale);
    // A negative, infinite or NaN duration becomes 0, which makes the change immediate.
    fade_.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
}

void Graphic::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    crossFadeColor({1, 1, 1, alpha}, duration, ignoreTimeScale, true, false);
}

const UiMesh& Graphic::mesh(float pixelsPerUnit) {
    RectTransform* r = rectTransform();
    const uint64_t layout = r ? r->layoutVersion() : 0;
    // The tolerance is relative above a density of 1: built at 2, a change up to 0.002 keeps the
    // mesh.
    const bool densityChanged = dependsOnPixelDensity() && std::fabs(pixelsPerUnit - builtPpu_) > 1e-3f * std::max(1.0f, builtPpu_);
    // dirty_ starts at 1 and builtDirty_ at 0, so the first call builds.
    if (builtDirty_ != dirty_ || builtLayout_ != layout || densityChanged) {
        mesh_.clear();
        populateMesh(mesh_, pixelsPerUnit);
        builtDirty_ = dirty_;
        builtLayout_ = layout;
        builtPpu_ = pixelsPerUnit;
        ++meshGeneration_;
    }
    return mesh_;
}

UiDrawCache& Graphic::drawCache() {
    if (!drawCache_) drawCache_ = std::make_unique<UiDrawCache>();
    return *drawCache_;
}

bool Graphic::hitsLocal(Vec2 p) const {
    RectTransform* r = rectTransform();
    if (!r) return false;
    // The edges count as hits; a graphic without a rectangle is never hit.
    const Rect rc = r->rect();
    return p.x >= rc.xMin() && p.x <= rc.xMax() && p.y >= rc.yMin() && p.y <= rc.yMax();
}

struct GraphicFields {
    static void describe(ClassBuilder<Graphic>& c) {
        c.field("color", &Graphic::color_);
        c.field("raycastTarget", &Graphic::raycastTarget);
    }
};

VELMOR_COMPONENT(Graphic, "Graphic", "Component") { GraphicFields::describe(c); }

}  // namespace eng
