#pragma once
// Vectors of eight pixels and their helpers, shared by the kernels of
// PixelKernels.cpp and CopyKernels.cpp (a private header of theirs).
#include <cstdint>

#include "engine/render/PixelKernels.h"

// Each kernel is built twice with GCC on x86-64, for the baseline and for
// AVX2, and the program picks the one the machine runs when it starts. Not
// under the thread sanitizer, which cannot run the resolver that picks.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__SANITIZE_THREAD__)
#define VELMOR_KERNEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELMOR_KERNEL_CLONES
#endif

namespace eng::pixels {

// The kernels that mix by weights work eight pixels at a time in vectors of
// the compiler's own (not intrinsics: they are built for any target), so
// that the channels are multiplied in lanes of 16 bits: the compiler cannot
// tell that the products fit, and would multiply in lanes of 32, at twice
// the cost. Each gives exactly what its plain loop (kept for the last few
// pixels of a row) gives.
#if defined(__GNUC__)
#define VELMOR_PIXEL_VECTORS 1
using U32x8 = uint32_t __attribute__((vector_size(32)));
using I32x8 = int32_t __attribute__((vector_size(32)));
using U16x16 = uint16_t __attribute__((vector_size(32)));
using I16x16 = int16_t __attribute__((vector_size(32)));

// The helpers are inlined into each build of a kernel, so that the vectors
// never cross a call (whose passing of them differs from one build to the
// other).
#pragma GCC diagnostic ignored "-Wpsabi"
#define VELMOR_VECTOR_INLINE [[gnu::always_inline]] inline
namespace {
template <typename V, typename T>
VELMOR_VECTOR_INLINE V load(const T* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
template <typename V, typename T>
VELMOR_VECTOR_INLINE void store(T* p, V v) {
    __builtin_memcpy(p, &v, sizeof v);
}
// A weight of each pixel (0..256) in both its lanes of 16 bits.
VELMOR_VECTOR_INLINE U16x16 both(U32x8 w) { return (U16x16)(w | (w << 16)); }
VELMOR_VECTOR_INLINE U16x16 rbLanes(U32x8 p) { return (U16x16)(p & kLanes); }
VELMOR_VECTOR_INLINE U16x16 agLanes(U32x8 p) { return (U16x16)((p >> 8) & kLanes); }
// lerp's two halves, each lane the mixed channel (0..255).
VELMOR_VECTOR_INLINE U16x16 mixLanes(U16x16 a, U16x16 b, U16x16 wa, U16x16 wb) { return (a * wa + b * wb) >> 8; }
// x / 255 rounded down, for x up to 255 x 255 (as div255 in CopyKernels).
VELMOR_VECTOR_INLINE U16x16 div255Lanes(U16x16 x) { return (x + 1 + (x >> 8)) >> 8; }
// Each channel c times its factor f (0..512) / 256, clamped at 255. In lanes
// of 16 bits c x f does not fit: with f = 2h + o, c x f / 256 rounded down is
// (c x h + (c x o) / 2) / 128 rounded down, and c x h + c / 2 does fit.
VELMOR_VECTOR_INLINE U16x16 scaleLanes(U16x16 c, U16x16 f) {
    const U16x16 odd = U16x16{} - (f & 1);
    const U16x16 v = (c * (f >> 1) + ((c & odd) >> 1)) >> 7;
    const U16x16 over = (U16x16)(v > 255);
    return (v & ~over) | (over & 255);
}
}  // namespace
#endif

}  // namespace eng::pixels
