#include "engine/render/ImageEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/render/PixelKernels.h"
#include "engine/render/PixelRows.h"
#include "engine/render/Texture.h"
#include "engine/scene/Registry.h"

namespace eng {

namespace {

std::vector<ImageEffect*>& effectList() {
    static std::vector<ImageEffect*> v;
    return v;
}

// Two channels of a pixel a lane of 16 bits each, so that a weighted sum of
// pixels with weights adding up to 256 never carries into the next lane.
constexpr uint32_t kLanes = 0x00FF00FF;

inline uint32_t lerpPixel(uint32_t a, uint32_t b, uint32_t w /* 0..256 */) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = ((a & kLanes) * iw + (b & kLanes) * w) >> 8;
    const uint32_t ag = ((a >> 8) & kLanes) * iw + ((b >> 8) & kLanes) * w;
    return (rb & kLanes) | (ag & ~kLanes);
}

// The taps of a 1D filter: for each output index, the source indices and
// their weights (adding up to 256).
struct Taps {
    std::vector<int> first, count, index;
    std::vector<uint32_t> weight;
};

// Two bilinear samples at ±a texels around each output pixel's centre,
// half the weight each: one axis of the four-tap blit.
Taps twoTapTaps(int srcN, int dstN, float a) {
    Taps t;
    t.first.resize(size_t(dstN));
    t.count.resize(size_t(dstN));
    t.index.reserve(size_t(dstN) * 4);
    t.weight.reserve(size_t(dstN) * 4);
    const float scale = float(srcN) / float(dstN);
    for (int i = 0; i < dstN; ++i) {
        float acc[8] = {};
        int idx[8] = {};
        int n = 0;
        auto add = [&](int k, float w) {
            k = std::clamp(k, 0, srcN - 1);
            for (int j = 0; j < n; ++j)
                if (idx[j] == k) {
                    acc[j] += w;
                    return;
                }
            idx[n] = k;
            acc[n++] = w;
        };
        const float u = (float(i) + 0.5f) * scale;
        for (float s : {-a, a}) {
            const float p = u + s - 0.5f;
            const float f0 = std::floor(p);
            const float f = p - f0;
            add(int(f0), 0.5f * (1 - f));
            add(int(f0) + 1, 0.5f * f);
        }
        t.first[size_t(i)] = int(t.index.size());
        uint32_t total = 0;
        int biggest = 0;
        const size_t base = t.weight.size();
        for (int j = 0; j < n; ++j) {
            // acc is never negative: rounding half up is lround's, at a
            // fraction of its cost (these are made every frame).
            const uint32_t w = uint32_t(double(acc[j]) * 256 + 0.5);
            t.index.push_back(idx[j]);
            t.weight.push_back(w);
            total += w;
            if (acc[j] > acc[biggest]) biggest = j;
        }
        // Rounding must not lose or add light.
        t.weight[base + size_t(biggest)] += 256 - total;
        t.count[size_t(i)] = n;
    }
    return t;
}

// The taps along x and along y of the last few blits between two sizes:
// an effect whose strengths stay asks for the same ones every frame. One
// list a thread, as a test may draw two worlds from two threads.
struct TapPair {
    int srcW, dstW, srcH, dstH;
    float a, b;
    Taps x, y;
};

const TapPair& cachedTaps(int srcW, int dstW, float a, int srcH, int dstH, float b) {
    constexpr size_t kKept = 8;
    thread_local std::vector<TapPair> cache;
    thread_local size_t next = 0;
    for (const TapPair& e : cache)
        if (e.srcW == srcW && e.dstW == dstW && e.srcH == srcH && e.dstH == dstH && e.a == a && e.b == b) return e;
    TapPair e{srcW, dstW, srcH, dstH, a, b, twoTapTaps(srcW, dstW, a), twoTapTaps(srcH, dstH, b)};
    if (cache.size() < kKept) {
        cache.push_back(std::move(e));
        return cache.back();
    }
    TapPair& slot = cache[next];
    next = (next + 1) % kKept;
    slot = std::move(e);
    return slot;
}

// out[i] = sum of in[index] * weight over i's taps, `step` pixels between
// the source's samples along the axis.
inline uint32_t applyTaps(const uint32_t* in, int step, const Taps& t, int i) {
    uint32_t rb = 0, ag = 0;
    const int f = t.first[size_t(i)], n = t.count[size_t(i)];
    for (int j = 0; j < n; ++j) {
        const uint32_t p = in[size_t(t.index[size_t(f + j)]) * size_t(step)];
        const uint32_t w = t.weight[size_t(f + j)];
        rb += (p & kLanes) * w;
        ag += ((p >> 8) & kLanes) * w;
    }
    return ((rb >> 8) & kLanes) | (ag & ~kLanes);
}

// The (±a, ±b) pattern, in any order: the blit is then one filter along x
// times one along y.
bool separable(const std::array<Vec2, 4>& o, float& a, float& b) {
    a = std::fabs(o[0].x);
    b = std::fabs(o[0].y);
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            bool found = false;
            for (const Vec2& v : o)
                found = found || (std::fabs(v.x - sx * a) < 1e-6f && std::fabs(v.y - sy * b) < 1e-6f);
            if (!found) return false;
        }
    return true;
}

}  // namespace

