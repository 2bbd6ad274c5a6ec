/*
 * Turns a list of points into a flat ribbon of triangles and hands it to the draw context in one
 * call. Bounds and drawing both take their points through worldPoint, so they agree on the space
 * the list is in. Drawing measures lengths and directions in the xy plane only, gives each point a
 * sideways direction, then puts out two vertices per point and two triangles per segment. Nothing
 * is cached between draws, so a change to the points or widths shows in the next one.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace eng {

void LineRenderer::setPosition(int index, Vec3 p) {
    if (index < 0 || index >= positionCount()) {
        logError("LineRenderer of \"", gameObject()->path(), "\": point ", index, " is outside its ", positionCount(),
                 " points");
        return;
    }
    positions[size_t(index)] = p;
}

Vec3 LineRenderer::getPosition(int index) const {
    // Unlike setPosition, a bad index is not logged here; the caller gets a default Vec3.
    if (index < 0 || index >= positionCount()) return {};
    return positions[size_t(index)];
}

Vec3 LineRenderer::worldPoint(size_t i) const {
    return useWorldSpace ? positions[i] : transform()->transformPoint(positions[i]);
}

Bounds LineRenderer::bounds() const {
    if (positions.empty()) return Bounds(transform()->position(), {});
    std::vector<Vec3> pts(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) pts[i] = worldPoint(i);
    Bounds b = boundsOf(pts.begin(), pts.end());
    // Widths may be negative, hence the absolute values. Widths 1 and 3 add 1.5 to the x and y
    // extents; z stays as it is because the strip is offset in xy only.
    const float pad = std::max(std::fabs(startWidth), std::fabs(endWidth)) * 0.5f;
    b.extents += Vec3{pad, pad, 0};
    return b;
}

void LineRenderer::draw(DrawContext& ctx) {
    if (positions.size() < 2) return;
    const size_t n = positions.size();
    std::vector<Vec3> pts(n);
    for (size_t i = 0; i < n; ++i) pts[i] = worldPoint(i);

    // Fraction of the length at each point, for the width and colour ramps.
    std::vector<float> along(n, 0.0f);
    float total = 0;
    for (size_t i = 1; i < n; ++i) {
        total += (pts[i].xy() - pts[i - 1].xy()).length();
        along[i] = total;
    }
    // If all points coincide in xy there is no length to divide by, so the ramps go by index:
    // three such points get 0, 0.5 and 1. Otherwise running lengths of 0, 1 and 4 become 0, 0.25
    // and 1.
    for (size_t i = 0; i < n; ++i) along[i] = total > 0 ? along[i] / total : float(i) / float(n - 1);

    // Each point's side direction bisects its two segments; the offset grows
    // at sharp joints so the strip keeps its width, up to twice its width.
    auto segmentNormal = [&](size_t a) -> Vec2 {
        Vec2 d = (pts[a + 1].xy() - pts[a].xy()).normalized();
        return {-d.y, d.x};
    };
    std::vector<Vec2> side(n);
    // The normal of a segment running right; it serves until the first segment that has a length.
    Vec2 last{0, 1};
    std::vector<Vec2> normals(n - 1);
    for (size_t s = 0; s + 1 < n; ++s) {
        Vec2 nm = segmentNormal(s);
        if (nm.sqrLength() == 0) nm = last;  // a point repeated: keep the previous direction
        normals[s] = nm;
        last = nm;
    }
    for (size_t i = 0; i < n; ++i) {
        if (i == 0) side[i] = normals[0];
        else if (i == n - 1) side[i] = normals[n - 2];
        else {
            Vec2 b = (normals[i - 1] + normals[i]).normalized();
            // Where the line folds straight back the two normals cancel and leave no bisector, so
            // the following segment's normal is used.
            if (b.sqrLength() == 0) b = normals[i];
            float cosHalf = Vec2::dot(b, normals[i]);
            // A right-angle turn has a cosHalf of 0.707 and stretches the offset by 1.414, which
            // keeps both edges parallel to their segments. The floor of 0.5 is reached at a turn
            // of 120 degrees.
            side[i] = b * (1.0f / std::max(cosHalf, 0.5f));
        }
    }

    std::vector<SDL_Vertex> verts(n * 2);
    for (size_t i = 0; i < n; ++i) {
        const float t = along[i];
        const float half = mathf::lerpUnclamped(startWidth, endWidth, t) * 0.5f;
        const Color c = Color::lerp(startColor, endColor, t);
        const SDL_Color col{c.r8(), c.g8(), c.b8(), c.a8()};
        const Vec3 off{side[i].x * half, side[i].y * half, 0};
        const Vec2 a = ctx.view.toOutput(pts[i] + off), b = ctx.view.toOutput(pts[i] - off);
        verts[2 * i] = {{a.x, a.y}, col, {0, 0}};
        verts[2 * i + 1] = {{b.x, b.y}, col, {0, 0}};
    }
    std::vector<int> idx;
    idx.reserve((n - 1) * 6);
    for (size_t i = 0; i + 1 < n; ++i) {
        const int a = int(2 * i), b = a + 1, c = a + 2, d = a + 3;
        // Vertices 2i and 2i + 1 are the two sides of point i, so a and b belong to this point, c
        // and d to the next. For i = 1 the triangles are 2, 3, 5 and 2, 5, 4.
        idx.insert(idx.end(), {a, b, d, a, d, c});
    }
    SDL_SetRenderDrawBlendMode(ctx.sdl, SDL_BLENDMODE_BLEND);
    ctx.drawTriangles(nullptr, verts.data(), int(verts.size()), idx.data(), int(idx.size()));
}

VELMOR_COMPONENT(LineRenderer, "LineRenderer", "Renderer") {
    c.field("positions", &LineRenderer::positions);
    c.field("useWorldSpace", &LineRenderer::useWorldSpace);
    c.field("startWidth", &LineRenderer::startWidth);
    c.field("endWidth", &LineRenderer::endWidth);
    c.field("startColor", &LineRenderer::startColor);
    c.field("endColor", &LineRenderer::endColor);
}

}  // namespace eng
