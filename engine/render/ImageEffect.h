#pragma once
// Image effects: passes over a camera's finished picture, run after the
// camera has drawn (and after its lights) and before the screen passes (the
// interface) go over it, so the interface is never blurred or grained.
//
// An effect is a component on the camera's object; the effects of a camera
// run in the order of its object's components, each changing the picture in
// place. They work on the picture in memory (see ImageBlitter), which every
// renderer can give: the software renderer's own pixels, or, on an
// accelerated one, a copy read back and drawn again. A renderer that can give
// neither turns the effects off, with one log line.
//
// Pixels are SDL's ARGB8888 (0xAARRGGBB in a 32-bit word), rows top first.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class Texture;

// A picture in memory: its own pixels, or a window on someone else's (the
// output's), `stride` pixels from one row to the next.
struct Picture {
    int width = 0, height = 0, stride = 0;
    uint32_t* data = nullptr;
    std::vector<uint32_t> store;

    // Its own pixels, black.
    void allocate(int w, int h);
    // A window on pixels it does not own.
    void view(uint32_t* pixels, int w, int h, int strideInPixels);
    uint32_t* row(int y) { return data + size_t(y) * size_t(stride); }
    const uint32_t* row(int y) const { return data + size_t(y) * size_t(stride); }
    uint32_t at(int x, int y) const { return row(y)[x]; }
};

// One picture a blitter holds for the frame: the camera's picture (the
// source) or a temporary target.
struct ImageTarget {
    int id = -1;
    int width = 0, height = 0;
    explicit operator bool() const { return id >= 0; }
};

// The passes effects are made of. Temporary targets are taken and given
// back within one frame; one not given back is reclaimed at the frame's end
// (with a log line, since it is a fault of the effect).
class ImageBlitter {
public:
    virtual ~ImageBlitter() = default;

    // The camera's picture, which the effects change in place.
    virtual ImageTarget source() = 0;
    // A temporary target of that size (at least one pixel a side).
    virtual ImageTarget acquire(int width, int height) = 0;
    virtual void release(ImageTarget target) = 0;
    // Each pixel of `dst` is the mean of four bilinear samples of `src`,
    // taken where the pixel's centre falls in `src` plus each offset, in
    // texels of `src`; samples past an edge take the edge's pixels.
    virtual void fourTap(ImageTarget src, ImageTarget dst, const std::array<Vec2, 4>& offsets) = 0;
    // dst = `sharp` where the mask is black, `blurred` where it is white,
    // mixed in between; `blurred` and the mask are stretched (bilinear) to
    // dst's size. The mask's value is its grey level times its alpha.
    virtual void blendByMask(ImageTarget blurred, ImageTarget sharp, const Texture& mask, ImageTarget dst) = 0;
    // The pixels of a target, for passes of an effect's own; null when the
    // blitter keeps none (one that only records the passes).
    virtual Picture* pixels(ImageTarget target) = 0;

    // Changes to the source that a blitter may hold back and make in one go
    // over the picture with the passes that follow them, so that the rows
    // are read and written once for all of them while they are in the
    // cache. Whatever is held back is made before the source is next read
    // (a pass from it, its pixels asked for) or the frame ends, in the order
    // given; by default each is made at once.
    //
    // A change of each row on its own: it reads and writes only row `y`.
    using RowChange = std::function<void(uint32_t* row, int y)>;
    // A pass that makes the picture over again, in bands of rows of its
    // own: it calls `done(first, end)` on rows that are final (`first` a
    // multiple of 4, `end` too but at the last row), never reading them
    // again, so that the changes after it can go over them at once.
    using RowsDone = std::function<void(int first, int end)>;
    using RowStream = std::function<void(Picture& picture, const RowsDone& done)>;
    virtual void changeRows(RowChange change);
    virtual void streamRows(RowStream stream);
};

// Bilinear sample of `img` at (x, y) in its pixels (centres at .5), the
// edge's pixels past the edges. Channels as floats 0..255, a r g b.
std::array<float, 4> sampleBilinear(const Picture& img, float x, float y);

// The rows of a small picture stretched along x to a wider one's width
// (bilinear), made as a pass down a band of rows asks for them and kept
// two at a time: such a pass mixes two of them a row, the same two for a
// few rows on end. One for each band (it is not shared between threads).
// Columns: the two texels and the second's weight (0..256) of each pixel;
// at exactly four times the width the fixed shares are used instead.
class StretchedRows {
public:
    StretchedRows(const Picture& small, int width, const int* c0, const int* c1, const uint32_t* cf);
    const uint32_t* row(int r);

private:
    const Picture& small_;
    int width_;
    const int *c0_, *c1_;
    const uint32_t* cf_;
    std::vector<uint32_t> rows_, line_;
    int made_[2] = {-1, -1};
};

// Does the passes on pictures in memory. Targets are kept from frame to frame
// (by size), so a steady effect allocates nothing.
class CpuImageBlitter : public ImageBlitter {
public:
    // Starts a frame on `picture` (not owned; it must outlive the frame).
    void begin(Picture& picture);
    // Ends the frame: any target still held is given back (and logged).
    void end();

    ImageTarget source() override;
    ImageTarget acquire(int width, int height) override;
    void release(ImageTarget target) override;
    void fourTap(ImageTarget src, ImageTarget dst, const std::array<Vec2, 4>& offsets) override;
    void blendByMask(ImageTarget blurred, ImageTarget sharp, const Texture& mask, ImageTarget dst) override;
    Picture* pixels(ImageTarget target) override;
    void changeRows(RowChange change) override;
    void streamRows(RowStream stream) override;

    int heldTargets() const;

private:
    // The pixels of a target, what is held back not made.
    Picture* raw(ImageTarget target);
    // Makes what is held back; with `quarter`, also the mean of each four
    // by four block of the result into it, on the way.
    void flush(Picture* quarter = nullptr);
    RowStream stream_;
    std::vector<RowChange> changes_;

    struct Slot {
        Picture image;
        bool held = false;
    };
    Picture* picture_ = nullptr;
    std::vector<std::unique_ptr<Slot>> slots_;
    // The mask stretched to a size, kept while the mask and the size stay.
    const Texture* maskFor_ = nullptr;
    uint64_t maskSerial_ = 0, maskVersion_ = 0;
    int maskW_ = 0, maskH_ = 0;
    std::vector<uint8_t> mask_;
    // The runs of each row where the mask is not 0 (full: 255 throughout).
    struct MaskRun {
        int first, end;
        bool full;
    };
    std::vector<MaskRun> maskRuns_;
    std::vector<int> maskRowStart_;
    std::vector<int> cx0_, cx1_;
    std::vector<uint32_t> cfx_;
};

// Base of the effects on a camera's object.
class ImageEffect : public Component {
public:
    ~ImageEffect() override;
    // Changes `blitter.source()` in place; called once per frame the camera
    // draws, while the effect is enabled on an active object.
    virtual void renderImage(ImageBlitter& blitter) = 0;
    // Whether renderImage would change the picture this frame. An effect
    // set to nothing (its strengths at 0) says no: the camera then hands
    // out no picture for it, and the frame is drawn as if it were not there.
    virtual bool changesPicture() const { return true; }

    // Enabled effects on active objects, of every world.
    static const std::vector<ImageEffect*>& enabledEffects();

protected:
    void engineEnabled() override;
    void engineDisabled() override;

private:
    bool listed_ = false;
};

}  // namespace eng
