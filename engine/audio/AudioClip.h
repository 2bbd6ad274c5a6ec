#pragma once
// A sound, decoded once when it is loaded: WAV, MP3 and OGG files of the
// bundles (".wav", ".mp3", ".ogg") become 16-bit stereo samples at 44.1 kHz,
// which every back end plays as they are. A file that cannot be decoded
// loads as no clip, and the asset loader logs it with its bundle and path.
//
// Decoding goes through SDL_mixer's decoders. When no sound device is open
// (headless runs, tests), the decoders run on SDL's dummy audio driver: the
// same files are accepted or refused with or without a device.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/FieldTraits.h"

namespace eng {

struct AudioClip : Asset {
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 2;

    std::vector<int16_t> samples;  // interleaved left, right
    // A streamed clip (StreamedAudioClip, AudioStream.h) holds no samples:
    // only its length, in frames at kFrequency; it plays from its file.
    int64_t streamedFrames = -1;

    bool streamed() const { return streamedFrames >= 0; }
    int64_t frames() const { return streamed() ? streamedFrames : int64_t(samples.size() / kChannels); }
    double length() const { return double(frames()) / kFrequency; }
    // "bundle:path" for logs and records (the name for clips made in code).
    std::string label() const;

    // A clip made in code (tests, generated sounds).
    static std::shared_ptr<AudioClip> fromSamples(std::vector<int16_t> interleavedStereo, std::string name);
};

// Decodes the bytes of a sound file; null with `error` when they are not one.
std::shared_ptr<AudioClip> decodeAudioClip(const std::string& bytes, const std::string& origin, std::string& error);

namespace detail {
// SDL_mixer opened in the clips' format: on the sound device (`device`
// true) or on the dummy driver. Reopens when asked for the other kind.
bool openMixer(bool device, std::string& error);
void closeMixer();
bool mixerOpen();
}  // namespace detail

}  // namespace eng
