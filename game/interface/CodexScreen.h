#pragma once
// The codex panel of the in-game menu: the documents found, grouped by
// chapter. A column of chapter selectors, a scrolling list of thumbnails of
// the chosen chapter and a large picture of the chosen document, which opens
// the close-up (CodexZoomComponent). The codex only reads the saved game's
// list of entries; the document viewer and other actions add to it.
//
// A codex entry names a picture; its chapter is the part before the first
// "_". Entries come from the saved game, which the player can edit: an entry
// that is not a plain picture name is logged and shown without a picture.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneLoader.h"

namespace eng {
class Image;
class RectTransform;
class ScrollRect;
class Scrollbar;
}  // namespace eng
class Key;
class CodexZoomComponent;
class CodexMenuController;
class MainMenuController;

// The list and the pictures of the shown chapter.
class ScrollViewController : public eng::Component {
public:
    // Thumbnails made in the frame of the opening; the rest follow one a frame.
    static constexpr int kFirstItems = 7;

    std::shared_ptr<eng::PrefabAsset> prefabToInstanciate;
    eng::Ref<eng::Image> mainImg;
    eng::Ref<eng::RectTransform> viewportContent;
    float initX = 75;
    float initY = 0;
    std::vector<eng::Ref<eng::GameObject>> codexItems;
    eng::Ref<CodexZoomComponent> zoom;
    eng::Ref<eng::Scrollbar> scroll;
    int i = 0;
    int sizeItem = 150;
    std::vector<std::shared_ptr<eng::Sprite>> spriteList;
    std::vector<std::string> codexCurrentZone;

    // The chapter shown ("00" at the start of a run, empty while none is
    // chosen) and the chapter of the room that last set it.
    static inline std::string currentZone = "00";
    static inline std::string levelZone;
    static void ResetStatics() {
        currentZone = "00";
        levelZone.clear();
    }

    // The chapter of an entry or a room name: the part before the first "_".
    static std::string chapterOf(const std::string& name);
    // The picture of a codex entry: "books/other" first, else the book of
    // the chosen language; null when neither bundle lists it, or when the
    // entry is not a plain picture name (logged).
    static std::shared_ptr<eng::Sprite> LoadPicture(const std::string& entry);

    void Open() { initZone(currentZone); }
    void initZone(const std::string& zone);
    void destroyZone();
    void loadItem();
    // Opens the close-up on the main picture, once a thumbnail was clicked.
    void Zoom();

    void update() override;

private:
    void makeItem();
};

// A chapter's button in the column of selectors.
class CodexZoneSelector : public eng::Component {
public:
    std::string zoneId;
    std::shared_ptr<eng::Sprite> on, off;
    eng::Ref<ScrollViewController> sc;
    eng::Ref<eng::Image> image;
    eng::Ref<CodexMenuController> controller;

    bool isOn() const;
    void click();

    void start() override;
    void update() override;
};

// One thumbnail of the list.
class ItemCodexComponent : public eng::Component {
public:
    eng::Ref<eng::Image> mainImg;
    eng::Ref<eng::Image> myImg;
    eng::Ref<CodexMenuController> controller;

    void click();
    void start() override;
};

// Receives the in-game menu's "Open" and "Close".
class CodexBehaviour : public eng::Component {
public:
    eng::Ref<ScrollViewController> scroll;
    void Open();
    void Close() {}
};

// The panel's selection: the frame that follows the selected entry, the
// gamepad's and the stick's moves, touches on the chapter selectors, and the
// list scrolling after the selection.
class CodexMenuController : public eng::Component {
public:
    // Counted frames the gamepad's repeat block lasts.
    static constexpr float kBlockFrames = 12;

    std::vector<eng::Ref<eng::GameObject>> buttons;
    eng::Ref<eng::GameObject> cur_button;
    eng::Ref<MainMenuController> mainMenu;
    eng::Ref<eng::GameObject> zoomPanel;
    eng::Ref<eng::RectTransform> selector;
    bool timeBlock = false;
    float timeBlockCount = 0;
    int curIndex = -1;
    eng::Ref<eng::ScrollRect> rectScroll;

    void Initialize();
    void SelectButton(eng::GameObject* button);
    void SelectNext();
    void SelectPrev();
    void AddButton(eng::GameObject* button);
    void RemoveEmpty();
    // Clicks the selected entry: its thumbnail, then its parent's selector.
    void Activate();

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    bool onCodexPage();
    // False while the gamepad's repeat block holds; starts it otherwise.
    bool passRepeatBlock();
    int indexOf(const eng::GameObject* go) const;
    static bool usable(const eng::Ref<eng::GameObject>& r);
    void selectAt(int index);
    // The chapter selector under a screen point, or null.
    eng::GameObject* selectorAt(eng::Vec2 screen);
    void onKey(const Key& k);
};

// The panel "Canvas_UI/Panel - codex", or null.
eng::GameObject* codexPanel();
