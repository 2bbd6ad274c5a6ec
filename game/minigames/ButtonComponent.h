#pragma once
// The controls of the mini-games: sprites with colliders that the player
// taps. A button tells its game what happened by calling the method
// `function` of the `controller` object by name, with the button object's
// name as the only argument, so button names are the games' data.
//
// ButtonComponent is an on/off toggle (optionally speaking its own message
// first and reporting once it is closed); the piano key and the rotation
// button are momentary: on at a press, off 0.2 s later.
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class ButtonComponent : public eng::Component {
public:
    bool isOn = false;
    // Shown when switched on; none keeps the current sprite.
    std::shared_ptr<eng::Sprite> spriteOn;
    // Shown when switched off; none shows no sprite.
    std::shared_ptr<eng::Sprite> spriteOff;
    eng::Ref<eng::GameObject> controller;
    std::string function;
    bool displayMessage = false;
    bool disableButton = false;
    // A message is shown and `function` is still to be called.
    bool goCheck = false;
    eng::Ref<eng::AudioSource> audioSource;
    std::string pointerName;

    void start() override;
    void update() override;
    void onDestroy() override;

    virtual void buttonPress();
    // Switches the button off without reporting.
    void unCheck();

    // The press delay of the momentary buttons.
    static constexpr float kReleaseAfter = 0.2f;

protected:
    // Shows `s` on the sprite renderer, else on the UI image.
    void showSprite(const std::shared_ptr<eng::Sprite>& s);
    // Calls `function` on `controller` with the button's name.
    void report();
    // Subscribes the press handler only (the momentary buttons).
    void subscribePress();

private:
    void subscribeAll();
    bool subscribed_ = false;
};

class ButtonPianoComponent : public ButtonComponent {
public:
    float timerPress = 0;
    // The pool of sources, so that notes overlap.
    std::vector<eng::Ref<eng::AudioSource>> sources;
    // The source whose volume the pool copies.
    eng::Ref<eng::AudioSource> original;

    static constexpr int kPoolSize = 15;

    void start() override;
    void update() override;
    void buttonPress() override;
};

class RotationButtonComponent : public ButtonComponent {
public:
    std::vector<eng::Vec2> rotationsScale;
    std::vector<int> rotations;
    int idxRotation = 0;
    bool rotateSprite = false;
    float degree = 0;
    eng::Ref<eng::GameObject> ObjectToRotate;
    bool rotateWithScale = false;
    float timerPress = 0;

    void start() override;
    void update() override;
    void buttonPress() override;
};

class SymbolController;

// A symbol stamp of the writer game: hovered, it previews its symbol half
// transparent in the paper's current slot (turned or mirrored as the board's
// rotation button says); pressed, it stamps it there at full opacity and the
// paper moves on. Momentary, like the piano key, and silent.
class WriterButtonComponent : public ButtonComponent {
public:
    std::shared_ptr<eng::Sprite> Symbole;
    eng::Ref<SymbolController> paper;
    eng::Ref<RotationButtonComponent> button;
    float timerPress = 0;

    static constexpr float kPreviewOpacity = 0.5f;

    void start() override;
    void onDestroy() override;
    void update() override;
    void buttonPress() override;

private:
    // Writes the symbol as the rotation button says, previewed or printed.
    void write(float opacity, bool print);
    bool hooked_ = false;
};
