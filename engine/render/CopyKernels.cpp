#include "engine/render/CopyKernels.h"

#include <cstring>

#include "engine/render/PixelVectors.h"

#define VELMOR_COPY_KERNEL VELMOR_KERNEL_CLONES

namespace eng::pixels {

namespace {
// x / 255 for x up to 255 x 255, without a division.
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }
}  // namespace

void copyRow(const uint32_t* VELMOR_RESTRICT src, uint32_t* VELMOR_RESTRICT dst, int n) {
    std::memcpy(dst, src, size_t(n) * 4);
}

VELMOR_COPY_KERNEL void copyOpaqueRow(const uint32_t* VELMOR_RESTRICT src, uint32_t* VELMOR_RESTRICT dst, int n) {
    for (int x = 0; x < n; ++x) dst[x] = src[x] | 0xFF000000u;
}

// SDL's blend by the source's alpha: each channel (s x a >> 8) + (d x (255
// - a) >> 8), the alpha channel with 255 for s; a clear pixel leaves the
// destination and an opaque one replaces it. Red and blue are worked in
// the two 16-bit halves of one word (a product of two bytes fits in one,
// and so does each sum, which stays under 255), as are the destination's
// alpha and green.
VELMOR_COPY_KERNEL void blendRow(const uint32_t* VELMOR_RESTRICT src, uint32_t* VELMOR_RESTRICT dst, int n) {
    int x = 0;
#if VELMOR_PIXEL_VECTORS
    for (; x + 8 <= n; x += 8) {
        const U32x8 s = load<U32x8>(src + x), d = load<U32x8>(dst + x);
        const U32x8 a = s >> 24;
        const U16x16 sa = both(a), da = both(255 - a);
        // The source's alpha lane counts as 255 (SDL's a x 255 >> 8).
        const U16x16 rb = ((rbLanes(s) * sa) >> 8) + ((rbLanes(d) * da) >> 8);
        const U16x16 ag = ((U16x16)(((s >> 8) & 0xFFu) | 0x00FF0000u) * sa >> 8) + ((agLanes(d) * da) >> 8);
        const U32x8 mixed = (U32x8)rb | (U32x8)ag << 8;
        const U32x8 clear = (U32x8)(a == 0), opaque = (U32x8)(a == 255);
        store(dst + x, (mixed & ~(clear | opaque)) | (d & clear) | (s & opaque));
    }
#endif
    for (; x < n; ++x) {
        const uint32_t s = src[x], d = dst[x];
        const uint32_t a = s >> 24, ia = 255 - a;
        const uint32_t rb = ((((s & kLanes) * a) >> 8) & kLanes) + ((((d & kLanes) * ia) >> 8) & kLanes);
        const uint32_t ag = ((((d >> 8) & kLanes) * ia) >> 8) & kLanes;
        const uint32_t g = (((s >> 8) & 255) * a) >> 8, al = (a * 255) >> 8;
        const uint32_t mixed = rb + (ag << 8) + (g << 8) + (al << 24);
        dst[x] = a == 0 ? d : a == 255 ? s : mixed;
    }
}

// SDL's blend of a picture without alpha by a surface alpha: each channel
// d + ((s - d) x alpha >> 8), the shift rounding down, opaque. That is
// (d x (256 - alpha) + s x alpha) >> 8, which never goes below zero nor
// over 16 bits: two channels are worked to a word.
VELMOR_COPY_KERNEL void blendOpaqueRow(const uint32_t* VELMOR_RESTRICT src, uint32_t* VELMOR_RESTRICT dst,
                                       uint32_t alpha, int n) {
    const uint32_t ia = 256 - alpha;
    int x = 0;
#if VELMOR_PIXEL_VECTORS
    const U16x16 wd = U16x16{} + uint16_t(ia), ws = U16x16{} + uint16_t(alpha);
    for (; x + 8 <= n; x += 8) {
        const U32x8 s = load<U32x8>(src + x), d = load<U32x8>(dst + x);
        const U16x16 rb = mixLanes(rbLanes(d), rbLanes(s), wd, ws), ag = mixLanes(agLanes(d), agLanes(s), wd, ws);
        store(dst + x, 0xFF000000u | (U32x8)rb | ((U32x8)ag & 0xFFu) << 8);
    }
#endif
    for (; x < n; ++x) {
        const uint32_t s = src[x], d = dst[x];
        const uint32_t rb = (((d & kLanes) * ia + (s & kLanes) * alpha) >> 8) & kLanes;
        const uint32_t ag = ((((d >> 8) & kLanes) * ia + ((s >> 8) & kLanes) * alpha) >> 8) & kLanes;
        dst[x] = 0xFF000000u | rb | (ag << 8);
    }
}

