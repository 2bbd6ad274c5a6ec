#pragma once
// The sound device back end: one SDL_mixer channel per voice of a whole
// clip, and SDL_mixer's music stream for a streamed clip (AudioStream.h),
// which it reads from the file as it plays. There is one music stream: a
// streamed voice started while another plays takes the stream over, and the
// older one falls silent (a music player fades one track out before it
// starts the next, so only an overlap that is already silent is lost).
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class SdlAudio : public AudioBackend {
public:
    // Opens the sound device (SDL_AUDIODRIVER picks the driver); null with
    // `error` when there is none.
    static std::unique_ptr<SdlAudio> open(std::string* error = nullptr);
    ~SdlAudio() override;

    const char* name() const override { return "sdl"; }
    VoiceId start(const VoiceStart& v) override;
    void setGain(VoiceId id, float gain) override;
    void setPaused(VoiceId id, bool paused) override;
    void stop(VoiceId id) override;
    void update() override;

private:
    SdlAudio() = default;
    struct Voice {
        std::shared_ptr<const AudioClip> clip;  // keeps the samples alive while mixed
        Mix_Chunk* chunk = nullptr;             // our view of the samples
        Mix_Chunk* loopChunk = nullptr;         // the whole clip, for a loop started mid-clip
        int channel = -1;
        float gain = 1;
        bool paused = false;
    };
    bool mine(const Voice& v) const;  // the channel still plays this voice
    int play(Mix_Chunk* chunk, int loops);
    void release(Voice& v);

    // The voice on the music stream.
    struct Stream {
        VoiceId id = 0;  // 0: the stream is free
        Mix_Music* music = nullptr;
    };
    VoiceId startStream(const VoiceStart& v);
    void releaseStream();

    std::unordered_map<VoiceId, Voice> voices_;
    Stream stream_;
    VoiceId next_ = 0;
};

}  // namespace eng
