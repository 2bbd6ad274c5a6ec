#pragma once
// The textures one SDL renderer holds: each picture is uploaded the first
// time it is drawn and kept until the picture itself is gone.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/Texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The device texture for `t`, uploaded on first use (and again when its
    // pixels changed in place). Null when it cannot be made; that is logged
    // once per picture.
    SDL_Texture* get(const Texture& t);
    // Frees the device textures of pictures that no longer exist.
    void purge();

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
    // Writes the current pixels of a streaming texture into its device texture.
    bool refresh(const Texture& t, SDL_Texture* tex);

    SDL_Renderer* renderer_;
    std::unordered_map<uint64_t, Entry> entries_;
    uint64_t uploads_ = 0;
};

}  // namespace eng
