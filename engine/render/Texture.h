#pragma once
// Pictures in memory. A Texture keeps its pixels on our side; each renderer
// back end uploads it once, the first time it draws it (TextureCache), so a
// picture loaded in a headless run costs no device at all.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/FieldTraits.h"

struct SDL_Surface;

namespace eng {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

enum class FilterMode { Point = 0, Bilinear = 1 };

class Texture : public Asset, public std::enable_shared_from_this<Texture> {
public:
    // The largest side a picture or render target may have: what renderers
    // commonly hold, and 256 MiB of pixels at most.
    static constexpr int kMaxSide = 8192;

    ~Texture() override;

    // Takes the pixels, converted to 8-bit RGBA. Null for a null surface or
    // one that cannot be converted.
    static std::shared_ptr<Texture> fromSurface(SurfacePtr pixels);
    // Decodes the bytes of a picture file (PNG, or what SDL_image reads).
    // Null with `error` set (prefixed with `origin`) when they are not one,
    // or when the picture is larger than kMaxSide either way (a PNG is
    // refused from its header, before any pixel is unpacked).
    static std::shared_ptr<Texture> decode(const std::string& bytes, const std::string& origin, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    // RGBA pixels; null for render targets, whose pixels live on the device.
    SDL_Surface* pixels() const { return pixels_.get(); }
    virtual bool isRenderTarget() const { return false; }
    // Every pixel fully opaque: drawn untinted, it needs no blending.
    bool opaque() const { return opaque_; }
    // Unique for the run: keys the back ends' caches.
    uint64_t serial() const { return serial_; }
    // Bumped each time the pixels change in place (StreamTexture): the
    // back ends upload them again.
    uint64_t version() const { return version_; }
    // Its pixels change often: back ends keep a device texture they can
    // write into, not one made once.
    virtual bool isStreaming() const { return false; }

    FilterMode filterMode = FilterMode::Bilinear;

protected:
    Texture(int width, int height, SurfacePtr pixels);
    void changed() { ++version_; }
    void setOpaque(bool o) { opaque_ = o; }

private:
    int width_;
    int height_;
    SurfacePtr pixels_;
    uint64_t serial_;
    uint64_t version_ = 0;
    bool opaque_ = false;
};

// A picture of a fixed size whose pixels are replaced often (the pictures of
// a video): each update copies into the same memory and the back ends
// upload it again at the next draw, into the device texture they keep.
class StreamTexture : public Texture {
public:
    // Null for a size under one pixel or over 8192. Starts black, opaque.
    static std::shared_ptr<StreamTexture> create(int width, int height);
    bool isStreaming() const override { return true; }
    // Copies width() x height() RGBA pixels, rows top to bottom, and says
    // whether they are all opaque. False (and nothing changes) when the size
    // differs or there are no pixels.
    bool update(const uint8_t* rgba, int width, int height, bool opaque = true);

private:
    StreamTexture(int width, int height, SurfacePtr pixels) : Texture(width, height, std::move(pixels)) {}
};

// A texture that cameras draw into (Camera::setTargetTexture) and that
// sprites and meshes can show.
class RenderTexture : public Texture {
public:
    // Null for a size under one pixel or over kMaxSide.
    static std::shared_ptr<RenderTexture> create(int width, int height);
    bool isRenderTarget() const override { return true; }

private:
    RenderTexture(int width, int height) : Texture(width, height, nullptr) {}
};

// A solid-colour RGBA surface (tests and tools build pictures with it).
SurfacePtr makeSurface(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

}  // namespace eng
