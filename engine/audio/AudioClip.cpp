/*
 * Turns the bytes of sound files into 16-bit stereo samples and manages the one SDL_mixer instance
 * used for it. A static registration hands the decoder to the asset system, which calls it with
 * the bytes of a file. Decoding rejects empty, oversized and cut files first, then makes sure a
 * mixer is open, on the dummy driver if need be, and copies the result into the clip. The mixer's
 * state is shared by opening, closing and decoding.
 */
#include "engine/audio/AudioClip.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstring>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// `ownsSubsystem` is set only when openMixer() itself started SDL audio, so that closing leaves
// alone a subsystem that was already running.
struct MixerState {
    bool open = false;
    bool device = false;
    bool ownsSubsystem = false;
    ~MixerState() {
        // At exit: stop the mixer's thread before the process tears down.
        if (open) detail::closeMixer();
    }
};
MixerState& mixer() {
    static MixerState m;
    return m;
}

struct Registration {
    Registration() {
        Assets::registerType(typeid(AudioClip), {".wav", ".mp3", ".ogg"},
                             [](const std::string& bytes, const std::string& origin, std::string& err) -> std::shared_ptr<Asset> {
                                 return decodeAudioClip(bytes, origin, err);
                             });
    }
} g_registration;

// Needs four readable bytes from `at`. The casts to uint8_t keep bytes of 0x80 and above from
// being sign-extended; 10 01 00 00 in hex gives 272.
uint32_t littleEndian32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// A WAV file must hold the sound data its header announces: the decoder
// would otherwise keep what is there, down to nothing, and a cut file would
// play as a short or silent clip without a word.
bool wavHeaderHolds(const std::string& b, std::string& why) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return true;  // not a WAV
    size_t at = 12;
    // Each chunk starts with a 4-byte id and a 4-byte size. The loop condition also keeps `left`
    // from wrapping below zero.
    while (at + 8 <= b.size()) {
        const uint64_t size = littleEndian32(b, at + 4);
        const uint64_t left = b.size() - (at + 8);
        if (b.compare(at, 4, "data") == 0) {
            if (size > left) {
                why = "the header announces " + std::to_string(size) + " bytes of sound, the file holds " +
                      std::to_string(left);
                return false;
            }
            return true;
        }
        if (size > left) break;
        // Chunks are padded to an even length: one of 5 bytes at offset 36 puts the next at 36 + 8
        // + 5 + 1 = 50.
        at += 8 + size_t(size) + size_t(size & 1);
    }
    why = "the file ends before its sound data";
    return false;
}

}  // namespace

std::string AudioClip::label() const {
    if (!bundle.empty()) return bundle + ":" + path;
    if (!path.empty()) return path;
    return name;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::vector<int16_t> interleavedStereo, std::string name) {
    auto c = std::make_shared<AudioClip>();
    // Drops a last sample that has no partner, so 5 samples become 2 whole frames.
    if (interleavedStereo.size() % kChannels) interleavedStereo.pop_back();
    c->samples = std::move(interleavedStereo);
    c->name = std::move(name);
    return c;
}

namespace detail {

bool mixerOpen() { return mixer().open; }

bool openMixer(bool device, std::string& error) {
    MixerState& m = mixer();
    if (m.open && (m.device == device || !device)) return true;  // a device also decodes
    // Reached when a device is asked for while the dummy mixer is open. Closing also ends the
    // audio subsystem if it was started here, so the code below can start it again with a real
    // driver.
    if (m.open) closeMixer();

    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        // Decoding alone must never reach for a real device.
        if (!device) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("cannot start SDL audio: ") + SDL_GetError();
            if (!device) SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
            return false;
        }
        // The hint is cleared on success and on failure, or a later device open would still be
        // held to the dummy driver.
        if (!device) SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
        m.ownsSubsystem = true;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // No format changes allowed: SDL converts to the device, and every clip
    // decoded so far stays valid whichever device is opened later.
    if (Mix_OpenAudioDevice(AudioClip::kFrequency, AUDIO_S16SYS, AudioClip::kChannels, 1024, nullptr, 0) != 0) {
        error = std::string("cannot open the mixer: ") + Mix_GetError();
        // Undoes the start made above, so that a later attempt can choose its driver afresh.
        if (m.ownsSubsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m.ownsSubsystem = false;
        }
        return false;
    }
    m.open = true;
    m.device = device;
    return true;
}

void closeMixer() {
    MixerState& m = mixer();
    // Makes repeated calls harmless; past this point the mixer is shut down before the subsystem
    // it runs on.
    if (!m.open) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    if (m.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.open = false;
    m.device = false;
    m.ownsSubsystem = false;
}

}  // namespace detail

std::shared_ptr<AudioClip> decodeAudioClip(const std::string& bytes, const std::string& origin, std::string& error) {
    if (bytes.empty()) {
        error = origin + ": empty sound file";
        return nullptr;
    }
    // SDL takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > size_t(INT32_MAX)) {
        error = origin + ": sound file too large";
        return nullptr;
    }
    std::string why;
    if (!wavHeaderHolds(bytes, why)) {
        error = origin + ": a damaged WAV file: " + why;
        return nullptr;
    }
    if (!detail::openMixer(false, why)) {
        error = origin + ": " + why;
        return nullptr;
    }
    // Reads straight from `bytes` without copying, so the string must outlive the decoding.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        error = origin + ": " + SDL_GetError();
        return nullptr;
    }
    // The 1 makes SDL_mixer free `rw`, also on failure. The chunk comes back in the mixer's own
    // format, which is why the mixer must be open first.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) {
        error = origin + ": not a sound SDL_mixer can decode (" + Mix_GetError() + ")";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    // `alen` counts bytes: 4410 bytes are 2205 samples, trimmed to 2204, or 1102 frames.
    const size_t n = chunk->alen / sizeof(int16_t);
    clip->samples.resize(n - n % AudioClip::kChannels);
    if (!clip->samples.empty()) std::memcpy(clip->samples.data(), chunk->abuf, clip->samples.size() * sizeof(int16_t));
    // The clip has its own copy by now, so it stays valid after the mixer is closed or reopened.
    Mix_FreeChunk(chunk);
    return clip;
}

}  // namespace eng
