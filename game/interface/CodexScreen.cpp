/*
 * Runs the codex page: lists the documents the save holds for one chapter as thumbnails, shows a
 * clicked one large and can hand it on to a close-up view. The chapter selectors and the list
 * share the static currentZone: a click on a selector fills or empties the list, and the other
 * selectors switch themselves off when they see the value change. Entry names from the save are
 * filtered by chapter prefix, turned into pictures and made into thumbnails, the first ones at
 * once and the rest one a frame. Each thumbnail registers itself with the menu controller of the
 * codex panel, which keeps the selection for pad, touch and mouse and ignores selections while
 * another page is open.
 */
#include "game/interface/CodexScreen.h"

#include <algorithm>
#include <cctype>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiEvent.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Localization.h"
#include "game/interface/CodexZoomComponent.h"
#include "game/interface/MainMenuController.h"
#include "game/player/InputManager.h"

// The running state (currentZone, initY, the index i, the item and sprite lists) is not
// registered; initZone and loadItem rebuild it.
VELMOR_COMPONENT(ScrollViewController, "ScrollViewController", "Component") {
    c.field("prefabToInstanciate", &ScrollViewController::prefabToInstanciate);
    c.field("mainImg", &ScrollViewController::mainImg);
    c.field("viewportContent", &ScrollViewController::viewportContent);
    c.field("initX", &ScrollViewController::initX);
    c.field("zoom", &ScrollViewController::zoom);
    c.field("scroll", &ScrollViewController::scroll);
    c.field("sizeItem", &ScrollViewController::sizeItem);
    c.method("Zoom", &ScrollViewController::Zoom);
}

VELMOR_COMPONENT(CodexZoneSelector, "CodexZoneSelector", "Component") {
    c.field("zoneId", &CodexZoneSelector::zoneId);
    c.field("on", &CodexZoneSelector::on);
    c.field("off", &CodexZoneSelector::off);
    c.field("sc", &CodexZoneSelector::sc);
    c.method("click", &CodexZoneSelector::click);
}

// Only mainImg is registered, and makeItem overwrites it with the list's own main image; myImg is
// set there too.
VELMOR_COMPONENT(ItemCodexComponent, "ItemCodexComponent", "Component") {
    c.field("mainImg", &ItemCodexComponent::mainImg);
    c.method("click", &ItemCodexComponent::click);
}

VELMOR_COMPONENT(CodexBehaviour, "CodexBehaviour", "Component") {
    c.field("scroll", &CodexBehaviour::scroll);
    c.method("Open", &CodexBehaviour::Open);
    c.method("Close", &CodexBehaviour::Close);
}

VELMOR_COMPONENT(CodexMenuController, "CodexMenuController", "Component") {
    c.field("buttons", &CodexMenuController::buttons);
    c.field("zoomPanel", &CodexMenuController::zoomPanel);
    c.field("selector", &CodexMenuController::selector);
    c.field("rectScroll", &CodexMenuController::rectScroll);
    c.method("SelectNext", &CodexMenuController::SelectNext);
    c.method("SelectPrev", &CodexMenuController::SelectPrev);
    c.method("RemoveEmpty", &CodexMenuController::RemoveEmpty);
    c.method("Initialize", &CodexMenuController::Initialize);
}

namespace {

using Page = MainMenuController::CurrentMenu;

// Looked up by object name on every call, so callers must expect null when the canvas or its
// component is absent.
MainMenuController* screenController() {
    eng::GameObject* canvas = eng::find("Canvas_UI");
    return canvas ? canvas->getComponent<MainMenuController>() : nullptr;
}

CodexMenuController* panelController() {
    eng::GameObject* panel = codexPanel();
    return panel ? panel->getComponent<CodexMenuController>() : nullptr;
}

// A name the save may hold that is fit to be part of an asset path: no
// folder separators and no way up.
bool plainPictureName(const std::string& entry) {
    // The ".." test refuses more than real parent steps: "a..b" fails as well, while "01_note"
    // passes. An empty name fails first.
    return !entry.empty() && entry.find('/') == std::string::npos && entry.find('\\') == std::string::npos &&
           entry.find("..") == std::string::npos;
}

}  // namespace