void Picture::allocate(int w, int h) {
    width = std::max(w, 1);
    height = std::max(h, 1);
    stride = width;
    store.assign(size_t(width) * size_t(height), 0xFF000000u);
    data = store.data();
}

void Picture::view(uint32_t* pixels, int w, int h, int strideInPixels) {
    store.clear();
    width = w;
    height = h;
    stride = strideInPixels;
    data = pixels;
}

std::array<float, 4> sampleBilinear(const Picture& img, float x, float y) {
    const float px = x - 0.5f, py = y - 0.5f;
    const float fx0 = std::floor(px), fy0 = std::floor(py);
    const float fx = px - fx0, fy = py - fy0;
    const int x0 = std::clamp(int(fx0), 0, img.width - 1), x1 = std::clamp(int(fx0) + 1, 0, img.width - 1);
    const int y0 = std::clamp(int(fy0), 0, img.height - 1), y1 = std::clamp(int(fy0) + 1, 0, img.height - 1);
    const uint32_t p[4] = {img.at(x0, y0), img.at(x1, y0), img.at(x0, y1), img.at(x1, y1)};
    const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    std::array<float, 4> out{};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c) out[size_t(c)] += w[k] * float((p[k] >> (24 - 8 * c)) & 0xFF);
    return out;
}

namespace {
uint32_t packFloats(const std::array<float, 4>& c) {
    uint32_t p = 0;
    for (int k = 0; k < 4; ++k) p |= uint32_t(std::clamp(std::lround(c[size_t(k)]), 0l, 255l)) << (24 - 8 * k);
    return p;
}
}  // namespace

StretchedRows::StretchedRows(const Picture& small, int width, const int* c0, const int* c1, const uint32_t* cf)
    : small_(small), width_(width), c0_(c0), c1_(c1), cf_(cf), rows_(2 * size_t(width)) {
    if (small.width * 4 == width) line_.resize(size_t(small.width) + 2);
}

const uint32_t* StretchedRows::row(int r) {
    // Rows r and r + 1 take the two places by their parity.
    uint32_t* up = rows_.data() + size_t(r & 1) * size_t(width_);
    if (made_[r & 1] == r) return up;
    made_[r & 1] = r;
    const uint32_t* in = small_.row(r);
    const int sw = small_.width;
    if (!line_.empty()) {
        // Four pixels a texel, each at its fixed share of the texels
        // either side (the edges clamped).
        std::memcpy(line_.data() + 1, in, size_t(sw) * 4);
        line_[0] = in[0];
        line_[size_t(sw) + 1] = in[sw - 1];
        pixels::stretch4(line_.data() + 1, up, sw);
    } else {
        for (int x = 0; x < width_; ++x) up[x] = lerpPixel(in[c0_[x]], in[c1_[x]], cf_[x]);
    }
    return up;
}

