#pragma once
// The light over a camera's picture (see Light2D.h), worked out once a
// frame at a quarter of the picture's size, a texel every 4 by 4 pixels, and
// stretched back bilinearly where it lights the picture: light is smooth,
// so the quarter looks the same, and only the texels a point light reaches
// are worked out light by light. A point light only a few pixels across
// would lose its peak: while one shows, the texels are 2 or 1 pixel(s).
//
// The light is kept as factors per channel in 1/256 (256 keeps a pixel as it
// is, 512 doubles it: the most a light brightens).
#include <cstdint>
#include <vector>

#include <SDL_rect.h>

#include "engine/core/Math.h"

namespace eng {

class LightMap {
public:
    // Pixels a texel (on each side) of this frame's map: 4, 2 or 1.
    int cell() const { return cell_; }
    static constexpr uint16_t kOne = 256, kMost = 512;

    // A point light as the picture sees it: its centre and reach in output
    // pixels (SDL's orientation) and its colour times its intensity.
    struct Spot {
        float x, y, rx, ry;
        Vec3 colour;
    };

    // The light over `clip` (output pixels): `global` everywhere, plus the
    // spots.
    void build(const SDL_Rect& clip, Vec3 global, const std::vector<Spot>& spots);

    // No spot: the global light alone, and it leaves the picture as it is.
    bool plain() const { return spots_.empty() && globalF_[0] == kOne && globalF_[1] == kOne && globalF_[2] == kOne; }
    const SDL_Rect& clip() const { return clip_; }

    // Multiplies the pixels of `area` (within the clip) by the light there;
    // `pixels` is the output's first pixel, `stride` pixels a row.
    void light(uint32_t* pixels, int stride, const SDL_Rect& area) const;
    // The same over `count` areas that do not overlap, in one pass; with
    // `from`, the pixels lit are those of `from` (a picture laid out as the
    // output, `fromStride` pixels a row), as if copied in first.
    void light(uint32_t* pixels, int stride, const SDL_Rect* areas, size_t count, const uint32_t* from,
               int fromStride) const;
    // What the light does to `tile`: equal keys, equal light.
    uint64_t tileKey(const SDL_Rect& tile) const;

    // The map's texels (width() x height() of them, the first at the clip's
    // corner) as ARGB8888 pixels holding half the light, for renderers that
    // draw it as a picture stretched over the clip (then doubled).
    void halfLightPixels(std::vector<uint32_t>& out) const;
    int width() const { return cols_ - 2; }
    int height() const { return rows_ - 2; }

private:
    // Texels (stored indices) [i0, i1) x [j0, j1).
    struct Box {
        int i0, i1, j0, j1;
    };
    // Works out the texels of `box` from every spot reaching them.
    void sum(const Box& box);

    bool built_ = false;
    Vec3 global_;
    SDL_Rect clip_{};
    int cell_ = 4;
    int cols_ = 0, rows_ = 0;
    uint16_t globalF_[3] = {kOne, kOne, kOne};
    std::vector<Spot> spots_;
    // The spots' reach, in whole output pixels, with the stretch's margin.
    std::vector<SDL_Rect> reach_;
    SDL_Rect lit_{};  // all of them
    // Each spot's texels, and its falloff over them (row by row).
    std::vector<Box> boxes_;
    std::vector<std::vector<float>> shapes_;
    std::vector<size_t> changed_;
    // The texels' factors, two planes of words (pixels::factorLanes): blue
    // and red, then green. Stored texels have a border of one: index i
    // holds texel i - 1.
    std::vector<uint32_t> planes_;
    std::vector<float> sum_;
    // Texel rows stretched to the clip's width, per plane (rows_ of each),
    // made as the lit areas first need them; per row, the texels [lo, hi)
    // whose stretch no longer holds.
    struct Span {
        int lo, hi;
    };
    mutable std::vector<uint32_t> wide_;
    mutable std::vector<Span> stale_;
    mutable std::vector<int> missing_;
    // The rows of pixels of a call to light.
    struct RowJob {
        int x, y, w;
        enum Kind : int { Lit, Flat, Copy } kind;
    };
    mutable std::vector<RowJob> jobs_;
};

}  // namespace eng
