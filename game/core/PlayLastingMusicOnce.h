#pragma once
// One long piece of music that goes on across rooms: at its start it mutes
// the music player, starts its own clip half a second later and keeps its
// object across scene loads. After each scene load it fades, within a
// second, to the volume its table gives the new room (silence for a room it
// does not list); in a room marked with a gradient the volume follows the
// ghost's x position between the room's edges. When the clip has ended it
// resumes the music player and removes itself. One plays at a time: a copy
// met while one plays removes itself.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioStream.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTraits.h"
#include "engine/scene/World.h"

namespace Velmor {

struct RoomVolumePair {
    std::string room;
    bool volumeGradient = false;
    // Fractions of the music volume.
    float volume = 0;
    float volumeTo = 0;

    static void describe(eng::StructFields<RoomVolumePair>& f) {
        f.field("room", &RoomVolumePair::room)
            .field("volumeGradient", &RoomVolumePair::volumeGradient)
            .field("volume", &RoomVolumePair::volume)
            .field("volumeTo", &RoomVolumePair::volumeTo);
    }
};

class PlayLastingMusicOnce : public eng::Component {
public:
    std::shared_ptr<eng::StreamedAudioClip> clip;
    std::vector<RoomVolumePair> volumePerRoom;

    static PlayLastingMusicOnce* Instance() { return instance.get(); }
    eng::AudioSource* Source() const { return source.get(); }
    // The volume the music moves to.
    float TargetVolume() const { return toVolume; }

    void start() override;
    void update() override;
    void onDestroy() override;
    // Resumes the music player and removes the object.
    void Stop();

private:
    void OnSceneLoaded(const eng::SceneInfo& scene);
    eng::Routine enterRoom(std::string room);
    void findMarkers();
    eng::GameObject* player();
    float gradientVolume();

    eng::Ref<eng::AudioSource> source;
    float fromVolume = 0, toVolume = 0, t = 2, delay = 0.5f;
    bool gradient = false;
    float gradientTo = 0, gradientFrom = 0;
    eng::Ref<eng::GameObject> topRight, bottomLeft, playerObject;
    bool stopped = false;

    static inline eng::Ref<PlayLastingMusicOnce> instance;
};

}  // namespace Velmor
