#pragma once
// The document viewer: the object action that lays a letter, book or picture
// over the room. Its pages fade in (after any message the action speaks),
// turn with the page buttons of the page template, and fade out on a close;
// 0.005 s after the fade-out the locks are released, the object's enigma is
// solved, the after-click messages speak and the codex tutorial shows once.
// Every page name is recorded in the codex when the action runs.
//
// A page N is "Assets/Books/<L>/N_<L>.png" of the bundle "books/<l>" (L the
// current language, only "English" or "French", anything else reads as
// English), or "Assets/Books/Other/N.png" of "books/other" for pages that are
// not localized. The page template is "Assets/Prefabs/graphic/text/Text.prefab"
// of the bundle "common"; its sprite starts fully transparent.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/enigmas/ActionComponent.h"

class EnigmaComponent;
class GameSingleton;
class Key;
class MessageBoxComponent;
class MultiMessageBoxComponent;

namespace eng {
class Collider2D;
class Sprite;
}  // namespace eng

namespace Velmor {
class SubtitleController;
}

class ActionShowImageComponent : public ActionComponent {
public:
    std::vector<std::string> imgName;
    bool noEnigma = false;
    std::string idMessageAfterAction;
    std::string openSound;
    bool monoPage = false;
    bool isLocalized = true;
    std::vector<std::string> idsMessagesBeforeClick;
    std::vector<std::string> idsMessagesAfterClick;
    bool needObjectToSee = false;
    std::string objectName;
    std::string musicToPlay;
    bool displayIdsAfterClick = false;
    bool dontAddThisToTheCodex = false;
    bool playTheMusicOnlyOnce = false;
    eng::Ref<eng::GameObject> img;
    std::string cutsceneTutoCodex = "cutsceneTutoCodex";
    eng::Vec3 positionTuto{3000, 3000, 0};
    std::string idTutoCodex = "tuto_codex1";
    bool fadeIn = false;
    eng::Ref<eng::SpriteRenderer> imgRend;
    std::vector<eng::Ref<eng::SpriteRenderer>> allRenderers;
    float timer = 0;
    bool textOn = false;
    bool fadeOut = false;
    int indiceCour = 0;
    eng::Ref<eng::GameObject> player;
    eng::Ref<GameSingleton> gameSingleton;
    eng::Ref<MessageBoxComponent> messageComponent;
    eng::Ref<MultiMessageBoxComponent> multiMessageBox;
    eng::Ref<EnigmaComponent> journalEnigma;

    void start() override;
    void update() override;
    void onDestroy() override;
    void doIt() override;

    virtual bool IsFirstPage() const { return indiceCour == 0; }
    virtual bool IsLastPage() const { return indiceCour + 1 == static_cast<int>(imgName.size()); }
    virtual void ChangePage(bool next);
    virtual void initImg();

    // Mode 0 takes, 1 releases, the object and portal locks under lockKey().
    void enableDisable(int mode);
    // Starts closing when the page is fully shown and no fade runs; the
    // page's subtitle goes at once.
    void Close();
    eng::Routine DelayEnableDisable();

    // The key of every lock the viewer takes.
    std::string lockKey() const;
    // The page picture of `name` as this viewer resolves it (null when the
    // bundle has none).
    std::shared_ptr<eng::Sprite> pageSprite(const std::string& name) const;
    // The language a book picture is looked for in: "English" or "French".
    static std::string bookLanguage();

protected:
    // The step shared by both fades: alpha moves by `delta`, the colour is
    // copied to every renderer of the page; returns the new alpha.
    float stepFade(float delta);
    // What both viewers do when the page finished fading out.
    void finishFadeOut();
    void setCurMenu(bool book);
    // The object's own message box is open or its sequence is speaking.
    bool boxBusy() const;
    void playOpenSound(bool mp3Fallback);
    void playPageSound();
    void onKey(Key& key);
    void recordCodex();

private:
    bool subscribed_ = false;
};

// The next, previous and close buttons of the page template.
class ChangePageButton : public eng::Component {
public:
    bool close = false;
    bool next = true;
    eng::Ref<Velmor::SubtitleController> subtitle;
    eng::Ref<ActionShowImageComponent> asic;
    eng::Ref<eng::SpriteRenderer> sprite;
    bool active = false;

    void start() override;
    void update() override;
    void onDestroy() override;
    // What a press on the button does (pointer or gamepad).
    void press();

private:
    void onPointerDown(eng::GameObject* go);
    void onKey(Key& key);
    Velmor::SubtitleController* subtitles();
};

// Swaps a viewer's pages once a named enigma is solved; the viewer then
// records nothing in the codex (AddPreviousPageToCodex may record the old
// pages).
class ChangeSpriteToDisplayActionComponent : public eng::Component {
public:
    std::string enigma;
    std::vector<std::string> imgToChange;
    std::vector<std::string> previousImages;
    bool imagesHasChanged = false;
    eng::Ref<ActionShowImageComponent> asic;

    void start() override;
    void update() override;
    void AddPreviousPageToCodex();

private:
    void check();
};
