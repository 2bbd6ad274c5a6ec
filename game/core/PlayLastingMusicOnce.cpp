/*
 * Keeps one piece of music running across scene loads and sets its volume room by room. start()
 * claims the static instance, quiets the music player and subscribes to sceneLoaded. Each load
 * then runs the enterRoom() routine, which picks a new target and sets t to 0, and update()
 * carries the volume there frame by frame. When the clip ends, update() calls Stop(), which hands
 * back to the music player.
 */
#include "game/core/PlayLastingMusicOnce.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "game/core/MusicSingleton.h"

namespace Velmor {

VELMOR_COMPONENT(PlayLastingMusicOnce, "PlayLastingMusicOnce", "Component") {
    c.field("clip", &PlayLastingMusicOnce::clip);
    c.field("volumePerRoom", &PlayLastingMusicOnce::volumePerRoom);
}

void PlayLastingMusicOnce::start() {
    // A second copy leaves before it touches the music player or subscribes, so the piece under
    // way is not disturbed.
    if (PlayLastingMusicOnce* other = instance.get(); other && other != this) {
        eng::destroy(gameObject());
        return;
    }
    instance = this;
    if (MusicSingleton* music = MusicSingleton::Instance()) {
        music->setMute(true);
        music->Stop();
    }
    source = gameObject()->getComponent<eng::AudioSource>();
    if (!source) source = gameObject()->addComponent<eng::AudioSource>();
    source->playOnAwake = false;
    source->clip = clip;
    source->volume = MusicSingleton::MusicVolume();
    // A t above 1 means no fade is running, so the volume set above holds until enterRoom() sets t
    // to 0.
    t = 2;
    delay = 0.5f;
    toVolume = MusicSingleton::MusicVolume();
    eng::dontDestroyOnLoad(gameObject());
    findMarkers();
    gameObject()->world()->sceneLoaded.add([this](const eng::SceneInfo& s) { OnSceneLoaded(s); }, this);
}

void PlayLastingMusicOnce::onDestroy() {
    gameObject()->world()->sceneLoaded.removeOwner(this);
    if (instance.get() == this) instance.reset();
}

void PlayLastingMusicOnce::findMarkers() {
    topRight = eng::find("topRight");
    bottomLeft = eng::find("bottomLeft");
}

eng::GameObject* PlayLastingMusicOnce::player() {
    if (eng::GameObject* p = playerObject.get(); p && !p->destroying()) return p;
    playerObject = eng::findWithTag("Player");
    return playerObject.get();
}

float PlayLastingMusicOnce::gradientVolume() {
    eng::GameObject* l = bottomLeft.get();
    eng::GameObject* r = topRight.get();
    eng::GameObject* p = player();
    if (!l || !r || !p) return toVolume;
    const float L = l->transform()->position().x;
    const float R = r->transform()->position().x;
    const float x = p->transform()->position().x;
    // With edges at -10 and 10, x = -10 gives 0, x = 0 gives 0.5 and x = 10 gives 1, so
    // gradientFrom belongs to the left edge. Equal edges would divide by zero and take the middle
    // instead.
    float f = L != R ? 1 - (x / (L - R) + 0.5f) : 0.5f;
    f = std::clamp(f, 0.0f, 1.0f);
    return (gradientFrom + (gradientTo - gradientFrom) * f) * MusicSingleton::MusicVolume();
}

void PlayLastingMusicOnce::update() {
    if (instance.get() != this || stopped) return;
    eng::AudioSource* s = source.get();
    if (!s) return;
    const float dt = eng::Time::deltaTime();
    // The frame that takes delay below zero starts the clip, and later frames skip this block. The
    // isPlaying() test must stay behind it, or the silent wait would count as the end of the clip.
    if (delay >= 0) {
        delay -= dt;
        if (delay >= 0) return;
        s->play();
    }
    if (!s->isPlaying()) {
        Stop();
        return;
    }
    if (t <= 1) {
        t += dt;
        s->volume = fromVolume + (toVolume - fromVolume) * std::min(t, 1.0f);
    } else if (gradient) {
        toVolume = gradientVolume();
        s->volume = toVolume;
    }
}

void PlayLastingMusicOnce::OnSceneLoaded(const eng::SceneInfo& scene) {
    if (!source || stopped) return;
    stopRoutine("enterRoom");
    startRoutine(enterRoom(scene.name), "enterRoom");
}

// The name is taken by value because the routine resumes after OnSceneLoaded() has returned, when
// its scene reference may be gone.
eng::Routine PlayLastingMusicOnce::enterRoom(std::string room) {
    co_await eng::wait(0.2f);
    float target = 0;
    auto entry = std::find_if(volumePerRoom.begin(), volumePerRoom.end(),
                              [&](const RoomVolumePair& p) { return p.room == room; });
    if (entry != volumePerRoom.end()) {
        gradient = entry->volumeGradient;
        target = entry->volume;
        gradientTo = entry->volumeTo;
    }
    fromVolume = toVolume;
    if (gradient) {
        gradientFrom = target;
        findMarkers();
        playerObject.reset();
        toVolume = gradientVolume();
    } else {
        toVolume = target * MusicSingleton::MusicVolume();
    }
    t = 0;
}

void PlayLastingMusicOnce::Stop() {
    if (stopped) return;
    stopped = true;
    if (MusicSingleton* music = MusicSingleton::Instance()) music->Resume();
    eng::destroy(gameObject());
}

}  // namespace Velmor