void ImageBlitter::changeRows(RowChange change) {
    Picture* p = pixels(source());
    if (!p) return;
    forEachRowBand(p->height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) change(p->row(y), y);
    }, bandRowsFor(p->width));
}

void ImageBlitter::streamRows(RowStream stream) {
    if (Picture* p = pixels(source())) stream(*p, [](int, int) {});
}

void CpuImageBlitter::begin(Picture& picture) {
    picture_ = &picture;
    stream_ = nullptr;
    changes_.clear();
}

void CpuImageBlitter::changeRows(RowChange change) {
    if (picture_) changes_.push_back(std::move(change));
}

void CpuImageBlitter::streamRows(RowStream stream) {
    if (!picture_) return;
    // A stream reads the picture as the changes before it left it.
    flush();
    stream_ = std::move(stream);
}

void CpuImageBlitter::flush(Picture* quarter) {
    if (!picture_ || (!stream_ && changes_.empty() && !quarter)) return;
    Picture& pic = *picture_;
    const int w = pic.width;
    // Each few rows as they are made: every change in turn, then their
    // four by four means, while the rows are still in the cache.
    const auto done = [&](int first, int end) {
        for (const RowChange& c : changes_)
            for (int y = first; y < end; ++y) c(pic.row(y), y);
        if (!quarter) return;
        thread_local std::vector<uint32_t> sums;
        sums.resize(size_t(w) * 2);
        for (int q = first / 4; q < end / 4; ++q)
            if (q < quarter->height) {
                pixels::sum4(pic.row(4 * q), pic.row(4 * q + 1), pic.row(4 * q + 2), pic.row(4 * q + 3), sums.data(),
                             sums.data() + w, w);
                pixels::mean4(sums.data(), sums.data() + w, quarter->row(q), quarter->width);
            }
    };
    if (stream_) {
        const RowStream s = std::move(stream_);
        stream_ = nullptr;
        s(pic, done);
    } else {
        forEachRowBand((pic.height + 3) / 4, [&](int g0, int g1) {
            for (int g = g0; g < g1; ++g) done(4 * g, std::min(4 * g + 4, pic.height));
        }, std::max(1, bandRowsFor(w) / 4));
    }
    changes_.clear();
}

void CpuImageBlitter::end() {
    flush();
    int leaked = 0;
    for (auto& s : slots_)
        if (s->held) {
            s->held = false;
            ++leaked;
        }
    if (leaked) logWarning("Image effects: ", leaked, " temporary picture(s) not given back this frame");
    picture_ = nullptr;
}

int CpuImageBlitter::heldTargets() const {
    int n = 0;
    for (auto& s : slots_) n += s->held ? 1 : 0;
    return n;
}

ImageTarget CpuImageBlitter::source() {
    if (!picture_) return {};
    return {0, picture_->width, picture_->height};
}

ImageTarget CpuImageBlitter::acquire(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = *slots_[i];
        if (!s.held && s.image.width == width && s.image.height == height) {
            s.held = true;
            return {int(i) + 1, width, height};
        }
    }
    auto s = std::make_unique<Slot>();
    s->image.allocate(width, height);
    s->held = true;
    slots_.push_back(std::move(s));
    return {int(slots_.size()), width, height};
}

void CpuImageBlitter::release(ImageTarget t) {
    if (t.id <= 0 || size_t(t.id) > slots_.size()) return;
    slots_[size_t(t.id - 1)]->held = false;
}

Picture* CpuImageBlitter::pixels(ImageTarget t) {
    if (t.id == 0) flush();
    return raw(t);
}

Picture* CpuImageBlitter::raw(ImageTarget t) {
    if (t.id == 0) return picture_;
    if (t.id < 0 || size_t(t.id) > slots_.size()) return nullptr;
    return &slots_[size_t(t.id - 1)]->image;
}

