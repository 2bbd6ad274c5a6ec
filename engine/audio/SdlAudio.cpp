/*
 * Plays voices through SDL_mixer, whole clips on channels and streamed clips on the one music
 * stream. start() chooses between them, and both draw ids from next_, so setGain, setPaused and
 * stop test the stream's id first and then look in voices_. The mixer hands finished channels to
 * other sounds, so mine() is asked before a stored channel number is acted on. update() has to
 * keep being called for a loop begun mid-clip to carry on.
 */
#include "engine/audio/SdlAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioStream.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
constexpr int kFirstChannels = 32;
// play() doubles the channels when they run out: 32, 64, 128, then 256 at most.
constexpr int kMaxChannels = 256;

int mixVolume(float gain) { return int(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// A chunk that points into the clip's samples from `offset` on; freeing it
// leaves the samples alone.
Mix_Chunk* view(const AudioClip& clip, double offset) {
    // Counted in frames, one sample per channel, so that the view never begins between the
    // channels of a frame. An offset at or past the end leaves no bytes and gives null.
    int64_t first = std::clamp<int64_t>(int64_t(offset * AudioClip::kFrequency), 0, clip.frames());
    const size_t bytes = size_t(clip.frames() - first) * AudioClip::kChannels * sizeof(int16_t);
    if (bytes == 0 || bytes > UINT32_MAX) return nullptr;
    auto* mem = reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip.samples.data() + first * AudioClip::kChannels));
    return Mix_QuickLoad_RAW(mem, Uint32(bytes));
}
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(std::string* error) {
    std::string why;
    if (!detail::openMixer(true, why)) {
        if (error) *error = why;
        return nullptr;
    }
    Mix_AllocateChannels(kFirstChannels);
    return std::unique_ptr<SdlAudio>(new SdlAudio());
}

SdlAudio::~SdlAudio() {
    // Channels are halted and views freed before clear() lets go of the clips whose samples they
    // point into.
    for (auto& [id, v] : voices_) release(v);
    voices_.clear();
    releaseStream();
}

void SdlAudio::releaseStream() {
    if (stream_.music) {
        if (detail::mixerOpen()) Mix_HaltMusic();
        Mix_FreeMusic(stream_.music);
    }
    // Resetting the id to 0 makes later calls with the old id fall through to voices_, where they
    // find nothing.
    stream_ = {};
}

// The static_cast relies on start() coming here only for streamed clips. The old stream is
// released first, so a failure below leaves the stream free.
VoiceId SdlAudio::startStream(const VoiceStart& s) {
    const auto& clip = static_cast<const StreamedAudioClip&>(*s.clip);
    if (stream_.id) logDebug("Audio: ", clip.label(), " takes the music stream over from voice ", stream_.id);
    releaseStream();
    SDL_RWops* rw = clip.openReader();
    // The 1 hands the reader to SDL_mixer, which closes it, also when loading fails.
    Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music) {
        logWarning("Audio: cannot stream ", clip.label(), " on \"", s.owner, "\": ", rw ? Mix_GetError() : SDL_GetError());
        return 0;
    }
    Mix_VolumeMusic(mixVolume(s.gain));
    // Here 1 means play once, whereas for Mix_PlayChannel the count is of extra repeats and 0
    // plays once.
    if (Mix_PlayMusic(music, s.loop ? -1 : 1) != 0) {
        logWarning("Audio: cannot stream ", clip.label(), " on \"", s.owner, "\": ", Mix_GetError());
        Mix_FreeMusic(music);
        return 0;
    }
    // The position can be set only once the music is playing.
    if (s.offset > 0 && Mix_SetMusicPosition(s.offset) != 0)
        logDebug("Audio: ", clip.label(), " cannot start ", s.offset, " s in; it starts from the beginning");
    stream_.id = ++next_;
    stream_.music = music;
    return stream_.id;
}

// Compares the channel's chunk with our own, because a channel that finished may since have been
// given to another voice. A paused channel still counts as playing.
bool SdlAudio::mine(const Voice& v) const {
    if (v.channel < 0 || !detail::mixerOpen() || !Mix_Playing(v.channel)) return false;
    Mix_Chunk* c = Mix_GetChunk(v.channel);
    return c && (c == v.chunk || c == v.loopChunk);
}

