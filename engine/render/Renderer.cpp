#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace eng {

namespace {
uint64_t g_nextRenderer = 1;
std::vector<Renderer*>& enabledList() {
    static std::vector<Renderer*> v;
    return v;
}
}  // namespace

bool CameraView::sees(const Bounds& b) const {
    // The view box, widened to the world axes when the camera is turned.
    const float ex = std::fabs(right.x) * halfWidth + std::fabs(up.x) * halfHeight;
    const float ey = std::fabs(right.y) * halfWidth + std::fabs(up.y) * halfHeight;
    const Vec3 lo = b.min(), hi = b.max();
    if (hi.x < position.x - ex || lo.x > position.x + ex) return false;
    if (hi.y < position.y - ey || lo.y > position.y + ey) return false;
    // Depth: the box's nearest and farthest points along the view axis.
    const float c = depth(b.center);
    const float r = std::fabs(forward.x) * b.extents.x + std::fabs(forward.y) * b.extents.y +
                    std::fabs(forward.z) * b.extents.z;
    return c + r >= nearClip && c - r <= farClip;
}

namespace {
// True when some triangle maps the texture turned against the output's
// axes (its u changes along y or its v along x).
bool anyTurned(const SDL_Vertex* v, const int* idx, int n) {
    for (int i = 0; i + 2 < n; i += 3) {
        const SDL_Vertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        const float x1 = b.position.x - a.position.x, y1 = b.position.y - a.position.y;
        const float x2 = c.position.x - a.position.x, y2 = c.position.y - a.position.y;
        const float det = x1 * y2 - x2 * y1;
        if (std::fabs(det) < 1e-6f) continue;
        const float u1 = b.tex_coord.x - a.tex_coord.x, u2 = c.tex_coord.x - a.tex_coord.x;
        const float v1 = b.tex_coord.y - a.tex_coord.y, v2 = c.tex_coord.y - a.tex_coord.y;
        const float duDy = (u2 * x1 - u1 * x2) / det, dvDx = (v1 * y2 - v2 * y1) / det;
        const float duDx = (u1 * y2 - u2 * y1) / det, dvDy = (v2 * x1 - v1 * x2) / det;
        if (std::fabs(duDy) > 1e-3f * std::fabs(duDx) || std::fabs(dvDx) > 1e-3f * std::fabs(dvDy)) return true;
    }
    return false;
}
}  // namespace

bool DrawContext::drawTriangles(const Texture* texture, const SDL_Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount) {
    SDL_Texture* tex = nullptr;
    if (texture) {
        tex = textures->get(*texture);
        if (!tex) return false;
    }
    if (!tex || !softwareRenderer || !anyTurned(vertices, indices, indexCount))
        return SDL_RenderGeometry(sdl, tex, vertices, vertexCount, indices, indexCount) == 0;
    bool ok = true;
    for (int i = 0; i + 2 < indexCount; i += 3)
        ok = SDL_RenderGeometry(sdl, tex, vertices, vertexCount, indices + i, 3) == 0 && ok;
    return ok;
}

Renderer::Renderer() : creationIndex_(g_nextRenderer++) {}

Renderer::~Renderer() {
    if (listed_) std::erase(enabledList(), this);
}

const std::vector<Renderer*>& Renderer::enabledRenderers() { return enabledList(); }

void Renderer::engineEnabled() {
    if (listed_) return;
    listed_ = true;
    enabledList().push_back(this);
}

void Renderer::engineDisabled() {
    if (!listed_) return;
    listed_ = false;
    std::erase(enabledList(), this);
}

void Renderer::resolveLayerName() const {
    if (pendingLayerName_.empty()) return;
    std::string name = std::move(pendingLayerName_);
    pendingLayerName_.clear();
    int id = SortingLayers::idFromName(name);
    if (id < 0) {
        logWarning("Renderer of \"", gameObject() ? gameObject()->path() : std::string("?"),
                   "\": no sorting layer named \"", name, "\"; it draws on \"Default\"");
        id = SortingLayers::kDefaultId;
    }
    layerId_ = id;
}

int Renderer::sortingLayerID() const {
    resolveLayerName();
    return layerId_;
}

void Renderer::setSortingLayerID(int id) {
    pendingLayerName_.clear();
    layerId_ = id;
}

std::string Renderer::sortingLayerName() const { return SortingLayers::nameFromId(sortingLayerID()); }

void Renderer::setSortingLayerName(std::string_view name) {
    pendingLayerName_ = std::string(name);
    if (pendingLayerName_.empty()) pendingLayerName_ = "Default";
    resolveLayerName();
}

void Renderer::describe(ClassBuilder<Renderer>& c) {
    c.field("sortingLayerID", &Renderer::layerId_);
    c.field("sortingLayerName", &Renderer::pendingLayerName_);
    c.field("sortingOrder", &Renderer::sortingOrder);
}

VELMOR_COMPONENT(Renderer, "Renderer", "Component") { Renderer::describe(c); }

}  // namespace eng
