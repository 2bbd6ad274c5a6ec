/*
 * Keeps each source's playback state on the frame clock and turns it into voice calls on the back
 * end. play() and setTime() only record what is wanted in state_, position_ and restart_; step(),
 * which AudioSystem::animate runs for each source, then starts, regains or ends the voice. Pausing
 * and stopping reach an existing voice at once. Sources and listeners enter a shared list when
 * constructed and leave it when destroyed, and that list is what the system walks and where the
 * active listener is found.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace eng {

VELMOR_COMPONENT(AudioSource, "AudioSource", "Component") {
    c.field("clip", &AudioSource::clip);
    c.field("volume", &AudioSource::volume);
    c.field("mute", &AudioSource::mute);
    c.field("loop", &AudioSource::loop);
    c.field("playOnAwake", &AudioSource::playOnAwake);
    c.field("spatialBlend", &AudioSource::spatialBlend);
    c.field("minDistance", &AudioSource::minDistance);
    c.field("maxDistance", &AudioSource::maxDistance);
    c.field("rolloffMode", &AudioSource::rolloffMode);
    c.method("play", &AudioSource::play);
    c.method("stop", &AudioSource::stop);
    c.method("pause", &AudioSource::pause);
    c.method("unPause", &AudioSource::unPause);
}

VELMOR_COMPONENT(AudioListener, "AudioListener", "Component") {}

namespace {
std::vector<AudioSource*>& sources() {
    static std::vector<AudioSource*> s;
    return s;
}
std::vector<AudioListener*>& listeners() {
    static std::vector<AudioListener*> l;
    return l;
}
float g_listenerVolume = 1;

// Gain of a source `d` units from the listener, 1 inside minDistance.
float attenuation(float d, float minD, float maxD, AudioRolloff mode) {
    // The floor keeps minD / d away from a division by zero, and raising maxD to minD keeps the
    // bounds in the order std::clamp requires.
    minD = std::max(minD, 1e-3f);
    maxD = std::max(maxD, minD);
    d = std::clamp(d, minD, maxD);
    // With minD 1, maxD 5 and d 2, linear gives 3/4 and the other modes give 1/2. Linear reaches 0
    // at maxD, while minD / d levels off at minD / maxD and stays audible beyond it.
    if (mode == AudioRolloff::Linear) return maxD > minD ? (maxD - d) / (maxD - minD) : 1.0f;
    return minD / d;
}

float unit(float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; }  // NaN becomes 0
}  // namespace

// --- AudioSource

AudioSource::AudioSource() { sources().push_back(this); }

AudioSource::~AudioSource() {
    dropVoice();
    std::erase(sources(), this);
}

const std::vector<AudioSource*>& AudioSource::all() { return sources(); }

// A voice id means something only to the back end that issued it, so after a change of generation
// the id is forgotten without a stop call.
void AudioSource::dropVoice() {
    if (voice_ && voiceGeneration_ == Audio::generation()) Audio::backend().stop(voice_);
    voice_ = 0;
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        logWarning("Audio: cannot play a disabled audio source on \"", gameObject() ? gameObject()->path() : "", "\"");
        return;
    }
    if (!clip) return;
    state_ = State::Playing;
    // Clamped again because the clip may have been changed since setTime() stored the position.
    position_ = std::clamp(startAt_, 0.0, clip->length());
    startAt_ = 0;
    voiceClip_ = clip;
    // A voice already sounding is left alone here; the next step() drops it and starts the new
    // one.
    restart_ = true;
}

void AudioSource::stop() {
    dropVoice();
    state_ = State::Stopped;
    position_ = 0;
    startAt_ = 0;
    restart_ = false;
    voiceClip_.reset();
}

// A source paused before its first step has no voice yet; step() then starts the voice and pauses
// it straight away.
void AudioSource::pause() {
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    if (voice_) Audio::backend().setPaused(voice_, true);
}

void AudioSource::unPause() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    if (voice_) Audio::backend().setPaused(voice_, false);
}

void AudioSource::setTime(double seconds) {
    const double len = clip ? clip->length() : 0.0;
    const double t = std::isfinite(seconds) ? std::clamp(seconds, 0.0, len) : 0.0;
    // While stopped, the time is only kept for the next play(), and stop() clears it. Otherwise
    // the voice is restarted at the new position, staying paused if it was.
    if (state_ == State::Stopped) {
        startAt_ = t;
        return;
    }
    position_ = t;
    restart_ = true;
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

// Volume 0.8, master 0.5, blend 0.5 and attenuation 0.5 give 0.4 * (1 + 0.5 * -0.5) = 0.3. Without
// an active listener distance has no effect. The last clamp is needed because the master volume
// may exceed 1.
float AudioSource::computeGain() const {
    if (mute) return 0;
    float g = unit(volume) * AudioListener::volume();
    if (spatialBlend > 0) {
        if (AudioListener* l = AudioListener::active()) {
            const float d = Vec3::distance(transform()->position(), l->transform()->position());
            const float a = attenuation(d, minDistance, maxDistance, rolloffMode);
            g *= 1 + unit(spatialBlend) * (a - 1);
        }
    }
    return unit(g);
}

void AudioSource::step(float dt) {
    // A back end installed since the voice started knows nothing of it.
    if (voice_ && voiceGeneration_ != Audio::generation()) {
        voice_ = 0;
        if (state_ != State::Stopped) restart_ = true;
    }
    if (state_ == State::Stopped) return;
    if (!clip || clip != voiceClip_) {
        // A new clip (or none) stops what was playing, as with any source.
        stop();
        return;
    }
    const float gain = computeGain();
    AudioBackend& out = Audio::backend();
    if (restart_) {
        dropVoice();
        restart_ = false;
        gain_ = gain;
        VoiceStart v{clip, position_, loop, gain, gameObject() ? gameObject()->path() : std::string()};
        // If no voice could be started the id is 0 and the source still keeps its time, silently,
        // so it ends when it would have.
        voice_ = out.start(v);
        voiceGeneration_ = Audio::generation();
        if (voice_ && state_ == State::Paused) out.setPaused(voice_, true);
        // The frame it starts in does not count towards its time.
        return;
    }
    if (state_ == State::Playing) {
        position_ += dt;
        const double len = clip->length();
        // Within half a sample is the end: frame times do not add up exactly.
        constexpr double kHalfSample = 0.5 / AudioClip::kFrequency;
        if (position_ >= len - kHalfSample) {
            if (loop && len > 0) {
                // Takes off whole lengths, so a long frame may cross several loops: with length 2,
                // position 4.5 becomes 0.5. A position just short of the end would turn slightly
                // negative, hence the max. The voice is not touched, as the back end loops by
                // itself.
                position_ = std::max(0.0, position_ - len * std::floor((position_ + kHalfSample) / len));
            } else {
                stop();
                return;
            }
        }
    }
    if (gain != gain_) {
        gain_ = gain;
        if (voice_) out.setGain(voice_, gain);
    }
}

// --- AudioListener

AudioListener::AudioListener() { listeners().push_back(this); }
AudioListener::~AudioListener() { std::erase(listeners(), this); }

float AudioListener::volume() { return g_listenerVolume; }
// Negative values and NaN become 0; there is no upper bound.
void AudioListener::setVolume(float v) { g_listenerVolume = v >= 0 ? v : 0; }

AudioListener* AudioListener::active() {
    for (AudioListener* l : listeners())
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

// --- AudioSystem

void AudioSystem::animate(float) {
    const float dt = Time::unscaledDeltaTime();
    // Indexed: a source made by another source's step would move the list.
    auto& list = sources();
    for (size_t i = 0; i < list.size(); ++i) list[i]->step(dt);
    // Runs after the steps, so the back end has this frame's starts and stops before it does its
    // own upkeep.
    Audio::backend().update();
}

}  // namespace eng
