#pragma once
// The voice of the ghost and of every speaking character: random clips by
// sound type, faded in as they start and faded out when another is asked
// for while one is heard (the request then waits for the fade and plays).
//
// Clips are named in the scene, one list per type; a name N is the clip
// "Assets/sounds/Sounds FX/" + N + ".wav" of the bundle "sounds". The level a
// voice fades in to is the effects volume (the settings' Sound), or the
// requested volume while that is not set (-1).
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"

class CharacterSoundComponent : public eng::Component {
public:
    static constexpr int NORMAL = 0;
    static constexpr int LAUGH = 1;
    static constexpr int ANGRY = 2;
    static constexpr int POSSES = 3;
    static constexpr int UNPOSSES = 4;
    static constexpr int PASSING_THROUGH = 5;
    static constexpr int PASSING_THROUGH_PAPER = 6;

    // Clip names by sound type.
    std::vector<std::string> speachs;
    std::vector<std::string> laughs;
    std::vector<std::string> angers;
    std::vector<std::string> possess;
    std::vector<std::string> unpossess;
    std::vector<std::string> passingThroughs;
    std::vector<std::string> passingThroughsPaper;

    float volumeMax = 0;
    bool fadeIn = false;
    bool fadeOut = false;
    bool muted = false;

    // At volume 1 for NORMAL, 0.05 for the other types.
    void playSound(int soundType);
    virtual void playSound(int soundType, float volume);
    // Fades the voice out (a queued request plays after it).
    void stopSound();
    // Silences the voice until ForcePlayAfterMute.
    void Mute();
    void ForcePlayAfterMute(int soundType, float volume);

    // The request waiting for the fade-out, -1 and -1 when none.
    int QueuedSoundType() const { return _soundType; }
    float QueuedVolume() const { return _volume; }
    eng::AudioSource* Source() const { return source.get(); }

    void start() override;
    void update() override;

private:
    const std::vector<std::string>* listOf(int soundType) const;
    eng::AudioSource* audio();

    int _soundType = -1;
    float _volume = -1;
    eng::Ref<eng::AudioSource> source;
};
