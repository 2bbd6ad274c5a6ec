/*
 * Makes and keeps the device textures that pictures are drawn from: one per picture, keyed by
 * serial, and ready-made variants that are scaled, mirrored, tinted, turned or of one flat colour.
 * A request looks its key up, marks a variant as used, and on a miss renders the pixels in memory
 * and uploads them. The scaled, mirrored, tinted and turned copies share one pixel budget,
 * scaledPixels_, and a request that would exceed it gets null. purge, meant to run between frames,
 * drops what was not used or whose picture is gone, and frees the textures replaced while a frame
 * was being drawn.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/render/CopyKernels.h"
#include "engine/render/DrawList.h"

namespace eng {

namespace {
// Names a picture for the error log by the best it has: bundle and path, path alone, or just its
// size.
std::string describe(const Texture& t) {
    if (!t.bundle.empty()) return t.bundle + ":" + t.path;
    if (!t.path.empty()) return "resource " + t.path;
    return "a picture of " + std::to_string(t.width()) + "x" + std::to_string(t.height());
}
}  // namespace

// software_ stays false without a renderer or when its info cannot be read, which leaves
// makeTexture on SDL's general path.
TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// A null surface gives null, so callers can pass on a failed conversion unchecked. The caller owns
// the texture returned. The row copy serves only the software renderer with ARGB8888 pixels, where
// source and texture have the same layout; everything else goes through SDL's own conversion.
SDL_Texture* TextureCache::makeTexture(SDL_Surface* argb) {
    if (!argb) return nullptr;
    if (!software_ || argb->format->format != SDL_PIXELFORMAT_ARGB8888) return SDL_CreateTextureFromSurface(renderer_, argb);
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, argb->w, argb->h);
    if (!tex) return nullptr;
    void* dst = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex, nullptr, &dst, &pitch) != 0) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    const bool locked = SDL_MUSTLOCK(argb);
    if (locked) SDL_LockSurface(argb);
    // The two pitches may differ, so each row is placed by its own side's pitch and only the w x 4
    // bytes of pixels are copied.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(static_cast<uint8_t*>(dst) + size_t(y) * size_t(pitch),
                    static_cast<const uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch), size_t(argb->w) * 4);
    if (locked) SDL_UnlockSurface(argb);
    SDL_UnlockTexture(tex);
    return tex;
}

// Has to run while the renderer still exists: SDL_DestroyRenderer frees the renderer's textures
// itself, and they must not be destroyed again here.
TextureCache::~TextureCache() {
    for (auto& [serial, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [colour, f] : flats_) SDL_DestroyTexture(f.texture);
    for (auto& [key, c] : scaled_) release(c);
    for (auto& [key, c] : mirrored_) release(c);
    for (auto& [key, c] : turned_) release(c);
    for (SDL_Texture* t : retired_) SDL_DestroyTexture(t);
}

// Puts off the destruction of a replaced texture until purge, as draws already listed for this
// frame may refer to it. Null is ignored.
void TextureCache::retire(SDL_Texture* t) {
    if (t) retired_.push_back(t);
}

// Gives the src part of a picture at exactly w x h, so that it can be drawn without scaling.
// Render targets have no pixels here to scale, and streaming pictures change too often for a copy
// to pay off. The key holds the version, so a changed picture misses its old copies, and purge
// drops those once they go unused.
SDL_Texture* TextureCache::scaled(const Texture& t, const SDL_Rect& src, int w, int h) {
    if (t.isRenderTarget() || t.isStreaming() || !t.pixels() || w < 1 || h < 1 || src.w < 1 || src.h < 1) return nullptr;
    const ScaledKey key{t.serial(), t.version(), src.x, src.y, src.w, src.h, w, h};
    if (auto it = scaled_.find(key); it != scaled_.end()) {
        it->second.used = true;
        return it->second.texture;
    }
    const size_t pixels = size_t(w) * size_t(h);
    // Tested before any pixels are made, so a refusal costs little. Copies already held are found
    // above even when the budget is full.
    if (scaledPixels_ + pixels > kMaxScaledPixels) return nullptr;
    SurfacePtr out = scaledPixels(t, src, w, h);
    Scaled c = keep(t, out.get(), pixels);
    if (!c.texture) return nullptr;
    return scaled_.emplace(key, std::move(c)).first->second.texture;
}

// Uploads a finished copy and charges count pixels to the budget, but only once the texture
// exists: after a failure c.texture is null and there is nothing to give back. release undoes the
// charge. The owner is a weak pointer, so a copy never keeps its picture alive.
TextureCache::Scaled TextureCache::keep(const Texture& t, SDL_Surface* pixels, size_t count) {
    Scaled c;
    SDL_Texture* tex = makeTexture(pixels);
    if (!tex) return c;
    // Every place here that makes or rewrites a texture's pixels stamps it again, render targets
    // excepted.
    DrawList::stamp(tex);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    c.owner = t.weak_from_this();
    c.texture = tex;
    c.pixels = count;
    scaledPixels_ += count;
    return c;
}

// Converts the whole picture, then copies the src part out of it at the size asked for. Null when
// a surface cannot be made or the copy fails.
SurfacePtr TextureCache::scaledPixels(const Texture& t, const SDL_Rect& src, int w, int h) const {
    SurfacePtr argb(SDL_ConvertSurfaceFormat(t.pixels(), SDL_PIXELFORMAT_ARGB8888, 0));
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!argb || !out) return nullptr;
    // Alpha has to be copied, not applied: blended onto the empty surface, a value of 200 at alpha
    // 128 would be stored as about 100 and darkened again when drawn.
    SDL_SetSurfaceBlendMode(argb.get(), SDL_BLENDMODE_NONE);
    SDL_Rect from = src, to{0, 0, w, h};
    bool ok;
    if (w == src.w && h == src.h)
        ok = SDL_BlitSurface(argb.get(), &from, out.get(), &to) == 0;
    else  // the renderer's own two filters, so that the copy shows what it would
        ok = t.filterMode == FilterMode::Point ? SDL_BlitScaled(argb.get(), &from, out.get(), &to) == 0
                                               : SDL_SoftStretchLinear(argb.get(), &from, out.get(), &to) == 0;
    return ok ? std::move(out) : nullptr;
}

SDL_Texture* TextureCache::mirrored(const Texture& t, const SDL_Rect& src, int flip) {
    if (t.isRenderTarget() || t.isStreaming() || !t.pixels() || src.w < 1 || src.h < 1) return nullptr;
    // Other bits are dropped so that the same mirroring always has the same key. Both flips
    // together make a half turn.
    flip &= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
    // The copy keeps the size of src, so the two size fields are free: the first is 0 and the
    // second holds the flip.
    const ScaledKey key{t.serial(), t.version(), src.x, src.y, src.w, src.h, 0, flip};
    if (auto it = mirrored_.find(key); it != mirrored_.end()) {
        it->second.used = true;
        return it->second.texture;
    }
    const size_t pixels = size_t(src.w) * size_t(src.h);
    if (scaledPixels_ + pixels > kMaxScaledPixels) return nullptr;
    SurfacePtr out = scaledPixels(t, src, src.w, src.h);
    if (!out) return nullptr;
    // Mirrored in place: rows swapped top for bottom, pixels in each row
    // left for right.
    const int w = out->w, h = out->h;
    auto row = [&](int y) { return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + size_t(y) * size_t(out->pitch)); };
    // Stops at the middle: with 5 rows, 0 swaps with 4 and 1 with 3, and row 2 stays where it is.
    if (flip & SDL_FLIP_VERTICAL)
        for (int y = 0; y < h / 2; ++y) std::swap_ranges(row(y), row(y) + w, row(h - 1 - y));
    if (flip & SDL_FLIP_HORIZONTAL)
        for (int y = 0; y < h; ++y) std::reverse(row(y), row(y) + w);
    Scaled c = keep(t, out.get(), pixels);
    if (!c.texture) return nullptr;
    return mirrored_.emplace(key, std::move(c)).first->second.texture;
}

// Gives the scaled copy with the tint already multiplied in, but only once the same tint has been
// asked for kSteadyTint times in a row; until then it returns null. A colour that changes at each
// request, as in a fade, therefore never causes an upload. The tinted texture hangs on the scaled
// copy's entry and is freed with it.
SDL_Texture* TextureCache::tinted(const Texture& t, const SDL_Rect& src, int w, int h, SDL_Color tint) {
    if (!scaled(t, src, w, h)) return nullptr;
    // The call above has just found or made this entry, so the lookup cannot miss.
    Scaled& c = scaled_.find(ScaledKey{t.serial(), t.version(), src.x, src.y, src.w, src.h, w, h})->second;
    auto same = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    if (c.tinted && same(c.tintColour, tint)) return c.tinted;
    // Counts requests, not frames: a picture drawn twice in one frame counts twice. A different
    // tint starts again at 1.
    c.tintAsks = same(c.lastTint, tint) ? c.tintAsks + 1 : 1;
    c.lastTint = tint;
    if (c.tintAsks < kSteadyTint) return nullptr;
    const size_t pixels = size_t(w) * size_t(h);
    // Only a first tinted texture needs room in the budget. A later one takes over the charge of
    // the one it replaces.
    if (!c.tinted && scaledPixels_ + pixels > kMaxScaledPixels) return nullptr;
    SurfacePtr out = scaledPixels(t, src, w, h);
    if (!out) return nullptr;
    // The renderer's own modulation: each channel times the tint's, over 255.
    const uint32_t mr = tint.r, mg = tint.g, mb = tint.b, ma = tint.a;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            // Whole-number division rounds down: 200 under a tint of 128 gives 25600 / 255 = 100,
            // and a tint of 255 leaves the value as it was.
            row[x] = (((p >> 24) * ma / 255) << 24) | ((((p >> 16) & 255) * mr / 255) << 16) |
                     ((((p >> 8) & 255) * mg / 255) << 8) | ((p & 255) * mb / 255);
        }
    }
    SDL_Texture* tex = makeTexture(out.get());
    if (!tex) return nullptr;
    DrawList::stamp(tex);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // The frame being drawn may still draw the old one.
    if (c.tinted) retire(c.tinted);
    else scaledPixels_ += pixels;
    c.tinted = tex;
    c.tintColour = tint;
    return tex;
}

// Destroys a copy's textures and returns their pixels to the budget, twice over when there is a
// tinted one, as tinted charged for it separately. The entry still holds the old pointers
// afterwards, so the caller must erase it.
void TextureCache::release(Scaled& c) {
    SDL_DestroyTexture(c.texture);
    scaledPixels_ -= c.pixels;
    if (c.tinted) {
        SDL_DestroyTexture(c.tinted);
        scaledPixels_ -= c.pixels;
    }
}

// Gives a texture of one colour that is at least w x h; it may be larger, so the caller draws only
// the part it needs. There is one texture per colour, outside the pixel budget and bounded by
// kMaxFlat and kMaxFlatSide instead.
SDL_Texture* TextureCache::flat(uint8_t r, uint8_t g, uint8_t b, int w, int h) {
    if (w < 1 || h < 1 || w > kMaxFlatSide || h > kMaxFlatSide) return nullptr;
    // The key is also the pixel value in RGB888: 255, 128, 0 gives 0xFF8000, which fills the
    // texture below.
    const uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    auto it = flats_.find(key);
    if (it != flats_.end() && it->second.w >= w && it->second.h >= h) {
        it->second.used = true;
        return it->second.texture;
    }
    // A full table refuses new colours, but one it already holds may still grow. If 100x20 is held
    // and 50x40 is asked for, the new texture is 100x40 and serves both.
    if (it == flats_.end() && flats_.size() >= kMaxFlat) return nullptr;
    Flat f;
    if (it != flats_.end()) {
        // Grown to the larger of the two sizes asked for.
        w = std::max(w, it->second.w);
        h = std::max(h, it->second.h);
    }
    // Without an alpha channel: SDL's software renderer blends such a picture
    // with a per-copy alpha several times faster than it fills a blended
    // rectangle.
    f.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                  software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
    if (!f.texture) return nullptr;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), key);
    if (SDL_UpdateTexture(f.texture, nullptr, pixels.data(), w * 4) != 0) {
        SDL_DestroyTexture(f.texture);
        return nullptr;
    }
    DrawList::stamp(f.texture);
    SDL_SetTextureBlendMode(f.texture, SDL_BLENDMODE_BLEND);
    f.w = w;
    f.h = h;
    if (it != flats_.end()) {
        // The smaller texture may already be in this frame's draws, so it is retired, not
        // destroyed.
        retire(it->second.texture);
        it->second = f;
    } else {
        flats_.emplace(key, f);
    }
    return f.texture;
}

// Gives the picture's own texture, uploading it at the first request. A failed upload is
// remembered as null, so it is logged once and not tried again at each draw.
SDL_Texture* TextureCache::get(const Texture& t) {
    auto it = entries_.find(t.serial());
    if (it != entries_.end()) {
        Entry& e = it->second;
        if (e.texture && e.version != t.version()) {
            // Noted before the attempt, so a failed refresh is logged once per version while the
            // texture goes on being drawn.
            e.version = t.version();
            if (!refresh(t, e.texture)) logError("Render: cannot update the texture of ", describe(t), ": ", SDL_GetError());
            else ++uploads_;
            DrawList::stamp(e.texture);
        }
        return e.texture;
    }
    SDL_Texture* tex = upload(t);
    Entry e;
    e.owner = t.weak_from_this();
    e.texture = tex;
    e.version = t.version();
    entries_.emplace(t.serial(), std::move(e));
    return tex;
}

// Makes the device texture by kind: a target for cameras to draw into, a streaming one filled
// through refresh, or one made once from converted pixels. Null, with a log line, when that fails.
SDL_Texture* TextureCache::upload(const Texture& t) {
    SDL_Texture* tex = nullptr;
    if (t.isRenderTarget()) {
        tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, t.width(), t.height());
    } else if (t.isStreaming() && t.pixels()) {
        tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, t.width(), t.height());
        if (tex && !refresh(t, tex)) {
            SDL_DestroyTexture(tex);
            tex = nullptr;
        }
    } else if (t.pixels()) {
        // The format SDL's renderers copy from fastest (the software one to
        // its surface, several times faster than from RGBA).
        SurfacePtr argb(SDL_ConvertSurfaceFormat(t.pixels(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (argb) tex = makeTexture(argb.get());
    }
    if (!tex) {
        logError("Render: cannot make a texture for ", describe(t), ": ",
                 t.isRenderTarget() || t.pixels() ? SDL_GetError() : "it has no pixels");
        return nullptr;
    }
    ++uploads_;
    // A render target's pixels change as cameras draw: it has no stamp.
    if (!t.isRenderTarget()) DrawList::stamp(tex);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // The filter is read here, when the texture is made, so filterMode has to be set before the
    // first draw.
    SDL_SetTextureScaleMode(tex, t.filterMode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    return tex;
}

// Rewrites all of a streaming texture from the picture's current pixels. The texture must be of
// the picture's size and in ARGB8888. False when there are no pixels, the lock fails or the
// conversion fails.
bool TextureCache::refresh(const Texture& t, SDL_Texture* tex) {
    const SDL_Surface* src = t.pixels();
    if (!src) return false;
    void* dst = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex, nullptr, &dst, &pitch) != 0) return false;
    // Converted straight into the device's memory: no copy of the picture
    // is made on the way. A video's pictures come as RGBA, every frame:
    // they are swizzled by our own loop, several times faster than SDL's
    // general conversion.
    int rc = 0;
    // On a little-endian machine an RGBA32 pixel reads as 0xAABBGGRR, so reaching 0xAARRGGBB means
    // swapping red and blue. The other byte order reads differently and takes SDL's conversion.
    if (src->format->format == SDL_PIXELFORMAT_RGBA32 && SDL_BYTEORDER == SDL_LIL_ENDIAN) {
        for (int y = 0; y < t.height(); ++y)
            pixels::rgbaToArgbRow(
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + size_t(y) * size_t(src->pitch)),
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst) + size_t(y) * size_t(pitch)), t.width());
    } else {
        rc = SDL_ConvertPixels(t.width(), t.height(), src->format->format, src->pixels, src->pitch,
                               SDL_PIXELFORMAT_ARGB8888, dst, pitch);
    }
    // Unlocked before the result is looked at, so a failed conversion does not leave the texture
    // locked.
    SDL_UnlockTexture(tex);
    return rc == 0;
}

// Gives a rotated or skewed quad as a ready-drawn upright picture, with at saying where it goes.
// The corners must run round the quad: q[1] and q[3] are the neighbours of q[0]. Null for quads
// that are not parallelograms, have mixed corner colours, or are too small, too large or nearly
// flat. at is set before some of these refusals, so it counts only when a texture is returned.
SDL_Texture* TextureCache::turned(const Texture& t, const SDL_Vertex q[4], SDL_Rect& at) {
    if (t.isRenderTarget() || t.isStreaming() || !t.pixels()) return nullptr;
    // A parallelogram: its diagonals share their middle.
    const float mx = q[0].position.x + q[2].position.x - q[1].position.x - q[3].position.x;
    const float my = q[0].position.y + q[2].position.y - q[1].position.y - q[3].position.y;
    if (std::fabs(mx) > 0.05f || std::fabs(my) > 0.05f) return nullptr;
    for (int i = 1; i < 4; ++i)
        if (std::memcmp(&q[i].color, &q[0].color, sizeof(SDL_Color)) != 0) return nullptr;
    float x0 = q[0].position.x, x1 = x0, y0 = q[0].position.y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, q[i].position.x);
        x1 = std::max(x1, q[i].position.x);
        y0 = std::min(y0, q[i].position.y);
        y1 = std::max(y1, q[i].position.y);
    }
    // Besides limiting the copy, this keeps w * h below within an int: at most 4097 x 4097, about
    // 16.8 million.
    if (!(x1 - x0 < 4096 && y1 - y0 < 4096)) return nullptr;
    // The box is widened to whole pixels: from 10.3 to 20.6, ox is 10 and w is 21 - 10 = 11. floor
    // also rounds negative positions outwards.
    const int ox = int(std::floor(x0)), oy = int(std::floor(y0));
    const int w = int(std::ceil(x1)) - ox, h = int(std::ceil(y1)) - oy;
    if (w < 1 || h < 1 || w * h < kMinTurnedPixels) return nullptr;
    // Slots 0 and 1 hold serial and version, 2 to 17 four numbers per corner, 18 the colour.
    // Positions count from the box's corner in quarter pixels, so a pose moved by whole pixels
    // finds the same copy: 10.3 and 50.3 both give 0.3 x 4, rounded to 1. Texture coordinates are
    // kept to 1/65536.
    TurnedKey key{};
    key[0] = int64_t(t.serial());
    key[1] = int64_t(t.version());
    for (int i = 0; i < 4; ++i) {
        key[2 + 4 * i] = std::lround((q[i].position.x - float(ox)) * 4);
        key[3 + 4 * i] = std::lround((q[i].position.y - float(oy)) * 4);
        key[4 + 4 * i] = std::lround(q[i].tex_coord.x * 65536);
        key[5 + 4 * i] = std::lround(q[i].tex_coord.y * 65536);
    }
    const SDL_Color col = q[0].color;
    key[18] = int64_t(col.r) << 24 | int64_t(col.g) << 16 | int64_t(col.b) << 8 | col.a;
    at = SDL_Rect{ox, oy, w, h};
    if (auto it = turned_.find(key); it != turned_.end()) {
        it->second.used = true;
        return it->second.texture;
    }
    const size_t pixels = size_t(w) * size_t(h);
    if (scaledPixels_ + pixels > kMaxScaledPixels) return nullptr;
    // Read in place when it has four bytes a pixel (a picture's atlas may be
    // large; a copy of it for each pose would cost more than the pose).
    SDL_Surface* source = t.pixels();
    SurfacePtr converted;
    // converted owns the copy when one is needed; source only points at whichever surface is read.
    // Reading goes through the format's masks, so any layout of four bytes will do.
    if (source->format->BytesPerPixel != 4 || SDL_MUSTLOCK(source)) {
        converted.reset(SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0));
        source = converted.get();
    }
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!source || !out) return nullptr;
    const SDL_PixelFormat& f = *source->format;
    // The corners as the key holds them, so that every quad of one key
    // gets the same pixels.
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = float(key[2 + 4 * i]) / 4;
        py[i] = float(key[3 + 4 * i]) / 4;
    }
    // Output point = p0 + a (p1 - p0) + b (p3 - p0); (a, b) in [0, 1]^2 inside.
    const float ax = px[1] - px[0], ay = py[1] - py[0], bx = px[3] - px[0], by = py[3] - py[0];
    // The signed area of the parallelogram. Near 0 the quad has collapsed to a line, and the
    // divisions by det below would have no usable result.
    const float det = ax * by - ay * bx;
    if (std::fabs(det) < 1e-3f) return nullptr;
    const float tw = float(source->w), th = float(source->h);
    // Texture position in source pixels at corner 0, with its change along the side to corner 1
    // (ua, va) and to corner 3 (ub, vb). Corner 2 follows from these.
    const float u0 = q[0].tex_coord.x * tw, v0 = q[0].tex_coord.y * th;
    const float ua = (q[1].tex_coord.x - q[0].tex_coord.x) * tw, va = (q[1].tex_coord.y - q[0].tex_coord.y) * th;
    const float ub = (q[3].tex_coord.x - q[0].tex_coord.x) * tw, vb = (q[3].tex_coord.y - q[0].tex_coord.y) * th;
    const uint32_t mr = col.r, mg = col.g, mb = col.b, ma = col.a;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x) {
            // Pixel centres, as the renderer samples them.
            const float dx = float(x) + 0.5f - px[0], dy = float(y) + 0.5f - py[0];
            // Solves the equation above for a and b by Cramer's rule. With sides (4, 0) and (0,
            // 2), det is 8; the pixel at 1, 0 has its centre at 1.5, 0.5, so a = 3 / 8 and b = 2 /
            // 8.
            const float a = (dx * by - dy * bx) / det, b = (ax * dy - ay * dx) / det;
            // Pixels outside the quad become fully transparent, so blending the box leaves what is
            // behind its corners unchanged. The upper limits are left out, so that a centre on an
            // edge shared by two quads is not drawn by both.
            if (a < 0 || a >= 1 || b < 0 || b >= 1) {
                row[x] = 0;
                continue;
            }
            // Takes the nearest pixel. The clamp matters at the far edge: a coordinate of 1 in a
            // picture 64 wide gives 64, which becomes 63.
            const int sx = std::clamp(int(u0 + a * ua + b * ub), 0, source->w - 1);
            const int sy = std::clamp(int(v0 + a * va + b * vb), 0, source->h - 1);
            const uint32_t p =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->pixels) + sy * source->pitch)[sx];
            // A format without an alpha mask counts as fully opaque.
            const uint32_t pa = f.Amask ? (p & f.Amask) >> f.Ashift : 255;
            row[x] = ((pa * ma / 255) << 24) | ((((p & f.Rmask) >> f.Rshift) * mr / 255) << 16) |
                     ((((p & f.Gmask) >> f.Gshift) * mg / 255) << 8) | (((p & f.Bmask) >> f.Bshift) * mb / 255);
        }
    }
    Scaled c = keep(t, out.get(), pixels);
    if (!c.texture) return nullptr;
    return turned_.emplace(key, std::move(c)).first->second.texture;
}

// Frees what is no longer needed and clears the used marks for the next round. It must not run
// while draws that use these textures are still waiting, since retired textures are destroyed at
// once. A picture's own texture stays as long as the picture lives, drawn or not.
void TextureCache::purge() {
    for (SDL_Texture* t : retired_) SDL_DestroyTexture(t);
    retired_.clear();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner.expired()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // Scaled and mirrored copies last while they are drawn every frame.
    for (std::map<ScaledKey, Scaled>* copies : {&scaled_, &mirrored_})
        for (auto it = copies->begin(); it != copies->end();) {
            // The mark set by a request lasts for one purge: a copy used before this one survives
            // it, and goes at the next if nobody asks again.
            if (!it->second.used || it->second.owner.expired()) {
                release(it->second);
                it = copies->erase(it);
            } else {
                it->second.used = false;
                ++it;
            }
        }
    for (auto it = turned_.begin(); it != turned_.end();) {
        Scaled& c = it->second;
        // Turned copies get more time, as an animation may come back to a pose: idle counts purges
        // in a row without use, and the copy goes when it passes kTurnedKeep.
        c.idle = c.used ? 0 : c.idle + 1;
        c.used = false;
        if (c.idle > kTurnedKeep || c.owner.expired()) {
            release(c);
            it = turned_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = flats_.begin(); it != flats_.end();) {
        // Flat colours belong to no picture, so use alone decides whether they stay.
        if (!it->second.used) {
            SDL_DestroyTexture(it->second.texture);
            it = flats_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

}  // namespace eng