eng::GameObject* codexPanel() {
    eng::GameObject* canvas = eng::find("Canvas_UI");
    eng::Transform* t = canvas ? canvas->transform()->find("Panel - codex") : nullptr;
    return t ? t->gameObject() : nullptr;
}

// --- ScrollViewController

std::string ScrollViewController::chapterOf(const std::string& name) { return name.substr(0, name.find('_')); }

// Tries the bundle shared by both languages first, then the one of the current language. A null
// result is allowed: the thumbnail is still made, just without a picture.
std::shared_ptr<eng::Sprite> ScrollViewController::LoadPicture(const std::string& entry) {
    if (!plainPictureName(entry)) {
        eng::logWarning("Codex: the entry \"", entry, "\" is not a picture name; it is shown without a picture");
        return nullptr;
    }
    eng::Assets& assets = eng::Assets::instance();
    const std::string other = "Assets/Books/Other/" + entry + ".png";
    // A shared picture that is listed but fails to load falls through to the language bundle.
    if (assets.hasAsset("books/other", other))
        if (auto s = GameManager::LoadCustomFile<eng::Sprite>("books/other", other)) return s;
    // The language comes from the settings file: only the game's two
    // languages name a bundle.
    const std::string language = Localization::language() == "French" ? "French" : "English";
    // The bundle name is in lower case while the path keeps the capital: entry "01_note" in French
    // gives bundle "books/french" and path "Assets/Books/French/01_note_French.png".
    std::string lower = language;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    const std::string bundle = "books/" + lower;
    const std::string path = "Assets/Books/" + language + "/" + entry + "_" + language + ".png";
    if (assets.hasAsset(bundle, path)) return GameManager::LoadCustomFile<eng::Sprite>(bundle, path);
    return nullptr;
}

// Switches the list to a chapter. The old items must go before the entries are collected, because
// destroyZone also empties codexCurrentZone. Without a game singleton or save data the list ends
// up empty with a content height of 0.
void ScrollViewController::initZone(const std::string& zone) {
    if (eng::Scrollbar* s = scroll.get()) s->setValue(1);
    currentZone = zone;
    destroyZone();
    codexItems.clear();
    codexCurrentZone.clear();
    if (eng::Image* m = mainImg.get()) m->setColor(eng::Color::clear());
    GameSingleton* gs = GameSingleton::Instance();
    GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    if (gdm)
        for (const std::string& entry : gdm->Codex()) {
            // The chapter is the text before the first underscore, so "01_note" belongs to "01"; a
            // name without an underscore counts whole.
            const std::string chapter = chapterOf(entry);
            // The first chapter's list also holds the prologue's documents.
            if (chapter == currentZone || (currentZone == "01" && chapter == "00")) codexCurrentZone.push_back(entry);
        }
    const int n = int(codexCurrentZone.size());
    if (eng::RectTransform* content = viewportContent.get()) content->setSizeDelta({0, float(sizeItem * n)});
    // Must be set before loadItem, as makeItem places the items from it. With sizeItem 100 and 3
    // entries it is 250.
    initY = float(sizeItem * n - sizeItem / 2);
    loadItem();
}

// Empties the list and makes the main image transparent, which also makes Zoom refuse until a
// thumbnail is clicked again.
void ScrollViewController::destroyZone() {
    if (eng::Image* m = mainImg.get()) m->setColor(eng::Color::clear());
    for (auto& item : codexItems)
        if (eng::GameObject* go = item.get()) eng::destroy(go);
    codexItems.clear();
    // The entries still to come go too: a chapter switched off while its
    // thumbnails are being made one a frame stays empty.
    codexCurrentZone.clear();
    // The sprites and the index restart together with the entries, since update compares i with
    // the number of entries to decide whether work is left.
    spriteList.clear();
    i = 0;
}

// Makes the first kFirstItems thumbnails in one go, so the list appears filled; update adds the
// remainder one per frame.
void ScrollViewController::loadItem() {
    spriteList.clear();
    i = 0;
    while (i < int(codexCurrentZone.size())) {
        makeItem();
        // After the first item i is 1, and its picture goes to the main image. The image keeps its
        // clear colour, so nothing shows until a thumbnail is clicked.
        if (i == 1)
            if (eng::Image* m = mainImg.get()) m->setSprite(spriteList.front());
        if (i >= kFirstItems) break;
    }
}

