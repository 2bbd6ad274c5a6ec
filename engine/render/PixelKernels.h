#pragma once
// The inner loops of the passes over pixels in memory (image effects and
// lighting), on ARGB8888 words. Each is a plain loop over arrays that do not
// overlap, with its count in a local, so that the compiler turns it into
// vector code on any target (no intrinsics: CI machines differ); with GCC
// on x86-64 each is built twice, for the baseline and for AVX2, and the
// program picks the one the machine runs when it starts. Two
// channels of a pixel are worked a lane of 16 bits each: a sum of pixels
// with weights adding up to 256 never carries into the next lane.
#include <algorithm>
#include <cstdint>

#if defined(__GNUC__)
#define VELMOR_RESTRICT __restrict__
#else
#define VELMOR_RESTRICT
#endif

namespace eng::pixels {

constexpr uint32_t kLanes = 0x00FF00FF;

inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t w /* 0..256 */) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = ((a & kLanes) * iw + (b & kLanes) * w) >> 8;
    const uint32_t ag = ((a >> 8) & kLanes) * iw + ((b >> 8) & kLanes) * w;
    return (rb & kLanes) | (ag & ~kLanes);
}

// out = a and b mixed by w (0..256), n pixels.
void lerpRows(const uint32_t* VELMOR_RESTRICT a, const uint32_t* VELMOR_RESTRICT b, uint32_t w,
                     uint32_t* VELMOR_RESTRICT out, int n);

// A row four times as wide as `in` (n texels), each pixel a bilinear mix of
// the texels either side of its centre; `in[-1]` and `in[n]` must hold the
// edge texels.
void stretch4(const uint32_t* VELMOR_RESTRICT in, uint32_t* VELMOR_RESTRICT out, int n);

// rb/ag (lane sums) += in x w, n pixels.
void accumulate(const uint32_t* VELMOR_RESTRICT in, uint32_t w, uint32_t* VELMOR_RESTRICT rb,
                       uint32_t* VELMOR_RESTRICT ag, int n);

// Lane sums of weights adding up to 256, back to pixels.
void packSums(const uint32_t* VELMOR_RESTRICT rb, const uint32_t* VELMOR_RESTRICT ag,
                     uint32_t* VELMOR_RESTRICT out, int n);

// out[x] = sum of the four rows' pixels at x, as lane sums (each lane up to
// 4 x 255).
void sum4(const uint32_t* VELMOR_RESTRICT r0, const uint32_t* VELMOR_RESTRICT r1,
                 const uint32_t* VELMOR_RESTRICT r2, const uint32_t* VELMOR_RESTRICT r3, uint32_t* VELMOR_RESTRICT rb,
                 uint32_t* VELMOR_RESTRICT ag, int n);

// Each four columns of lane sums of four rows: the mean of the 16 pixels.
void mean4(const uint32_t* VELMOR_RESTRICT rb, const uint32_t* VELMOR_RESTRICT ag,
                  uint32_t* VELMOR_RESTRICT out, int n);

// A four-tap filter of fixed offsets (already added to c0..c3) and weights
// adding up to 256, over [first, end).
void taps4(const uint32_t* VELMOR_RESTRICT c0, const uint32_t* VELMOR_RESTRICT c1,
                  const uint32_t* VELMOR_RESTRICT c2, const uint32_t* VELMOR_RESTRICT c3, uint32_t w0, uint32_t w1,
                  uint32_t w2, uint32_t w3, uint32_t* VELMOR_RESTRICT out, int first, int end);

// out = out and b mixed by the mask (0..255 a pixel, 255 all of b).
void lerpByMask(uint32_t* VELMOR_RESTRICT out, const uint32_t* VELMOR_RESTRICT b,
                       const uint8_t* VELMOR_RESTRICT mask, int first, int end);

// The light's passes write out[x] from in[x], and may work in place (in ==
// out); other rows may not overlap.
//
// Each channel times f (0..512, 256 keeps it), clamped at 255; alpha kept.
void scaleFlat(const uint32_t* in, uint32_t* out, uint32_t fr, uint32_t fg, uint32_t fb, int n);

// The colour fringes: red from r, green from g, blue from b, opaque.
void fringe(const uint32_t* VELMOR_RESTRICT r, const uint32_t* VELMOR_RESTRICT g,
                   const uint32_t* VELMOR_RESTRICT b, uint32_t* VELMOR_RESTRICT out, int first, int end);

// out mixed towards b by min(wx[x] + wy, 256).
void lerpByWeights(uint32_t* VELMOR_RESTRICT out, const uint32_t* VELMOR_RESTRICT b,
                          const int* VELMOR_RESTRICT wx, int wy, int first, int end);

// Every channel times max(fx[x] + fy, 0) / 256 (at most 256), opaque.
void darken(uint32_t* VELMOR_RESTRICT out, const int* VELMOR_RESTRICT fx, int fy, int first, int end);

