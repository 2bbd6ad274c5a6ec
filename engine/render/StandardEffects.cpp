#include "engine/render/StandardEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/scene/Registry.h"

namespace eng {

namespace {

constexpr uint32_t kLanes = 0x00FF00FF;

inline uint32_t lerpPixel(uint32_t a, uint32_t b, uint32_t w /* 0..256 */) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = ((a & kLanes) * iw + (b & kLanes) * w) >> 8;
    const uint32_t ag = ((a >> 8) & kLanes) * iw + ((b >> 8) & kLanes) * w;
    return (rb & kLanes) | (ag & ~kLanes);
}

inline uint32_t scalePixel(uint32_t p, uint32_t f /* 0..256 */) {
    const uint32_t rb = (((p & kLanes) * f) >> 8) & kLanes;
    const uint32_t g = (((p >> 8) & 0xFF) * f) & 0xFF00;
    return 0xFF000000u | rb | g;
}

// Distance from the centre along one axis, -1 at the first pixel's centre
// side, +1 at the last.
inline float axis(int i, int n) { return n > 1 ? (float(i) + 0.5f) / float(n) * 2 - 1 : 0; }

constexpr int kTile = 256;

}  // namespace

void AberrationEffect::renderImage(ImageBlitter& blitter) {
    const float fringe = std::max(0.0f, chromaticAberration) + std::max(0.0f, axialAberration);
    const bool blurOn = blur > 0 && blurDistance > 0;
    const bool vignette = intensity > 0;
    if (fringe < 0.5f && !blurOn && !vignette) return;
    const ImageTarget src = blitter.source();
    const int w = src.width, h = src.height;

    // The blurred copy: a quarter of each side, smoothed once by the
    // down-sampling and once more at blurDistance.
    ImageTarget small, blurred;
    if (blurOn) {
        small = blitter.acquire(w / 4, h / 4);
        blitter.fourTap(src, small, {Vec2{-1, -1}, Vec2{-1, 1}, Vec2{1, 1}, Vec2{1, -1}});
        blurred = blitter.acquire(w / 4, h / 4);
        const float o = blurDistance;
        blitter.fourTap(small, blurred, {Vec2{-o, -o}, Vec2{-o, o}, Vec2{o, o}, Vec2{o, -o}});
        blitter.release(small);
    }
    Picture* out = blitter.pixels(src);
    Picture* soft = blurOn ? blitter.pixels(blurred) : nullptr;
    if (!out || (blurOn && !soft)) {
        if (blurOn) blitter.release(blurred);
        return;
    }
    // The fringes read the picture as it was.
    const ImageTarget copyT = blitter.acquire(w, h);
    Picture* copy = blitter.pixels(copyT);
    for (int y = 0; y < h; ++y) std::memcpy(copy->row(y), out->row(y), size_t(w) * 4);

    // Every term is a sum of one of x and one of y, so tables per column
    // and per row hold them.
    auto shift = [&](int i, int n, float sign) {
        const float a = axis(i, n);
        const float d = a * (std::max(0.0f, chromaticAberration) + std::max(0.0f, axialAberration) * std::fabs(a));
        return std::clamp(int(std::lround(float(i) + sign * d)), 0, n - 1);
    };
    colR_.resize(size_t(w));
    colB_.resize(size_t(w));
    vigX_.resize(size_t(w));
    blurX_.resize(size_t(w));
    for (int x = 0; x < w; ++x) {
        colR_[size_t(x)] = shift(x, w, -1);
        colB_[size_t(x)] = shift(x, w, 1);
        const float a = axis(x, w);
        vigX_[size_t(x)] = 256 - int(std::lround(128 * std::max(0.0f, intensity) * a * a));
        blurX_[size_t(x)] = int(std::lround(128 * std::clamp(blur, 0.0f, 1.0f) * a * a));
    }
    rowR_.resize(size_t(h));
    rowB_.resize(size_t(h));
    vigY_.resize(size_t(h));
    blurY_.resize(size_t(h));
    for (int y = 0; y < h; ++y) {
        rowR_[size_t(y)] = shift(y, h, -1);
        rowB_[size_t(y)] = shift(y, h, 1);
        const float a = axis(y, h);
        vigY_[size_t(y)] = -int(std::lround(128 * std::max(0.0f, intensity) * a * a));
        blurY_[size_t(y)] = int(std::lround(128 * std::clamp(blur, 0.0f, 1.0f) * a * a));
    }
    if (blurOn) {
        const float bx = float(soft->width) / float(w);
        bx0_.resize(size_t(w));
        bx1_.resize(size_t(w));
        bfx_.resize(size_t(w));
        for (int x = 0; x < w; ++x) {
            const float p = (float(x) + 0.5f) * bx - 0.5f, f0 = std::floor(p);
            bx0_[size_t(x)] = std::clamp(int(f0), 0, soft->width - 1);
            bx1_[size_t(x)] = std::clamp(int(f0) + 1, 0, soft->width - 1);
            bfx_[size_t(x)] = uint32_t(std::lround((p - f0) * 256));
        }
    }

    for (int y = 0; y < h; ++y) {
        const uint32_t* red = copy->row(rowR_[size_t(y)]);
        const uint32_t* green = copy->row(y);
        const uint32_t* blue = copy->row(rowB_[size_t(y)]);
        uint32_t* o = out->row(y);
        const int vy = vigY_[size_t(y)], by = blurY_[size_t(y)];
        const uint32_t *s0 = nullptr, *s1 = nullptr;
        uint32_t fy = 0;
        if (blurOn) {
            const float p = (float(y) + 0.5f) * float(soft->height) / float(h) - 0.5f, f0 = std::floor(p);
            s0 = soft->row(std::clamp(int(f0), 0, soft->height - 1));
            s1 = soft->row(std::clamp(int(f0) + 1, 0, soft->height - 1));
            fy = uint32_t(std::lround((p - f0) * 256));
        }
        for (int x = 0; x < w; ++x) {
            uint32_t p = 0xFF000000u | (red[colR_[size_t(x)]] & 0x00FF0000u) | (green[x] & 0x0000FF00u) |
                         (blue[colB_[size_t(x)]] & 0x000000FFu);
            if (blurOn) {
                const int wb = std::min(blurX_[size_t(x)] + by, 256);
                if (wb > 0) {
                    const uint32_t top = lerpPixel(s0[bx0_[size_t(x)]], s0[bx1_[size_t(x)]], bfx_[size_t(x)]);
                    const uint32_t bottom = lerpPixel(s1[bx0_[size_t(x)]], s1[bx1_[size_t(x)]], bfx_[size_t(x)]);
                    p = lerpPixel(p, lerpPixel(top, bottom, fy), uint32_t(wb));
                }
            }
            if (vignette) p = scalePixel(p, uint32_t(std::max(vigX_[size_t(x)] + vy, 0)));
            o[x] = p;
        }
    }
    blitter.release(copyT);
    if (blurOn) blitter.release(blurred);
}

