#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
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

int DrawContext::copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst) {
    return list ? list->copy(texture, src, dst) : SDL_RenderCopy(sdl, texture, src, dst);
}

int DrawContext::copyF(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst) {
    return list ? list->copyF(texture, src, dst) : SDL_RenderCopyF(sdl, texture, src, dst);
}

int DrawContext::fillRectF(const SDL_FRect* rect) {
    return list ? list->fillRectF(rect) : SDL_RenderFillRectF(sdl, rect);
}

int DrawContext::geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                          int indexCount) {
    return list ? list->geometry(texture, vertices, vertexCount, indices, indexCount)
                : SDL_RenderGeometry(sdl, texture, vertices, vertexCount, indices, indexCount);
}

bool DrawContext::drawTriangles(const Texture* texture, const SDL_Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount) {
    SDL_Texture* tex = nullptr;
    // Blended at alpha 0 everywhere, it cannot change a pixel; the software
    // renderer would still go through every one.
    bool clear = vertexCount > 0;
    for (int i = 0; clear && i < vertexCount; ++i) clear = vertices[i].color.a == 0;
    if (clear) return true;
    if (texture) {
        tex = textures->get(*texture);
        if (!tex) return false;
        // Blending costs the software renderer most of its time; an opaque
        // picture drawn without transparency does not need it.
        bool solid = texture->opaque();
        for (int i = 0; solid && i < vertexCount; ++i) solid = vertices[i].color.a == 255;
        SDL_SetTextureBlendMode(tex, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    if (!tex || !softwareRenderer || !anyTurned(vertices, indices, indexCount))
        return geometry(tex, vertices, vertexCount, indices, indexCount) == 0;
    // Some are turned (a skeleton's head): the quads among the triangles
    // that are not go as copies, which cost a fraction of triangles.
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    bool ok = true;
    for (int i = 0; i + 2 < indexCount;) {
        bool inside = i + 5 < indexCount;
        for (int k = 0; inside && k < 6; ++k) inside = indices[i + k] >= 0 && indices[i + k] < vertexCount;
        if (inside && indices[i + 3] == indices[i] && indices[i + 4] == indices[i + 2]) {
            const SDL_Vertex quad[4] = {vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]],
                                        vertices[indices[i + 5]]};
            if (!anyTurned(quad, kQuad, 6)) {
                ok = drawQuad(*texture, quad) && ok;
                i += 6;
                continue;
            }
            // A turned one goes as a copy of itself, drawn once.
            SDL_Rect at{};
            if (SDL_Texture* copy = textures->turned(*texture, quad, at)) {
                SDL_SetTextureColorMod(copy, 255, 255, 255);
                SDL_SetTextureAlphaMod(copy, 255);
                ok = this->copy(copy, nullptr, &at) == 0 && ok;
                i += 6;
                continue;
            }
        }
        ok = geometry(tex, vertices, vertexCount, indices + i, 3) == 0 && ok;
        i += 3;
    }
    return ok;
}