void CpuImageBlitter::fourTap(ImageTarget srcT, ImageTarget dstT, const std::array<Vec2, 4>& offsets) {
    Picture* src = raw(srcT);
    Picture* dst = raw(dstT);
    if (!src || !dst || src == dst) return;
    float a = 0, b = 0;
    const bool split = separable(offsets, a, b);
    const bool quarterMean = split && a == 1 && b == 1 && src->width == dst->width * 4 && src->height == dst->height * 4;
    if (src == picture_ && quarterMean) {
        // The held back changes and the down-sampling in one go.
        flush(dst);
        return;
    }
    if (src == picture_ || dst == picture_) flush();
    if (!split) {
        const float sx = float(src->width) / float(dst->width), sy = float(src->height) / float(dst->height);
        forEachRowBand(dst->height, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < dst->width; ++x) {
                    std::array<float, 4> sum{};
                    for (const Vec2& o : offsets) {
                        const auto s = sampleBilinear(*src, (float(x) + 0.5f) * sx + o.x, (float(y) + 0.5f) * sy + o.y);
                        for (int c = 0; c < 4; ++c) sum[size_t(c)] += s[size_t(c)] / 4;
                    }
                    dst->row(y)[x] = packFloats(sum);
                }
        }, bandRowsFor(dst->width));
        return;
    }
    const int sw = src->width, dw = dst->width;
    // The four-times down-sampling with taps at ±1 texel: each tap mixes two
    // by two pixels, so together they are the mean of a four by four block.
    // The four rows are summed first, two lanes a pixel (in loops the
    // compiler turns into vector code), then each four columns.
    if (quarterMean) {
        forEachRowBand(dst->height, [&](int y0, int y1) {
            std::vector<uint32_t> rbs(static_cast<size_t>(sw)), ags(static_cast<size_t>(sw));
            uint32_t* rb = rbs.data();
            uint32_t* ag = ags.data();
            for (int y = y0; y < y1; ++y) {
                const uint32_t* r0 = src->row(4 * y);
                const uint32_t* r1 = src->row(4 * y + 1);
                const uint32_t* r2 = src->row(4 * y + 2);
                const uint32_t* r3 = src->row(4 * y + 3);
                pixels::sum4(r0, r1, r2, r3, rb, ag, sw);
                pixels::mean4(rb, ag, dst->row(y), dw);
            }
        }, bandRowsFor(sw));
        return;
    }
    // Along y into a row of src's width, then along x, row by row. Between
    // pictures of one size the taps are the same for every pixel away from
    // the edges: there they are a short filter of fixed offsets.
    const TapPair& taps = cachedTaps(sw, dw, a, src->height, dst->height, b);
    const Taps& tx = taps.x;
    const Taps& ty = taps.y;
    int mid = dw / 2, lo = dw, hi = 0, n = 0;
    int offset[8] = {};
    uint32_t weight[8] = {};
    if (sw == dw) {
        n = tx.count[size_t(mid)];
        const int f = tx.first[size_t(mid)];
        lo = 0;
        hi = dw;
        for (int j = 0; j < n; ++j) {
            offset[j] = tx.index[size_t(f + j)] - mid;
            weight[j] = tx.weight[size_t(f + j)];
            lo = std::max(lo, -offset[j]);
            hi = std::min(hi, dw - offset[j]);
        }
        // Pixels whose taps are not those of the middle one (clamped at an
        // edge, or rounded otherwise) take the table.
        while (lo < hi) {
            bool same = tx.count[size_t(lo)] == n;
            for (int j = 0; same && j < n; ++j)
                same = tx.index[size_t(tx.first[size_t(lo)] + j)] - lo == offset[j] &&
                       tx.weight[size_t(tx.first[size_t(lo)] + j)] == weight[j];
            if (same) break;
            ++lo;
        }
        while (hi > lo) {
            const int i = hi - 1;
            bool same = tx.count[size_t(i)] == n;
            for (int j = 0; same && j < n; ++j)
                same = tx.index[size_t(tx.first[size_t(i)] + j)] - i == offset[j] &&
                       tx.weight[size_t(tx.first[size_t(i)] + j)] == weight[j];
            if (same) break;
            --hi;
        }
        if (hi < lo) hi = lo;
    } else {
        lo = hi = dw;
    }
    // Up to four taps in the middle, the others weighing nothing.
    const bool fixed = n >= 1 && n <= 4;
    for (int j = n; j < 4; ++j) {
        offset[j] = offset[0];
        weight[j] = 0;
    }
    if (!fixed) lo = hi = dw;
    // Each row of dst is a pass over a row of src for each of its taps
    // along y, then the taps along x: a band needs fewer rows than a plain
    // pass's to be worth handing out (a quarter-size blur is otherwise
    // left to one thread).
    int rowPasses = 1;
    for (int y = 0; y < dst->height; ++y) rowPasses = std::max(rowPasses, ty.count[size_t(y)]);
    forEachRowBand(dst->height, [&](int y0, int y1) {
        std::vector<uint32_t> sums(static_cast<size_t>(sw) * 2), line(static_cast<size_t>(sw));
        uint32_t* rbs = sums.data();
        uint32_t* ags = rbs + sw;
        uint32_t* col = line.data();
        for (int y = y0; y < y1; ++y) {
            const int f = ty.first[size_t(y)], cnt = ty.count[size_t(y)];
            // Two lanes a pixel: the weights add up to 256, so neither lane
            // carries into the other.
            std::fill(rbs, rbs + 2 * sw, 0u);
            for (int j = 0; j < cnt; ++j)
                pixels::accumulate(src->row(ty.index[size_t(f + j)]), ty.weight[size_t(f + j)], rbs, ags, sw);
            pixels::packSums(rbs, ags, col, sw);
            uint32_t* out = dst->row(y);
            for (int x = 0; x < lo; ++x) out[x] = applyTaps(col, 1, tx, x);
            pixels::taps4(col + offset[0], col + offset[1], col + offset[2], col + offset[3], weight[0], weight[1],
                          weight[2], weight[3], out, lo, hi);
            for (int x = std::max(hi, lo); x < dw; ++x) out[x] = applyTaps(col, 1, tx, x);
        }
    }, bandRowsFor(sw * (rowPasses + 4)));
}