void GrainEffect::renderImage(ImageBlitter& blitter) {
    const float k = intensityMultiplier * generalIntensity;
    if (!(k > 0)) return;
    Picture* img = blitter.pixels(blitter.source());
    if (!img) return;
    if (tile_.empty()) {
        // A fixed pattern, moved to a new place each frame: the same run
        // gives the same pictures.
        tile_.resize(size_t(kTile) * kTile);
        uint32_t s = 0x9E3779B9u;
        for (auto& v : tile_) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            v = int8_t(int(s >> 24) - 128);
        }
    }
    uint32_t h = ++frame_ * 2654435761u;
    const int ox = int(h >> 8) & (kTile - 1), oy = int(h >> 20) & (kTile - 1);
    // The grain's amplitude at black and its growth towards white, in 1/256.
    const int a0 = int(std::lround(256 * k * std::max(0.0f, blackIntensity)));
    const int a1 = int(std::lround(256 * k * std::max(0.0f, whiteIntensity))) - a0;
    for (int y = 0; y < img->height; ++y) {
        uint32_t* row = img->row(y);
        const int8_t* noise = tile_.data() + size_t((y + oy) & (kTile - 1)) * kTile;
        for (int x = 0; x < img->width; ++x) {
            const uint32_t p = row[x];
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            const int lum = (r * 77 + g * 150 + b * 29) >> 8;
            const int amp = a0 + ((a1 * lum) >> 8);
            const int d = (int(noise[(x + ox) & (kTile - 1)]) * amp) >> 8;
            row[x] = (p & 0xFF000000u) | uint32_t(std::clamp(r + d, 0, 255)) << 16 |
                     uint32_t(std::clamp(g + d, 0, 255)) << 8 | uint32_t(std::clamp(b + d, 0, 255));
        }
    }
}

VELMOR_COMPONENT(AberrationEffect, "AberrationEffect", "ImageEffect") {
    c.field("intensity", &AberrationEffect::intensity);
    c.field("chromaticAberration", &AberrationEffect::chromaticAberration);
    c.field("axialAberration", &AberrationEffect::axialAberration);
    c.field("blur", &AberrationEffect::blur);
    c.field("blurDistance", &AberrationEffect::blurDistance);
}

VELMOR_COMPONENT(GrainEffect, "GrainEffect", "ImageEffect") {
    c.field("intensityMultiplier", &GrainEffect::intensityMultiplier);
    c.field("generalIntensity", &GrainEffect::generalIntensity);
    c.field("blackIntensity", &GrainEffect::blackIntensity);
    c.field("whiteIntensity", &GrainEffect::whiteIntensity);
}

}  // namespace eng