// Makes the item for entry i and moves i on. The caller must have checked that i is below the
// number of entries.
void ScrollViewController::makeItem() {
    const std::string& entry = codexCurrentZone[i];
    std::shared_ptr<eng::Sprite> picture = LoadPicture(entry);
    eng::GameObject* item = nullptr;
    if (prefabToInstanciate) {
        eng::RectTransform* content = viewportContent.get();
        item = eng::instantiate(*prefabToInstanciate, content ? content->transform() : nullptr);
    } else {
        eng::logWarning("ScrollViewController on \"", gameObject()->path(), "\": no thumbnail template");
    }
    if (item) {
        const float contentHeight = float(sizeItem * int(codexCurrentZone.size()));
        // The content height cancels out of initY, so the items run down from the top: with
        // sizeItem 100 and 3 entries, item 0 lies at 250 - 0 - 300 = -50, item 1 at -150 and item
        // 2 at -250.
        item->transform()->setLocalPosition({initX, initY - float(i * sizeItem) - contentHeight, 0});
        item->transform()->setLocalScale({1, 1, 1});
        codexItems.emplace_back(item);
    }
    // Pushed even when the picture is null or no item was made, so that position k in spriteList
    // stays entry k of the chapter.
    spriteList.push_back(picture);
    if (item)
        if (auto* thumb = item->getComponentInChildren<ItemCodexComponent>(true)) {
            thumb->myImg = thumb->gameObject()->getComponent<eng::Image>();
            if (eng::Image* img = thumb->myImg.get()) img->setSprite(picture);
            thumb->mainImg = mainImg;
        }
    // Advances without a template too; otherwise loadItem would loop forever on the same entry.
    ++i;
}

void ScrollViewController::update() {
    if (i < int(codexCurrentZone.size())) makeItem();
}

// Opens the close-up of the main picture. White is the colour a thumbnail click gives the main
// image, so this test means that the player has chosen a picture, not just that a sprite was
// preloaded.
void ScrollViewController::Zoom() {
    eng::Image* m = mainImg.get();
    if (!m || !m->sprite() || m->color() != eng::Color::white()) return;
    if (MainMenuController* mmc = screenController()) mmc->setCurMenu(Page::Book);
    CodexZoomComponent* z = zoom.get();
    if (!z) {
        eng::logWarning("ScrollViewController on \"", gameObject()->path(), "\": no close-up view");
        return;
    }
    z->gameObject()->setActive(true);
    // The whole sprite list goes along with the chosen one. It holds only the pictures made so far
    // and may contain nulls.
    z->Display(m->sprite(), spriteList);
    if (GameSingleton* gs = GameSingleton::Instance()) gs->setIsZoomOn(true);
}

// --- CodexZoneSelector

bool CodexZoneSelector::isOn() const {
    const eng::Image* img = image.get();
    return img && on && img->sprite() == on;
}

// Restores the lit selector when a room loads. The static levelZone remembers the chapter for
// which this was last done, and so tells the first room of a chapter from later ones.
void CodexZoneSelector::start() {
    image = gameObject()->getComponent<eng::Image>();
    GameSingleton* gs = GameSingleton::Instance();
    const std::string chapter = ScrollViewController::chapterOf(gs ? gs->CurrentLevelName() : std::string());
    // The first room of a chapter shows that chapter, when it has a
    // selector; later rooms of the chapter keep the player's choice.
    if (ScrollViewController::levelZone != chapter) {
        // In a room of chapter "02" the "02" selector lights up and records the chapter; selectors
        // starting after it then take the other branch, where their zoneId differs from
        // currentZone and they stay as they are.
        if (zoneId == chapter) {
            if (eng::Image* img = image.get()) img->setSprite(on);
            ScrollViewController::levelZone = zoneId;
            ScrollViewController::currentZone = zoneId;
        }
    } else if (zoneId == ScrollViewController::currentZone) {
        if (eng::Image* img = image.get()) img->setSprite(on);
    }
    // Touches reach a selector through its collider only.
    if (auto* b = gameObject()->getComponent<eng::Button>()) eng::destroy(b);
    controller = panelController();
}