int SdlAudio::play(Mix_Chunk* chunk, int loops) {
    int ch = Mix_PlayChannel(-1, chunk, loops);
    if (ch < 0) {
        // Every channel busy: make more, up to a bound.
        const int have = Mix_AllocateChannels(-1);
        if (have < kMaxChannels) {
            Mix_AllocateChannels(std::min(kMaxChannels, have * 2));
            ch = Mix_PlayChannel(-1, chunk, loops);
        }
    }
    return ch;
}

VoiceId SdlAudio::start(const VoiceStart& s) {
    if (!s.clip || s.clip->frames() == 0) return 0;
    if (s.clip->streamed()) return startStream(s);
    Voice v;
    v.clip = s.clip;
    v.gain = s.gain;
    v.chunk = view(*s.clip, s.offset);
    if (!v.chunk) return 0;
    int loops = 0;
    if (s.loop) {
        if (s.offset <= 0) {
            // Looping a partial view would repeat only the tail. A 10 s clip started at 4 s must
            // play its last 6 s once and then all 10 s over and over.
            loops = -1;
        } else {
            // The rest of the clip first, then the whole clip looped (update()).
            v.loopChunk = view(*s.clip, 0);
        }
    }
    v.channel = play(v.chunk, loops);
    if (v.channel < 0) {
        logWarning("Audio: cannot play ", s.clip->label(), " on \"", s.owner, "\": ", Mix_GetError());
        release(v);
        return 0;
    }
    // A channel keeps the volume of its previous sound, so it is set for each new voice.
    Mix_Volume(v.channel, mixVolume(v.gain));
    const VoiceId id = ++next_;
    voices_.emplace(id, std::move(v));
    return id;
}

void SdlAudio::setGain(VoiceId id, float gain) {
    if (id && id == stream_.id) {
        Mix_VolumeMusic(mixVolume(gain));
        return;
    }
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    // Stored even when nothing is sounding, since update() applies it to the looped part.
    it->second.gain = gain;
    if (mine(it->second)) Mix_Volume(it->second.channel, mixVolume(gain));
}

void SdlAudio::setPaused(VoiceId id, bool paused) {
    if (id && id == stream_.id) {
        if (paused) Mix_PauseMusic();
        else Mix_ResumeMusic();
        return;
    }
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    it->second.paused = paused;
    if (!mine(it->second)) return;
    if (paused) Mix_Pause(it->second.channel);
    else Mix_Resume(it->second.channel);
}

// A voice that ran out by itself keeps its views and its clip until it is stopped here or the back
// end is destroyed.
void SdlAudio::stop(VoiceId id) {
    if (id && id == stream_.id) {
        releaseStream();
        return;
    }
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    release(it->second);
    voices_.erase(it);
}

void SdlAudio::release(Voice& v) {
    if (!detail::mixerOpen()) {
        // The mixer went first (at exit): nothing mixes any more, and our
        // chunks are only their headers.
        SDL_free(v.chunk);
        SDL_free(v.loopChunk);
        v.chunk = v.loopChunk = nullptr;
        v.channel = -1;
        return;
    }
    if (mine(v)) Mix_HaltChannel(v.channel);
    // Freeing a chunk halts any channel still mixing it, so the samples
    // are not read after the clip goes.
    if (v.chunk) Mix_FreeChunk(v.chunk);
    if (v.loopChunk) Mix_FreeChunk(v.loopChunk);
    v.chunk = v.loopChunk = nullptr;
    v.channel = -1;
}

void SdlAudio::update() {
    if (!detail::mixerOpen()) return;
    for (auto& [id, v] : voices_) {
        // A loop that began mid-clip goes on with the whole clip.
        if (v.loopChunk && v.chunk && v.channel >= 0 && !v.paused && !mine(v)) {
            Mix_FreeChunk(v.chunk);
            // A null chunk marks the handover as done, so later updates pass this voice by. The
            // looped view stays until release().
            v.chunk = nullptr;
            v.channel = play(v.loopChunk, -1);
            if (v.channel >= 0) Mix_Volume(v.channel, mixVolume(v.gain));
        }
    }
}

}  // namespace eng
