#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>

#include <SDL.h>

#include "engine/render/CopyKernels.h"
#include "engine/render/PixelRows.h"

namespace eng {

namespace {

uint64_t g_nextStamp = 1;

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}
uint64_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
uint64_t bits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}
uint64_t rectBits(const SDL_Rect& r) {
    return (uint64_t(uint16_t(r.x)) << 48) | (uint64_t(uint16_t(r.y)) << 32) | (uint64_t(uint16_t(r.w)) << 16) |
           uint16_t(r.h);
}

bool intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    out = {x0, y0, x1 - x0, y1 - y0};
    return out.w > 0 && out.h > 0;
}

// The pixels a rectangle in floats may reach once SDL has truncated it
// (and filled at least one pixel), with a pixel to spare.
SDL_Rect around(float x0, float y0, float x1, float y1) {
    const float lx = std::floor(std::min(x0, x1)) - 1, ly = std::floor(std::min(y0, y1)) - 1;
    const float hx = std::ceil(std::max(x0, x1)) + 2, hy = std::ceil(std::max(y0, y1)) + 2;
    // Far outside the output is as good as at its edge.
    auto c = [](float v) { return int(std::clamp(v, -1.0e6f, 1.0e6f)); };
    return {c(lx), c(ly), c(hx) - c(lx), c(hy) - c(ly)};
}

}  // namespace

void DrawList::stamp(SDL_Texture* texture) {
    if (texture) SDL_SetTextureUserData(texture, reinterpret_cast<void*>(uintptr_t(g_nextStamp++)));
}

void DrawList::begin(int width, int height, bool record) {
    ++frame_;
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        cols_ = (width + kTile - 1) / kTile;
        rows_ = (height + kTile - 1) / kTile;
        tiles_.assign(size_t(cols_) * size_t(rows_), 0);
        lastTiles_.assign(tiles_.size(), 0);
        dirty_.assign(tiles_.size(), 0);
        below_.assign(tiles_.size(), 0);
        restore_.assign(tiles_.size(), 0);
        lastUnderTiles_.assign(tiles_.size(), 0);
        under_ = {};
        keptKeys_.assign(tiles_.size(), 0);
        keepFor_ = 0;
        valid_ = false;
    }
    recording_ = record;
    if (!record) valid_ = false;
    cmds_.clear();
    vertices_.clear();
    indices_.clear();
}

bool DrawList::start(Cmd& c, Kind kind, SDL_Texture* texture) {
    if (!recording_) return false;
    // Another target than the output: from here on the frame is drawn as
    // it goes.
    if (SDL_GetRenderTarget(sdl_)) {
        stopRecording();
        return false;
    }
    std::memset(&c, 0, sizeof c);
    c.kind = kind;
    c.texture = texture;
    if (SDL_RenderIsClipEnabled(sdl_)) {
        SDL_RenderGetClipRect(sdl_, &c.clip);
        c.hasClip = true;
    }
    if (texture) {
        SDL_GetTextureBlendMode(texture, &c.blend);
        SDL_GetTextureColorMod(texture, &c.r, &c.g, &c.b);
        SDL_GetTextureAlphaMod(texture, &c.a);
    } else {
        SDL_GetRenderDrawBlendMode(sdl_, &c.blend);
        SDL_GetRenderDrawColor(sdl_, &c.r, &c.g, &c.b, &c.a);
    }
    return true;
}