// SDL's general blend: the source's colour and alpha modulated (over 255),
// the colour then premultiplied by the alpha, and c = s + (255 - a) x d /
// 255 for every channel, alpha included. SDL skips the steps whose factor
// is 255, which change nothing (x 255 / 255 is x), so they are not skipped
// here: the loop has no branch and turns into vector code.
VELMOR_COPY_KERNEL void blendModulatedRow(const uint32_t* VELMOR_RESTRICT src, uint32_t* VELMOR_RESTRICT dst,
                                          uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma, bool hasAlpha, int n) {
    const uint32_t opaque = hasAlpha ? 0 : 0xFF000000u;
    int x = 0;
#if VELMOR_PIXEL_VECTORS
    // Every product is of two bytes, and every sum stays a byte: two
    // channels to a word in lanes of 16 bits.
    const U16x16 mrb = (U16x16)(U32x8{} + (mr << 16 | mb)), mag = (U16x16)(U32x8{} + (ma << 16 | mg));
    for (; x + 8 <= n; x += 8) {
        const U32x8 s = load<U32x8>(src + x) | opaque, d = load<U32x8>(dst + x);
        const U16x16 trb = div255Lanes(rbLanes(s) * mrb), tag = div255Lanes(agLanes(s) * mag);
        const U32x8 a = (U32x8)tag >> 16;
        const U16x16 sa = both(a), da = both(255 - a);
        // The colours premultiplied, the alpha kept.
        const U16x16 prb = div255Lanes(trb * sa);
        const U32x8 pag = ((U32x8)div255Lanes(tag * sa) & 0xFFFFu) | ((U32x8)tag & 0xFFFF0000u);
        const U16x16 orb = prb + div255Lanes(rbLanes(d) * da), oag = (U16x16)pag + div255Lanes(agLanes(d) * da);
        store(dst + x, (U32x8)orb | (U32x8)oag << 8);
    }
#endif
    for (; x < n; ++x) {
        const uint32_t s = src[x] | opaque, d = dst[x];
        const uint32_t a = div255((s >> 24) * ma), ia = 255 - a;
        const uint32_t r = div255(div255(((s >> 16) & 255) * mr) * a);
        const uint32_t g = div255(div255(((s >> 8) & 255) * mg) * a);
        const uint32_t b = div255(div255((s & 255) * mb) * a);
        const uint32_t or_ = r + div255(ia * ((d >> 16) & 255)), og = g + div255(ia * ((d >> 8) & 255)),
                       ob = b + div255(ia * (d & 255)), oa = a + div255(ia * (d >> 24));
        dst[x] = (oa << 24) | (or_ << 16) | (og << 8) | ob;
    }
}

// Read as words, RGBA32's bytes are A B G R from the top: red and blue
// swap places.
VELMOR_COPY_KERNEL void rgbaToArgbRow(const uint32_t* VELMOR_RESTRICT src, uint32_t* VELMOR_RESTRICT dst, int n) {
    for (int x = 0; x < n; ++x) {
        const uint32_t v = src[x];
        dst[x] = (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | ((v >> 16) & 0xFFu);
    }
}

// Two channels to a word again: each lane's product stays under 65,536 and
// so does the rounding added to it, so no lane carries into the next.
VELMOR_COPY_KERNEL void fillBlendRow(uint32_t* dst, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int n) {
    const uint32_t ia = 255u - a;
    const uint32_t addRb = (uint32_t(r) * a / 255) << 16 | (uint32_t(b) * a / 255);
    const uint32_t addAg = uint32_t(a) << 16 | (uint32_t(g) * a / 255);
    for (int x = 0; x < n; ++x) {
        const uint32_t d = dst[x];
        uint32_t rb = (d & kLanes) * ia, ag = ((d >> 8) & kLanes) * ia;
        rb = ((rb + 0x00010001u + ((rb >> 8) & kLanes)) >> 8) & kLanes;
        ag = ((ag + 0x00010001u + ((ag >> 8) & kLanes)) >> 8) & kLanes;
        dst[x] = (rb + addRb) | ((ag + addAg) << 8);
    }
}

}  // namespace eng::pixels
