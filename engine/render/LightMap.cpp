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
    globalF_[0] = uint16_t(pixels::lightFactor(g.x));
    globalF_[1] = uint16_t(pixels::lightFactor(g.y));
    globalF_[2] = uint16_t(pixels::lightFactor(g.z));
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
    planes_.resize(2 * n);
    std::fill(planes_.begin(), planes_.begin() + long(n), pixels::factorLanes(globalF_[2], globalF_[0]));
    std::fill(planes_.begin() + long(n), planes_.end(), pixels::factorLanes(globalF_[1], kOne));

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
            const size_t row = size_t(j - box.j0) * size_t(bw) + size_t(i0 - box.i0);
            pixels::addLight(sr + row, sg + row, sb + row, shape + size_t(j - b.j0) * sw + size_t(i0 - b.i0),
                             s.colour.x, s.colour.y, s.colour.z, i1 - i0);
        }
    }
    const float m = Light2D::kMaxLight;
    const Vec3 g{std::min(global_.x, m), std::min(global_.y, m), std::min(global_.z, m)};
    const size_t n = size_t(cols_) * size_t(rows_);
    for (int j = box.j0; j < box.j1; ++j) {
        const size_t at = size_t(j - box.j0) * size_t(bw), t = size_t(j) * size_t(cols_) + size_t(box.i0);
        pixels::lightFactors(sr + at, sg + at, sb + at, g.x, g.y, g.z, m, planes_.data() + t, planes_.data() + n + t, bw);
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
    light(pixels, stride, &area, 1, nullptr, 0);
}

