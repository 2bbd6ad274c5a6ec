#include "engine/render/StandardEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/PixelKernels.h"
#include "engine/render/PixelRows.h"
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
    const float chroma = std::max(0.0f, chromaticAberration), axial = std::max(0.0f, axialAberration);
    const bool blurOn = blur > 0 && blurDistance > 0;
    const bool vignette = intensity > 0;
    if (chroma + axial < 0.5f && !blurOn && !vignette) return;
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

    // Every term is a sum of one of x and one of y, so tables per column
    // and per row hold them, made again only when the size or a strength
    // changes.
    const float key[6] = {intensity, chroma, axial, std::clamp(blur, 0.0f, 1.0f), float(blurOn ? soft->width : 0),
                          float(blurOn ? soft->height : 0)};
    if (w != tableW_ || h != tableH_ || std::memcmp(key, tableKey_, sizeof key) != 0) {
        tableW_ = w;
        tableH_ = h;
        std::memcpy(tableKey_, key, sizeof key);
        buildTables(w, h, blurOn ? soft->width : 0, blurOn ? soft->height : 0);
    }

    // The fringes read the picture as it was: a copy first, every row of it,
    // before any row is changed.
    const ImageTarget copyT = blitter.acquire(w, h);
    Picture* copy = blitter.pixels(copyT);
    forEachRowBand(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) std::memcpy(copy->row(y), out->row(y), size_t(w) * 4);
    }, bandRowsFor(w));
    const bool quarter = blurOn && soft->width * 4 == w;
    forEachRowBand(h, [&](int y0, int y1) {
        std::vector<uint32_t> lines(size_t(w) + (blurOn ? size_t(soft->width) : 0) + 2);
        uint32_t* up = lines.data();
        uint32_t* mixed = up + w + 1;
        for (int y = y0; y < y1; ++y) {
            const uint32_t* red = copy->row(rowR_[size_t(y)]);
            const uint32_t* green = copy->row(y);
            const uint32_t* blue = copy->row(rowB_[size_t(y)]);
            uint32_t* o = out->row(y);
            const int vy = vigY_[size_t(y)], by = blurY_[size_t(y)];
            // Rows through the middle leave their middle columns as they are.
            const bool still = rowR_[size_t(y)] == y && rowB_[size_t(y)] == y && vy == 0 && by == 0;
            const bool blurRow = blurOn && (by > 0 || blurredCols_);
            if (blurRow) {
                // The blurred picture's two rows mixed, then stretched along
                // the row to the picture's width.
                const float p = (float(y) + 0.5f) * float(soft->height) / float(h) - 0.5f, f0 = std::floor(p);
                const uint32_t* s0 = soft->row(std::clamp(int(f0), 0, soft->height - 1));
                const uint32_t* s1 = soft->row(std::clamp(int(f0) + 1, 0, soft->height - 1));
                const uint32_t fy = uint32_t(std::lround((p - f0) * 256));
                const int sw = soft->width;
                pixels::lerpRows(s0, s1, fy, mixed, sw);
                if (quarter) {
                    // Four pixels a texel, each at its fixed share of the
                    // texels either side (the edges clamped).
                    mixed[-1] = mixed[0];
                    mixed[sw] = mixed[sw - 1];
                    pixels::stretch4(mixed, up, sw);
                } else {
                    for (int x = 0; x < w; ++x) up[x] = lerpPixel(mixed[bx0_[size_t(x)]], mixed[bx1_[size_t(x)]], bfx_[size_t(x)]);
                }
            }
            // Runs of columns with the same fringe offsets, so that each
            // inner loop reads its pixels in order.
            for (const Span& sp : spans_) {
                if (still && sp.still) continue;
                pixels::aberrate(red + sp.dr, green, blue + sp.db, blurRow ? up : nullptr, blurX_.data(), by,
                                 vigX_.data(), vy, o, sp.first, sp.end);
            }
        }
    }, bandRowsFor(w));
    blitter.release(copyT);
    if (blurOn) blitter.release(blurred);
}

