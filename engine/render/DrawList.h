#pragma once
// Every draw call a frame makes on the output goes through here. With SDL's
// software renderer most of a frame's time is spent filling pixels that
// came out the same in the frame before (a still room behind a ghost), and
// its output keeps its pixels from frame to frame. So the calls are kept,
// each with the state that drew it (clip, colours, blend modes), and at the
// end of the frame compared, tile by tile, with the last frame's: only the
// tiles where something appeared, went, changed or moved in the order are
// drawn again, with each call clipped to them. The pixels are the same as a
// whole redraw's:
//   - a call whose pixels may depend on its clip (a scaled, turned or
//     mirrored copy, triangles) is never clipped to a tile: once it touches
//     one that is drawn again, every tile it covers is, and it is drawn
//     whole;
//   - a picture whose pixels the list cannot follow (one without a stamp:
//     render targets, a light map) counts as changed every frame;
//   - a draw into another target than the output, a new size or invalidate()
//     draws the frame whole, and so does a frame that does not begin with a
//     call that writes every pixel (a clear, an opaque full-screen copy):
//     its pixels would depend on the frame before.
// Calls before the last one that writes every pixel cannot show, and are
// not drawn at all (the clear under a room's opaque background).
// A fade or the light changes every pixel it covers at each step, while the
// room under it changes only here and there: the list keeps the picture as
// it was under such a pass, and puts back the tiles where only the pass and
// what follows it changed, instead of drawing the room there again.
// Without recording (another renderer, or turned off) calls go straight to
// SDL. Given the output's pixels (setPixels), the list draws the copies it
// can itself, at their own size from a picture whose pixels it can read (a
// streaming one), with the pixels SDL's blitter would give, several times
// faster.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <SDL_blendmode.h>
#include <SDL_rect.h>
#include <SDL_render.h>
#include <SDL_surface.h>

namespace eng {

// A pass of the caller's over the output's pixels in memory (the software
// renderer's own surface), recorded in the list as a draw call is. Its
// pixels must depend only on their place and on the pixels below them (it
// is then exact on any part of the output), and tileKey() must tell when
// they would differ from the last frame's: equal keys for a tile, equal
// pixels there.
class PixelPass {
public:
    virtual ~PixelPass() = default;
    // What the pass does to the pixels of `tile` (output pixels).
    virtual uint64_t tileKey(const SDL_Rect& tile) const = 0;
    // Changes the pixels of `areas` (`count` of them, apart, each within
    // the rectangle it was recorded with), in one go. With `from`, the
    // pixels it works on are those of `from` at the same places (a picture
    // laid out as the output, `fromStride` pixels a row), as if they were
    // copied in first.
    virtual void run(const SDL_Rect* areas, size_t count, const uint32_t* from, int fromStride) = 0;
};

class DrawList {
public:
    explicit DrawList(SDL_Renderer* renderer) : sdl_(renderer) {}

    // Side of the tiles compared, in pixels.
    static constexpr int kTile = 32;

    // Gives `texture` a new stamp: its pixels are new (made or written).
    // Pictures the list draws without a stamp count as changed every frame.
    static void stamp(SDL_Texture* texture);

    // The software renderer's own pixels (ARGB8888), where the list may
    // draw copies itself; null: every call goes to SDL. The surface must
    // outlive the list's use of it.
    void setPixels(SDL_Surface* surface) { pixels_ = surface; }

    // Starts a frame on an output of `width` x `height` pixels; it is
    // recorded when `record` (SDL's software renderer, whose output keeps
    // its pixels), else drawn at once.
    void begin(int width, int height, bool record);
    // Draws what the frame recorded.
    void finish();
    // The next frame is drawn whole (the output lost its pixels).
    void invalidate() { valid_ = false; }
    // Draws what was recorded so far, then the rest of the frame at once,
    // and the next frame whole: for a frame that draws into other targets.
    void stopRecording();
    bool recording() const { return recording_; }

    // As SDL's calls of the same names, with the renderer's and the
    // texture's state at the time of the call.
    int copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst);
    int copyF(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst);
    int copyExF(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst, double angle,
                const SDL_FPoint* center, SDL_RendererFlip flip);
    int geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                 int indexCount);
    int fillRect(const SDL_Rect* rect);
    // Runs `pass` over `rect` (and the renderer's clip), in its place among
    // the calls; it is not owned and must last until finish().
    int pixels(PixelPass* pass, const SDL_Rect& rect);
    int fillRectF(const SDL_FRect* rect);
    int clear();

    // What the last finished frame drew: the tiles drawn again and all the
    // tiles (equal when it was drawn whole).
    int dirtyTiles() const { return lastDirty_; }
    int tileCount() const { return cols_ * rows_; }
    bool lastWhole() const { return lastWhole_; }
    // Of those, the tiles put back from the picture kept under a fade or a
    // light (see findSplit).
    int keptTiles() const { return lastKept_; }

