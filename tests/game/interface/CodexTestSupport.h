#pragma once
// A world for the codex and the map: the box world (demo pack, level
// singleton, new saved game) with the departure room's own "Canvas_UI" in
// place of the bare canvas, so the codex panel, its close-up and the map are
// the ones the demo rooms carry. The room's name is the test's to choose.
#include <fstream>
#include <sstream>

#include "engine/input/Devices.h"
#include "engine/ui/Image.h"
#include "game/interface/ChapterMap.h"
#include "game/interface/CodexScreen.h"
#include "game/interface/CodexZoomComponent.h"
#include "game/interface/MainMenuController.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace codextest {

class CodexWorld : public boxtest::BoxWorld {
protected:
    void SetUp() override {
        BoxWorld::SetUp();
        ScrollViewController::ResetStatics();
        loadCanvas("01_01_hall");
    }
    void TearDown() override {
        ScrollViewController::ResetStatics();
        BoxWorld::TearDown();
    }

    // Replaces the canvas by the demo room's, as the room `room` builds it.
    void loadCanvas(const std::string& room) {
        level->_currentLevelName = room;
        if (eng::GameObject* old = t.find("Canvas_UI")) t.world.destroy(old);
        t.frames(1);
        std::ifstream in(boxtest::kDemo + "/bundles/scenes/00/00_01_depart/00_01_depart.scene");
        std::stringstream text;
        text << in.rdbuf();
        const nlohmann::json scene = nlohmann::json::parse(text.str());
        nlohmann::json doc = {{"objects", nlohmann::json::array()}};
        for (auto o : scene["objects"])
            if (o["name"] == "Canvas_UI") {
                // The camera is this world's, not the room's.
                for (auto& c : o["components"]) c.erase("worldCamera");
                doc["objects"].push_back(o);
            }
        ASSERT_EQ(t.load(doc.dump(), "canvas.scene"), 0);
        t.find("Canvas_UI")->getComponent<eng::Canvas>()->worldCamera = camera;
        t.frames(1);
    }

    eng::GameObject* panelObject() { return codexPanel(); }
    ScrollViewController* list() { return panelObject()->getComponent<ScrollViewController>(); }
    CodexMenuController* selection() { return panelObject()->getComponent<CodexMenuController>(); }
    CodexZoomComponent* zoom() { return list()->zoom.get(); }
    MainMenuController* screens() { return t.find("Canvas_UI")->getComponent<MainMenuController>(); }
    CodexZoneSelector* zone(const std::string& id) {
        eng::Transform* z = panelObject()->transform()->find("Zones/Zone" + id);
        return z ? z->gameObject()->getComponent<CodexZoneSelector>() : nullptr;
    }
    eng::Image* mainImage() { return list()->mainImg.get(); }
    void found(std::initializer_list<const char*> entries) {
        for (const char* e : entries) level->GameDataManager()->UpdateCodex(std::string(e));
    }
    // The in-game menu's way in: the codex page, then "Open".
    void openCodex() {
        screens()->setCurMenu(MainMenuController::CurrentMenu::Codex);
        panelObject()->sendMessage("Open", {}, false);
    }
    std::vector<ItemCodexComponent*> thumbnails() {
        std::vector<ItemCodexComponent*> out;
        for (auto& r : list()->codexItems)
            if (r && !r->destroying())
                if (auto* i = r->getComponentInChildren<ItemCodexComponent>(true)) out.push_back(i);
        return out;
    }

    void frameWith(const std::function<void(eng::InputDevices&)>& f) {
        hands->next(f);
        t.frames(1);
    }
    void useGamepad() {
        frameWith([this](eng::InputDevices& d) { padSlot = d.padConnect("Test pad"); });
        frameWith([this](eng::InputDevices& d) { d.padButtonEvent(padSlot, eng::PadButton::LeftStick, true); });
        frameWith([this](eng::InputDevices& d) { d.padButtonEvent(padSlot, eng::PadButton::LeftStick, false); });
        ASSERT_EQ(manager->inputDevice(), InputManager::InputDevice::Gamepad);
    }
    // Raises a key of the input manager as it would (press or release).
    void announce(InputManager::KeyName k, bool pressed = true) {
        Key& key = manager->key(k);
        key.curState = pressed ? Key::KeyState::Pressed : Key::KeyState::Released;
        InputManager::OnInputEvent(key);
    }

    int padSlot = -1;
};

}  // namespace codextest