bool DrawContext::drawFlatQuads(const SDL_Vertex* vertices, int quadCount, const int* indices) {
    int from = 0;
    if (softwareRenderer && textures) {
        SDL_Texture* tex = nullptr;
        SDL_Color texColour{};
        int texW = 0, texH = 0;  // the least size the picture is known to have
        for (; from < quadCount; ++from) {
            const SDL_Vertex* v = vertices + 4 * from;
            const SDL_Color c = v[0].color;
            if (c.a == 0) continue;
            const float x0 = std::min(v[0].position.x, v[2].position.x), x1 = std::max(v[0].position.x, v[2].position.x);
            const float y0 = std::min(v[0].position.y, v[2].position.y), y1 = std::max(v[0].position.y, v[2].position.y);
            // The pixels SDL fills for such a rectangle: its corner and size
            // truncated, at least one pixel.
            const SDL_Rect dst{int(x0), int(y0), std::max(int(x1 - x0), 1), std::max(int(y1 - y0), 1)};
            const int w = std::min(dst.w, TextureCache::kMaxFlatSide), h = std::min(dst.h, TextureCache::kMaxFlatSide);
            if (!tex || c.r != texColour.r || c.g != texColour.g || c.b != texColour.b || w > texW || h > texH) {
                tex = textures->flat(c.r, c.g, c.b, w, h);
                texColour = c;
                texW = w;
                texH = h;
            }
            // No picture (too many colours): the rest go as triangles.
            if (!tex) break;
            SDL_SetTextureAlphaMod(tex, c.a);
            // Larger than the largest picture (a full-screen fade): in tiles,
            // which cover the same pixels since each is blended on its own.
            for (int ty = 0; ty < dst.h; ty += texH)
                for (int tx = 0; tx < dst.w; tx += texW) {
                    const SDL_Rect part{dst.x + tx, dst.y + ty, std::min(texW, dst.w - tx), std::min(texH, dst.h - ty)};
                    const SDL_Rect src{0, 0, part.w, part.h};
                    copy(tex, &src, &part);
                }
        }
        if (from == quadCount) return true;
    }
    return geometry(nullptr, vertices + 4 * from, 4 * (quadCount - from), indices, 6 * (quadCount - from)) == 0;
}

