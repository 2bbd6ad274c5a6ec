#pragma once
// The credits: the scene "Credit" plays the outro video from the content
// pack's streaming folder with the end-credits music, then goes back to the
// title menu through the scene "Reload", when the video ends or when the
// player skips it. Input is refused for the first 50 frames.
//
// Also here: the hidden shortcut to the credits (six releases of the Menu key
// within 70 frames) and the hooks of the credits' drawings.
#include <string>

#include "engine/scene/Component.h"

namespace eng {
class Image;
class Renderer;
class VideoPlayer;
}  // namespace eng
class Key;

class CreditController : public eng::Component {
public:
    static constexpr const char* kMovieName = "/outro.mp4";
    static constexpr const char* kMusic = "Ghostly_Reminiscence_(generique_de_fin)";
    // Frames during which input is refused.
    static constexpr float kBlockFrames = 50;
    // Seconds between the end of the video and the way back.
    static constexpr float kEndDelay = 3;

    // The video's length in seconds (frame count / frame rate; 0 while the
    // frame rate reads 0, as for a video with no frames).
    double videoTime = 0;
    // The player on the object of RenderTextureTarget; null once stopped.
    eng::Ref<eng::VideoPlayer> video;
    std::string MoviePath;
    eng::Ref<eng::Renderer> RenderTextureTarget;
    eng::Ref<eng::Image> blackFade;
    float blockTimer = 0;
    bool canBlock = true;
    bool transitToMenu = false;

    // Stops the video (playing, ended or failed) and goes back to the title
    // at once; nothing once the video was stopped.
    void StopVideo();
    // Fades the black cover out (the scene starts it).
    eng::Routine FadeOut();
    void startFadeOut() { startRoutine(FadeOut(), "FadeOut"); }
    void OnMovieEvent(int) {}

    // The natural end has started the way back.
    bool returning() const { return endReturnStarted_; }

    // Sets the next level to the title when a game runs, then loads "Reload".
    static void ReturnToMenu();

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    eng::Routine StartCredits();
    eng::Routine ReturnAfter(float seconds);
    void OnInput(Key& key);

    bool endReturnStarted_ = false;
};

// The hidden way to the credits: six releases of the Menu key within 70
// frames of the first load "Credit"; while a series is counted a small label
// shows the count.
class TestCredits : public eng::Component {
public:
    float testCounter = 0;
    bool canDropTest = false;
    float testDropCounter = 0;

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void OnInput(Key& key);
};

// The credits' drawings: hooks their animation calls.
class DrawController : public eng::Component {
public:
    eng::Ref<CreditController> creditController;
    void drawEnding() {}
    void wetEnding() {}
};
