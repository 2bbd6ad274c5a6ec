#include "engine/audio/AudioStream.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cmath>
#include <cstring>

#include "engine/assets/Assets.h"

namespace eng {

namespace {

struct Registration {
    Registration() {
        Assets::registerFileType(typeid(StreamedAudioClip), {".wav", ".mp3", ".ogg"},
                                 [](const std::string& file, const std::string& origin, std::string& err) -> std::shared_ptr<Asset> {
                                     return openStreamedClip(file, origin, err);
                                 });
    }
} g_registration;

uint32_t le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct RwCloser {
    void operator()(SDL_RWops* rw) const {
        if (rw) SDL_RWclose(rw);
    }
};
using Reader = std::unique_ptr<SDL_RWops, RwCloser>;

// A WAV file's "data" chunk must fit in the file: SDL_mixer would believe
// the header and the track would seem to go on past its end. Other RIFF
// faults are left to SDL_mixer. Empty when the header is sound.
std::string checkWavHeader(SDL_RWops* rw, int64_t size) {
    unsigned char head[12];
    if (SDL_RWread(rw, head, 1, sizeof head) != sizeof head || std::memcmp(head, "RIFF", 4) ||
        std::memcmp(head + 8, "WAVE", 4))
        return {};  // not RIFF: SDL_mixer decides what it is
    int64_t at = 12;
    // Bounded: every step moves forward by at least the chunk header.
    while (at + 8 <= size) {
        unsigned char chunk[8];
        if (SDL_RWseek(rw, at, RW_SEEK_SET) < 0 || SDL_RWread(rw, chunk, 1, sizeof chunk) != sizeof chunk) break;
        const int64_t length = le32(chunk + 4);
        const int64_t body = at + 8;
        if (!std::memcmp(chunk, "data", 4)) {
            if (length > size - body)
                return "its header claims " + std::to_string(length) + " bytes of sound but the file holds " +
                       std::to_string(size - body);
            return {};
        }
        at = body + length + (length & 1);
    }
    return "it has no sound data";
}

}  // namespace

SDL_RWops* StreamedAudioClip::openReader() const { return SDL_RWFromFile(file.c_str(), "rb"); }

std::shared_ptr<StreamedAudioClip> openStreamedClip(const std::string& file, const std::string& origin,
                                                    std::string& error) {
    std::string why;
    if (!detail::openMixer(false, why)) {
        error = origin + ": " + why;
        return nullptr;
    }
    Reader rw(SDL_RWFromFile(file.c_str(), "rb"));
    if (!rw) {
        error = origin + ": cannot open " + file + " (" + SDL_GetError() + ")";
        return nullptr;
    }
    const int64_t size = SDL_RWsize(rw.get());
    if (size <= 0) {
        error = origin + ": empty sound file";
        return nullptr;
    }
    if (std::string bad = checkWavHeader(rw.get(), size); !bad.empty()) {
        error = origin + ": not a sound that can be streamed: " + bad;
        return nullptr;
    }
    if (SDL_RWseek(rw.get(), 0, RW_SEEK_SET) < 0) {
        error = origin + ": cannot read " + file;
        return nullptr;
    }
    // SDL_mixer reads what it needs to know the format and the length; the
    // reader is its own from here on.
    Mix_Music* music = Mix_LoadMUS_RW(rw.release(), 1);
    if (!music) {
        error = origin + ": not a sound SDL_mixer can stream (" + Mix_GetError() + ")";
        return nullptr;
    }
    const double seconds = Mix_MusicDuration(music);
    Mix_FreeMusic(music);
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        error = origin + ": the length of the sound cannot be told";
        return nullptr;
    }
    auto clip = std::make_shared<StreamedAudioClip>();
    clip->file = file;
    clip->fileSize = uint64_t(size);
    clip->streamedFrames = int64_t(std::llround(seconds * AudioClip::kFrequency));
    return clip;
}

}  // namespace eng