void DrawList::push(Cmd& c) {
    const SDL_Rect output{0, 0, width_, height_};
    // Clearing ignores the clip.
    if (c.kind == Kind::Clear) c.bounds = output;
    if (c.kind != Kind::Clear && (!c.hasClip || intersect(c.bounds, c.clip, c.bounds)))
        intersect(c.bounds, output, c.bounds);
    if (c.bounds.w <= 0 || c.bounds.h <= 0) c.bounds = {0, 0, 0, 0};

    uint64_t h = mix(uint64_t(c.kind), uint64_t(c.blend));
    h = mix(h, uint64_t(c.r) << 24 | uint64_t(c.g) << 16 | uint64_t(c.b) << 8 | c.a);
    h = mix(h, reinterpret_cast<uintptr_t>(c.texture));
    if (c.texture) {
        const auto stamp = reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(c.texture));
        // Pixels that the list cannot follow: changed, as far as it knows.
        h = mix(h, stamp ? stamp : ~frame_);
        SDL_ScaleMode scale = SDL_ScaleModeNearest;
        SDL_GetTextureScaleMode(c.texture, &scale);
        h = mix(h, uint64_t(scale));
    }
    h = mix(h, c.hasSrc ? rectBits(c.src) : 1);
    h = mix(h, bits(c.dst.x) << 32 | bits(c.dst.y));
    h = mix(h, bits(c.dst.w) << 32 | bits(c.dst.h));
    h = mix(h, bits(c.angle));
    h = mix(h, (bits(c.center.x) << 32 | bits(c.center.y)) ^ uint64_t(c.hasCenter));
    h = mix(h, uint64_t(c.flip) << 8 | uint64_t(c.hasClip) << 1 | uint64_t(c.hasSrc));
    h = mix(h, c.hasClip ? rectBits(c.clip) : 0);
    for (int i = 0; i < c.vertexCount; ++i) {
        const SDL_Vertex& v = vertices_[size_t(c.firstVertex + i)];
        h = mix(h, bits(v.position.x) << 32 | bits(v.position.y));
        h = mix(h, bits(v.tex_coord.x) << 32 | bits(v.tex_coord.y));
        h = mix(h, uint64_t(v.color.r) << 24 | uint64_t(v.color.g) << 16 | uint64_t(v.color.b) << 8 | v.color.a);
    }
    for (int i = 0; i < c.indexCount; ++i) h = mix(h, uint64_t(uint32_t(indices_[size_t(c.firstIndex + i)])));
    c.hash = h;
    cmds_.push_back(c);
}

int DrawList::copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst) {
    if (!dst) return copyF(texture, src, nullptr);
    const SDL_FRect f{float(dst->x), float(dst->y), float(dst->w), float(dst->h)};
    return copyF(texture, src, &f);
}

int DrawList::copyF(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst) {
    Cmd c;
    if (!texture || !start(c, Kind::Copy, texture)) return SDL_RenderCopyF(sdl_, texture, src, dst);
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // The part SDL reads: the source within the picture.
    SDL_Rect real{0, 0, tw, th};
    if (src) {
        c.hasSrc = true;
        c.src = *src;
        if (!intersect(*src, real, real)) return 0;
    }
    if (dst) c.dst = *dst;
    else c.dst = {0, 0, float(width_), float(height_)};
    // The software renderer copies a picture at its own size pixel for
    // pixel; a scaled one is sampled from where its clipped part starts.
    c.exact = int(c.dst.w) == real.w && int(c.dst.h) == real.h;
    c.bounds = around(c.dst.x, c.dst.y, c.dst.x + c.dst.w, c.dst.y + c.dst.h);
    push(c);
    return 0;
}

int DrawList::copyExF(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst, double angle,
                      const SDL_FPoint* center, SDL_RendererFlip flip) {
    // Neither turned nor mirrored, it is a plain copy (as SDL takes it).
    if (flip == SDL_FLIP_NONE && std::fmod(angle, 360.0) == 0) return copyF(texture, src, dst);
    Cmd c;
    if (!texture || !start(c, Kind::CopyEx, texture)) return SDL_RenderCopyExF(sdl_, texture, src, dst, angle, center, flip);
    // No rectangle: the whole output.
    const SDL_FRect all{0, 0, float(width_), float(height_)};
    if (!dst) dst = &all;
    if (src) {
        c.hasSrc = true;
        c.src = *src;
    }
    c.dst = *dst;
    c.angle = angle;
    c.flip = flip;
    if (center) {
        c.hasCenter = true;
        c.center = *center;
    }
    if (std::fmod(angle, 360.0) == 0) {
        c.bounds = around(dst->x, dst->y, dst->x + dst->w, dst->y + dst->h);
    } else {
        // Turned about its centre: within the circle through its farthest corner.
        const float cx = dst->x + (center ? center->x : dst->w / 2), cy = dst->y + (center ? center->y : dst->h / 2);
        const float rx = std::max(std::fabs(cx - dst->x), std::fabs(dst->x + dst->w - cx));
        const float ry = std::max(std::fabs(cy - dst->y), std::fabs(dst->y + dst->h - cy));
        const float rad = std::sqrt(rx * rx + ry * ry);
        c.bounds = around(cx - rad, cy - rad, cx + rad, cy + rad);
    }
    push(c);
    return 0;
}

