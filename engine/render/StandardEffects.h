#pragma once
// The engine's standard image effects (see ImageEffect.h), configured in
// scenes and templates on the camera's object:
//   AberrationEffect  a vignette that darkens towards the corners, colour
//                     fringes that grow towards the edges (red pushed out,
//                     blue pulled in) and a blur of the edges;
//   GrainEffect       film grain, a fresh pattern every frame.
// Each costs nothing while its strengths are 0.
#include <cstdint>
#include <vector>

#include "engine/render/ImageEffect.h"

namespace eng {

class AberrationEffect : public ImageEffect {
public:
    // Darkening at the corners, 0 (none) to 1 (black).
    float intensity = 0.3f;
    // Colour fringes, in pixels at the edges: chromatic ones grow steadily
    // from the centre, axial ones with the square of the distance.
    float chromaticAberration = 1;
    float axialAberration = 0;
    // How much of the blurred picture the corners take (0 to 1), and how
    // far the blur reaches (texels of the quarter-size copy; 0: no blur).
    float blur = 0;
    float blurDistance = 0;

    void renderImage(ImageBlitter& blitter) override;
    bool changesPicture() const override;

private:
    void buildTables(int w, int h, int softW, int softH);
    // The fringes, blur and darkening over the picture (sh: the blurred
    // copy's rows, 0 without one), handing on the rows as they are done.
    void fringeRows(Picture& pic, int sh, bool blurOn, int bands, const ImageBlitter::RowsDone& done);
    // The bands of rows the fringes are made in, and where each starts:
    // at multiples of 4 rows, so that the rows handed on as done come in
    // whole fours (see ImageBlitter::RowsDone).
    int bandCount(int h) const;
    static int bandStart(int k, int bands, int h) { return k >= bands ? h : int(int64_t(h / 4) * k / bands) * 4; }
    // Where each row goes among the end rows (-1: not one of them).
    void prepareEnds(int w, int h, int bands);

    // Tables for a size and strengths (see renderImage).
    int tableW_ = 0, tableH_ = 0;
    float tableKey_[6] = {};
    struct Span {
        int first, end, dr, db;
        bool still;
        // Where the kernels may go on to, when every run is made and when
        // the still ones are left.
        int endAll, endStill;
    };
    std::vector<Span> spans_;
    std::vector<int> rowR_, rowB_;
    std::vector<int> vigX_, vigY_, blurX_, blurY_;
    bool blurredCols_ = false;
    std::vector<int> bx0_, bx1_;
    std::vector<uint32_t> bfx_;
    // The most rows a fringe reaches up or down.
    int maxShift_ = 0;
    // The blurred copy; the rows at the ends of each band of the frame's
    // pass, as they were.
    Picture soft_;
    std::vector<uint32_t> ends_;
    std::vector<int> endHead_, endTail_;
    // Whether this frame's end rows were copied by the down-sampling.
    bool endsCopied_ = false;
};

class GrainEffect : public ImageEffect {
public:
    // The grain's strength is intensityMultiplier x generalIntensity, times
    // blackIntensity on black going to whiteIntensity on white.
    float intensityMultiplier = 0.25f;
    float generalIntensity = 0.5f;
    float blackIntensity = 1;
    float whiteIntensity = 1;

    void renderImage(ImageBlitter& blitter) override;
    bool changesPicture() const override { return intensityMultiplier * generalIntensity > 0; }

private:
    std::vector<int16_t> tile_;  // kTile rows of 2 x kTile
    // The tile's offsets at one amplitude, as pixels::grainFlat takes them
    // (made again when the amplitude changes).
    std::vector<uint32_t> flat_;
    int flatAmplitude_ = -1;
    uint32_t frame_ = 0;
};

}  // namespace eng
