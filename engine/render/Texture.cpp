/*
 * Checks, converts and measures pictures before they become Texture objects, and copies new pixels
 * into streaming ones. decode refuses bad or oversized bytes, then hands the surface to
 * fromSurface, which brings it to RGBA32 so that the constructor's opacity scan can read alpha at
 * a fixed byte. Failures come back as null pointers, with a message only from decode. The
 * constructor draws each serial from one shared counter, and an update raises the version, which
 * is how the back ends notice new pixels.
 */
#include "engine/render/Texture.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

namespace eng {

namespace {
// Atomic, so that textures made on different threads still get different serials; the first is 1.
std::atomic<uint64_t> g_nextSerial{1};

// Each char goes through uint8_t first, since a signed char of 0x80 or more would otherwise spread
// its sign over the higher bytes. The caller makes sure that at + 3 is inside the string. Bytes 00
// 00 02 80 give 640.
uint32_t bigEndian32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

// The size a PNG says it has: its first chunk must be the header.
bool pngSize(const std::string& b, uint32_t& width, uint32_t& height) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes cover the signature (8), the chunk's length (4) and type (4), and the width and
    // height (4 each), so the reads at 16 and 20 stay inside.
    if (b.size() < 24 || b.compare(0, 8, kSignature, 8) != 0 || b.compare(12, 4, "IHDR") != 0) return false;
    width = bigEndian32(b, 16);
    height = bigEndian32(b, 20);
    return true;
}

std::string tooLarge(const std::string& origin, uint64_t w, uint64_t h) {
    return origin + ": the picture is " + std::to_string(w) + "x" + std::to_string(h) + " pixels; at most " +
           std::to_string(Texture::kMaxSide) + " pixels a side can be shown";
}
}  // namespace

void SurfaceDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

Texture::Texture(int width, int height, SurfacePtr pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)), serial_(g_nextSerial++) {
    // Render targets come without a surface and so stay marked as not opaque.
    if (!pixels_) return;
    // RGBA32 keeps alpha in the fourth byte of each pixel.
    opaque_ = true;
    for (int y = 0; y < pixels_->h && opaque_; ++y) {
        const Uint8* row = static_cast<const Uint8*>(pixels_->pixels) + y * pixels_->pitch;
        for (int x = 0; x < pixels_->w; ++x)
            if (row[x * 4 + 3] != 255) {
                opaque_ = false;
                break;
            }
    }
}

Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::fromSurface(SurfacePtr pixels) {
    if (!pixels) return nullptr;
    if (pixels->format->format != SDL_PIXELFORMAT_RGBA32) {
        pixels.reset(SDL_ConvertSurfaceFormat(pixels.get(), SDL_PIXELFORMAT_RGBA32, 0));
        if (!pixels) return nullptr;
    }
    // The size is read before the call below, because moving the pointer into the argument may
    // empty it first.
    const int w = pixels->w, h = pixels->h;
    return std::shared_ptr<Texture>(new Texture(w, h, std::move(pixels)));
}

std::shared_ptr<Texture> Texture::decode(const std::string& bytes, const std::string& origin, std::string& error) {
    if (bytes.empty()) {
        error = origin + ": the picture file is empty";
        return nullptr;
    }
    if (bytes.size() > size_t(INT32_MAX)) {
        error = origin + ": the picture file is too large";
        return nullptr;
    }
    uint32_t w = 0, h = 0;
    // Compared unsigned: a side of 0x80000000 would turn negative as an int and pass.
    if (pngSize(bytes, w, h) && (w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide))) {
        error = tooLarge(origin, w, h);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // The 1 makes IMG_Load_RW close the stream itself, on failure too.
    SurfacePtr surface(rw ? IMG_Load_RW(rw, 1) : nullptr);
    if (!surface) {
        error = origin + ": not a readable picture (" + IMG_GetError() + ")";
        return nullptr;
    }
    // Other formats tell their size only once decoded.
    if (surface->w > kMaxSide || surface->h > kMaxSide) {
        error = tooLarge(origin, uint64_t(surface->w), uint64_t(surface->h));
        return nullptr;
    }
    auto t = fromSurface(std::move(surface));
    if (!t) error = origin + ": the picture cannot be converted to RGBA (" + SDL_GetError() + ")";
    return t;
}

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    return std::shared_ptr<RenderTexture>(new RenderTexture(width, height));
}

std::shared_ptr<StreamTexture> StreamTexture::create(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
    SurfacePtr s = makeSurface(width, height, 0, 0, 0, 255);
    if (!s) return nullptr;
    return std::shared_ptr<StreamTexture>(new StreamTexture(width, height, std::move(s)));
}

bool StreamTexture::update(const uint8_t* rgba, int width, int height, bool opaque) {
    SDL_Surface* s = pixels();
    if (!rgba || !s || width != this->width() || height != this->height()) return false;
    const size_t row = size_t(width) * 4;
    // Row by row, because the surface's pitch may be wider than the tightly packed input rows.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch), rgba + size_t(y) * row, row);
    setOpaque(opaque);
    changed();
    return true;
}

SurfacePtr makeSurface(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (s) SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, r, g, b, a));
    return s;
}

}  // namespace eng
