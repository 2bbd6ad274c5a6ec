#include "engine/render/StandardEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/render/PixelKernels.h"
#include "engine/render/PixelRows.h"
#include "engine/scene/Registry.h"

namespace eng {

namespace {

constexpr uint32_t kLanes = 0x00FF00FF;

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

bool AberrationEffect::changesPicture() const {
    const float chroma = std::max(0.0f, chromaticAberration), axial = std::max(0.0f, axialAberration);
    return chroma + axial >= 0.5f || (blur > 0 && blurDistance > 0) || intensity > 0;
}

void AberrationEffect::renderImage(ImageBlitter& blitter) {
    const float chroma = std::max(0.0f, chromaticAberration), axial = std::max(0.0f, axialAberration);
    const bool blurOn = blur > 0 && blurDistance > 0;
    if (!changesPicture()) return;
    const ImageTarget src = blitter.source();
    const int w = src.width, h = src.height;

    // Every term is a sum of one of x and one of y, so tables per column
    // and per row hold them, made again only when the size or a strength
    // changes. The blurred copy is a quarter of each side.
    const int softW = blurOn ? std::max(w / 4, 1) : 0, softH = blurOn ? std::max(h / 4, 1) : 0;
    const float key[6] = {intensity, chroma, axial, std::clamp(blur, 0.0f, 1.0f), float(softW), float(softH)};
    if (w != tableW_ || h != tableH_ || std::memcmp(key, tableKey_, sizeof key) != 0) {
        tableW_ = w;
        tableH_ = h;
        std::memcpy(tableKey_, key, sizeof key);
        buildTables(w, h, softW, softH);
    }
    const int bands = bandCount(h);
    endsCopied_ = false;

    // The blurred copy, smoothed once by the down-sampling and once more at
    // blurDistance. The down-sampling reads every row of the picture as the
    // fringes will find it: the rows at the ends of the fringes' bands are
    // copied on the way, while they are in the cache.
    ImageTarget small, blurred;
    if (blurOn) {
        small = blitter.acquire(softW, softH);
        if (bands > 1 && maxShift_ > 0) {
            prepareEnds(w, h, bands);
            blitter.changeRows([this](uint32_t* row, int y) {
                const int head = endHead_[size_t(y)], tail = endTail_[size_t(y)];
                if (head >= 0) std::memcpy(ends_.data() + size_t(head) * size_t(tableW_), row, size_t(tableW_) * 4);
                if (tail >= 0) std::memcpy(ends_.data() + size_t(tail) * size_t(tableW_), row, size_t(tableW_) * 4);
            });
            endsCopied_ = true;
        }
        blitter.fourTap(src, small, {Vec2{-1, -1}, Vec2{-1, 1}, Vec2{1, 1}, Vec2{1, -1}});
        blurred = blitter.acquire(w / 4, h / 4);
        const float o = blurDistance;
        blitter.fourTap(small, blurred, {Vec2{-o, -o}, Vec2{-o, o}, Vec2{o, o}, Vec2{o, -o}});
        blitter.release(small);
    }
    Picture* soft = blurOn ? blitter.pixels(blurred) : nullptr;
    if (blurOn && (!soft || soft->width != softW || soft->height != softH)) {
        if (blurOn) blitter.release(blurred);
        return;
    }

    // The blurred copy, kept for the pass over the picture (which comes
    // after its target is given back). A target that owns its pixels
    // trades them for the copy's, of the same size, instead of being copied.
    if (blurOn) {
        if (soft_.width != soft->width || soft_.height != soft->height) soft_.allocate(soft->width, soft->height);
        if (!soft->store.empty() && soft->data == soft->store.data() && soft->stride == soft->width)
            std::swap(soft_, *soft);
        else
            for (int r = 0; r < soft->height; ++r) std::memcpy(soft_.row(r), soft->row(r), size_t(soft->width) * 4);
    }

    // The picture itself is made over when the blitter goes over it next,
    // with the changes that follow (the grain) and whatever reads it then.
    const int sh = blurOn ? soft->height : 0;
    if (blurOn) blitter.release(blurred);
    blitter.streamRows([this, w, h, sh, blurOn, bands](Picture& pic, const ImageBlitter::RowsDone& done) {
        if (pic.width != w || pic.height != h) return;
        fringeRows(pic, sh, blurOn, bands, done);
    });
}

int AberrationEffect::bandCount(int h) const {
    // Several bands a thread, so that a thread the system keeps waiting
    // holds up only a little of the pass.
    const int threads = pixelThreads();
    return threads > 1 ? std::clamp(h / std::max(48, 4 * maxShift_ + 4), 1, 4 * threads) : 1;
}

void AberrationEffect::prepareEnds(int w, int h, int bands) {
    const int reach = maxShift_;
    ends_.resize(size_t(bands) * 2 * size_t(reach) * size_t(w));
    endHead_.assign(size_t(h), -1);
    endTail_.assign(size_t(h), -1);
    for (int k = 0; k < bands; ++k) {
        const int y0 = bandStart(k, bands, h), y1 = bandStart(k + 1, bands, h);
        for (int i = 0; i < reach; ++i) {
            endHead_[size_t(y0 + i)] = k * 2 * reach + i;
            endTail_[size_t(y1 - reach + i)] = k * 2 * reach + reach + i;
        }
    }
}

void AberrationEffect::fringeRows(Picture& pic, int sh, bool blurOn, int bands, const ImageBlitter::RowsDone& done) {
    Picture* out = &pic;
    const int w = pic.width, h = pic.height;
    // The fringes read the picture as it was, up to maxShift_ rows either
    // side: a band of rows keeps the rows it has not changed yet in a ring,
    // and the few rows at its ends that its neighbours read are copied
    // before any band starts (by the down-sampling, when there is one).
    const int reach = maxShift_, ringRows = 2 * maxShift_ + 1;
    const auto bandStart = [&](int k) { return AberrationEffect::bandStart(k, bands, h); };
    const size_t rowWords = size_t(w);
    const bool copied = endsCopied_;
    endsCopied_ = false;
    if (bands > 1 && reach > 0 && !copied) {
        ends_.resize(size_t(bands) * 2 * size_t(reach) * rowWords);
        // Shared out too: on one thread these few rows a band come from
        // memory at a fraction of what the threads together read.
        forEachRowBand(bands, [&](int k0, int k1) {
            for (int k = k0; k < k1; ++k) {
                const int y0 = bandStart(k), y1 = bandStart(k + 1);
                uint32_t* at = ends_.data() + size_t(k) * 2 * size_t(reach) * rowWords;
                for (int i = 0; i < reach; ++i) {
                    std::memcpy(at + size_t(i) * rowWords, out->row(y0 + i), rowWords * 4);
                    std::memcpy(at + size_t(reach + i) * rowWords, out->row(y1 - reach + i), rowWords * 4);
                }
            }
        }, 1);
    }
    forEachRowBand(bands, [&](int k0, int k1) {
        std::vector<uint32_t> ring(size_t(ringRows) * rowWords);
        // The blurred copy stretched to the picture's width, the rows this
        // band mixes as it goes.
        StretchedRows wide(soft_, w, bx0_.data(), bx1_.data(), bfx_.data());
        for (int k = k0; k < k1; ++k) {
            const int y0 = bandStart(k), y1 = bandStart(k + 1);
            // Row yy as it was: before the band, the end rows of the one
            // before; past it, the first rows of the one after; else the ring.
            const auto original = [&](int yy) -> const uint32_t* {
                if (yy < y0)
                    return ends_.data() + (size_t(k - 1) * 2 * size_t(reach) + size_t(reach + yy - (y0 - reach))) * rowWords;
                if (yy >= y1) return ends_.data() + (size_t(k + 1) * 2 * size_t(reach) + size_t(yy - y1)) * rowWords;
                return ring.data() + size_t(yy % ringRows) * rowWords;
            };
            int kept = y0 - 1;  // the last row copied into the ring
            int made = y0;      // the first row not yet handed on
            for (int y = y0; y < y1; ++y) {
                for (; kept < std::min(y + reach, y1 - 1);) {
                    ++kept;
                    std::memcpy(ring.data() + size_t(kept % ringRows) * rowWords, out->row(kept), rowWords * 4);
                }
                const uint32_t* red = original(rowR_[size_t(y)]);
                const uint32_t* green = original(y);
                const uint32_t* blue = original(rowB_[size_t(y)]);
                uint32_t* o = out->row(y);
                const int vy = vigY_[size_t(y)], by = blurY_[size_t(y)];
                // Rows through the middle leave their middle columns as they are.
                const bool still = rowR_[size_t(y)] == y && rowB_[size_t(y)] == y && vy == 0 && by == 0;
                const bool blurRow = blurOn && (by > 0 || blurredCols_);
                const uint32_t* u0 = nullptr;
                const uint32_t* u1 = nullptr;
                uint32_t fy = 0;
                if (blurRow) {
                    const float p = (float(y) + 0.5f) * float(sh) / float(h) - 0.5f, f0 = std::floor(p);
                    u0 = wide.row(std::clamp(int(f0), 0, sh - 1));
                    u1 = wide.row(std::clamp(int(f0) + 1, 0, sh - 1));
                    fy = uint32_t(std::lround((p - f0) * 256));
                }
                // Runs of columns with the same fringe offsets, so that each
                // inner loop reads its pixels in order.
                for (const Span& sp : spans_) {
                    if (still && sp.still) continue;
                    const int end = still ? sp.endStill : sp.endAll;
                    if (blurRow)
                        pixels::aberrateMix(red + sp.dr, green, blue + sp.db, u0, u1, fy, blurX_.data(), by,
                                            vigX_.data(), vy, o, sp.first, end);
                    else
                        pixels::aberrate(red + sp.dr, green, blue + sp.db, nullptr, blurX_.data(), by, vigX_.data(),
                                         vy, o, sp.first, end);
                }
                if ((y + 1) % 4 == 0 || y + 1 == y1) {
                    done(made, y + 1);
                    made = y + 1;
                }
            }
        }
    }, 1);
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
    maxShift_ = 0;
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
        maxShift_ = std::max({maxShift_, std::abs(rowR_[size_t(y)] - y), std::abs(rowB_[size_t(y)] - y)});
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
        spans_.push_back({x, end, dr, db, still, end, end});
        x = end;
    }
    // The kernels work eight pixels at a time, and the last few of a run
    // one by one: a run goes on to a whole number of eights where the
    // pixels past its end are made again, right, by the runs after it, and
    // its offsets still read within the rows.
    for (size_t i = 0; i < spans_.size(); ++i) {
        Span& sp = spans_[i];
        const int ext = sp.first + (sp.end - sp.first + 7) / 8 * 8;
        if (ext == sp.end || ext > w - std::max({sp.dr, sp.db, 0})) continue;
        bool all = true, some = true;
        for (size_t j = i + 1; j < spans_.size() && spans_[j].first < ext; ++j) some = some && !spans_[j].still;
        if (i + 1 == spans_.size()) all = some = false;
        if (all) sp.endAll = ext;
        if (some) sp.endStill = ext;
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
    const ImageTarget src = blitter.source();
    if (!src) return;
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
    const int w = src.width;
    // One amplitude from black to white (the usual case) that keeps every
    // offset within 128: the offsets of the whole tile are worked
    // out once for it, and a pixel only takes its offset.
    if (a1 == 0 && a0 <= 256) {
        if (flatAmplitude_ != a0) {
            flatAmplitude_ = a0;
            uint32_t word[256];
            for (int v = -128; v < 128; ++v) {
                word[v + 128] = uint32_t(((v * a0) >> 8) + 256) * 0x00010001u;
            }
            flat_.resize(tile_.size());
            for (size_t i = 0; i < tile_.size(); ++i) flat_[i] = word[tile_[i] + 128];
        }
        // Made row by row with the passes around it (see changeRows); the
        // tile stays as it is until the frame is over.
        blitter.changeRows([flat = flat_.data(), w, ox, oy](uint32_t* row, int y) {
            const uint32_t* tileRow = flat + size_t((y + oy) & (kTile - 1)) * 2 * kTile + ox;
            for (int x0 = 0; x0 < w; x0 += kTile) pixels::grainFlat(row + x0, tileRow, std::min(kTile, w - x0));
        });
        return;
    }
    blitter.changeRows([tile = tile_.data(), w, ox, oy, a0, a1](uint32_t* row, int y) {
        const int16_t* tileRow = tile + size_t((y + oy) & (kTile - 1)) * 2 * kTile;
        // A tile's width at a time, its row read straight on.
        for (int x0 = 0; x0 < w; x0 += kTile) {
            const int n = std::min(kTile, w - x0);
            const int16_t* noise = tileRow + ox;
            pixels::grain(row + x0, noise, a0, a1, n);
        }
    });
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