int DrawList::geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) {
    Cmd c;
    if (!start(c, Kind::Geometry, texture) || vertexCount <= 0 || !vertices || indexCount < 0)
        return SDL_RenderGeometry(sdl_, texture, vertices, vertexCount, indices, indexCount);
    // Bad indices are SDL's to refuse, as they would be drawn at once.
    const int n = indices ? indexCount : vertexCount;
    for (int i = 0; indices && i < indexCount; ++i)
        if (indices[i] < 0 || indices[i] >= vertexCount) return SDL_SetError("Values of 'indices' out of bounds");
    if (n % 3 != 0) return SDL_RenderGeometry(sdl_, texture, vertices, vertexCount, indices, indexCount);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < n; ++i) {
        const SDL_Vertex& v = vertices[indices ? indices[i] : i];
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y)) {
            x0 = y0 = -1e30f;
            x1 = y1 = 1e30f;
            break;
        }
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
    if (n == 0) return 0;
    c.firstVertex = int(vertices_.size());
    c.vertexCount = vertexCount;
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    c.firstIndex = int(indices_.size());
    c.indexCount = indices ? indexCount : 0;
    if (indices) indices_.insert(indices_.end(), indices, indices + indexCount);
    c.bounds = around(x0, y0, x1, y1);
    push(c);
    return 0;
}

int DrawList::fillRect(const SDL_Rect* rect) {
    if (!rect) return fillRectF(nullptr);
    const SDL_FRect f{float(rect->x), float(rect->y), float(rect->w), float(rect->h)};
    return fillRectF(&f);
}

int DrawList::fillRectF(const SDL_FRect* rect) {
    Cmd c;
    if (!start(c, Kind::Fill, nullptr)) return SDL_RenderFillRectF(sdl_, rect);
    c.dst = rect ? *rect : SDL_FRect{0, 0, float(width_), float(height_)};
    c.bounds = around(c.dst.x, c.dst.y, c.dst.x + c.dst.w, c.dst.y + c.dst.h);
    c.exact = true;
    push(c);
    return 0;
}

int DrawList::pixels(PixelPass* pass, const SDL_Rect& rect) {
    if (!pass) return 0;
    Cmd c;
    if (!start(c, Kind::Pixels, nullptr)) {
        // Drawn at once: what SDL still holds goes to the pixels first.
        SDL_Rect area = rect;
        SDL_Rect clip;
        if (SDL_RenderIsClipEnabled(sdl_)) {
            SDL_RenderGetClipRect(sdl_, &clip);
            if (!intersect(area, clip, area)) return 0;
        }
        SDL_RenderFlush(sdl_);
        if (area.w > 0 && area.h > 0) pass->run(&area, 1, nullptr, 0);
        return 0;
    }
    // Only the pass says what it does: the renderer's colour and blend
    // mode at the time do not count.
    c.blend = SDL_BLENDMODE_NONE;
    c.r = c.g = c.b = c.a = 0;
    c.pass = pass;
    c.bounds = rect;
    c.exact = true;
    push(c);
    return 0;
}

int DrawList::clear() {
    Cmd c;
    if (!start(c, Kind::Clear, nullptr)) return SDL_RenderClear(sdl_);
    c.exact = true;
    push(c);
    return 0;
}