// Switches off a selector that lost its place to another one. The isOn test comes before the use
// of image because it also proves that the reference is not null.
void CodexZoneSelector::update() {
    if (sc && zoneId != ScrollViewController::currentZone && isOn()) image->setSprite(off);
}

// Works as a toggle: a lit selector closes its chapter and leaves none chosen, an unlit one opens
// its own.
void CodexZoneSelector::click() {
    ScrollViewController* list = sc.get();
    if (!list) return;
    eng::Image* img = image ? image.get() : gameObject()->getComponent<eng::Image>();
    if (isOn()) {
        if (img) img->setSprite(off);
        ScrollViewController::currentZone.clear();
        list->destroyZone();
    } else {
        if (img) img->setSprite(on);
        // This sets currentZone, from which the selector lit before learns in its update to go
        // dark.
        list->initZone(zoneId);
    }
    // The cached controller may not be there yet when the click comes before start, hence the
    // second lookup.
    if (CodexMenuController* c = controller ? controller.get() : panelController()) c->SelectButton(gameObject());
}

// --- ItemCodexComponent

void ItemCodexComponent::start() {
    controller = panelController();
    if (CodexMenuController* c = controller.get()) c->AddButton(gameObject());
}

// Puts the thumbnail's sprite on the main image and makes it visible by setting it to white, which
// Zoom tests for.
void ItemCodexComponent::click() {
    eng::Image* main = mainImg.get();
    eng::Image* mine = myImg.get();
    if (main && mine) {
        main->setSprite(mine->sprite());
        if (main->color() != eng::Color::white()) main->setColor(eng::Color::white());
    }
    if (CodexMenuController* c = controller ? controller.get() : panelController()) c->SelectButton(gameObject());
}

// --- CodexBehaviour

void CodexBehaviour::Open() {
    if (ScrollViewController* s = scroll.get()) s->Open();
}

// --- CodexMenuController

void CodexMenuController::Initialize() {
    if (eng::GameObject* canvas = eng::find("Canvas_UI")) mainMenu = canvas->getComponent<MainMenuController>();
}

// Looks the main menu up again as long as none was found, so the page check works before
// Initialize was called. No menu counts as not being on the page.
bool CodexMenuController::onCodexPage() {
    if (!mainMenu) Initialize();
    MainMenuController* m = mainMenu.get();
    return m && m->curMenu() == Page::Codex;
}

// An object already marked for destruction counts as gone even though its reference still
// resolves; without this, thumbnails of a closed chapter could still be selected.
bool CodexMenuController::usable(const eng::Ref<eng::GameObject>& r) {
    eng::GameObject* go = r.get();
    return go && !go->destroying();
}

int CodexMenuController::indexOf(const eng::GameObject* go) const {
    if (!go) return -1;
    for (size_t k = 0; k < buttons.size(); ++k)
        if (buttons[k].get() == go) return int(k);
    return -1;
}

void CodexMenuController::RemoveEmpty() {
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(), [](const auto& r) { return !usable(r); }),
                  buttons.end());
}

// Adding the same button twice has no effect, and the entries of destroyed thumbnails are dropped
// on the way.
void CodexMenuController::AddButton(eng::GameObject* button) {
    if (button && indexOf(button) < 0) buttons.emplace_back(button);
    RemoveEmpty();
}

// Every selection passes through here. Inactive objects and calls from another page are ignored,
// leaving the old selection in place.
void CodexMenuController::SelectButton(eng::GameObject* button) {
    if (!button || !button->activeInHierarchy()) return;
    if (!onCodexPage()) return;
    curIndex = indexOf(button);
    // For an "Item codex" root the first child becomes the selection, so the frame glides to that
    // child; curIndex still refers to the object passed in.
    eng::GameObject* chosen = button;
    if (button->name() == "Item codex" && !button->transform()->children().empty())
        chosen = button->transform()->children().front()->gameObject();
    cur_button = chosen;
    RemoveEmpty();
}

void CodexMenuController::selectAt(int index) {
    if (index >= 0 && index < int(buttons.size()) && usable(buttons[index])) SelectButton(buttons[index].get());
}

