#include "engine/render/LightMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Light2D.h"
#include "engine/render/PixelKernels.h"
#include "engine/render/PixelRows.h"

namespace eng {

namespace {

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}
uint64_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

uint16_t factor(float light) {
    const float f = light * LightMap::kOne + 0.5f;
    return uint16_t(f <= 0 ? 0 : f >= LightMap::kMost ? LightMap::kMost : int(f));
}

bool overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Where a pixel falls between two texels of the stretch: by texels of 4, 2
// or 1 pixel(s), its place among them gives the first texel's offset (0:
// the one before its own, stored index k; 1: its own) and the second's
// share, in eighths.
struct Phases {
    int share[4], first[4];
};
constexpr Phases kPhases4{{5, 7, 1, 3}, {0, 0, 1, 1}};
constexpr Phases kPhases2{{6, 2, 0, 0}, {0, 1, 0, 0}};
constexpr Phases kPhases1{{0, 0, 0, 0}, {1, 0, 0, 0}};
const Phases& phases(int cell) { return cell == 4 ? kPhases4 : cell == 2 ? kPhases2 : kPhases1; }

}  // namespace

void LightMap::build(const SDL_Rect& clip, Vec3 global, const std::vector<Spot>& spots) {
    const bool sameClip = built_ && clip.x == clip_.x && clip.y == clip_.y && clip.w == clip_.w && clip.h == clip_.h &&
                          global.x == global_.x && global.y == global_.y && global.z == global_.z &&
                          spots.size() == spots_.size();
    const auto samePlace = [](const Spot& a, const Spot& b) {
        return a.x == b.x && a.y == b.y && a.rx == b.rx && a.ry == b.ry;
    };
    const auto sameColour = [](const Spot& a, const Spot& b) {
        return a.colour.x == b.colour.x && a.colour.y == b.colour.y && a.colour.z == b.colour.z;
    };
    if (sameClip && !spots.empty() &&
        std::equal(spots.begin(), spots.end(), spots_.begin(), samePlace)) {
        // The lights held still: those that only flickered are worked out
        // again over their own texels, with the shapes kept.
        changed_.clear();
        for (size_t k = 0; k < spots.size(); ++k)
            if (!sameColour(spots[k], spots_[k])) changed_.push_back(k);
        spots_ = spots;
        for (size_t k : changed_) {
            const Box& b = boxes_[k];
            // Inside a box worked out this frame already.
            const bool within = std::any_of(changed_.begin(), changed_.end(), [&](size_t q) {
                const Box& o = boxes_[q];
                return q != k && o.i0 <= b.i0 && b.i1 <= o.i1 && o.j0 <= b.j0 && b.j1 <= o.j1 &&
                       (o.i1 - o.i0 > b.i1 - b.i0 || o.j1 - o.j0 > b.j1 - b.j0 || q < k);
            });
            if (!within) sum(b);
        }
        return;
    }
    if (sameClip && std::equal(spots.begin(), spots.end(), spots_.begin(),
                               [&](const Spot& a, const Spot& b) { return samePlace(a, b) && sameColour(a, b); }))
        return;
    built_ = true;
    global_ = global;
    clip_ = clip;
    const float m = Light2D::kMaxLight;
    const Vec3 g{std::min(global.x, m), std::min(global.y, m), std::min(global.z, m)};
    globalF_[0] = factor(g.x);
    globalF_[1] = factor(g.y);
    globalF_[2] = factor(g.z);
    spots_ = spots;
    reach_.clear();
    boxes_.clear();
    lit_ = {0, 0, 0, 0};
    float smallest = 1e30f;
    for (const Spot& sp : spots_) smallest = std::min({smallest, sp.rx, sp.ry});
    cell_ = smallest >= 24 ? 4 : smallest >= 8 ? 2 : 1;
    const int kCell = cell_;
    cols_ = (clip.w + kCell - 1) / kCell + 2;
    rows_ = (clip.h + kCell - 1) / kCell + 2;
    stale_.assign(size_t(rows_), {0, cols_ - 2});
    const size_t n = size_t(cols_) * size_t(rows_);
    // The global light alone needs no map.
    if (spots_.empty()) return;
    planes_.resize(3 * n);
    for (int c = 0; c < 3; ++c) std::fill(planes_.begin() + long(c * n), planes_.begin() + long((c + 1) * n), globalF_[c]);

    // Each spot's falloff over the texels whose centres it reaches, kept
    // while it holds still (a flicker only scales it).
    Box all{cols_, 0, rows_, 0};
    if (shapes_.size() < spots_.size()) shapes_.resize(spots_.size());
    for (size_t k = 0; k < spots_.size(); ++k) {
        const Spot& s = spots_[k];
        // Texel t (stored t + 1) has its centre at clip + cell x (t + 1/2).
        const float half = float(kCell) / 2;
        const auto first = [&](float v, int origin) { return int(std::floor((v - float(origin) - half) / kCell)) + 1; };
        Box b{std::max(0, first(s.x - s.rx, clip.x)), std::min(cols_, first(s.x + s.rx, clip.x) + 2),
              std::max(0, first(s.y - s.ry, clip.y)), std::min(rows_, first(s.y + s.ry, clip.y) + 2)};
        // A pixel takes the texels either side of it: the margin of one.
        const int mx = int(std::floor(s.x - s.rx)) - kCell - 1, my = int(std::floor(s.y - s.ry)) - kCell - 1;
        reach_.push_back({mx, my, int(std::ceil(s.x + s.rx)) + kCell + 2 - mx, int(std::ceil(s.y + s.ry)) + kCell + 2 - my});
        if (b.i0 >= b.i1 || b.j0 >= b.j1) b = {0, 0, 0, 0};
        boxes_.push_back(b);
        std::vector<float>& shape = shapes_[k];
        shape.resize(size_t(b.i1 - b.i0) * size_t(b.j1 - b.j0));
        // Light2D::falloff at the distance d (in reaches): (1 - d^2)^2.
        float* f = shape.data();
        for (int j = b.j0; j < b.j1; ++j) {
            const float dy = (float(clip.y + kCell * (j - 1)) + half - s.y) / s.ry;
            for (int i = b.i0; i < b.i1; ++i) {
                const float dx = (float(clip.x + kCell * (i - 1)) + half - s.x) / s.rx;
                const float q = 1 - (dx * dx + dy * dy);
                *f++ = q > 0 ? q * q : 0;
            }
        }
        if (b.i0 >= b.i1) continue;
        all = {std::min(all.i0, b.i0), std::max(all.i1, b.i1), std::min(all.j0, b.j0), std::max(all.j1, b.j1)};
    }
    lit_ = reach_[0];
    for (const SDL_Rect& r : reach_) {
        const int x0 = std::min(lit_.x, r.x), y0 = std::min(lit_.y, r.y);
        const int x1 = std::max(lit_.x + lit_.w, r.x + r.w), y1 = std::max(lit_.y + lit_.h, r.y + r.h);
        lit_ = {x0, y0, x1 - x0, y1 - y0};
    }
    if (all.i0 < all.i1 && all.j0 < all.j1) sum(all);
}