bool DrawList::plan(const Cmd& c, Direct& d) const {
    if (!directPixels()) return false;
    d.clip = {0, 0, pixels_->w, pixels_->h};
    if (c.hasClip && !intersect(c.clip, d.clip, d.clip)) d.clip = {0, 0, 0, 0};
    d.rect = {0, 0, 0, 0};
    if (c.kind == Kind::Fill) {
        // SDL fills in other modes fast enough, or seldom.
        if (c.blend != SDL_BLENDMODE_BLEND) return false;
        // Far outside the output, or less than a pixel wide: SDL's.
        if (!(std::fabs(c.dst.x) < 1.0e6f && std::fabs(c.dst.y) < 1.0e6f && c.dst.w >= 1 && c.dst.w < 1.0e6f &&
              c.dst.h >= 1 && c.dst.h < 1.0e6f))
            return false;
        // The rectangle SDL fills: corner and size truncated.
        d.op = Direct::FillBlend;
        d.rect = {int(c.dst.x), int(c.dst.y), int(c.dst.w), int(c.dst.h)};
        d.r = c.r, d.g = c.g, d.b = c.b, d.a = c.a;
        return true;
    }
    if (c.kind != Kind::Copy || !c.exact) return false;
    if (c.blend != SDL_BLENDMODE_BLEND && c.blend != SDL_BLENDMODE_NONE) return false;
    const bool modulated = (c.r & c.g & c.b & c.a) != 255;
    if (c.blend == SDL_BLENDMODE_NONE && modulated) return false;
    // Far outside the output: SDL's truncation of it is not worth following.
    if (!(std::fabs(c.dst.x) < 1.0e6f && std::fabs(c.dst.y) < 1.0e6f)) return false;
    Uint32 format = 0;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(c.texture, &format, nullptr, &tw, &th) != 0) return false;
    if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
    const bool hasAlpha = format == SDL_PIXELFORMAT_ARGB8888;
    // What SDL does with it: the source within the picture, copied to the
    // corner truncated to whole pixels.
    SDL_Rect src{0, 0, tw, th};
    if (c.hasSrc && !intersect(c.src, src, src)) return true;
    // Only a streaming picture can be read; locking one of the software
    // renderer's costs nothing (its pixels are where they always are).
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(c.texture, nullptr, &texels, &pitch) != 0) {
        SDL_ClearError();
        return false;
    }
    SDL_UnlockTexture(c.texture);
    d.texels = static_cast<const uint8_t*>(texels);
    d.pitch = pitch;
    d.rect = {int(c.dst.x), int(c.dst.y), src.w, src.h};
    d.sx = src.x;
    d.sy = src.y;
    d.r = c.r, d.g = c.g, d.b = c.b, d.a = c.a;
    d.hasAlpha = hasAlpha;
    if (c.blend == SDL_BLENDMODE_NONE) d.op = hasAlpha ? Direct::Copy : Direct::CopyOpaque;
    else if (hasAlpha && !modulated) d.op = Direct::Blend;
    // SDL's blitter for a picture without alpha and no colour change: a
    // copy, or a blend by the alpha alone.
    else if (!hasAlpha && (c.r & c.g & c.b) == 255) d.op = c.a == 255 ? Direct::CopyOpaque : Direct::BlendOpaque;
    else d.op = Direct::Modulated;
    return true;
}

void DrawList::draw(const Direct& d, const SDL_Rect* area) const {
    SDL_Rect part;
    if (!intersect(d.rect, d.clip, part) || (area && !intersect(part, *area, part))) return;
    auto* pixels = static_cast<uint8_t*>(pixels_->pixels);
    const size_t pitch = size_t(pixels_->pitch);
    const int sx = d.sx + part.x - d.rect.x, sy = d.sy + part.y - d.rect.y;
    for (int y = 0; y < part.h; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(pixels + size_t(part.y + y) * pitch) + part.x;
        if (d.op == Direct::FillBlend) {
            pixels::fillBlendRow(out, d.r, d.g, d.b, d.a, part.w);
            continue;
        }
        const auto* in = reinterpret_cast<const uint32_t*>(d.texels + size_t(sy + y) * size_t(d.pitch)) + sx;
        switch (d.op) {
            case Direct::Copy: pixels::copyRow(in, out, part.w); break;
            case Direct::CopyOpaque: pixels::copyOpaqueRow(in, out, part.w); break;
            case Direct::Blend: pixels::blendRow(in, out, part.w); break;
            case Direct::BlendOpaque: pixels::blendOpaqueRow(in, out, d.a, part.w); break;
            case Direct::Modulated: pixels::blendModulatedRow(in, out, d.r, d.g, d.b, d.a, d.hasAlpha, part.w); break;
            case Direct::FillBlend: break;
        }
    }
}

void DrawList::drawPlanned(const std::vector<SDL_Rect>& rects) {
    if (planned_.empty()) return;
    // The calls planned, band by band of the rectangles over the pixel
    // threads: each band gets every call in order, and the bands do not
    // overlap, so the pixels are those of the calls drawn one by one.
    bands_.clear();
    size_t work = 0;
    for (const SDL_Rect& rc : rects)
        for (int y = rc.y; y < rc.y + rc.h; y += kBandRows) {
            bands_.push_back({rc.x, y, rc.w, std::min(kBandRows, rc.y + rc.h - y)});
            work += size_t(rc.w) * size_t(bands_.back().h);
        }
    SDL_RenderFlush(sdl_);
    // Waking the threads costs about as much as drawing a few tiles: a
    // small batch (the few calls between two that SDL draws, over a few
    // tiles) is drawn on this thread.
    work *= std::min<size_t>(planned_.size(), 4);
    const int least = work < kThreadedWork ? int(bands_.size()) : bandRowsOf(bands_.size(), work);
    forEachRowBand(int(bands_.size()), [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b)
            for (const Direct& d : planned_) draw(d, &bands_[size_t(b)]);
    }, least);
    planned_.clear();
}

