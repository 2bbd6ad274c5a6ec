#pragma once
// Audio sources and the listener, as scene components.
//
// An AudioSource plays one clip at a time: play, stop, pause and unPause,
// its volume, mute and loop flags, and where it is heard from: with a
// spatial blend above 0 its volume falls with its distance to the listener
// (the object carrying the AudioListener, normally the camera), between
// minDistance and maxDistance, logarithmically or linearly.
//
// Sources keep their own time by the unscaled frame clock, so isPlaying()
// and time() behave the same with or without a sound device: a clip that is
// not looped stops by itself once its length has played. Changes made in a
// frame reach the back end at the AudioSystem's step, after the frame's late
// updates; a source played and stopped within one frame is never heard.
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"

namespace eng {

enum class AudioRolloff { Logarithmic = 0, Linear = 1, Custom = 2 };  // Custom falls back to Logarithmic

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    // Fields (scene data). Changing `clip` while it plays stops it.
    std::shared_ptr<AudioClip> clip;
    float volume = 1;       // 0..1
    bool mute = false;      // silent, but time goes on
    bool loop = false;
    bool playOnAwake = true;  // plays when enabled, as scenes expect
    float spatialBlend = 0;   // 0: heard the same everywhere, 1: fully by distance
    float minDistance = 1;
    float maxDistance = 500;
    AudioRolloff rolloffMode = AudioRolloff::Logarithmic;

    // Plays the clip from the start (or from setTime's position when it
    // was set while stopped). Nothing without a clip; a source that is not
    // active and enabled is refused with a log line.
    void play();
    void stop();
    void pause();
    void unPause();
    // Playing and not paused.
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    // Seconds into the clip.
    double time() const { return position_; }
    void setTime(double seconds);

    // The gain sent to the back end at the last step (tests, meters).
    float effectiveVolume() const { return gain_; }

    void onEnable() override;
    void onDisable() override;

    // The AudioSystem's step for this source.
    void step(float dt);

    // Every live source, in creation order.
    static const std::vector<AudioSource*>& all();

private:
    enum class State { Stopped, Playing, Paused };
    float computeGain() const;
    void dropVoice();

    State state_ = State::Stopped;
    double position_ = 0;
    double startAt_ = 0;       // position for the next play()
    bool restart_ = false;     // the voice must be (re)started at the next step
    VoiceId voice_ = 0;
    uint64_t voiceGeneration_ = 0;
    std::shared_ptr<AudioClip> voiceClip_;  // what the voice plays
    float gain_ = 0;
};

// Marks the object sources are heard from. The first active one counts.
class AudioListener : public Component {
public:
    AudioListener();
    ~AudioListener() override;

    // The master volume applied to every source (0 and up).
    static float volume();
    static void setVolume(float v);
    // The listener in use, or null.
    static AudioListener* active();
};

// Steps every source once a frame (add it to the world).
class AudioSystem : public WorldSystem {
public:
    void animate(float dt) override;
};

}  // namespace eng