void LightMap::light(uint32_t* pixels, int stride, const SDL_Rect* areas, size_t count, const uint32_t* from,
                     int fromStride) const {
    // Every row of every area is one job of a single pass over the threads.
    const bool keeps = globalF_[0] == kOne && globalF_[1] == kOne && globalF_[2] == kOne;
    const int kCell = cell_;
    const Phases& ph = phases(kCell);
    jobs_.clear();
    size_t work = 0;
    int need0 = rows_, need1 = -1;
    const auto add = [&](const SDL_Rect& r, RowJob::Kind kind) {
        if (r.w <= 0 || r.h <= 0) return;
        // Where no spot reaches, the global light alone (nothing, when it
        // keeps the pixels as they are).
        if (kind == RowJob::Flat && keeps) {
            if (!from) return;
            kind = RowJob::Copy;
        }
        for (int y = r.y; y < r.y + r.h; ++y) jobs_.push_back({r.x, y, r.w, kind});
        work += size_t(r.w) * size_t(r.h);
        if (kind != RowJob::Lit) return;
        const int ry0 = r.y - clip_.y, ry1 = ry0 + r.h - 1;
        need0 = std::min(need0, ry0 / kCell + ph.first[ry0 % kCell]);
        need1 = std::max(need1, ry1 / kCell + ph.first[ry1 % kCell] + 1);
    };
    for (size_t i = 0; i < count; ++i) {
        const SDL_Rect& area = areas[i];
        if (area.w <= 0 || area.h <= 0) continue;
        SDL_Rect lit{};
        if (spots_.empty() || !SDL_IntersectRect(&area, &lit_, &lit)) {
            add(area, RowJob::Flat);
            continue;
        }
        // The part the spots reach, and around it the rest.
        add(lit, RowJob::Lit);
        add({area.x, area.y, area.w, lit.y - area.y}, RowJob::Flat);
        add({area.x, lit.y + lit.h, area.w, area.y + area.h - lit.y - lit.h}, RowJob::Flat);
        add({area.x, lit.y, lit.x - area.x, lit.h}, RowJob::Flat);
        add({lit.x + lit.w, lit.y, area.x + area.w - lit.x - lit.w, lit.h}, RowJob::Flat);
    }
    if (jobs_.empty()) return;

    // Each texel row the lit parts need, stretched along the whole row once
    // (kept until the map changes); each row of pixels then mixes two of
    // them on the way.
    const int wideW = (cols_ - 2) * kCell;
    if (need1 >= 0) {
        const size_t n = size_t(cols_) * size_t(rows_);
        // A new layout made every row stale.
        if (wide_.size() != 2 * size_t(rows_) * size_t(wideW)) wide_.resize(2 * size_t(rows_) * size_t(wideW));
        missing_.clear();
        size_t words = 0;
        for (int r = std::max(need0, 0); r <= std::min(need1, rows_ - 1); ++r)
            if (stale_[size_t(r)].lo < stale_[size_t(r)].hi) {
                missing_.push_back(r);
                words += 2 * size_t(stale_[size_t(r)].hi - stale_[size_t(r)].lo) * size_t(kCell);
            }
        forEachRowBand(int(missing_.size()), [&](int i0, int i1) {
            for (int i = i0; i < i1; ++i) {
                const int r = missing_[size_t(i)];
                const Span st = stale_[size_t(r)];
                for (int c = 0; c < 2; ++c) {
                    const uint32_t* in = planes_.data() + size_t(c) * n + size_t(r) * size_t(cols_) + 1 + st.lo;
                    uint32_t* out = wide_.data() + (size_t(c) * size_t(rows_) + size_t(r)) * size_t(wideW) +
                                    size_t(st.lo) * size_t(kCell);
                    if (kCell == 4) pixels::stretchFactors4(in, out, st.hi - st.lo);
                    else if (kCell == 2) pixels::stretchFactors2(in, out, st.hi - st.lo);
                    else std::memcpy(out, in, size_t(st.hi - st.lo) * 4);
                }
            }
        }, bandRowsOf(missing_.size(), words));
        for (int r : missing_) stale_[size_t(r)] = {0, 0};
    }
    const auto wide = [&](int c, int r, int x) {
        return wide_.data() + (size_t(c) * size_t(rows_) + size_t(r)) * size_t(wideW) + size_t(x - clip_.x);
    };
    forEachRowBand(int(jobs_.size()), [&](int j0, int j1) {
        for (int j = j0; j < j1; ++j) {
            const RowJob& job = jobs_[size_t(j)];
            uint32_t* out = pixels + size_t(job.y) * size_t(stride) + job.x;
            const uint32_t* in = from ? from + size_t(job.y) * size_t(fromStride) + job.x : out;
            if (job.kind == RowJob::Copy) {
                std::memcpy(out, in, size_t(job.w) * 4);
            } else if (job.kind == RowJob::Flat) {
                pixels::scaleFlat(in, out, globalF_[0], globalF_[1], globalF_[2], job.w);
            } else {
                const int ry = job.y - clip_.y;
                const int phase = ry % kCell, row = ry / kCell + ph.first[phase];
                pixels::scaleRowsMix(in, out, wide(0, row, job.x), wide(0, row + 1, job.x), wide(1, row, job.x),
                                     wide(1, row + 1, job.x), uint32_t(ph.share[phase]), job.w);
            }
        }
    }, bandRowsOf(jobs_.size(), work));
}

void LightMap::halfLightPixels(std::vector<uint32_t>& out) const {
    const int w = width(), h = height();
    out.resize(size_t(w) * size_t(h));
    const size_t n = size_t(cols_) * size_t(rows_);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const size_t t = size_t(j + 1) * size_t(cols_) + size_t(i + 1);
            uint32_t px = 0xFF000000u;
            const uint32_t f[3] = {planes_[t] >> 16, planes_[n + t] & 0xFFFF, planes_[t] & 0xFFFF};
            for (int c = 0; c < 3; ++c) px |= uint32_t(std::min(255u, (f[c] + 1) / 2)) << (16 - 8 * c);
            out[size_t(j) * size_t(w) + size_t(i)] = px;
        }
}

}  // namespace eng
