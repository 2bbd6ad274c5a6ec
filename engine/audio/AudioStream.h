#pragma once
// Music and other long sounds, played from their files rather than decoded
// whole: a StreamedAudioClip holds where its file is and how long it plays,
// never its samples, so what a track costs in memory does not grow with its
// length. Sound effects stay AudioClips, decoded whole.
//
// Load one by asking for the type by name (an AudioSource takes it like any
// clip):
//   auto track = Assets::instance().load<StreamedAudioClip>("sounds", "Assets/sounds/ext_01.wav");
//   source->clip = track;
// Scene fields of type std::shared_ptr<StreamedAudioClip> load the same way;
// fields of type std::shared_ptr<AudioClip> still decode whole.
//
// Opening checks the file as far as it can without decoding it: SDL_mixer
// must recognise it and tell its length, and a WAV file's header must not
// claim more sound than the file holds. A file that fails loads as no clip,
// logged by the asset loader with its bundle and path.
//
// Back ends: SdlAudio plays it through SDL_mixer's one music stream, which
// reads the file as it plays; NullAudio records it as streamed and reads
// nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

struct SDL_RWops;

namespace eng {

struct StreamedAudioClip : AudioClip {
    std::string file;      // the pack's file for the asset
    uint64_t fileSize = 0;

    // A fresh reader on the file, or null (with SDL's error) when it cannot
    // be opened any more. The caller owns it.
    SDL_RWops* openReader() const;
};

// Opens `file` as a streamed clip; null with `error` (naming `origin`) when
// it is not a sound that can be streamed.
std::shared_ptr<StreamedAudioClip> openStreamedClip(const std::string& file, const std::string& origin,
                                                    std::string& error);

}  // namespace eng