int DrawList::run(const Cmd& c, const SDL_Rect* area) {
    SDL_Rect clip;
    if (c.kind == Kind::Pixels) {
        // Its bounds are already within its clip and the output.
        SDL_Rect part = c.bounds;
        if (area && !intersect(part, *area, part)) return 0;
        SDL_RenderFlush(sdl_);
        c.pass->run(&part, 1, nullptr, 0);
        return 0;
    }
    if (area) {
        clip = *area;
        if (c.kind != Kind::Clear && c.hasClip && !intersect(clip, c.clip, clip)) return 0;
    }
    const SDL_Rect* within = area ? &clip : c.hasClip ? &c.clip : nullptr;
    SDL_RenderSetClipRect(sdl_, within);
    if (c.texture) {
        SDL_SetTextureBlendMode(c.texture, c.blend);
        SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(c.texture, c.a);
    } else {
        SDL_SetRenderDrawBlendMode(sdl_, c.kind == Kind::Clear ? SDL_BLENDMODE_NONE : c.blend);
        SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
    }
    switch (c.kind) {
        case Kind::Copy: return SDL_RenderCopyF(sdl_, c.texture, c.hasSrc ? &c.src : nullptr, &c.dst);
        case Kind::CopyEx:
            return SDL_RenderCopyExF(sdl_, c.texture, c.hasSrc ? &c.src : nullptr, &c.dst, c.angle,
                                     c.hasCenter ? &c.center : nullptr, c.flip);
        case Kind::Geometry:
            return SDL_RenderGeometry(sdl_, c.texture, &vertices_[size_t(c.firstVertex)], c.vertexCount,
                                      c.indexCount ? &indices_[size_t(c.firstIndex)] : nullptr, c.indexCount);
        case Kind::Fill: return SDL_RenderFillRectF(sdl_, &c.dst);
        case Kind::Clear:
            // Over part of the output, the same pixels as clearing: the
            // colour written as it is.
            if (area) return SDL_RenderFillRect(sdl_, &clip);
            return SDL_RenderClear(sdl_);
        case Kind::Pixels: break;  // run above
    }
    return 0;
}

bool DrawList::coversOutput(const Cmd& c) const {
    if (c.kind == Kind::Clear) return true;
    if (c.blend != SDL_BLENDMODE_NONE || !(c.kind == Kind::Fill || (c.kind == Kind::Copy && c.exact))) return false;
    if (c.hasClip && (c.clip.x > 0 || c.clip.y > 0 || c.clip.x + c.clip.w < width_ || c.clip.y + c.clip.h < height_))
        return false;
    // Every pixel of the rectangle SDL writes (corner and size truncated)
    // is written, whatever was there.
    const int x = int(c.dst.x), y = int(c.dst.y);
    return x <= 0 && y <= 0 && x + int(c.dst.w) >= width_ && y + int(c.dst.h) >= height_;
}

void DrawList::replayWhole(size_t from, size_t to) {
    // The calls the list draws itself wait, planned, until one it does not
    // comes: then they are drawn over the threads.
    whole_.assign(1, SDL_Rect{0, 0, width_, height_});
    Direct d;
    for (size_t i = from; i < std::min(to, cmds_.size()); ++i) {
        const Cmd& c = cmds_[i];
        if (c.bounds.w <= 0) continue;
        if (plan(c, d)) {
            planned_.push_back(d);
            continue;
        }
        drawPlanned(whole_);
        run(c, nullptr);
    }
    drawPlanned(whole_);
}

void DrawList::restoreTextures() {
    // Each picture is left as the callers last set it.
    for (const TextureState& t : textures_) {
        SDL_SetTextureBlendMode(t.texture, t.blend);
        SDL_SetTextureColorMod(t.texture, t.r, t.g, t.b);
        SDL_SetTextureAlphaMod(t.texture, t.a);
    }
}

void DrawList::stopRecording() {
    if (!recording_) return;
    recording_ = false;
    valid_ = false;
    finish();
}

bool DrawList::directPixels() const {
    return pixels_ && pixels_->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(pixels_) &&
           pixels_->pixels && pixels_->w == width_ && pixels_->h == height_;
}