private:
    enum class Kind : uint8_t { Copy, CopyEx, Geometry, Fill, Clear, Pixels };
    struct Cmd {
        Kind kind;
        bool exact;    // clipping it to a tile leaves its pixels as they were
        bool hasSrc, hasClip, hasCenter;
        SDL_Texture* texture;
        SDL_BlendMode blend;  // the texture's, or the renderer's for fills
        Uint8 r, g, b, a;     // the texture's modulation, or the fill colour
        SDL_Rect src;
        SDL_FRect dst;
        double angle;
        SDL_FPoint center;
        SDL_RendererFlip flip;
        SDL_Rect clip;
        int firstVertex, vertexCount, firstIndex, indexCount;
        SDL_Rect bounds;  // output pixels it may touch (empty: none)
        PixelPass* pass;
        uint64_t hash;
    };
    // Takes the state common to every call; false when the call is to go
    // straight to SDL.
    bool start(Cmd& c, Kind kind, SDL_Texture* texture);
    void push(Cmd& c);
    // Draws one call the list does not draw itself (see plan), clipped to
    // `area` (null: its own clip alone).
    int run(const Cmd& c, const SDL_Rect* area);
    // A call the list draws itself on pixels_, as SDL would: a copy at its
    // own size, or a fill in the blend mode "blend".
    struct Direct {
        enum Op : uint8_t { Copy, CopyOpaque, Blend, BlendOpaque, Modulated, FillBlend } op;
        bool hasAlpha;
        Uint8 r, g, b, a;
        const uint8_t* texels;
        int pitch;
        SDL_Rect rect;  // output pixels it writes, unclipped
        int sx, sy;     // the texel at rect's corner
        SDL_Rect clip;  // its own clip, within the output
    };
    // What `c` does, worked out once; false when the list cannot draw it
    // (another format or blend mode, a picture it cannot read), and SDL is
    // to. Reads nothing of the output: the drawing may be shared out.
    bool plan(const Cmd& c, Direct& d) const;
    // Draws `d` within `area` (null: all of it); safe on pixel threads, for
    // areas that do not overlap.
    void draw(const Direct& d, const SDL_Rect* area) const;
    // Draws the calls planned so far over `rects`, and forgets them.
    void drawPlanned(const std::vector<SDL_Rect>& rects);
    // Calls [from, to), each whole.
    void replayWhole(size_t from = 0, size_t to = SIZE_MAX);
    // The output's pixels can be read and written here (see setPixels).
    bool directPixels() const;
    // The call that the picture under it is kept for (see keepUnder), or
    // cmds_.size() for none.
    size_t findSplit(size_t from) const;
    // Adds to `mask` every tile of each call of [first, last) that cannot
    // be clipped and has a tile in it, until `count` plus the tiles added
    // passes `limit`; returns the tiles added.
    int grow(size_t first, size_t last, std::vector<uint8_t>& mask, int count, int limit);
    // The tiles of `mask` as rectangles of output pixels: runs along each
    // row, stacked where the runs of following rows match.
    void rectsOf(const std::vector<uint8_t>& mask, std::vector<SDL_Rect>& out) const;
    // Draws calls [first, last) over the tiles of `mask` (`rects`): each
    // one clipped to each rectangle, or whole when it cannot be clipped.
    void replayOver(size_t first, size_t last, const std::vector<uint8_t>& mask, const std::vector<SDL_Rect>& rects);
    // Runs the pixel pass `c` over its part of each of `rects`, on the
    // pixels of the kept picture with `fromKept`.
    void runPass(const Cmd& c, const std::vector<SDL_Rect>& rects, bool fromKept);
    // Copies `rects` of the output into the kept picture, or back.
    void copyRects(const std::vector<SDL_Rect>& rects, bool toKept);
    // Whether the picture under the split is kept this frame.
    bool keepUnder(bool whole);
    // Draws the frame's dirty tiles from the kept picture under `split`;
    // returns the tiles drawn.
    int drawOverKept(size_t from, size_t split);
    // It writes every pixel of the output, whatever was there.
    bool coversOutput(const Cmd& c) const;
    void restoreTextures();

    SDL_Renderer* sdl_;
    SDL_Surface* pixels_ = nullptr;
    bool recording_ = false;
    bool valid_ = false;  // the output holds the last frame recorded
    int width_ = 0, height_ = 0, cols_ = 0, rows_ = 0;
    uint64_t frame_ = 0;
    std::vector<Cmd> cmds_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<uint64_t> tiles_, lastTiles_;
    std::vector<uint8_t> dirty_;
    std::vector<SDL_Rect> rects_, parts_, bands_, whole_;
    std::vector<Direct> planned_;
    // Rows of the bands the planned calls are shared out by.
    static constexpr int kBandRows = 32;
    // The least work (pixels times calls, up to four) shared out.
    static constexpr size_t kThreadedWork = size_t(1) << 19;
    // The pixels under the frame's split, the last pass over a large part
    // of the output that works on the pixels under it (a fade, the light):
    // when only what lies over it changes, the tiles are put back from them
    // and only the pass and what follows are drawn again. Kept while that
    // pays (keepFor_ frames after it last did); per tile, the value its
    // kept pixels had (keptKeys_, 0: none), and the frame's and the last
    // frame's values under the split.
    std::vector<uint32_t> under_;
    std::vector<uint64_t> keptKeys_, underTiles_, lastUnderTiles_;
    std::vector<uint8_t> below_, restore_;
    int keepFor_ = 0;
    struct TextureState {
        SDL_Texture* texture;
        SDL_BlendMode blend;
        Uint8 r, g, b, a;
    };
    std::vector<TextureState> textures_;
    int lastDirty_ = 0, lastKept_ = 0;
    bool lastWhole_ = true;
};

}  // namespace eng
