#pragma once
// The movie access point. Nothing in the game plays a movie, so there is no
// playback: what remains is the shared instance, the finished event and the
// idle-cursor bookkeeping.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class TexturePlayback : public eng::Component {
public:
    static constexpr const char* MOVIE_TEMPLATE = "Movies/{0}";
    std::string defaultLayerMaskName;
    int movieWidth = 1280, movieHeight = 720;
    int textureWidth = 2048, textureHeight = 1024;
    float tapToSkipDuration = 1;
    float mouseMoveVisible = 1;
    std::string movieName;
    bool allowSkip = false;
    float skipAlpha = 0;
    float startAlphaFade = 0;
    bool requestSkip = false;
    eng::Event<const std::string&> TexturePlaybackFinsihed;
    eng::Vec2 lastMousePos;
    float lastMousePosChangeTime = 0;
    // Whether the cursor is shown (the engine draws the game's own cursor).
    bool cursorVisible = true;

    // The shared instance: the one set, else the first in the scene; may be null.
    static TexturePlayback* Instance();
    void OnTexturePlaybackFinished(const std::string& name);
    void CheckSkip() {}
    void awake() override;
    void onDestroy() override;
    void update() override;
    // One step with the given mouse position and time (update uses the input's).
    void step(eng::Vec2 mouse, float now);

private:
    static inline eng::Ref<TexturePlayback> _instance;
};
