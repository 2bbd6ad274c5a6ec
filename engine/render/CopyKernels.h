#pragma once
// The inner loops of picture copies onto the software renderer's own pixels
// (ARGB8888), one row at a time. Each gives, bit for bit, what SDL's own
// blitter gives for the same copy, so that a frame drawn partly by these
// and partly by SDL is the frame SDL alone draws; they are several times
// faster, since they are plain loops the compiler turns into vector code
// (built twice, for the baseline and AVX2, as PixelKernels are) and write
// through the cache. `src` pixels are ARGB8888 unless said otherwise.
#include <cstdint>

#include "engine/render/PixelKernels.h"

namespace eng::pixels {

// Blend mode none, no modulation: the source as it is.
void copyRow(const uint32_t* VELMOR_RESTRICT src, uint32_t* VELMOR_RESTRICT dst, int n);
// The same from a picture without alpha (RGB888): opaque.
void copyOpaqueRow(const uint32_t* VELMOR_RESTRICT src, uint32_t* VELMOR_RESTRICT dst, int n);
// Blended by each pixel's alpha, no modulation.
void blendRow(const uint32_t* VELMOR_RESTRICT src, uint32_t* VELMOR_RESTRICT dst, int n);
// A picture without alpha (RGB888) blended by `alpha` (0..255), colours
// not modulated.
void blendOpaqueRow(const uint32_t* VELMOR_RESTRICT src, uint32_t* VELMOR_RESTRICT dst, uint32_t alpha, int n);
// Blended with its colour times (r, g, b) / 255 and its alpha times a /
// 255; `hasAlpha` false for a picture without alpha (RGB888). A factor of
// 255 for all three colours leaves them as they are.
void blendModulatedRow(const uint32_t* VELMOR_RESTRICT src, uint32_t* VELMOR_RESTRICT dst, uint32_t r, uint32_t g,
                       uint32_t b, uint32_t a, bool hasAlpha, int n);
// RGBA32 (bytes R, G, B, A) made ARGB8888, as SDL converts them.
void rgbaToArgbRow(const uint32_t* VELMOR_RESTRICT src, uint32_t* VELMOR_RESTRICT dst, int n);
// SDL's fill in the blend mode "blend" with the colour (r, g, b, a): each
// colour channel d x (255 - a) / 255 + c x a / 255, the alpha channel
// d x (255 - a) / 255 + a, every division rounding down.
void fillBlendRow(uint32_t* dst, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int n);

}  // namespace eng::pixels
