/*
 * Each test gets its own scene, built on top of the player world and taken down again afterwards.
 * SetUp opens the pack and resets the shared settings and texts before it creates objects, then
 * runs one frame so that the test body meets started components. Tests act through static entry
 * points (the cursor's press and release, the input manager's event) and read the outcome from the
 * lock lists, the tagged bubbles and a box's own bubble. The static part of that state outlives a
 * world, so it is reset on both sides of a test.
 */
#pragma once
// A world for the message and tutorial boxes: the demo pack (its bubble
// templates, speaker skins and text tables, in English), a 1280 x 720 camera
// canvas "Canvas_UI" scaled from 1280 x 720, the ghost tagged "Player" with
// a voice and a possessor whose carried object the test chooses, a started
// game (the level singleton and a new saved game), and stand-ins for an
// object action and a possessible object that answer the boxes' calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/CharacterSoundComponent.h"
#include "game/core/GameSingleton.h"
#include "game/core/GlobalSettings.h"
#include "game/core/Localization.h"
#include "game/core/Utils.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/ActionComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace boxtest {

// Being inline, this is one object shared by the files that include the header; a plain const
// would give each its own copy.
inline const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";

// An object action that counts its runs.
struct CountedAction : ActionComponent {
    int runs = 0;
    // Starts disabled, so the flag has to be cleared before a box can treat the action as usable.
    CountedAction() { actionDisabled = true; }
    void doIt() override { ++runs; }
};

class BoxWorld : public playertest::PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        std::string err;
        // A failure leaves SetUp here, before any scene is built without its pack. gtest then
        // skips the test body but still runs TearDown, where resetting the empty `ui` does
        // nothing.
        ASSERT_TRUE(eng::Assets::instance().openPack(kDemo, err)) << err;
        GlobalSettings::reset();
        Localization::reset();
        // Chosen after the reset, so that the reset cannot undo it.
        Localization::setLanguage("English");
        Utils::resetCaller();
        ui = eng::installUi(t.world, nullptr);

        // The base world must already hold "Main Camera", as the result is used unchecked.
        camera = t.find("Main Camera")->getComponent<eng::Camera>();
        eng::GameObject* c = t.world.createObject("Canvas_UI");
        canvas = c->addComponent<eng::Canvas>();
        canvas->renderMode = eng::RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = camera;
        canvas->planeDistance = 10;
        auto* scaler = c->addComponent<eng::CanvasScaler>();
        scaler->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1280, 720};
        // At a view of 1280 x 720 both sides give a ratio of 1, so the scale is 1 whichever side
        // is matched.
        scaler->matchWidthOrHeight = 1;

        ghost = t.world.createObject("ghostie");
        ghost->setTag("Player");
        ghost->transform()->setPosition({0, 0, -4});
        possessor = ghost->addComponent<playertest::CarryingPossessor>();
        voice = ghost->addComponent<eng::AudioSource>();
        voice->playOnAwake = false;
        ghostVoice = ghost->addComponent<CharacterSoundComponent>();
        ghostVoice->speachs = {"Voices/ghost_speak_01"};

        level = t.world.createObject("LevelHelper")->addComponent<GameSingleton>();
        level->LoadGame(GameDataManager::kSaveFileName, true);
        // The game is loaded before this frame, so components that start in it find their saved
        // data.
        t.frames(1);
    }
    // The objects go first, while the UI system, settings, texts and pack they may use still
    // exist; the base world goes last.
    void TearDown() override {
        Utils::resetCaller();
        t.world.destroyAllObjects();
        ui.reset();
        GlobalSettings::reset();
        Localization::reset();
        eng::Assets::instance().close();
        PlayerWorld::TearDown();
    }

    // An object with a box of class T at `at`.
    template <typename T = MessageBoxComponent>
    T* boxOn(const std::string& name, eng::Vec3 at = {}) {
        // No frame is run here, so the test can still fill in the box's fields before the next
        // one.
        eng::GameObject* go = t.world.createObject(name);
        go->transform()->setPosition(at);
        return go->addComponent<T>();
    }
    void solve(const std::string& id) { level->GameDataManager()->UpdateEnigma(id); }
    bool solved(const std::string& id) const {
        const auto& list = level->GameDataManager()->Enigmas();
        return std::find(list.begin(), list.end(), id) != list.end();
    }

    // The cursor hub's press and release of any tap, and the back key.
    static void press() { CursorScript::OnPointerDownEvent(); }
    static void release() { CursorScript::OnPointerUpEvent(); }
    // The key is a local one: the manager's own key keeps its state, and no release follows.
    static void backKey() {
        Key k("ActionBottom_Android", InputManager::KeyName::ActionBottom);
        k.curState = Key::KeyState::Pressed;
        InputManager::OnInputEvent(k);
    }

    // Counts entries instead of testing for one, so a lock taken twice under the same key shows as
    // 2.
    static int playerLocks(const std::string& key) {
        return int(std::count(Utils::callersPlayer.begin(), Utils::callersPlayer.end(), key));
    }
    static int scrollLocks(const std::string& key) {
        return int(std::count(Utils::callersScroll.begin(), Utils::callersScroll.end(), key));
    }
    int bubbles() const { return int(t.world.findGameObjectsWithTag("MessageBox").size()); }
    // Null both when the box has no bubble and when the bubble has no "Label" child.
    static eng::Text* labelOf(const MessageBoxComponent* box) {
        eng::GameObject* b = box->newCamBox.get();
        eng::Transform* l = b ? b->transform()->find("Label") : nullptr;
        return l ? l->gameObject()->getComponent<eng::Text>() : nullptr;
    }
    static std::string textOf(const MessageBoxComponent* box) {
        eng::Text* l = labelOf(box);
        return l ? l->text() : std::string("<no bubble>");
    }
    // The `eng::` is needed: inside this class a bare `rectOf` would find this method.
    static eng::RectTransform* rectOf(const MessageBoxComponent* box) {
        return box->newCamBox ? eng::rectOf(box->newCamBox->transform()) : nullptr;
    }
    eng::Vec2 canvasSize() const { return eng::rectOf(canvas)->size(); }

    std::unique_ptr<eng::UiSystem> ui;
    // These pointers are borrowed from the world and dangle once TearDown has destroyed its
    // objects; only `ui` is owned here.
    eng::Camera* camera = nullptr;
    eng::Canvas* canvas = nullptr;
    eng::GameObject* ghost = nullptr;
    playertest::CarryingPossessor* possessor = nullptr;
    eng::AudioSource* voice = nullptr;
    CharacterSoundComponent* ghostVoice = nullptr;
    GameSingleton* level = nullptr;
};

}  // namespace boxtest
