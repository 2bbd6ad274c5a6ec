#include "engine/render/PixelKernels.h"

#include "engine/render/PixelVectors.h"

#define VELMOR_PIXEL_KERNEL VELMOR_KERNEL_CLONES

namespace eng::pixels {

// out = a and b mixed by w (0..256), n pixels.
VELMOR_PIXEL_KERNEL void lerpRows(const uint32_t* VELMOR_RESTRICT a, const uint32_t* VELMOR_RESTRICT b, uint32_t w,
                     uint32_t* VELMOR_RESTRICT out, int n) {
    for (int x = 0; x < n; ++x) out[x] = lerp(a[x], b[x], w);
}

// A row four times as wide as `in` (n texels), each pixel a bilinear mix of
// the texels either side of its centre; `in[-1]` and `in[n]` must hold the
// edge texels.
VELMOR_PIXEL_KERNEL void stretch4(const uint32_t* VELMOR_RESTRICT in, uint32_t* VELMOR_RESTRICT out, int n) {
    for (int k = 0; k < n; ++k) {
        const uint32_t l = in[k - 1], c = in[k], r = in[k + 1];
        out[4 * k] = lerp(l, c, 160);
        out[4 * k + 1] = lerp(l, c, 224);
        out[4 * k + 2] = lerp(c, r, 32);
        out[4 * k + 3] = lerp(c, r, 96);
    }
}

// rb/ag (lane sums) += in x w, n pixels.
VELMOR_PIXEL_KERNEL void accumulate(const uint32_t* VELMOR_RESTRICT in, uint32_t w, uint32_t* VELMOR_RESTRICT rb,
                       uint32_t* VELMOR_RESTRICT ag, int n) {
    for (int x = 0; x < n; ++x) {
        rb[x] += (in[x] & kLanes) * w;
        ag[x] += ((in[x] >> 8) & kLanes) * w;
    }
}

// Lane sums of weights adding up to 256, back to pixels.
VELMOR_PIXEL_KERNEL void packSums(const uint32_t* VELMOR_RESTRICT rb, const uint32_t* VELMOR_RESTRICT ag,
                     uint32_t* VELMOR_RESTRICT out, int n) {
    for (int x = 0; x < n; ++x) out[x] = ((rb[x] >> 8) & kLanes) | (ag[x] & ~kLanes);
}

// out[x] = sum of the four rows' pixels at x, as lane sums (each lane up to
// 4 x 255).
VELMOR_PIXEL_KERNEL void sum4(const uint32_t* VELMOR_RESTRICT r0, const uint32_t* VELMOR_RESTRICT r1,
                 const uint32_t* VELMOR_RESTRICT r2, const uint32_t* VELMOR_RESTRICT r3, uint32_t* VELMOR_RESTRICT rb,
                 uint32_t* VELMOR_RESTRICT ag, int n) {
    for (int x = 0; x < n; ++x) {
        rb[x] = (r0[x] & kLanes) + (r1[x] & kLanes) + (r2[x] & kLanes) + (r3[x] & kLanes);
        ag[x] = ((r0[x] >> 8) & kLanes) + ((r1[x] >> 8) & kLanes) + ((r2[x] >> 8) & kLanes) + ((r3[x] >> 8) & kLanes);
    }
}

// Each four columns of lane sums of four rows: the mean of the 16 pixels.
VELMOR_PIXEL_KERNEL void mean4(const uint32_t* VELMOR_RESTRICT rb, const uint32_t* VELMOR_RESTRICT ag,
                  uint32_t* VELMOR_RESTRICT out, int n) {
    for (int x = 0; x < n; ++x) {
        const uint32_t r = rb[4 * x] + rb[4 * x + 1] + rb[4 * x + 2] + rb[4 * x + 3] + 0x00080008u;
        const uint32_t g = ag[4 * x] + ag[4 * x + 1] + ag[4 * x + 2] + ag[4 * x + 3] + 0x00080008u;
        out[x] = ((r >> 4) & kLanes) | (((g >> 4) & kLanes) << 8);
    }
}

// A four-tap filter of fixed offsets (already added to c0..c3) and weights
// adding up to 256, over [first, end).
VELMOR_PIXEL_KERNEL void taps4(const uint32_t* VELMOR_RESTRICT c0, const uint32_t* VELMOR_RESTRICT c1,
                  const uint32_t* VELMOR_RESTRICT c2, const uint32_t* VELMOR_RESTRICT c3, uint32_t w0, uint32_t w1,
                  uint32_t w2, uint32_t w3, uint32_t* VELMOR_RESTRICT out, int first, int end) {
    for (int x = first; x < end; ++x) {
        const uint32_t rb =
            (c0[x] & kLanes) * w0 + (c1[x] & kLanes) * w1 + (c2[x] & kLanes) * w2 + (c3[x] & kLanes) * w3;
        const uint32_t ag = ((c0[x] >> 8) & kLanes) * w0 + ((c1[x] >> 8) & kLanes) * w1 +
                            ((c2[x] >> 8) & kLanes) * w2 + ((c3[x] >> 8) & kLanes) * w3;
        out[x] = ((rb >> 8) & kLanes) | (ag & ~kLanes);
    }
}

// out = out and b mixed by the mask (0..255 a pixel, 255 all of b).
VELMOR_PIXEL_KERNEL void lerpByMask(uint32_t* VELMOR_RESTRICT out, const uint32_t* VELMOR_RESTRICT b,
                       const uint8_t* VELMOR_RESTRICT mask, int first, int end) {
    for (int x = first; x < end; ++x) {
        const uint32_t m = mask[x];
        out[x] = lerp(out[x], b[x], m + (m >> 7));
    }
}

// Each channel times f (0..512, 256 keeps it), clamped at 255; alpha kept.
VELMOR_PIXEL_KERNEL void scaleFlat(const uint32_t* in, uint32_t* out, uint32_t fr, uint32_t fg, uint32_t fb, int n) {
    for (int x = 0; x < n; ++x) {
        const uint32_t v = in[x];
        uint32_t r = (((v >> 16) & 0xFF) * fr) >> 8, g = (((v >> 8) & 0xFF) * fg) >> 8, b = ((v & 0xFF) * fb) >> 8;
        r = r > 255 ? 255 : r;
        g = g > 255 ? 255 : g;
        b = b > 255 ? 255 : b;
        out[x] = (v & 0xFF000000u) | r << 16 | g << 8 | b;
    }
}

// The colour fringes: red from r, green from g, blue from b, opaque.
VELMOR_PIXEL_KERNEL void fringe(const uint32_t* VELMOR_RESTRICT r, const uint32_t* VELMOR_RESTRICT g,
                   const uint32_t* VELMOR_RESTRICT b, uint32_t* VELMOR_RESTRICT out, int first, int end) {
    for (int x = first; x < end; ++x)
        out[x] = 0xFF000000u | (r[x] & 0x00FF0000u) | (g[x] & 0x0000FF00u) | (b[x] & 0x000000FFu);
}

// out mixed towards b by min(wx[x] + wy, 256).
VELMOR_PIXEL_KERNEL void lerpByWeights(uint32_t* VELMOR_RESTRICT out, const uint32_t* VELMOR_RESTRICT b,
                          const int* VELMOR_RESTRICT wx, int wy, int first, int end) {
    for (int x = first; x < end; ++x) {
        const int w = wx[x] + wy;
        out[x] = lerp(out[x], b[x], uint32_t(w < 256 ? w : 256));
    }
}

// Every channel times max(fx[x] + fy, 0) / 256 (at most 256), opaque.
VELMOR_PIXEL_KERNEL void darken(uint32_t* VELMOR_RESTRICT out, const int* VELMOR_RESTRICT fx, int fy, int first, int end) {
    for (int x = first; x < end; ++x) {
        const int f0 = fx[x] + fy;
        const uint32_t f = uint32_t(f0 > 0 ? f0 : 0), p = out[x];
        const uint32_t rb = (((p & kLanes) * f) >> 8) & kLanes;
        const uint32_t g = (((p >> 8) & 0xFF) * f) & 0xFF00;
        out[x] = 0xFF000000u | rb | g;
    }
}

// Film grain: each channel plus noise x the amplitude at the pixel's
// brightness (a0 at black, a0 + a1 at white, in 1/256), clamped.
VELMOR_PIXEL_KERNEL void grain(uint32_t* VELMOR_RESTRICT px, const int16_t* VELMOR_RESTRICT noise, int a0, int a1, int n) {
    for (int x = 0; x < n; ++x) {
        const uint32_t p = px[x];
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        const int lum = (r * 77 + g * 150 + b * 29) >> 8;
        const int amp = a0 + ((a1 * lum) >> 8);
        const int d = (int(noise[x]) * amp) >> 8;
        int rr = r + d, gg = g + d, bb = b + d;
        rr = rr < 0 ? 0 : rr > 255 ? 255 : rr;
        gg = gg < 0 ? 0 : gg > 255 ? 255 : gg;
        bb = bb < 0 ? 0 : bb > 255 ? 255 : bb;
        px[x] = (p & 0xFF000000u) | uint32_t(rr) << 16 | uint32_t(gg) << 8 | uint32_t(bb);
    }
}

VELMOR_PIXEL_KERNEL void aberrate(const uint32_t* VELMOR_RESTRICT r, const uint32_t* VELMOR_RESTRICT g,
                                  const uint32_t* VELMOR_RESTRICT b, const uint32_t* VELMOR_RESTRICT u,
                                  const int* VELMOR_RESTRICT bx, int by, const int* VELMOR_RESTRICT vx, int vy,
                                  uint32_t* VELMOR_RESTRICT out, int first, int end) {
    if (!u) {
        for (int x = first; x < end; ++x) {
            const int f0 = vx[x] + vy;
            const uint32_t f = uint32_t(f0 > 0 ? f0 : 0);
            const uint32_t p = (r[x] & 0x00FF0000u) | (g[x] & 0x0000FF00u) | (b[x] & 0x000000FFu);
            const uint32_t rb = (((p & kLanes) * f) >> 8) & kLanes;
            const uint32_t gg = (((p >> 8) & 0xFF) * f) & 0xFF00;
            out[x] = 0xFF000000u | rb | gg;
        }
        return;
    }
    for (int x = first; x < end; ++x) {
        // The mix and the darkening in one: the two weights share the
        // darkening, and add up to it (at most 256).
        const int w0 = bx[x] + by, f0 = vx[x] + vy;
        const uint32_t w = uint32_t(w0 < 256 ? w0 : 256), f = uint32_t(f0 > 0 ? f0 : 0);
        const uint32_t wu = (w * f) >> 8, wp = f - wu;
        const uint32_t p = (r[x] & 0x00FF0000u) | (g[x] & 0x0000FF00u) | (b[x] & 0x000000FFu), q = u[x];
        const uint32_t rb = (((p & kLanes) * wp + (q & kLanes) * wu) >> 8) & kLanes;
        const uint32_t gg = (((p >> 8) & 0xFF) * wp + ((q >> 8) & 0xFF) * wu) & 0xFF00;
        out[x] = 0xFF000000u | rb | gg;
    }
}

VELMOR_PIXEL_KERNEL void addLight(float* VELMOR_RESTRICT r, float* VELMOR_RESTRICT g, float* VELMOR_RESTRICT b,
                                  const float* VELMOR_RESTRICT f, float cr, float cg, float cb, int n) {
    for (int i = 0; i < n; ++i) {
        r[i] += cr * f[i];
        g[i] += cg * f[i];
        b[i] += cb * f[i];
    }
}

VELMOR_PIXEL_KERNEL void lightFactors(const float* VELMOR_RESTRICT r, const float* VELMOR_RESTRICT g,
                                      const float* VELMOR_RESTRICT b, float gr, float gg, float gb, float most,
                                      uint32_t* VELMOR_RESTRICT rb, uint32_t* VELMOR_RESTRICT ga, int n) {
    for (int i = 0; i < n; ++i) {
        rb[i] = factorLanes(lightFactor(std::min(gb + b[i], most)), lightFactor(std::min(gr + r[i], most)));
        ga[i] = factorLanes(lightFactor(std::min(gg + g[i], most)), 256);
    }
}

// Factor words are worked lane by lane in 32-bit words: a lane is at most
// 512 and the weights add up to 8 (or 4), so no sum carries into the next
// lane, and the mask after the shift drops what the upper lane shifted down.
VELMOR_PIXEL_KERNEL void stretchFactors4(const uint32_t* VELMOR_RESTRICT in, uint32_t* VELMOR_RESTRICT out, int n) {
    constexpr uint32_t kRound = 0x00040004u, kKeep = 0x1FFF1FFFu;
    for (int k = 0; k < n; ++k) {
        const uint32_t l = in[k - 1], c = in[k], r = in[k + 1];
        out[4 * k] = ((3 * l + 5 * c + kRound) >> 3) & kKeep;
        out[4 * k + 1] = ((l + 7 * c + kRound) >> 3) & kKeep;
        out[4 * k + 2] = ((7 * c + r + kRound) >> 3) & kKeep;
        out[4 * k + 3] = ((5 * c + 3 * r + kRound) >> 3) & kKeep;
    }
}

VELMOR_PIXEL_KERNEL void stretchFactors2(const uint32_t* VELMOR_RESTRICT in, uint32_t* VELMOR_RESTRICT out, int n) {
    constexpr uint32_t kRound = 0x00020002u, kKeep = 0x3FFF3FFFu;
    for (int k = 0; k < n; ++k) {
        const uint32_t l = in[k - 1], c = in[k], r = in[k + 1];
        out[2 * k] = ((l + 3 * c + kRound) >> 2) & kKeep;
        out[2 * k + 1] = ((3 * c + r + kRound) >> 2) & kKeep;
    }
}

VELMOR_PIXEL_KERNEL void grainFlat(uint32_t* VELMOR_RESTRICT px, const uint32_t* VELMOR_RESTRICT offsets, int n) {
    // Two channels a lane of 16 bits, each lane plus its offset and 256: a
    // sum in 128..638, whose bit 8 says it is in range (256..511, the
    // channel in its low byte) and whose bit 9 says it is past 255; below
    // 256 neither is set. No multiplications, so every step is one simple
    // vector instruction.
    int x = 0;
#if VELMOR_PIXEL_VECTORS
    // In vectors: each lane plus its offset, less 256, clamped to 0..255 in
    // signed lanes of 16 bits.
    for (; x + 8 <= n; x += 8) {
        const U32x8 p = load<U32x8>(px + x);
        const I16x16 d = (I16x16)load<U32x8>(offsets + x) - 256;
        I16x16 v1 = (I16x16)(p & kLanes) + d, v2 = (I16x16)((p >> 8) & kLanes) + d;
        v1 &= ~(v1 < 0);
        v2 &= ~(v2 < 0);
        v1 = (v1 & (v1 <= 255)) | (255 & (v1 > 255));
        v2 = (v2 & (v2 <= 255)) | (255 & (v2 > 255));
        store(px + x, (p & 0xFF000000u) | (U32x8)v1 | (((U32x8)v2 & 0xFFu) << 8));
    }
#endif
    for (; x < n; ++x) {
        const uint32_t p = px[x], t = offsets[x];
        const uint32_t v1 = (p & kLanes) + t, v2 = ((p >> 8) & kLanes) + t;
        const uint32_t in1 = (v1 >> 8) & 0x00010001u, over1 = (v1 >> 9) & 0x00010001u;
        const uint32_t in2 = (v2 >> 8) & 0x00010001u, over2 = (v2 >> 9) & 0x00010001u;
        const uint32_t c1 = (v1 & ((in1 << 8) - in1)) | ((over1 << 8) - over1);
        const uint32_t c2 = (v2 & ((in2 << 8) - in2)) | ((over2 << 8) - over2);
        px[x] = (p & 0xFF000000u) | c1 | (c2 & 0xFFu) << 8;
    }
}

VELMOR_PIXEL_KERNEL void aberrateMix(const uint32_t* VELMOR_RESTRICT r, const uint32_t* VELMOR_RESTRICT g,
                                     const uint32_t* VELMOR_RESTRICT b, const uint32_t* VELMOR_RESTRICT u0,
                                     const uint32_t* VELMOR_RESTRICT u1, uint32_t fy, const int* VELMOR_RESTRICT bx,
                                     int by, const int* VELMOR_RESTRICT vx, int vy, uint32_t* VELMOR_RESTRICT out,
                                     int first, int end) {
    int x = first;
#if VELMOR_PIXEL_VECTORS
    const U16x16 fyv = U16x16{} + uint16_t(fy), ify = U16x16{} + uint16_t(256 - fy);
    for (; x + 8 <= end; x += 8) {
        I32x8 w0 = load<I32x8>(bx + x) + by, f0 = load<I32x8>(vx + x) + vy;
        w0 = (w0 & (w0 < 256)) | (256 & ~(w0 < 256));
        f0 = f0 & ~(f0 < 0);
        const U32x8 w = (U32x8)w0, f = (U32x8)f0;
        const U32x8 wu = (w * f) >> 8, wp = f - wu;
        const U16x16 wu2 = both(wu), wp2 = both(wp);
        const U32x8 p = (load<U32x8>(r + x) & 0x00FF0000u) | (load<U32x8>(g + x) & 0x0000FF00u) |
                        (load<U32x8>(b + x) & 0x000000FFu);
        const U32x8 a = load<U32x8>(u0 + x), c = load<U32x8>(u1 + x);
        const U16x16 qrb = mixLanes(rbLanes(a), rbLanes(c), ify, fyv), qag = mixLanes(agLanes(a), agLanes(c), ify, fyv);
        const U16x16 orb = mixLanes(rbLanes(p), qrb, wp2, wu2);
        const U16x16 og = agLanes(p) * wp2 + qag * wu2;
        store(out + x, 0xFF000000u | ((U32x8)orb & kLanes) | ((U32x8)og & 0x0000FF00u));
    }
#endif
    for (; x < end; ++x) {
        const int w0 = bx[x] + by, f0 = vx[x] + vy;
        const uint32_t w = uint32_t(w0 < 256 ? w0 : 256), f = uint32_t(f0 > 0 ? f0 : 0);
        const uint32_t wu = (w * f) >> 8, wp = f - wu;
        const uint32_t p = (r[x] & 0x00FF0000u) | (g[x] & 0x0000FF00u) | (b[x] & 0x000000FFu);
        const uint32_t q = lerp(u0[x], u1[x], fy);
        const uint32_t rb = (((p & kLanes) * wp + (q & kLanes) * wu) >> 8) & kLanes;
        const uint32_t gg = (((p >> 8) & 0xFF) * wp + ((q >> 8) & 0xFF) * wu) & 0xFF00;
        out[x] = 0xFF000000u | rb | gg;
    }
}

VELMOR_PIXEL_KERNEL void lerpByMaskMix(uint32_t* VELMOR_RESTRICT out, const uint32_t* VELMOR_RESTRICT b0,
                                       const uint32_t* VELMOR_RESTRICT b1, uint32_t fy,
                                       const uint8_t* VELMOR_RESTRICT mask, int first, int end) {
    int x = first;
#if VELMOR_PIXEL_VECTORS
    const U16x16 fyv = U16x16{} + uint16_t(fy), ify = U16x16{} + uint16_t(256 - fy);
    for (; x + 8 <= end; x += 8) {
        const uint8_t* mk = mask + x;
        const U32x8 m = {mk[0], mk[1], mk[2], mk[3], mk[4], mk[5], mk[6], mk[7]};
        const U32x8 wm = m + (m >> 7);
        const U16x16 wb = both(wm), wa = both(256 - wm);
        const U32x8 a = load<U32x8>(b0 + x), c = load<U32x8>(b1 + x), o = load<U32x8>(out + x);
        const U16x16 qrb = mixLanes(rbLanes(a), rbLanes(c), ify, fyv), qag = mixLanes(agLanes(a), agLanes(c), ify, fyv);
        const U16x16 orb = mixLanes(rbLanes(o), qrb, wa, wb);
        const U16x16 oag = agLanes(o) * wa + qag * wb;
        store(out + x, ((U32x8)orb & kLanes) | ((U32x8)oag & ~kLanes));
    }
#endif
    for (; x < end; ++x) {
        const uint32_t m = mask[x];
        out[x] = lerp(out[x], lerp(b0[x], b1[x], fy), m + (m >> 7));
    }
}

VELMOR_PIXEL_KERNEL void scaleRowsMix(const uint32_t* in, uint32_t* out, const uint32_t* VELMOR_RESTRICT rbA,
                                      const uint32_t* VELMOR_RESTRICT rbB, const uint32_t* VELMOR_RESTRICT gA,
                                      const uint32_t* VELMOR_RESTRICT gB, uint32_t w, int n) {
    const uint32_t wb = w, wa = 8 - w;
    constexpr uint32_t kRound = 0x00040004u, kKeep = 0x1FFF1FFFu;
    int x = 0;
#if VELMOR_PIXEL_VECTORS
    const U16x16 wav = U16x16{} + uint16_t(wa), wbv = U16x16{} + uint16_t(wb);
    for (; x + 8 <= n; x += 8) {
        const U32x8 v = load<U32x8>(in + x);
        const U16x16 frb = (load<U16x16>(rbA + x) * wav + load<U16x16>(rbB + x) * wbv + 4) >> 3;
        const U16x16 fag = (load<U16x16>(gA + x) * wav + load<U16x16>(gB + x) * wbv + 4) >> 3;
        store(out + x, (U32x8)scaleLanes(rbLanes(v), frb) | (U32x8)scaleLanes(agLanes(v), fag) << 8);
    }
#endif
    for (; x < n; ++x) {
        const uint32_t v = in[x];
        const uint32_t frb = ((rbA[x] * wa + rbB[x] * wb + kRound) >> 3) & kKeep;
        const uint32_t fg = (((gA[x] * wa + gB[x] * wb + kRound) >> 3) & kKeep) & 0xFFFF;
        uint32_t r = (((v >> 16) & 0xFF) * (frb >> 16)) >> 8, g = (((v >> 8) & 0xFF) * fg) >> 8,
                 b = ((v & 0xFF) * (frb & 0xFFFF)) >> 8;
        r = r > 255 ? 255 : r;
        g = g > 255 ? 255 : g;
        b = b > 255 ? 255 : b;
        out[x] = (v & 0xFF000000u) | r << 16 | g << 8 | b;
    }
}

}  // namespace eng::pixels
