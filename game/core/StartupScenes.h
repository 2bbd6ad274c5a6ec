#pragma once
// The small scenes the game passes through before the title menu and on the
// way back to it: the expansion-file check, the splash, the sound disclaimer
// and the reload scene.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

// First scene: waits until the game runs from its expansion file, then loads
// the bundle initialiser from the engine's own scene list.
class AndroidSplitLoadFirstScene : public eng::Component {
public:
    std::string nextScene = "_bundleInitializator";
    void update() override;
    void StartApp();
};

// First scene, downloader variant: checks for the main expansion file (asking
// the store's downloader for it when missing) and then goes on.
class DownloadObbExample : public eng::Component {
public:
    static inline bool obbChecked = false;
    void start() override;

private:
    eng::Routine CheckAndGo();
    // Throws the storage error the routine reports and retries on.
    static void CheckObb();
};

class ParticleSplashController;
class Key;

// The splash: shows the logos one after the other, then loads the next scene.
// A tap (a release of ActionRight) leaves it at any time.
class SplashScreenController : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> logos;
    std::string nextScene;
    float time = 0;
    eng::Ref<ParticleSplashController> particleLeft;
    eng::Ref<ParticleSplashController> particleRight;
    float timerStart = 0;
    int index = 0;
    bool showLogo = true;
    bool fadeToBlack = false;
    float ttl = 0;
    float ttc = 0.8f;
    float t = 0;
    bool goingToNextScene = false;

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void OnInput(Key& key);
    void GoToNextScene();
    void FadeOutStep();
    void openParticles();
    void closeParticles();
    static float alphaOf(eng::GameObject* logo);
    static void setAlpha(eng::GameObject* logo, float a);
};

namespace eng {
class Text;
}

namespace Velmor {

// The sound advice shown at the start of a new game: the text fades in, stays
// until a tap or 8 s, fades out, then the first room loads.
class DisclaimerFade : public eng::Component {
public:
    eng::Ref<eng::Text> text;
    bool skip = false;

    void start() override;
    void onDestroy() override;

private:
    eng::Routine Fade();
    eng::Routine LoadLevel();
};

}  // namespace Velmor

// On the way from the game back to the title menu: clears what the game left
// behind, then loads "menu".
class ReloadGame : public eng::Component {
public:
    void start() override;
    void onDestroy() override;

    // Objects that must survive the reload whatever their names contain.
    static bool isSpared(const std::string& name);

private:
    eng::Routine LoadMenu();
};
