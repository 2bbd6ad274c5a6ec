#pragma once
// Gives its object an audio source whose volume follows a volume setting:
// the effects volume (type ambiant) or the music volume (type music), times
// volumeRatio. A setting that is not set (-1) becomes the music player's
// default (0.01 for effects, 0.1 for music) and is written into the
// settings. The source is made at creation with the scene's clip, looping
// and distance settings; it plays at once with startOnPlay, or after
// delayedStart seconds.
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"

namespace Velmor {

class InstantiateAudioSource : public eng::Component {
public:
    enum class TypeAudio : int { ambiant = 0, music = 1 };

    bool loop = false;
    bool startOnPlay = false;
    float delayedStart = 0;
    std::shared_ptr<eng::AudioClip> clip;
    // In scenes: "typeAudio" ("type" names the component's class there).
    TypeAudio type = TypeAudio::ambiant;
    bool is3DSound = false;
    float volumeRatio = 1;
    float maxDistance = 500;
    eng::AudioRolloff rolloffMode = eng::AudioRolloff::Logarithmic;

    // The source added at creation.
    eng::Ref<eng::AudioSource> audioS;

    // Plays `c` with the component's looping.
    void playClip(std::shared_ptr<eng::AudioClip> c);
    // Plays the source as it is.
    void playClip();

    void awake() override;

private:
    eng::Routine delayed();
};

}  // namespace Velmor