size_t DrawList::findSplit(size_t from) const {
    // The last pass over a large part of the output whose pixels come from
    // those under it: a fill that blends (a fade) or a pixel pass (the
    // light).
    for (size_t i = cmds_.size(); i-- > from + 1;) {
        const Cmd& c = cmds_[i];
        const bool over = c.kind == Kind::Pixels || (c.kind == Kind::Fill && c.blend != SDL_BLENDMODE_NONE);
        if (over && int64_t(c.bounds.w) * c.bounds.h * 4 >= int64_t(width_) * height_) return i;
    }
    return cmds_.size();
}

int DrawList::grow(size_t first, size_t last, std::vector<uint8_t>& mask, int count, int limit) {
    int added = 0;
    for (bool grew = true; grew && count + added <= limit;) {
        grew = false;
        for (size_t i = first; i < last; ++i) {
            const Cmd& c = cmds_[i];
            if (c.exact || c.bounds.w <= 0) continue;
            const int tx0 = c.bounds.x / kTile, tx1 = (c.bounds.x + c.bounds.w - 1) / kTile;
            const int ty0 = c.bounds.y / kTile, ty1 = (c.bounds.y + c.bounds.h - 1) / kTile;
            bool any = false, all = true;
            for (int ty = ty0; ty <= ty1; ++ty)
                for (int tx = tx0; tx <= tx1; ++tx) {
                    const bool d = mask[size_t(ty) * size_t(cols_) + size_t(tx)];
                    any = any || d;
                    all = all && d;
                }
            if (!any || all) continue;
            for (int ty = ty0; ty <= ty1; ++ty)
                for (int tx = tx0; tx <= tx1; ++tx) {
                    const size_t k = size_t(ty) * size_t(cols_) + size_t(tx);
                    added += !mask[k];
                    mask[k] = 1;
                }
            grew = true;
        }
    }
    return added;
}

void DrawList::rectsOf(const std::vector<uint8_t>& mask, std::vector<SDL_Rect>& out) const {
    out.clear();
    for (int ty = 0; ty < rows_; ++ty)
        for (int tx = 0; tx < cols_;) {
            if (!mask[size_t(ty) * size_t(cols_) + size_t(tx)]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < cols_ && mask[size_t(ty) * size_t(cols_) + size_t(end)]) ++end;
            bool joined = false;
            for (SDL_Rect& rc : out)
                if (rc.x == tx && rc.w == end - tx && rc.y + rc.h == ty) {
                    ++rc.h;
                    joined = true;
                    break;
                }
            if (!joined) out.push_back({tx, ty, end - tx, 1});
            tx = end;
        }
    const SDL_Rect output{0, 0, width_, height_};
    for (SDL_Rect& rc : out) {
        rc = {rc.x * kTile, rc.y * kTile, rc.w * kTile, rc.h * kTile};
        intersect(rc, output, rc);
    }
}

void DrawList::replayOver(size_t first, size_t last, const std::vector<uint8_t>& mask,
                          const std::vector<SDL_Rect>& rects) {
    // As replayWhole: the calls the list draws itself, planned, are drawn
    // over the threads when one it does not comes.
    Direct d;
    SDL_Rect part;
    for (size_t i = first; i < last; ++i) {
        const Cmd& c = cmds_[i];
        if (c.bounds.w <= 0) continue;
        if (c.exact) {
            if (std::none_of(rects.begin(), rects.end(),
                             [&](const SDL_Rect& rc) { return intersect(rc, c.bounds, part); }))
                continue;
            if (plan(c, d)) {
                planned_.push_back(d);
                continue;
            }
        }
        drawPlanned(rects);
        if (!c.exact) {
            const int tx = c.bounds.x / kTile, ty = c.bounds.y / kTile;
            // All of its tiles or none are drawn again.
            if (mask[size_t(ty) * size_t(cols_) + size_t(tx)]) run(c, nullptr);
            continue;
        }
        if (c.kind == Kind::Pixels) {
            runPass(c, rects, false);
            continue;
        }
        for (const SDL_Rect& rc : rects)
            if (intersect(rc, c.bounds, part)) run(c, &rc);
    }
    drawPlanned(rects);
}

void DrawList::runPass(const Cmd& c, const std::vector<SDL_Rect>& rects, bool fromKept) {
    // All of its parts at once: one pass over the threads, not one a
    // rectangle.
    parts_.clear();
    SDL_Rect part;
    for (const SDL_Rect& rc : rects)
        if (intersect(rc, c.bounds, part)) parts_.push_back(part);
    if (parts_.empty()) return;
    SDL_RenderFlush(sdl_);
    c.pass->run(parts_.data(), parts_.size(), fromKept ? under_.data() : nullptr, width_);
}