// Limits how fast a held pad direction steps. The first step passes and starts a block that update
// counts down; steps during it are refused. Other devices are not held back.
bool CodexMenuController::passRepeatBlock() {
    InputManager* input = InputManager::Instance();
    if (input && input->inputDevice() == InputManager::InputDevice::Gamepad) {
        if (timeBlock) return false;
        timeBlock = true;
        timeBlockCount = 0;
    }
    return true;
}

void CodexMenuController::SelectPrev() {
    // The page is tested first, so that a step on another page does not start the repeat block.
    if (!onCodexPage() || !passRepeatBlock()) return;
    const int at = indexOf(cur_button.get());
    // From the first button, or when the selection is not in the list (-1), this falls back to
    // button 0.
    if (at > 0 && usable(buttons[at - 1]))
        SelectButton(buttons[at - 1].get());
    else if (!buttons.empty())
        selectAt(0);
    RemoveEmpty();
}

void CodexMenuController::SelectNext() {
    if (!onCodexPage() || !passRepeatBlock()) return;
    // A selection not in the list gives -1, so the next step lands on button 0. At the end nothing
    // moves: with 3 buttons, index 2 fails 3 < 3.
    const int at = indexOf(cur_button.get());
    if (at + 1 < int(buttons.size()) && usable(buttons[at + 1])) SelectButton(buttons[at + 1].get());
    RemoveEmpty();
}

// Clicks the selected entry, then a chapter selector if its parent is one.
void CodexMenuController::Activate() {
    eng::GameObject* go = cur_button.get();
    if (!go) return;
    // The click may rebuild the list; the parent is taken first.
    eng::Transform* parent = go->transform()->parent();
    // Held as a reference, not a pointer, so it reads as null if the first click destroyed the
    // parent.
    eng::Ref<eng::GameObject> parentRef = parent ? parent->gameObject() : nullptr;
    if (auto* item = go->getComponent<ItemCodexComponent>()) item->click();
    if (eng::GameObject* p = parentRef.get())
        if (auto* zone = p->getComponent<CodexZoneSelector>()) zone->click();
}

void CodexMenuController::start() {
    // The subscription is tagged with this object, and onDestroy removes it by the same tag;
    // otherwise the callback would reach a destroyed controller.
    InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this);
    if (!buttons.empty()) selectAt(0);
}

void CodexMenuController::onDestroy() { InputManager::OnInputEvent.removeOwner(this); }

// Reacts to presses only, not to releases, and only while a gamepad is the current device.
void CodexMenuController::onKey(const Key& k) {
    if (k.curState != Key::KeyState::Pressed || !onCodexPage()) return;
    InputManager* input = InputManager::Instance();
    if (!input || input->inputDevice() != InputManager::InputDevice::Gamepad) return;
    switch (k.keyName) {
        case InputManager::KeyName::DPad_UP: SelectPrev(); break;
        case InputManager::KeyName::DPad_Down: SelectNext(); break;
        case InputManager::KeyName::DPad_Left: selectAt(0); break;
        case InputManager::KeyName::DPad_Right:
            // Index 5 exists from 6 buttons on; with fewer the key does nothing.
            if (buttons.size() >= 6) selectAt(5);
            break;
        case InputManager::KeyName::ActionRight: Activate(); break;
        case InputManager::KeyName::ActionTop:
            if (eng::Transform* main = transform()->find("mainImg"))
                if (auto* b = main->gameObject()->getComponent<eng::Button>()) b->onClick.invoke();
            break;
        default: break;
    }
}

// Returns the chapter selector under a screen point, or null when there is no collider there, the
// collider found belongs to something else, or no camera is available for the conversion.
eng::GameObject* CodexMenuController::selectorAt(eng::Vec2 screen) {
    // The selectors' colliders lie where their canvas draws them: in screen
    // pixels on an overlay canvas, else in its camera's world.
    eng::Canvas* canvas = gameObject()->getComponentInParent<eng::Canvas>();
    eng::Vec2 at = screen;
    if (canvas && canvas->effectiveMode() != eng::RenderMode::ScreenSpaceOverlay) {
        eng::Camera* cam = canvas->viewCamera() ? canvas->viewCamera() : eng::Camera::main();
        if (!cam) return nullptr;
        const eng::Vec3 w = cam->screenToWorldPoint({screen.x, screen.y, 0});
        at = {w.x, w.y};
    }
    eng::Collider2D* hit = eng::Physics2D::overlapPoint(at);
    return hit && hit->gameObject()->getComponent<CodexZoneSelector>() ? hit->gameObject() : nullptr;
}

