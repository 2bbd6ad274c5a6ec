#pragma once
// The textures one SDL renderer holds: each picture is uploaded the first
// time it is drawn and kept until the picture itself is gone.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <SDL_pixels.h>
#include <SDL_render.h>

#include "engine/render/Texture.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace eng {

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The device texture for `t`, uploaded on first use (and again when its
    // pixels changed in place). Null when it cannot be made; that is logged
    // once per picture.
    SDL_Texture* get(const Texture& t);
    // An opaque picture in one colour, at least `w` x `h` pixels, to draw
    // flat rectangles as copies. Null when it cannot be made or when
    // kMaxFlat colours are already held.
    SDL_Texture* flat(uint8_t r, uint8_t g, uint8_t b, int w, int h);
    // The part `src` of a still picture scaled to `w` x `h` pixels, for the
    // software renderer, which copies a picture at its own size several times
    // faster than it scales it while copying. Made as the renderer scales (its
    // filter), and kept while it is asked for. Null when it cannot be made,
    // for moving or streamed pictures, or past kMaxScaledPixels in all.
    SDL_Texture* scaled(const Texture& t, const SDL_Rect& src, int w, int h);
    // As scaled, with the colour and alpha `tint` multiplied in, so that it
    // is copied without the modulation that slows the software renderer's
    // blending several times over. Made once the same tint has been asked
    // for kSteadyTint times in a row for that copy: a tint that changes
    // every frame (a fade) keeps modulating the plain copy. Null until then,
    // and whenever scaled would be.
    SDL_Texture* tinted(const Texture& t, const SDL_Rect& src, int w, int h, SDL_Color tint);
    // The part `src` of a still picture mirrored (flip: SDL_RendererFlip's
    // bits), at its own size, for the software renderer, which mirrors a
    // picture every time it draws it so, through a copy of its own. The
    // same pixels SDL would copy; kept while asked for, as scaled ones are.
    // Null when it cannot be made, for moving or streamed pictures, or past
    // kMaxScaledPixels in all.
    SDL_Texture* mirrored(const Texture& t, const SDL_Rect& src, int flip);
    // A turned quad of a still picture (corners `quad` in output pixels, in
    // order around it, a parallelogram) drawn once into a picture of the
    // pixels it covers, with its vertex colour multiplied in, so that the
    // software renderer copies it instead of filling triangles, which costs
    // it many times more. `at` receives where the copy goes. The corners
    // count to a quarter of a pixel from the copy's corner, so a quad that
    // moves by whole pixels keeps its copy. Null when it cannot be made
    // (not a parallelogram, moving or streamed pictures, past
    // kMaxScaledPixels), and for quads under kMinTurnedPixels, which
    // triangles fill about as fast. Kept kTurnedKeep purges after its last use.
    SDL_Texture* turned(const Texture& t, const SDL_Vertex quad[4], SDL_Rect& at);
    static constexpr int kMinTurnedPixels = 1024;
    // Purges a turned copy outlives its last use: an animation that loops
    // (a skeleton at rest) asks for the same poses again a few seconds on.
    static constexpr int kTurnedKeep = 250;
    // Frees the device textures of pictures that no longer exist, and the
    // flat and scaled pictures not asked for since the last purge. Call it
    // between frames: a frame's draws may be kept until its end.
    void purge();

    static constexpr size_t kMaxFlat = 256;
    // The largest side of a flat picture.
    static constexpr int kMaxFlatSide = 1024;
    // The pixels all scaled pictures may hold together (64 MiB).
    static constexpr size_t kMaxScaledPixels = size_t(16) << 20;
    static constexpr int kSteadyTint = 3;

    size_t size() const { return entries_.size(); }
    // Uploads done so far (render targets count when they are made).
    uint64_t uploads() const { return uploads_; }

private:
    struct Entry {
        std::weak_ptr<const Texture> owner;
        SDL_Texture* texture = nullptr;  // null: failed, not tried again
        uint64_t version = 0;
    };
    SDL_Texture* upload(const Texture& t);
    // A device texture with the pixels of `argb` (ARGB8888). With SDL's
    // software renderer it is a streaming one, whose pixels the draw list
    // can read to copy it itself (see DrawList::setPixels).
    SDL_Texture* makeTexture(SDL_Surface* argb);
    // Writes the current pixels of a streaming texture into its device texture.
    bool refresh(const Texture& t, SDL_Texture* tex);

    struct Flat {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool used = true;
    };

    struct Scaled {
        std::weak_ptr<const Texture> owner;
        SDL_Texture* texture = nullptr;
        size_t pixels = 0;
        bool used = true;
        SDL_Texture* tinted = nullptr;  // with tintColour in it
        SDL_Color tintColour{};
        SDL_Color lastTint{};  // the tint asked for last, and how many times in a row
        int tintAsks = 0;
        int idle = 0;  // purges since it was last asked for (turned copies)
    };
    // The part `src` of `t`, scaled to w x h, as ARGB; null when it cannot be made.
    SurfacePtr scaledPixels(const Texture& t, const SDL_Rect& src, int w, int h) const;
    void release(Scaled& c);
    // A device texture of `pixels` (count of them) for `t`, counted in the
    // budget; no texture when it cannot be made.
    Scaled keep(const Texture& t, SDL_Surface* pixels, size_t count);
    // By picture, its version, the part and the size.
    using ScaledKey = std::tuple<uint64_t, uint64_t, int, int, int, int, int, int>;

    // Freed at the next purge: the frame being drawn may still use it.
    void retire(SDL_Texture* t);

    SDL_Renderer* renderer_;
    bool software_ = false;
    std::vector<SDL_Texture*> retired_;
    std::unordered_map<uint64_t, Entry> entries_;
    std::map<ScaledKey, Scaled> scaled_;
    // By picture, its version, the part and the flip (in the last place).
    std::map<ScaledKey, Scaled> mirrored_;
    // By picture, its version, the corners in quarter pixels from the copy's
    // corner, the texture coordinates in 1/65536 and the colour.
    using TurnedKey = std::array<int64_t, 19>;
    std::map<TurnedKey, Scaled> turned_;
    size_t scaledPixels_ = 0;
    std::unordered_map<uint32_t, Flat> flats_;  // by colour, 0xRRGGBB
    uint64_t uploads_ = 0;
};

}  // namespace eng
