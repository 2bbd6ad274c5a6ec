#pragma once
// Where audio sources send their sound. A back end plays voices: one clip
// from an offset, once or looped, at a gain. Sources keep their own time by
// the frame clock and tell the back end when to start, pause, change gain
// and stop; the back end only makes (or records) the sound.
//
// Two back ends: SdlAudio plays on the sound device through SDL_mixer;
// NullAudio plays nothing and records what it was asked, for tests and
// headless runs. Until one is installed, a NullAudio is in place.
//
// The app installs one at start-up, before content is loaded:
//   eng::Audio::installDefault(headless);   // SdlAudio, or NullAudio when
//                                           // headless or without a device
//   eng::AudioSystem audio; world.addSystem(&audio);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

using VoiceId = uint64_t;  // 0: none

struct VoiceStart {
    std::shared_ptr<const AudioClip> clip;
    double offset = 0;  // seconds into the clip
    bool loop = false;
    float gain = 1;     // 0..1 after mute, volume, listener and distance
    std::string owner;  // path of the source's object, for records and logs
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // Starts a voice; 0 when it cannot be played (logged).
    virtual VoiceId start(const VoiceStart& v) = 0;
    virtual void setGain(VoiceId id, float gain) = 0;
    virtual void setPaused(VoiceId id, bool paused) = 0;
    virtual void stop(VoiceId id) = 0;
    // Once a frame, after the sources moved on.
    virtual void update() {}
};

// Records every request: what played, at which volume and when, so tests
// can read a timeline of the sound without a device. Clips are named by
// AudioClip::label(). Streamed clips are recorded as such and their files
// are not read: a streamed voice costs the same whatever the track's length.
class NullAudio : public AudioBackend {
public:
    enum class Kind { Play, Volume, Pause, Resume, Stop };
    struct Record {
        Kind kind;
        VoiceId voice;
        std::string clip;
        std::string owner;
        float volume;   // the gain asked (for Play and Volume), else the gain then
        double offset;  // Play: seconds into the clip
        bool loop;
        int64_t frame;  // the frame count when it was asked
        double time;    // unscaled seconds of the clock then
        bool streamed;  // the voice plays a streamed clip
    };

    const char* name() const override { return "null"; }
    VoiceId start(const VoiceStart& v) override;
    void setGain(VoiceId id, float gain) override;
    void setPaused(VoiceId id, bool paused) override;
    void stop(VoiceId id) override;

    const std::vector<Record>& records() const { return records_; }
    std::vector<Record> plays() const;  // the Play records only
    // Voices started and not stopped, and their present gain.
    size_t activeVoices() const { return voices_.size(); }
    bool active(VoiceId id) const;
    float gain(VoiceId id) const;
    // The present gain of the active voice of `clip` (label), or -1.
    float gainOf(const std::string& clip) const;
    void clearRecords() { records_.clear(); }

private:
    struct Voice {
        VoiceId id;
        std::string clip;
        std::string owner;
        float gain;
        bool streamed;
    };
    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    void add(Kind k, const Voice& v, double offset = 0, bool loop = false);

    std::vector<Voice> voices_;
    std::vector<Record> records_;
    VoiceId next_ = 0;
};

class Audio {
public:
    // The back end in use (never null).
    static AudioBackend& backend();
    // Replaces the back end. Voices of the old one are stopped; sources that
    // were playing go on in the new one from where they were.
    static void install(std::unique_ptr<AudioBackend> backend);
    // The device back end, or a NullAudio when `headless` is set or no
    // sound device opens (logged). Returns the installed back end.
    static AudioBackend& installDefault(bool headless);
    // Changes whenever a back end is installed.
    static uint64_t generation();
    // The installed back end as a NullAudio, or null.
    static NullAudio* null() { return dynamic_cast<NullAudio*>(&backend()); }
};

}  // namespace eng