bool DrawContext::drawQuad(const Texture& texture, const SDL_Vertex c[4]) {
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    // A quad turned by a hair (a body that settled a few hundredths of a
    // degree off) is drawn upright: its corners are less than half a pixel
    // from the rectangle's, and triangles cost the software renderer many
    // times what a copy does.
    auto near = [](float a, float b) { return std::fabs(a - b) < 0.5f; };
    auto sameColour = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    // Upright: two corners share each x and each y, and the texture runs
    // along the output's axes (possibly mirrored).
    const bool upright = (near(c[0].position.y, c[1].position.y) && near(c[2].position.y, c[3].position.y) &&
                          near(c[0].position.x, c[3].position.x) && near(c[1].position.x, c[2].position.x) &&
                          same(c[0].tex_coord.y, c[1].tex_coord.y) && same(c[0].tex_coord.x, c[3].tex_coord.x)) ||
                         (near(c[0].position.x, c[1].position.x) && near(c[2].position.x, c[3].position.x) &&
                          near(c[0].position.y, c[3].position.y) && near(c[1].position.y, c[2].position.y) &&
                          same(c[0].tex_coord.x, c[1].tex_coord.x) && same(c[0].tex_coord.y, c[3].tex_coord.y));
    const bool oneColour = sameColour(c[0].color, c[1].color) && sameColour(c[0].color, c[2].color) &&
                           sameColour(c[0].color, c[3].color);
    if (!upright || !oneColour) return drawTriangles(&texture, c, 4, kQuad, 6);
    if (c[0].color.a == 0) return true;  // cannot change a pixel

    SDL_Texture* tex = textures->get(texture);
    if (!tex) return false;
    float x0 = c[0].position.x, x1 = c[0].position.x, y0 = c[0].position.y, y1 = c[0].position.y;
    float u0 = c[0].tex_coord.x, u1 = u0, v0 = c[0].tex_coord.y, v1 = v0;
    int left = 0, top = 0;  // the corners at the left and the top of the output
    for (int i = 1; i < 4; ++i) {
        const SDL_Vertex& p = c[i];
        if (p.position.x < x0) {
            x0 = p.position.x;
            left = i;
        }
        if (p.position.y < y0) {
            y0 = p.position.y;
            top = i;
        }
        x1 = std::max(x1, p.position.x);
        y1 = std::max(y1, p.position.y);
        u0 = std::min(u0, p.tex_coord.x);
        u1 = std::max(u1, p.tex_coord.x);
        v0 = std::min(v0, p.tex_coord.y);
        v1 = std::max(v1, p.tex_coord.y);
    }
    // Each edge where its two corners fall on average (the same place for
    // an upright quad).
    {
        float xs[4] = {c[0].position.x, c[1].position.x, c[2].position.x, c[3].position.x};
        float ys[4] = {c[0].position.y, c[1].position.y, c[2].position.y, c[3].position.y};
        std::sort(xs, xs + 4);
        std::sort(ys, ys + 4);
        x0 = (xs[0] + xs[1]) / 2;
        x1 = (xs[2] + xs[3]) / 2;
        y0 = (ys[0] + ys[1]) / 2;
        y1 = (ys[2] + ys[3]) / 2;
    }
    // Mirrored when the texture's right edge is at the output's left, or its
    // bottom edge at the top.
    int flip = SDL_FLIP_NONE;
    if (c[left].tex_coord.x > u0 + 1e-6f) flip |= SDL_FLIP_HORIZONTAL;
    if (c[top].tex_coord.y > v0 + 1e-6f) flip |= SDL_FLIP_VERTICAL;
    const float tw = float(texture.width()), th = float(texture.height());
    const SDL_Rect src{int(std::lround(u0 * tw)), int(std::lround(v0 * th)), int(std::lround((u1 - u0) * tw)),
                       int(std::lround((v1 - v0) * th))};
    const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return true;
    const SDL_Color col = c[0].color;
    // The software renderer fills the rectangle of the corner and size
    // truncated; it copies a picture already scaled to that size several
    // times faster than it scales while copying.
    SDL_Rect pixels{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
    // Within a pixel of its own size (a scrolled picture's pieces, whose
    // edges fall between pixels), it is copied at its own size: scaling it
    // by a pixel would make a new scaled copy of it every frame it moves,
    // and leave a seam between its pieces.
    const bool ownSize = softwareRenderer && std::fabs(dst.w - float(src.w)) < 1 && std::fabs(dst.h - float(src.h)) < 1;
    if (ownSize) {
        pixels.w = src.w;
        pixels.h = src.h;
    }
    SDL_Texture* copy = nullptr;
    const bool tint = col.r != 255 || col.g != 255 || col.b != 255 || col.a != 255;
    // Mirrored at its own size, it is copied from a mirrored picture made
    // once: the software renderer would otherwise mirror it into a picture
    // of its own every time, which costs several times the copy.
    if (softwareRenderer && textures && flip != SDL_FLIP_NONE && pixels.w == src.w && pixels.h == src.h)
        copy = textures->mirrored(texture, src, flip);
    if (!copy && softwareRenderer && textures && flip == SDL_FLIP_NONE && pixels.w > 0 && pixels.h > 0) {
        // It also copies a picture with its tint in it several times faster
        // than it tints while copying.
        if (tint) copy = textures->tinted(texture, src, pixels.w, pixels.h, col);
        if (copy) {
            SDL_SetTextureBlendMode(copy, texture.opaque() && col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            return this->copy(copy, nullptr, &pixels) == 0;
        }
        if (pixels.w != src.w || pixels.h != src.h) copy = textures->scaled(texture, src, pixels.w, pixels.h);
    }
    if (copy) {
        SDL_SetTextureBlendMode(copy, texture.opaque() && col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(copy, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(copy, col.a);
        return this->copy(copy, nullptr, &pixels) == 0;
    }
    SDL_SetTextureBlendMode(tex, texture.opaque() && col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(tex, col.a);
    const bool ok = ownSize && flip == SDL_FLIP_NONE ? this->copy(tex, &src, &pixels) == 0
                    : (list ? list->copyExF(tex, &src, &dst, 0, nullptr, SDL_RendererFlip(flip))
                            : SDL_RenderCopyExF(sdl, tex, &src, &dst, 0, nullptr, SDL_RendererFlip(flip))) == 0;
    // Triangles take their colour from their vertices alone.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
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