void LightMap::sum(const Box& box) {
    // The spots summed in floats, in their order, over the texels of `box`,
    // then made factors: the same texels come out the same whichever box
    // they were worked out in.
    const int bw = box.i1 - box.i0, bh = box.j1 - box.j0;
    if (bw <= 0 || bh <= 0) return;
    sum_.assign(3 * size_t(bw) * size_t(bh), 0.0f);
    float* sr = sum_.data();
    float* sg = sr + size_t(bw) * size_t(bh);
    float* sb = sg + size_t(bw) * size_t(bh);
    for (size_t k = 0; k < spots_.size(); ++k) {
        const Spot& s = spots_[k];
        const Box& b = boxes_[k];
        const int i0 = std::max(b.i0, box.i0), i1 = std::min(b.i1, box.i1);
        const int j0 = std::max(b.j0, box.j0), j1 = std::min(b.j1, box.j1);
        if (i0 >= i1 || j0 >= j1) continue;
        const float* shape = shapes_[k].data();
        const size_t sw = size_t(b.i1 - b.i0);
        for (int j = j0; j < j1; ++j) {
            const float* f = shape + size_t(j - b.j0) * sw + size_t(i0 - b.i0);
            const size_t row = size_t(j - box.j0) * size_t(bw) + size_t(i0 - box.i0);
            float* r = sr + row;
            float* gr = sg + row;
            float* bl = sb + row;
            for (int i = 0; i < i1 - i0; ++i) {
                r[i] += s.colour.x * f[i];
                gr[i] += s.colour.y * f[i];
                bl[i] += s.colour.z * f[i];
            }
        }
    }
    const float m = Light2D::kMaxLight;
    const Vec3 g{std::min(global_.x, m), std::min(global_.y, m), std::min(global_.z, m)};
    const size_t n = size_t(cols_) * size_t(rows_);
    uint16_t* pr = planes_.data();
    uint16_t* pg = pr + n;
    uint16_t* pb = pg + n;
    for (int j = box.j0; j < box.j1; ++j)
        for (int i = box.i0; i < box.i1; ++i) {
            const size_t at = size_t(j - box.j0) * size_t(bw) + size_t(i - box.i0), t = size_t(j) * size_t(cols_) + size_t(i);
            pr[t] = factor(std::min(g.x + sr[at], m));
            pg[t] = factor(std::min(g.y + sg[at], m));
            pb[t] = factor(std::min(g.z + sb[at], m));
        }
    // The stretched rows that take these texels: texel t of a row takes
    // stored texels t to t + 2.
    const int t0 = std::max(0, box.i0 - 2), t1 = std::min(cols_ - 2, box.i1);
    for (int j = box.j0; j < box.j1; ++j) {
        Span& st = stale_[size_t(j)];
        if (st.lo >= st.hi) st = {t0, t1};
        else st = {std::min(st.lo, t0), std::max(st.hi, t1)};
    }
}

