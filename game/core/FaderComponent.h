#pragma once
// The full-screen fade every room carries, on the object tagged "Fader":
// its overlay fades from the scene's starting colour to clear when the room
// starts, and towards black when a level change asks for it. The alpha of
// the overlay is the fade: 0 clear, 1 black.
#include "engine/render/ScreenOverlay.h"
#include "engine/scene/Component.h"

class FaderComponent : public eng::Component {
public:
    float fadeSpeed = 1.5f;
    bool sceneStarting = true;
    // The overlay of this object.
    eng::Ref<eng::ScreenOverlay> texture;

    void setSceneStarting(bool value) { sceneStarting = value; }

    // One step of the fade-in; true once it has ended (the overlay is then off).
    bool StartScene();
    // One step of the fade-out; true once the screen is at least half dark,
    // the moment a level change loads the next scene.
    bool EndScene();
    // Each step covers fadeSpeed x the frame time of what is left, so the
    // colour approaches its end without reaching it.
    void FadeToBlack();
    void FadeToClear();

    void awake() override;
    void update() override;

private:
    eng::ScreenOverlay* overlay();
    void fadeTowards(eng::Color target);
};