void AberrationEffect::buildTables(int w, int h, int softW, int softH) {
    const float chroma = tableKey_[1], axial = tableKey_[2], strength = tableKey_[0], blurShare = tableKey_[3];
    (void)softH;
    auto shift = [&](int i, int n, float sign) {
        const float a = axis(i, n);
        const float d = a * (chroma + axial * std::fabs(a));
        return std::clamp(int(std::lround(float(i) + sign * d)), 0, n - 1);
    };
    std::vector<int> colR(static_cast<size_t>(w)), colB(static_cast<size_t>(w));
    vigX_.resize(size_t(w));
    blurX_.resize(size_t(w));
    blurredCols_ = false;
    for (int x = 0; x < w; ++x) {
        colR[size_t(x)] = shift(x, w, -1);
        colB[size_t(x)] = shift(x, w, 1);
        const float a = axis(x, w);
        vigX_[size_t(x)] = 256 - int(std::lround(128 * std::max(0.0f, strength) * a * a));
        blurX_[size_t(x)] = softW > 0 ? int(std::lround(128 * blurShare * a * a)) : 0;
        blurredCols_ = blurredCols_ || blurX_[size_t(x)] > 0;
    }
    rowR_.resize(size_t(h));
    rowB_.resize(size_t(h));
    vigY_.resize(size_t(h));
    blurY_.resize(size_t(h));
    for (int y = 0; y < h; ++y) {
        rowR_[size_t(y)] = shift(y, h, -1);
        rowB_[size_t(y)] = shift(y, h, 1);
        const float a = axis(y, h);
        vigY_[size_t(y)] = -int(std::lround(128 * std::max(0.0f, strength) * a * a));
        blurY_[size_t(y)] = softH > 0 ? int(std::lround(128 * blurShare * a * a)) : 0;
    }
    // Runs of columns whose fringes come from a fixed offset; a run is
    // still where nothing changes its columns (no offset, no weight).
    spans_.clear();
    for (int x = 0; x < w;) {
        const int dr = colR[size_t(x)] - x, db = colB[size_t(x)] - x;
        const bool still = dr == 0 && db == 0 && vigX_[size_t(x)] == 256 && blurX_[size_t(x)] == 0;
        int end = x + 1;
        while (end < w && colR[size_t(end)] - end == dr && colB[size_t(end)] - end == db &&
               (vigX_[size_t(end)] == 256 && blurX_[size_t(end)] == 0) == still)
            ++end;
        spans_.push_back({x, end, dr, db, still});
        x = end;
    }
    if (softW > 0) {
        const float bx = float(softW) / float(w);
        bx0_.resize(size_t(w));
        bx1_.resize(size_t(w));
        bfx_.resize(size_t(w));
        for (int x = 0; x < w; ++x) {
            const float p = (float(x) + 0.5f) * bx - 0.5f, f0 = std::floor(p);
            bx0_[size_t(x)] = std::clamp(int(f0), 0, softW - 1);
            bx1_[size_t(x)] = std::clamp(int(f0) + 1, 0, softW - 1);
            bfx_[size_t(x)] = uint32_t(std::lround((p - f0) * 256));
        }
    }
}

void GrainEffect::renderImage(ImageBlitter& blitter) {
    const float k = intensityMultiplier * generalIntensity;
    if (!(k > 0)) return;
    Picture* img = blitter.pixels(blitter.source());
    if (!img) return;
    if (tile_.empty()) {
        // A fixed pattern, moved to a new place each frame: the same run
        // gives the same pictures. Kept twice as wide, so that a row of it
        // read from any offset runs on without wrapping.
        std::vector<int16_t> base(size_t(kTile) * kTile);
        uint32_t s = 0x9E3779B9u;
        for (auto& v : base) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            v = int16_t(int(s >> 24) - 128);
        }
        tile_.resize(size_t(kTile) * kTile * 2);
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < 2 * kTile; ++x)
                tile_[size_t(y) * 2 * kTile + size_t(x)] = base[size_t(y) * kTile + size_t(x & (kTile - 1))];
    }
    uint32_t hsh = ++frame_ * 2654435761u;
    const int ox = int(hsh >> 8) & (kTile - 1), oy = int(hsh >> 20) & (kTile - 1);
    // The grain's amplitude at black and its growth towards white, in 1/256.
    const int a0 = int(std::lround(256 * k * std::max(0.0f, blackIntensity)));
    const int a1 = int(std::lround(256 * k * std::max(0.0f, whiteIntensity))) - a0;
    const int w = img->width;
    forEachRowBand(img->height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t* row = img->row(y);
            const int16_t* tileRow = tile_.data() + size_t((y + oy) & (kTile - 1)) * 2 * kTile;
            // A tile's width at a time, its row read straight on.
            for (int x0 = 0; x0 < w; x0 += kTile) {
                const int n = std::min(kTile, w - x0);
                const int16_t* noise = tileRow + ox;
                pixels::grain(row + x0, noise, a0, a1, n);
            }
        }
    }, bandRowsFor(img->width));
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
