#include "engine/render/TextureCache.h"

#include <algorithm>
#include <vector>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/render/DrawList.h"

namespace eng {

namespace {
std::string describe(const Texture& t) {
    if (!t.bundle.empty()) return t.bundle + ":" + t.path;
    if (!t.path.empty()) return "resource " + t.path;
    return "a picture of " + std::to_string(t.width()) + "x" + std::to_string(t.height());
}
}  // namespace

TextureCache::~TextureCache() {
    for (auto& [serial, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [colour, f] : flats_) SDL_DestroyTexture(f.texture);
    for (auto& [key, c] : scaled_) release(c);
    for (SDL_Texture* t : retired_) SDL_DestroyTexture(t);
}

void TextureCache::retire(SDL_Texture* t) {
    if (t) retired_.push_back(t);
}

SDL_Texture* TextureCache::scaled(const Texture& t, const SDL_Rect& src, int w, int h) {
    if (t.isRenderTarget() || t.isStreaming() || !t.pixels() || w < 1 || h < 1 || src.w < 1 || src.h < 1) return nullptr;
    const ScaledKey key{t.serial(), t.version(), src.x, src.y, src.w, src.h, w, h};
    if (auto it = scaled_.find(key); it != scaled_.end()) {
        it->second.used = true;
        return it->second.texture;
    }
    const size_t pixels = size_t(w) * size_t(h);
    if (scaledPixels_ + pixels > kMaxScaledPixels) return nullptr;
    SurfacePtr out = scaledPixels(t, src, w, h);
    SDL_Texture* tex = out ? SDL_CreateTextureFromSurface(renderer_, out.get()) : nullptr;
    if (!tex) return nullptr;
    DrawList::stamp(tex);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    Scaled c;
    c.owner = t.weak_from_this();
    c.texture = tex;
    c.pixels = pixels;
    scaledPixels_ += pixels;
    scaled_.emplace(key, std::move(c));
    return tex;
}

SurfacePtr TextureCache::scaledPixels(const Texture& t, const SDL_Rect& src, int w, int h) const {
    SurfacePtr argb(SDL_ConvertSurfaceFormat(t.pixels(), SDL_PIXELFORMAT_ARGB8888, 0));
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!argb || !out) return nullptr;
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

SDL_Texture* TextureCache::tinted(const Texture& t, const SDL_Rect& src, int w, int h, SDL_Color tint) {
    if (!scaled(t, src, w, h)) return nullptr;
    Scaled& c = scaled_.find(ScaledKey{t.serial(), t.version(), src.x, src.y, src.w, src.h, w, h})->second;
    auto same = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    if (c.tinted && same(c.tintColour, tint)) return c.tinted;
    c.tintAsks = same(c.lastTint, tint) ? c.tintAsks + 1 : 1;
    c.lastTint = tint;
    if (c.tintAsks < kSteadyTint) return nullptr;
    const size_t pixels = size_t(w) * size_t(h);
    if (!c.tinted && scaledPixels_ + pixels > kMaxScaledPixels) return nullptr;
    SurfacePtr out = scaledPixels(t, src, w, h);
    if (!out) return nullptr;
    // The renderer's own modulation: each channel times the tint's, over 255.
    const uint32_t mr = tint.r, mg = tint.g, mb = tint.b, ma = tint.a;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            row[x] = (((p >> 24) * ma / 255) << 24) | ((((p >> 16) & 255) * mr / 255) << 16) |
                     ((((p >> 8) & 255) * mg / 255) << 8) | ((p & 255) * mb / 255);
        }
    }
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, out.get());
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

void TextureCache::release(Scaled& c) {
    SDL_DestroyTexture(c.texture);
    scaledPixels_ -= c.pixels;
    if (c.tinted) {
        SDL_DestroyTexture(c.tinted);
        scaledPixels_ -= c.pixels;
    }
}

SDL_Texture* TextureCache::flat(uint8_t r, uint8_t g, uint8_t b, int w, int h) {
    if (w < 1 || h < 1 || w > kMaxFlatSide || h > kMaxFlatSide) return nullptr;
    const uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    auto it = flats_.find(key);
    if (it != flats_.end() && it->second.w >= w && it->second.h >= h) {
        it->second.used = true;
        return it->second.texture;
    }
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
    f.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, w, h);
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
        retire(it->second.texture);
        it->second = f;
    } else {
        flats_.emplace(key, f);
    }
    return f.texture;
}

SDL_Texture* TextureCache::get(const Texture& t) {
    auto it = entries_.find(t.serial());
    if (it != entries_.end()) {
        Entry& e = it->second;
        if (e.texture && e.version != t.version()) {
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
        if (argb) tex = SDL_CreateTextureFromSurface(renderer_, argb.get());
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
    SDL_SetTextureScaleMode(tex, t.filterMode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    return tex;
}

bool TextureCache::refresh(const Texture& t, SDL_Texture* tex) {
    const SDL_Surface* src = t.pixels();
    if (!src) return false;
    void* dst = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex, nullptr, &dst, &pitch) != 0) return false;
    // Converted straight into the device's memory: no copy of the picture
    // is made on the way.
    const int rc = SDL_ConvertPixels(t.width(), t.height(), src->format->format, src->pixels, src->pitch,
                                     SDL_PIXELFORMAT_ARGB8888, dst, pitch);
    SDL_UnlockTexture(tex);
    return rc == 0;
}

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
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (!it->second.used || it->second.owner.expired()) {
            release(it->second);
            it = scaled_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
    for (auto it = flats_.begin(); it != flats_.end();) {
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