void CpuImageBlitter::blendByMask(ImageTarget blurredT, ImageTarget sharpT, const Texture& maskTex,
                                  ImageTarget dstT) {
    flush();
    Picture* blurred = raw(blurredT);
    Picture* sharp = raw(sharpT);
    Picture* dst = raw(dstT);
    SDL_Surface* ms = maskTex.pixels();
    if (!blurred || !sharp || !dst || !ms || blurred == dst) return;
    const int w = dst->width, h = dst->height;
    // The mask at dst's size, made again only when the mask or the size
    // changes (the grey level times the alpha, RGBA32 bytes), and for each
    // row its runs: where it is 0 the sharp picture stands, where it is 255
    // the blurred one, and only in between are the two mixed.
    if (maskFor_ != &maskTex || maskSerial_ != maskTex.serial() || maskVersion_ != maskTex.version() || maskW_ != w ||
        maskH_ != h) {
        maskFor_ = &maskTex;
        maskSerial_ = maskTex.serial();
        maskVersion_ = maskTex.version();
        maskW_ = w;
        maskH_ = h;
        Picture m;
        m.allocate(ms->w, ms->h);
        for (int y = 0; y < ms->h; ++y) {
            const uint8_t* p = static_cast<const uint8_t*>(ms->pixels) + size_t(y) * size_t(ms->pitch);
            for (int x = 0; x < ms->w; ++x, p += 4) {
                const uint32_t grey = (uint32_t(p[0]) + p[1] + p[2]) / 3;
                m.row(y)[x] = (grey * p[3] + 127) / 255;
            }
        }
        mask_.resize(size_t(w) * size_t(h));
        const float sx = float(m.width) / float(w), sy = float(m.height) / float(h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto s = sampleBilinear(m, (float(x) + 0.5f) * sx, (float(y) + 0.5f) * sy);
                mask_[size_t(y) * size_t(w) + size_t(x)] = uint8_t(std::clamp(std::lround(s[3]), 0l, 255l));
            }
        maskRuns_.clear();
        maskRowStart_.assign(size_t(h) + 1, 0);
        for (int y = 0; y < h; ++y) {
            maskRowStart_[size_t(y)] = int(maskRuns_.size());
            const uint8_t* mrow = mask_.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w;) {
                const int kind = mrow[x] == 0 ? 0 : mrow[x] == 255 ? 2 : 1;
                int end = x + 1;
                while (end < w && (mrow[end] == 0 ? 0 : mrow[end] == 255 ? 2 : 1) == kind) ++end;
                if (kind != 0) maskRuns_.push_back({x, end, kind == 2});
                x = end;
            }
        }
        maskRowStart_[size_t(h)] = int(maskRuns_.size());
    }
    // Where each dst pixel falls in the blurred picture: two columns and
    // the weight of the second (0..256).
    const float bx = float(blurred->width) / float(w), by = float(blurred->height) / float(h);
    cx0_.resize(size_t(w));
    cx1_.resize(size_t(w));
    cfx_.resize(size_t(w));
    for (int x = 0; x < w; ++x) {
        const float p = (float(x) + 0.5f) * bx - 0.5f;
        const float f0 = std::floor(p);
        cx0_[size_t(x)] = std::clamp(int(f0), 0, blurred->width - 1);
        cx1_[size_t(x)] = std::clamp(int(f0) + 1, 0, blurred->width - 1);
        cfx_[size_t(x)] = uint32_t(std::lround((p - f0) * 256));
    }
    const bool sameSize = sharp->width == w && sharp->height == h;
    const bool inPlace = sharp == dst;
    // The blurred picture stretched along its rows to dst's width, a few
    // rows of it at a time: each row of dst mixes two of them on the way.
    const int bh = blurred->height;
    forEachRowBand(h, [&](int y0, int y1) {
        StretchedRows wide(*blurred, w, cx0_.data(), cx1_.data(), cfx_.data());
        for (int y = y0; y < y1; ++y) {
            uint32_t* out = dst->row(y);
            const int r0 = maskRowStart_[size_t(y)], r1 = maskRowStart_[size_t(y) + 1];
            if (!sameSize || !inPlace) {
                for (int x = 0; x < w; ++x)
                    out[x] = sameSize ? sharp->row(y)[x]
                                      : packFloats(sampleBilinear(*sharp, (float(x) + 0.5f) * float(sharp->width) / float(w),
                                                                  (float(y) + 0.5f) * float(sharp->height) / float(h)));
            }
            if (r0 == r1) continue;
            const float p = (float(y) + 0.5f) * by - 0.5f;
            const float f0 = std::floor(p);
            const uint32_t* u0 = wide.row(std::clamp(int(f0), 0, bh - 1));
            const uint32_t* u1 = wide.row(std::clamp(int(f0) + 1, 0, bh - 1));
            const uint32_t fy = uint32_t(std::lround((p - f0) * 256));
            const uint8_t* mrow = mask_.data() + size_t(y) * size_t(w);
            for (int r = r0; r < r1; ++r) {
                const MaskRun run = maskRuns_[size_t(r)];
                if (run.full) pixels::lerpRows(u0 + run.first, u1 + run.first, fy, out + run.first, run.end - run.first);
                else pixels::lerpByMaskMix(out, u0, u1, fy, mrow, run.first, run.end);
            }
        }
    }, bandRowsFor(w));
}

ImageEffect::~ImageEffect() {
    if (listed_) std::erase(effectList(), this);
}

const std::vector<ImageEffect*>& ImageEffect::enabledEffects() { return effectList(); }

void ImageEffect::engineEnabled() {
    if (listed_) return;
    listed_ = true;
    effectList().push_back(this);
}

void ImageEffect::engineDisabled() {
    if (!listed_) return;
    listed_ = false;
    std::erase(effectList(), this);
}

VELMOR_COMPONENT(ImageEffect, "ImageEffect", "Component") {}

}  // namespace eng