// The aberration at once: the fringes (red from r, green from g, blue from
// b), mixed towards the blurred row u by min(bx[x] + by, 256) (no u: none)
// and darkened by max(vx[x] + vy, 0) / 256.
void aberrate(const uint32_t* VELMOR_RESTRICT r, const uint32_t* VELMOR_RESTRICT g, const uint32_t* VELMOR_RESTRICT b,
              const uint32_t* VELMOR_RESTRICT u, const int* VELMOR_RESTRICT bx, int by, const int* VELMOR_RESTRICT vx,
              int vy, uint32_t* VELMOR_RESTRICT out, int first, int end);

// Light factors (0..512 a channel, 256 keeps it) are held two to a word,
// as the channels they scale are: blue and red (b | r << 16), green and
// alpha (g | 256 << 16, alpha kept).
inline uint32_t factorLanes(uint32_t lo, uint32_t hi) { return lo | hi << 16; }
// A light (1 keeps a channel) as a factor: x 256, rounded, within 0..512.
// Without branches, so that the loops using it turn into vector code.
inline uint32_t lightFactor(float light) {
    const float f = light * 256.0f + 0.5f;
    return uint32_t(int(std::min(std::max(f, 0.0f), 512.0f)));
}

// r/g/b += the shape f times the colour (cr, cg, cb), n texels.
void addLight(float* VELMOR_RESTRICT r, float* VELMOR_RESTRICT g, float* VELMOR_RESTRICT b,
              const float* VELMOR_RESTRICT f, float cr, float cg, float cb, int n);
// Sums of light (each channel the global light gr/gg/gb plus r/g/b, at most
// `most`) to factor words: the light x 256, rounded, within 0..512.
void lightFactors(const float* VELMOR_RESTRICT r, const float* VELMOR_RESTRICT g, const float* VELMOR_RESTRICT b,
                  float gr, float gg, float gb, float most, uint32_t* VELMOR_RESTRICT rb, uint32_t* VELMOR_RESTRICT ga,
                  int n);

// A row of factor words four times as wide as `in` (n texels; in[-1] and
// in[n] must be readable), each pixel at its fixed share of the texels
// either side of its centre.
void stretchFactors4(const uint32_t* VELMOR_RESTRICT in, uint32_t* VELMOR_RESTRICT out, int n);
// The same, twice as wide.
void stretchFactors2(const uint32_t* VELMOR_RESTRICT in, uint32_t* VELMOR_RESTRICT out, int n);

// Film grain: each channel plus noise x the amplitude at the pixel's
// brightness (a0 at black, a0 + a1 at white, in 1/256), clamped.
void grain(uint32_t* VELMOR_RESTRICT px, const int16_t* VELMOR_RESTRICT noise, int a0, int a1, int n);

// Film grain of one amplitude for every brightness, from a tile of offsets
// made for that amplitude: each colour channel plus d, clamped to 0..255,
// where the offset's word is (d + 256) x 0x00010001 (|d| at most 128);
// alpha is kept.
void grainFlat(uint32_t* VELMOR_RESTRICT px, const uint32_t* VELMOR_RESTRICT offsets, int n);

// aberrate, the blurred row mixed on the way from two rows of full width
// (u0 and u1, the second's share fy in 1/256).
void aberrateMix(const uint32_t* VELMOR_RESTRICT r, const uint32_t* VELMOR_RESTRICT g,
                 const uint32_t* VELMOR_RESTRICT b, const uint32_t* VELMOR_RESTRICT u0,
                 const uint32_t* VELMOR_RESTRICT u1, uint32_t fy, const int* VELMOR_RESTRICT bx, int by,
                 const int* VELMOR_RESTRICT vx, int vy, uint32_t* VELMOR_RESTRICT out, int first, int end);

// lerpByMask towards the mix of two rows (b1's share fy in 1/256).
void lerpByMaskMix(uint32_t* VELMOR_RESTRICT out, const uint32_t* VELMOR_RESTRICT b0,
                   const uint32_t* VELMOR_RESTRICT b1, uint32_t fy, const uint8_t* VELMOR_RESTRICT mask, int first,
                   int end);

// Each channel times its factor (as scaleFlat), the factors mixed on the
// way from two rows of factor words (rbA/rbB for blue and red, gA/gB for
// green and alpha): (a x (8 - w) + b x w + 4) / 8, w in eighths.
void scaleRowsMix(const uint32_t* in, uint32_t* out, const uint32_t* VELMOR_RESTRICT rbA,
                  const uint32_t* VELMOR_RESTRICT rbB, const uint32_t* VELMOR_RESTRICT gA,
                  const uint32_t* VELMOR_RESTRICT gB, uint32_t w, int n);

}  // namespace eng::pixels