uint64_t LightMap::tileKey(const SDL_Rect& tile) const {
    uint64_t h = mix(0x6c69676874ull, uint64_t(uint16_t(clip_.x)) << 48 | uint64_t(uint16_t(clip_.y)) << 32 |
                                          uint64_t(uint16_t(clip_.w)) << 16 | uint16_t(clip_.h));
    // The texels' size changes the light wherever a spot reaches (a small
    // light elsewhere makes them finer).
    h = mix(h, uint64_t(globalF_[0]) << 32 | uint64_t(globalF_[1]) << 16 | globalF_[2] | uint64_t(cell_) << 48);
    for (size_t k = 0; k < spots_.size(); ++k) {
        if (!overlap(reach_[k], tile)) continue;
        const Spot& s = spots_[k];
        h = mix(h, bits(s.x) << 32 | bits(s.y));
        h = mix(h, bits(s.rx) << 32 | bits(s.ry));
        h = mix(h, bits(s.colour.x) << 32 | bits(s.colour.y));
        h = mix(h, bits(s.colour.z));
    }
    return h;
}

void LightMap::light(uint32_t* pixels, int stride, const SDL_Rect& area) const {
    if (area.w <= 0 || area.h <= 0) return;
    const bool keeps = globalF_[0] == kOne && globalF_[1] == kOne && globalF_[2] == kOne;
    SDL_Rect lit{};
    if (spots_.empty() || !SDL_IntersectRect(&area, &lit_, &lit)) {
        // Where no spot reaches, the global light alone (nothing, when it
        // keeps the pixels as they are).
        if (keeps) return;
        forEachRowBand(area.h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                pixels::scaleFlat(pixels + size_t(area.y + y) * size_t(stride) + area.x, globalF_[0], globalF_[1],
                                  globalF_[2], area.w);
        }, bandRowsFor(area.w));
        return;
    }
    if (lit.x != area.x || lit.y != area.y || lit.w != area.w || lit.h != area.h) {
        // The part the spots reach, and around it the rest.
        light(pixels, stride, lit);
        const SDL_Rect rest[4] = {{area.x, area.y, area.w, lit.y - area.y},
                                  {area.x, lit.y + lit.h, area.w, area.y + area.h - lit.y - lit.h},
                                  {area.x, lit.y, lit.x - area.x, lit.h},
                                  {lit.x + lit.w, lit.y, area.x + area.w - lit.x - lit.w, lit.h}};
        for (const SDL_Rect& r : rest) {
            if (r.w <= 0 || r.h <= 0 || keeps) continue;
            forEachRowBand(r.h, [&](int y0, int y1) {
                for (int y = y0; y < y1; ++y)
                    pixels::scaleFlat(pixels + size_t(r.y + y) * size_t(stride) + r.x, globalF_[0], globalF_[1],
                                      globalF_[2], r.w);
            }, bandRowsFor(r.w));
        }
        return;
    }
    // Each texel row the area needs, stretched along the whole row once
    // (kept until the map changes); each row of pixels then mixes two of
    // them on the way.
    const int kCell = cell_;
    const Phases& ph = phases(kCell);
    const int rx0 = area.x - clip_.x;
    const int ry0 = area.y - clip_.y, ry1 = ry0 + area.h - 1;
    const int need0 = ry0 / kCell + ph.first[ry0 % kCell], need1 = ry1 / kCell + ph.first[ry1 % kCell] + 1;
    const int wideW = (cols_ - 2) * kCell;
    const size_t n = size_t(cols_) * size_t(rows_);
    // A new layout made every row stale.
    if (wide_.size() != 3 * size_t(rows_) * size_t(wideW)) wide_.resize(3 * size_t(rows_) * size_t(wideW));
    missing_.clear();
    for (int r = std::max(need0, 0); r <= std::min(need1, rows_ - 1); ++r)
        if (stale_[size_t(r)].lo < stale_[size_t(r)].hi) missing_.push_back(r);
    forEachRowBand(int(missing_.size()), [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i) {
            const int r = missing_[size_t(i)];
            const Span st = stale_[size_t(r)];
            for (int c = 0; c < 3; ++c) {
                const uint16_t* in = planes_.data() + size_t(c) * n + size_t(r) * size_t(cols_) + 1 + st.lo;
                uint16_t* out = wide_.data() + (size_t(c) * size_t(rows_) + size_t(r)) * size_t(wideW) +
                                size_t(st.lo) * size_t(kCell);
                if (kCell == 4) pixels::stretchFactors4(in, out, st.hi - st.lo);
                else if (kCell == 2) pixels::stretchFactors2(in, out, st.hi - st.lo);
                else std::memcpy(out, in, size_t(st.hi - st.lo) * 2);
            }
        }
    }, 4);
    for (int r : missing_) stale_[size_t(r)] = {0, 0};
    const auto wide = [&](int c, int r) {
        return wide_.data() + (size_t(c) * size_t(rows_) + size_t(r)) * size_t(wideW) + size_t(rx0);
    };
    forEachRowBand(area.h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const int ry = area.y + y - clip_.y;
            const int k = ry / kCell, phase = ry % kCell;
            const int row = k + ph.first[phase];
            pixels::scaleRowsMix(pixels + size_t(area.y + y) * size_t(stride) + area.x, wide(0, row), wide(0, row + 1),
                                 wide(1, row), wide(1, row + 1), wide(2, row), wide(2, row + 1),
                                 uint32_t(ph.share[phase]), area.w);
        }
    }, bandRowsFor(area.w));
}

void LightMap::halfLightPixels(std::vector<uint32_t>& out) const {
    const int w = width(), h = height();
    out.resize(size_t(w) * size_t(h));
    const size_t n = size_t(cols_) * size_t(rows_);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const size_t t = size_t(j + 1) * size_t(cols_) + size_t(i + 1);
            uint32_t px = 0xFF000000u;
            for (int c = 0; c < 3; ++c) px |= uint32_t(std::min(255, (planes_[c * n + t] + 1) / 2)) << (16 - 8 * c);
            out[size_t(j) * size_t(w) + size_t(i)] = px;
        }
}

}  // namespace eng
