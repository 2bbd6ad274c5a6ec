#pragma once
// The base of every mini-game, on the root of the game's template (tagged
// "MiniGame", with a sprite renderer and a child "exit" for the exit cross).
// It fades the game's pictures in from the root sprite's alpha, keeps the
// exit cross inside the view, quits on a released back or menu key (unless
// the press of that key found a message up: it closed the message), and
// destroys the game once its fade-out is over and no message box is open,
// so a win message keeps the (invisible) game until the player closes it.
// Each game derives from it and runs the base start and per-frame steps from
// its own.
#include <string>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class Key;

class MiniGameComponent : public eng::Component {
public:
    // Pictures that fade with the game: a sprite renderer each, else a UI
    // image; the first must have a sprite renderer.
    std::vector<eng::Ref<eng::GameObject>> elements;
    // Objects whose collider is switched on when the fade-in is complete.
    std::vector<eng::Ref<eng::GameObject>> elementsBoxToActivate;
    // Name of the room's enigma object that carries the starting action.
    std::string enigmaName;
    // Move the exit cross inside the view at start.
    bool replaceCross = false;
    // The object named enigmaName, found at start.
    eng::Ref<eng::GameObject> enigma;
    bool fadeIn = false;
    bool fadeOut = false;
    // The game's own success flag, for the games that use it.
    bool isOk = false;
    eng::Ref<eng::SpriteRenderer> mySprite;

    void start() override;
    void update() override;
    void onDestroy() override;

    virtual void FadeIn();
    virtual void FadeOut();
    virtual void FadeOutFinished();
    // The request to close: accepted unless an action bar or a message box
    // is shown.
    virtual void quit();

    // quit, unless a fade runs.
    void QuitIfNotFade();
    // The object and portal locks of the starting action: 0 and 2 take
    // them, 1 releases them. Nothing without a starting action.
    void enableDisable(int mode);

    // Some object tagged "MessageBox" / "ActionBar" exists.
    static bool messageBoxOpen();
    static bool actionBarOpen();

protected:
    // Gives `c` to the sprite renderer (else UI image) of every element.
    void colourElements(const eng::Color& c);
    void onKey(Key& key);
    // A message box was up at this game's last frame (a key pressed now may
    // have just closed it).
    bool boxUpLastFrame() const { return boxUp_; }

private:
    bool subscribed_ = false;
    // A message box was up at this game's last frame.
    bool boxUp_ = false;
    // The back or menu key now held went down over a message, which it closed.
    bool pressClosedBox_ = false;
};

// Gives every element of `objs` the colour `c` (sprite renderer, else UI
// image); empty entries are skipped.
void tintObjects(const std::vector<eng::Ref<eng::GameObject>>& objs, const eng::Color& c);
// Switches on the collider of every non-empty object of `objs`.
void enableColliders(const std::vector<eng::Ref<eng::GameObject>>& objs);