void DrawList::copyRects(const std::vector<SDL_Rect>& rects, bool toKept) {
    SDL_RenderFlush(sdl_);
    auto* out = static_cast<uint8_t*>(pixels_->pixels);
    for (const SDL_Rect& rc : rects)
        for (int y = rc.y; y < rc.y + rc.h; ++y) {
            uint32_t* screen = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(pixels_->pitch)) + rc.x;
            uint32_t* kept = under_.data() + size_t(y) * size_t(width_) + size_t(rc.x);
            if (toKept) std::memcpy(kept, screen, size_t(rc.w) * 4);
            else std::memcpy(screen, kept, size_t(rc.w) * 4);
        }
}

bool DrawList::keepUnder(bool whole) {
    // Worth keeping while tiles are drawn again for what lies over the
    // split alone (a fade's step, a light's flicker): they are then put
    // back from the kept picture instead of drawn again from below.
    int over = 0;
    for (size_t i = 0; !whole && i < tiles_.size(); ++i)
        over += dirty_[i] && underTiles_[i] == lastUnderTiles_[i];
    if (over >= 4) keepFor_ = 30;
    else if (keepFor_ > 0) --keepFor_;
    if (keepFor_ == 0) {
        if (!under_.empty()) {
            under_ = {};
            keptKeys_.assign(tiles_.size(), 0);
        }
        return false;
    }
    if (under_.empty()) {
        under_.assign(size_t(width_) * size_t(height_), 0);
        keptKeys_.assign(tiles_.size(), 0);
    }
    return true;
}

int DrawList::drawOverKept(size_t from, size_t split) {
    // The tiles drawn again whose kept pixels under the split are not those
    // of this frame: their calls under it are drawn again, and kept. A call
    // there drawn whole makes all of its tiles so.
    int redrawn = 0;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        below_[i] = dirty_[i] && (keptKeys_[i] == 0 || keptKeys_[i] != underTiles_[i]);
        redrawn += below_[i];
    }
    redrawn += grow(from, split, below_, redrawn, tileCount());
    if (redrawn * 10 > tileCount() * 6) {
        // Cheaper whole, and then so is all that lies over it.
        std::fill(dirty_.begin(), dirty_.end(), 1);
        std::fill(below_.begin(), below_.end(), 1);
        replayWhole(from, split);
        rectsOf(below_, rects_);
    } else if (redrawn > 0) {
        rectsOf(below_, rects_);
        replayOver(from, split, below_, rects_);
    } else {
        rects_.clear();
    }
    copyRects(rects_, true);
    for (size_t i = 0; i < tiles_.size(); ++i)
        if (below_[i]) keptKeys_[i] = underTiles_[i];
    // The others are put back as they were kept.
    lastKept_ = 0;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        restore_[i] = dirty_[i] && !below_[i];
        lastKept_ += restore_[i];
    }
    rectsOf(restore_, rects_);
    const Cmd& at = cmds_[split];
    const bool within = std::all_of(rects_.begin(), rects_.end(), [&](const SDL_Rect& rc) {
        return rc.x >= at.bounds.x && rc.y >= at.bounds.y && rc.x + rc.w <= at.bounds.x + at.bounds.w &&
               rc.y + rc.h <= at.bounds.y + at.bounds.h;
    });
    if (at.kind == Kind::Pixels && within) {
        // A pixel pass at the split works on the kept pixels where it puts
        // them back: one pass over them, not a copy and then the pass.
        runPass(at, rects_, true);
        rectsOf(below_, rects_);
        runPass(at, rects_, false);
        rectsOf(dirty_, rects_);
        replayOver(split + 1, cmds_.size(), dirty_, rects_);
        return int(std::count(dirty_.begin(), dirty_.end(), 1));
    }
    copyRects(rects_, false);
    // Then the split and what follows.
    rectsOf(dirty_, rects_);
    replayOver(split, cmds_.size(), dirty_, rects_);
    return int(std::count(dirty_.begin(), dirty_.end(), 1));
}