void CodexMenuController::update() {
    // A touch on a chapter selector selects and clicks it. The selectors
    // have no button, so a mouse click reaches them the same way.
    const bool touched = eng::Input::touchCount() > 0 && eng::Input::getTouch(0).phase == eng::TouchPhase::Began;
    if (touched || eng::Input::getMouseButtonDown(0)) {
        const eng::Vec2 p = touched ? eng::Input::getTouch(0).position : eng::Input::mousePosition();
        // The selector itself is hit, not an entry below it: it is clicked
        // as the activation of an entry would click its parent's.
        if (eng::GameObject* hit = selectorAt(p)) {
            SelectButton(hit);
            hit->getComponent<CodexZoneSelector>()->click();
        }
    }

    // The frame glides to the selected entry.
    if (eng::RectTransform* frame = selector.get()) {
        auto* img = frame->gameObject()->getComponent<eng::Image>();
        if (eng::GameObject* cur = cur_button.get()) {
            if (img) img->setEnabled(true);
            const eng::Vec3 from = frame->transform()->position();
            const eng::Vec3 to = cur->transform()->position();
            // Covers 40% of the remaining way each frame: a gap of 100 shrinks to 60, then 36. The
            // speed therefore follows the frame rate.
            frame->transform()->setPosition({from.x + (to.x - from.x) * 0.4f, from.y + (to.y - from.y) * 0.4f, 0});
        } else if (img) {
            // With no selection, or after the selected object was destroyed, the frame is hidden.
            img->setEnabled(false);
        }
    }

    // The panel takes its opacity from its parent's image, so both fade together.
    if (eng::GameObject* zp = zoomPanel.get())
        if (auto* group = zp->getComponent<eng::CanvasGroup>())
            if (eng::Transform* parent = zp->transform()->parent())
                if (auto* img = parent->gameObject()->getComponent<eng::Image>()) group->alpha = img->color().a;

    InputManager* input = InputManager::Instance();
    if (input) {
        // Stick down is negative and moves to the next entry. The sideways jumps need 0.9 instead
        // of 0.1, so a slightly slanted push up or down does not trigger them.
        if (input->axis.y < -0.1f)
            SelectNext();
        else if (input->axis.y > 0.1f)
            SelectPrev();
        if (input->axis.x < -0.9f)
            selectAt(0);
        else if (input->axis.x > 0.9f && buttons.size() > 5)
            selectAt(5);
    }

    // Counted after the stick was read, so the frame of the step itself is count 1. A held stick
    // on a gamepad thus steps once every kBlockFrames + 1 updates.
    if (timeBlock && ++timeBlockCount > kBlockFrames) timeBlock = false;

    // Only a gamepad scrolls the list to follow the selection; other devices leave the scroll
    // position alone.
    if (input && input->inputDevice() == InputManager::InputDevice::Gamepad)
        if (eng::ScrollRect* list = rectScroll.get()) {
            const int count = int(buttons.size());
            float target;
            // The position is 1 at the top and 0 at the bottom. With 20 buttons, indices below 8
            // stay at the top, index 10 gives 1 - 6/16 = 0.625, and from 17 on it is the bottom.
            // The middle case needs at least 12 buttons, so the divisor is never below 8.
            if (curIndex >= 8 && curIndex < count - 3)
                target = 1.0f - float(curIndex - 4) / float(count - 4);
            else
                target = curIndex < count - 3 ? 1.0f : 0.0f;
            const float v = list->verticalNormalizedPosition();
            // Moves by the share of 0.1 s that has passed: a frame of 0.02 s covers a fifth of the
            // gap. The clamp makes a frame longer than 0.1 s land on the target instead of
            // overshooting.
            const float t = std::clamp(eng::Time::deltaTime() / 0.1f, 0.0f, 1.0f);
            list->setVerticalNormalizedPosition(v + (target - v) * t);
        }
}
