/*
 * Builds the mesh of an image from its sprite's own vertices and triangles. populateMesh hands
 * sprites without a usable outline to the base image; for the others GetDrawingDimensions fits the
 * picture into the rectangle and GenerateTightSprite scales the outline by the result. That last
 * step compares sprite, dimensions and colour with the cached ones, refreshes the cache where
 * needed and copies it into the caller's mesh.
 */
#include "game/core/TightImage.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Registry.h"
#include "engine/ui/RectTransform.h"

VELMOR_COMPONENT(TightImage, "TightImage", "Image") {}

namespace {
constexpr size_t kInitialVertexRoom = 256;

bool tight(const eng::Sprite* s) {
    return s && s->texture && s->packed && s->packingMode == eng::SpritePackingMode::Tight && !s->vertices.empty() &&
           !s->triangles.empty();
}
}  // namespace

bool TightImage::DrawingDimensions::operator==(const DrawingDimensions& o) const {
    // Floats are compared exactly, so even a tiny change of the rectangle leads to a rebuild.
    return dimensions == o.dimensions && std::equal(std::begin(transformation.m), std::end(transformation.m),
                                                    std::begin(o.transformation.m));
}

TightImage::TightImage() { cachedVertexStream.reserve(kInitialVertexRoom); }

void TightImage::populateMesh(eng::UiMesh& mesh, float pixelsPerUnit) {
    if (!tight(activeSprite().get())) {
        eng::Image::populateMesh(mesh, pixelsPerUnit);
        return;
    }
    GenerateTightSprite(mesh, preserveAspect());
}

TightImage::DrawingDimensions TightImage::GetDrawingDimensions(bool shouldPreserveAspect) const {
    const eng::Sprite* s = activeSprite().get();
    const eng::SpriteBorder padding;  // our atlases keep no padding around a picture
    const eng::Vec2 size = s ? eng::Vec2{s->rect.width, s->rect.height} : eng::Vec2{};
    eng::RectTransform* rt = rectTransform();
    eng::Rect r = rt ? rt->rect() : eng::Rect{};

    const float w = std::round(size.x), h = std::round(size.y);
    Vector4 v;
    if (w > 0 && h > 0)
        v = {padding.left / w, padding.bottom / h, (w - padding.right) / w, (h - padding.top) / h};

    // Shrinks one side to keep the sprite's ratio and shares out the freed space by the pivot. A
    // 200 by 100 sprite in a 100 by 100 rectangle gets height 50, and with pivot.y 0.5 its bottom
    // rises by 25.
    if (shouldPreserveAspect && size.x > 0 && size.y > 0 && r.width > 0 && r.height > 0) {
        const float spriteRatio = size.x / size.y;
        const float rectRatio = r.width / r.height;
        const eng::Vec2 pivot = rt->pivot();
        if (spriteRatio > rectRatio) {
            const float old = r.height;
            r.height = r.width / spriteRatio;
            r.y += (old - r.height) * pivot.y;
        } else {
            const float old = r.width;
            r.width = r.height * spriteRatio;
            r.x += (old - r.width) * pivot.x;
        }
    }

    DrawingDimensions d;
    d.dimensions = {r.x + r.width * v.x, r.y + r.height * v.y, r.x + r.width * v.z, r.y + r.height * v.w};
    const eng::Sprite* own = sprite().get();
    const float ppu = own ? own->pixelsPerUnit : 100;
    const float sw = own && own->rect.width > 0 ? own->rect.width : 1;
    const float sh = own && own->rect.height > 0 ? own->rect.height : 1;
    // The scale turns sprite units into local ones: at 100 pixels per unit, a sprite 200 pixels
    // wide drawn 100 wide gets 100 * 100 / 200 = 50, so a vertex at x = 1 lands at 50.
    d.transformation = eng::Mat4::trs({d.dimensions.x, d.dimensions.y, 0}, eng::Quat{},
                                      {ppu * r.width / sw, ppu * r.height / sh, 1});
    return d;
}

// Needs a non-null active sprite, which populateMesh has checked with tight(); a rebuild
// dereferences it.
void TightImage::GenerateTightSprite(eng::UiMesh& vh, bool lPreserveAspect) {
    const std::shared_ptr<eng::Sprite>& s = activeSprite();
    const DrawingDimensions dim = GetDrawingDimensions(lPreserveAspect);
    if (s == cachedSprite && dim == cachedDim) {
        if (!(color_ == cachedColor)) {
            for (eng::UiVertex& v : cachedVertexStream) v.color = color_;
            cachedColor = color_;
        }
    } else {
        ++rebuilds_;
        cachedVertexStream.clear();
        if (cachedVertexStream.capacity() < s->vertices.size()) cachedVertexStream.reserve(s->vertices.size());
        // Vectors, not points: the translation is left out, so the sprite's
        // pivot stays on the image's pivot and only the scale applies.
        for (size_t i = 0; i < s->vertices.size(); ++i) {
            const eng::Vec3 p = dim.transformation.transformVector({s->vertices[i].x, s->vertices[i].y, 0});
            eng::UiVertex v;
            v.position = {p.x, p.y};
            v.color = color_;
            // A sprite with fewer texture coordinates than vertices gets default ones for the rest
            // instead of a read past the end.
            v.uv = i < s->uv.size() ? s->uv[i] : eng::Vec2{};
            cachedVertexStream.push_back(v);
        }
        cachedSprite = s;
        cachedDim = dim;
        cachedColor = color_;
        cachedIndices.clear();
        if (cachedIndices.capacity() < s->triangles.size()) cachedIndices.reserve(s->triangles.size());
        for (uint16_t t : s->triangles) cachedIndices.push_back(int(t));
    }
    vh.clear();
    // Copied, not moved: the cache must stay whole for the next call that finds nothing changed.
    vh.vertices = cachedVertexStream;
    vh.indices = cachedIndices;
}
