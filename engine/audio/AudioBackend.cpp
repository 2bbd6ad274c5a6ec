/*
 * Holds the process-wide audio back end and implements the silent one, which answers requests by
 * writing a timeline. Starting a voice adds it to a list of active voices and appends a Play
 * record; later requests look the voice up by id and, when it is still active, append further
 * records. The Audio functions share one holder, whose generation counter grows with each install
 * so that callers can notice a swap.
 */
#include "engine/audio/AudioBackend.h"

#include <algorithm>

#include "engine/audio/SdlAudio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

namespace {
struct Installed {
    std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudio>();
    uint64_t generation = 1;
};
// The function-local static is built on first use, so a back end exists even before install() is
// called.
Installed& installed() {
    static Installed i;
    return i;
}
}  // namespace

// --- NullAudio

NullAudio::Voice* NullAudio::find(VoiceId id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}
const NullAudio::Voice* NullAudio::find(VoiceId id) const { return const_cast<NullAudio*>(this)->find(id); }

// Copies the gain out of the voice, so a caller that changes the gain must do so before recording.
void NullAudio::add(Kind k, const Voice& v, double offset, bool loop) {
    records_.push_back({k, v.id, v.clip, v.owner, v.gain, offset, loop, Time::frameCount(), Time::clock().unscaledTime,
                        v.streamed});
}

VoiceId NullAudio::start(const VoiceStart& s) {
    if (!s.clip) return 0;
    // Ids count up from 1, which leaves 0 free to mean "none".
    Voice v{++next_, s.clip->label(), s.owner, s.gain, s.clip->streamed()};
    voices_.push_back(v);
    add(Kind::Play, v, s.offset, s.loop);
    logDebug("Audio: play ", v.clip, v.streamed ? " (streamed)" : "", " on \"", v.owner, "\" at volume ", v.gain,
             s.loop ? ", looped" : "");
    return v.id;
}

void NullAudio::setGain(VoiceId id, float gain) {
    Voice* v = find(id);
    // An unchanged gain leaves no record: a voice started at 0.5 and then set to 0.5 and 0.8 gets
    // one Volume record.
    if (!v || v->gain == gain) return;
    v->gain = gain;
    add(Kind::Volume, *v);
}

void NullAudio::setPaused(VoiceId id, bool paused) {
    if (Voice* v = find(id)) add(paused ? Kind::Pause : Kind::Resume, *v);
}

void NullAudio::stop(VoiceId id) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    if (it == voices_.end()) return;
    // Recorded before the erase, which invalidates the iterator.
    add(Kind::Stop, *it);
    voices_.erase(it);
}

std::vector<NullAudio::Record> NullAudio::plays() const {
    std::vector<Record> out;
    for (auto& r : records_)
        if (r.kind == Kind::Play) out.push_back(r);
    return out;
}

bool NullAudio::active(VoiceId id) const { return find(id) != nullptr; }

float NullAudio::gain(VoiceId id) const {
    const Voice* v = find(id);
    return v ? v->gain : -1.0f;
}

float NullAudio::gainOf(const std::string& clip) const {
    // With several voices of one clip, the earliest started that is still active answers.
    for (auto& v : voices_)
        if (v.clip == clip) return v.gain;
    return -1.0f;
}

// --- Audio

AudioBackend& Audio::backend() { return *installed().backend; }

uint64_t Audio::generation() { return installed().generation; }

void Audio::install(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<NullAudio>();
    Installed& i = installed();
    // The old back end goes first, so that a device back end can take the
    // mixer over from it.
    i.backend.reset();
    i.backend = std::move(backend);
    ++i.generation;
    logInfo("Audio: ", i.backend->name(), " back end");
}

AudioBackend& Audio::installDefault(bool headless) {
    if (!headless) {
        std::string error;
        if (auto sdl = SdlAudio::open(&error)) {
            install(std::move(sdl));
            return backend();
        }
        logWarning("Audio: no sound device (", error, "); playing silently");
    }
    install(std::make_unique<NullAudio>());
    return backend();
}

}  // namespace eng
