#pragma once
// Small components of the mini-game templates: a back-key quit that waits
// for a close-up picture, a back-key binding that calls a named method, a
// sprite per language (and per enigma state), and the older fading overlay
// that a few templates still use.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiEvent.h"

class Key;

// Beside the game's MiniGameComponent: the back key quits while the close-up
// picture of `pic` is not shown (while it is, the key closes the picture).
class MiniGameBox : public eng::Component {
public:
    eng::Ref<eng::GameObject> pic;

    void start() override;
    void onDestroy() override;

private:
    void onKey(Key& key);
    bool subscribed_ = false;
};

// A back-key binding: invokes closeEvent when the template bound listeners
// to it, else calls funcName (no argument) on the component of class
// className of the object objName, through the methods that class exposes.
class MiniGameInput : public eng::Component {
public:
    std::string className;
    std::string funcName;
    std::string objName;
    eng::UiEvent<> closeEvent;

    void start() override;
    void onDestroy() override;

private:
    void onKey(Key& key);
    bool subscribed_ = false;
};

// Shows spriteLanguage[i] for the current language (0 English, 1 French);
// any other language keeps the template's sprite.
class miniGameLocalisationComponent : public eng::Component {
public:
    std::vector<std::shared_ptr<eng::Sprite>> spriteLanguage;

    void start() override;
    virtual void SetSprite();

    // 0 for "English", 1 for "French", -1 otherwise.
    static int languageIndex();

protected:
    void show(const std::vector<std::shared_ptr<eng::Sprite>>& sprites, int index);
};

// As above, with spriteOffLanguage while enigmaName is not solved.
class MiniGameLocalisationOnOffComponent : public miniGameLocalisationComponent {
public:
    std::vector<std::shared_ptr<eng::Sprite>> spriteOffLanguage;
    std::string enigmaName;

    void SetSprite() override;
};

// The older overlay: fades its elements in from elements[0]'s alpha, and out
// on quit, then destroys itself at once.
class miniGameShowSpritesComponent : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> elements;
    std::vector<eng::Ref<eng::GameObject>> elementsBoxToActivate;
    bool fadeIn = false;
    bool fadeOut = false;

    void start() override;
    void update() override;
    void quit();
};