void DrawList::finish() {
    bool whole = !recording_ || !valid_;
    if (!recording_ && cmds_.empty()) {
        lastWhole_ = true;
        lastDirty_ = tileCount();
        return;
    }
    // The renderer's state as the frame left it, to leave it so.
    SDL_Texture* target = SDL_GetRenderTarget(sdl_);
    const bool clipOn = SDL_RenderIsClipEnabled(sdl_);
    SDL_Rect clip{};
    SDL_RenderGetClipRect(sdl_, &clip);
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(sdl_, &blend);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(sdl_, &r, &g, &b, &a);
    textures_.clear();
    for (const Cmd& c : cmds_)
        if (c.texture) textures_.push_back({c.texture, SDL_BLENDMODE_NONE, 0, 0, 0, 0});
    std::sort(textures_.begin(), textures_.end(),
              [](const TextureState& x, const TextureState& y) { return x.texture < y.texture; });
    textures_.erase(std::unique(textures_.begin(), textures_.end(),
                                [](const TextureState& x, const TextureState& y) { return x.texture == y.texture; }),
                    textures_.end());
    for (TextureState& t : textures_) {
        SDL_GetTextureBlendMode(t.texture, &t.blend);
        SDL_GetTextureColorMod(t.texture, &t.r, &t.g, &t.b);
        SDL_GetTextureAlphaMod(t.texture, &t.a);
    }
    if (target) SDL_SetRenderTarget(sdl_, nullptr);

    // What is drawn before a call that writes every pixel of the output
    // (the clear under a room's opaque background) cannot show.
    size_t from = 0;
    bool covered = false;
    for (size_t i = cmds_.size(); i-- > 0;)
        if (cmds_[i].bounds.w > 0 && coversOutput(cmds_[i])) {
            from = i;
            covered = true;
            break;
        }
    // A frame that leaves some pixels as the last one left them depends on
    // more than its calls: it is drawn whole.
    if (!covered) whole = true;
    const size_t split = covered && directPixels() ? findSplit(from) : cmds_.size();
    // Each tile's value sums up, in order, every call that may touch it;
    // the value it had before the split is what lies under it.
    std::fill(tiles_.begin(), tiles_.end(), 0x2545f4914f6cdd1dull);
    for (size_t i = from; i < cmds_.size(); ++i) {
        if (i == split) underTiles_ = tiles_;
        const Cmd& c = cmds_[i];
        if (c.bounds.w <= 0) continue;
        const int tx0 = c.bounds.x / kTile, tx1 = (c.bounds.x + c.bounds.w - 1) / kTile;
        const int ty0 = c.bounds.y / kTile, ty1 = (c.bounds.y + c.bounds.h - 1) / kTile;
        for (int ty = ty0; ty <= ty1; ++ty)
            for (int tx = tx0; tx <= tx1; ++tx) {
                uint64_t& t = tiles_[size_t(ty) * size_t(cols_) + size_t(tx)];
                t = mix(t, c.hash);
                // A pixel pass says what it does tile by tile.
                if (c.pass) {
                    SDL_Rect tile{tx * kTile, ty * kTile, kTile, kTile};
                    intersect(tile, c.bounds, tile);
                    t = mix(t, c.pass->tileKey(tile));
                }
            }
    }
    if (split == cmds_.size()) underTiles_.assign(tiles_.size(), 0);
    const int total = tileCount();
    int count = total;
    if (!whole) {
        count = 0;
        for (size_t i = 0; i < tiles_.size(); ++i) {
            dirty_[i] = tiles_[i] != lastTiles_[i];
            count += dirty_[i];
        }
        count += grow(from, cmds_.size(), dirty_, count, total * 6 / 10);
    }
    // Most of it changed (a camera moving): drawing it whole costs less.
    if (whole || count * 10 > total * 6) {
        std::fill(dirty_.begin(), dirty_.end(), 1);
        count = total;
    }
    lastKept_ = 0;
    if (split < cmds_.size() && keepUnder(whole)) {
        count = drawOverKept(from, split);
        lastWhole_ = count == total;
    } else if (count == total) {
        replayWhole(from);
        lastWhole_ = true;
    } else {
        if (count > 0) {
            rectsOf(dirty_, rects_);
            replayOver(from, cmds_.size(), dirty_, rects_);
        }
        lastWhole_ = false;
    }
    std::swap(underTiles_, lastUnderTiles_);
    lastDirty_ = count;
    std::swap(tiles_, lastTiles_);
    valid_ = recording_;
    recording_ = false;
    cmds_.clear();
    vertices_.clear();
    indices_.clear();

    restoreTextures();
    if (target) SDL_SetRenderTarget(sdl_, target);
    SDL_RenderSetClipRect(sdl_, clipOn ? &clip : nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, blend);
    SDL_SetRenderDrawColor(sdl_, r, g, b, a);
}

}  // namespace eng
