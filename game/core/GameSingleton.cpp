/*
 * Takes a running game from room to room and keeps its save in step. A level change records the
 * saveable objects and the new level, fades out and asks GameManager for the scene; once that is
 * loaded, OnLevelLoaded sets up ghost, camera bounds, arrival, saved objects, enigmas and HUD.
 * _nextLevelName is the scene asked for and _currentLevelName the last room set up, and the
 * arrival needs both while they still differ. The in-game screens share the isMapOn, isCodexOn and
 * isMenuOn flags and one lock key. The camera is scrolled and kept in bounds in the fixed step.
 */
#include "game/core/GameSingleton.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/path/PathFinder.h"
#include "engine/render/Camera.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LetterKeys.h"
#include "game/core/FaderComponent.h"
#include "game/core/GameManager.h"
#include "game/core/LevelInfo.h"
#include "game/core/StartupScenes.h"
#include "game/core/Utils.h"
#include "game/cutscenes/CutSceneComponent.h"
#include "game/effects/BlackBands.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/PortalComponent.h"
#include "game/interface/LoadingDataPopup.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/interface/JournalController.h"
#include "game/interface/JournalTabs.h"
#include "game/interface/MainMenuController.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/effects/ParticleSplashController.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/player/CursorScript.h"
#include "game/player/GhostieComponent.h"
#include "game/player/InputManager.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

namespace {

constexpr const char* kGhostTemplate = "Assets/Prefabs/graphic/ghostie.prefab";
constexpr const char* kFogTemplate = "Assets/Prefabs/graphic/nature/fog.prefab";
// The templates of saved objects, by their template name.
constexpr const char* kStuffFolder = "Assets/Prefabs/graphic/stuff/";

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Looked up afresh at each call, so no pointer to a canvas is kept across a scene change. Null
// where the scene has no "Canvas_UI" or no controller on it.
MainMenuController* screenController() {
    eng::GameObject* canvas = eng::find("Canvas_UI");
    return canvas ? canvas->getComponent<MainMenuController>() : nullptr;
}

// The camera's centre on one axis for an arrival at `m`: the view of half
// size `half` is pushed inside the room's bounds; in a room narrower than the
// view on both sides it is centred on 0.
double cameraAxis(double m, double half, double lo, double hi) {
    // With bounds -10 to 10 and half 5, m = 9 gives 5 and m = -8 gives -5, while m = 2 stays. With
    // bounds -3 to 3, m = 0 sticks out on both sides and gives 0.
    if (m + half > hi) return m - half < lo ? 0.0 : hi - half;
    if (m - half < lo) return lo + half;
    return m;
}

}  // namespace

VELMOR_COMPONENT(GameSingleton, "GameSingleton", "Component") {
    c.field("startLevelName", &GameSingleton::startLevelName);
    c.field("disableScrolling", &GameSingleton::disableScrolling);
    c.field("disableHUD", &GameSingleton::disableHUD);
    c.field("menuGameObject", &GameSingleton::menuGameObject);
    c.field("codexGameObject", &GameSingleton::codexGameObject);
    c.field("journalGameObject", &GameSingleton::journalGameObject);
    // The cast picks the overload that takes the level alone; the bare name would be ambiguous.
    c.method("GoToLevel", static_cast<void (GameSingleton::*)(const std::string&)>(&GameSingleton::GoToLevel));
    c.method("goToCredit", &GameSingleton::goToCredit);
    c.method("goToMenu", &GameSingleton::goToMenu);
    c.method("goToMenuAfterCredit", &GameSingleton::goToMenuAfterCredit);
    c.method("quit", &GameSingleton::quit);
    c.method("resume", &GameSingleton::resume);
    c.method("CloseMenu", &GameSingleton::CloseMenu);
    c.method("showCodex", &GameSingleton::showCodex);
    c.method("showJournal", &GameSingleton::showJournal);
    c.method("showMap", &GameSingleton::showMap);
    c.method("HideCodex", &GameSingleton::HideCodex);
    c.method("QuitCodexZoom", &GameSingleton::QuitCodexZoom);
    c.method("showControls", &GameSingleton::showControls);
    c.method("hideControls", &GameSingleton::hideControls);
    c.method("PointerMouseExit", &GameSingleton::PointerMouseExit);
}

// Every lock this class takes or gives back goes under this one key, so a release matches the lock
// taken earlier.
std::string GameSingleton::lockKey() const { return std::to_string(gameObject()->instanceId()); }

// --- creation and lifetime

void GameSingleton::awake() {
    eng::World* world = gameObject()->world();
    if (!instance) {
        eng::dontDestroyOnLoad(gameObject());
        instance = this;
        // Subscribed from creation on, so that a scene change asked for in
        // the very frame the singleton was made is not missed.
        world->activeSceneChanged.add([this](const eng::SceneInfo&, const eng::SceneInfo& next) { OnActiveSceneChanged(next); },
                                      this);
        world->sceneLoaded.add([this](const eng::SceneInfo& scene) { OnLevelLoaded(scene); }, this);
        if (!startLevelName.empty()) {
            // A room started by itself: its own loaded event is answered at
            // start, once every object of the room has woken.
            _nextLevelName = startLevelName;
            // Remembered so that OnLevelLoaded can tell this scene's own loaded event from later
            // ones and leave it to start.
            handledAtCreation_ = world->activeScene().handle;
            selfStarted_ = true;
        }
        reboundNeeded = true;
    } else if (instance.get() != this) {
        eng::destroy(gameObject());
    }
    // Stands outside the branches above, so a duplicate that is about to go still gives the canvas
    // its camera.
    if (eng::GameObject* canvasObject = eng::find("Canvas_UI"))
        if (auto* canvas = canvasObject->getComponent<eng::Canvas>())
            if (eng::Camera* cam = eng::Camera::main()) canvas->worldCamera = cam;
}

void GameSingleton::start() {
    if (instance.get() != this) return;
    islevelChanging = false;
    // Holds back the camera scroll until DelayFirstMove clears it 0.3 seconds later.
    firsttMove = true;
    startRoutine(DelayFirstMove(), "DelayFirstMove");
    InputManager::OnInputEvent.add([this](Key& key) { OnInputKey(key); }, this);
    if (selfStarted_) {
        // Cleared before the call: while it is set, OnLevelLoaded takes this scene for the one
        // handled at creation and returns without setting the room up.
        selfStarted_ = false;
        OnLevelLoaded(gameObject()->world()->activeScene());
    }
}

// The handlers hold a bare pointer to this object and must be gone before it is.
void GameSingleton::onDestroy() {
    eng::World* world = gameObject()->world();
    world->activeSceneChanged.removeOwner(this);
    world->sceneLoaded.removeOwner(this);
    InputManager::OnInputEvent.removeOwner(this);
}

eng::Routine GameSingleton::DelayFirstMove() {
    co_await eng::wait(0.3f);
    firsttMove = false;
}

// Replaces the previous manager, and with it whatever that one held only in memory. The level is
// just returned; putting it in _nextLevelName is left to the caller.
std::string GameSingleton::LoadGame(const std::string& fileName, bool createNew) {
    gameDataManager = std::make_unique<::GameDataManager>(fileName, createNew);
    std::string level = gameDataManager->LoadGame();
    eng::logInfo("RESULT: ", level);
    return level;
}

// --- every frame

void GameSingleton::update() {
    if (instance.get() != this) return;
    timer += eng::Time::deltaTime();
    if (!disableHUD) MenuListener();
    refreshHudJournal();

    // PlaceArrival sets the timer to 0, switches the ghost's component off and holds back the
    // cursor picture; half a second later both are given back here.
    if (timer > 0.5f) {
        disableRefreshCursor = false;
        if (eng::GameObject* ghost = ghostObject())
            if (auto* gc = ghost->getComponent<GhostieComponent>(); gc && !gc->enabled()) gc->setEnabled(true);
    } else if (eng::GameObject* marker = startPoint.get()) {
        // Just after an arrival the marker holds the camera where the room
        // set-up put it, whatever else moves the camera meanwhile.
        if (eng::Camera* cam = eng::Camera::main()) cam->transform()->setPosition(marker->transform()->position());
        // Asks fixedUpdate to check the bounds again for as long as the marker holds the camera.
        reboundNeeded = true;
    }

    // A level change waits here, frame after frame, until the fader reports its end. The flag is
    // dropped before the request, so the level is asked for once.
    if (islevelChanging) {
        eng::GameObject* faderObject = eng::findWithTag("Fader");
        FaderComponent* fader = faderObject ? faderObject->getComponent<FaderComponent>() : nullptr;
        // A room without a fader changes level at once rather than never.
        if (!fader) eng::logWarning("GameSingleton: no fader in the scene; changing level without a fade");
        if (!fader || fader->EndScene()) {
            islevelChanging = false;
            // What the old room left in the shared helpers is cleared before the next scene is
            // asked for; GoToLevel does the same when it skips the fade.
            Utils::resetCaller();
            Utils::resetScroll();
            Utils::resetCursor();
            CutSceneComponent::Reset();
            eng::logInfo("LoadFromUpdate -----");
            requestLevel(_nextLevelName);
            goingToCredit = false;
        }
    }

    // The hold-off of the menu key is counted in frames, not in seconds: it ends at the sixteenth
    // update after the press, when the count first passes 15.
    if (startEscTimer) {
        escTimer += 1;
        if (escTimer > 15) {
            startEscTimer = false;
            escTimer = 0;
        }
    }
}

// --- the flow between levels

void GameSingleton::OnActiveSceneChanged(const eng::SceneInfo& next) {
    // The loader scene is a stop on the way: with no room named, or with the title named, it leads
    // to the title; otherwise it leads to the room already in _nextLevelName.
    if (next.name == "SceneLoader") {
        if (_nextLevelName.empty() || _nextLevelName == "menu") {
            if (LoadingDataPopup* popup = LoadingDataPopup::Instance())
                popup->ShowLoadingLevelText("Loading...", "Chargement...");
            _nextLevelName = "menu";
        }
        startRoutine(LoadLevelDelayed(), "LoadLevelDelayed");
        eng::logInfo("SceneLoader!!!");
    }
    if (!menuControll)
        if (MainMenuController* mmc = screenController()) menuControll = mmc;
}

// The name is read after the wait, so a level chosen during the half second is the one loaded.
eng::Routine GameSingleton::LoadLevelDelayed() {
    co_await eng::wait(0.5f);
    eng::logInfo("LOADING SCENE: ", _nextLevelName);
    requestLevel(_nextLevelName);
}

// Splits the scenes into those the game cannot do without, whose failure ends the run, and rooms,
// whose failure comes back to RoomLoadFailed.
void GameSingleton::requestLevel(const std::string& level) {
    GameManager* gm = GameManager::Instance();
    // Without these the game cannot go on: waiting on the scene before them
    // would leave the player on it for good.
    if (level == "menu" || level == "Reload" || level == "Credit" || level == "SoundDisclaimer") {
        gm->LoadRequired(level);
        return;
    }
    // A save naming the loader would load the loader again and again.
    if (level == "SceneLoader") {
        RoomLoadFailed(level, "the loader is no room");
        return;
    }
    // GameManager keeps the callback while the load runs, so it holds a reference that can turn
    // null instead of a bare pointer.
    eng::Ref<GameSingleton> self(this);
    gm->Load(level, [self, level](const std::string& why) {
        if (GameSingleton* game = self.get()) game->RoomLoadFailed(level, why);
    });
}

// The active scene tells the two cases apart: any scene but the loader is a room that can go on,
// while on the loader there is nothing to return to but the title.
void GameSingleton::RoomLoadFailed(const std::string& room, const std::string& why) {
    failedRoom = room;
    failedRoomReason = why;
    if (gameObject()->world()->activeScene().name != "SceneLoader") {
        // Through a door: the room left is still here and goes on, fading
        // in again; the save, written for the room entered, names it again,
        // with the object the ghost carries back in it.
        if (!_objectIdToTransfert.empty())
            for (VelmorComponent* vc : gameObject()->world()->findObjectsOfType<VelmorComponent>())
                if (vc->objectId == _objectIdToTransfert) vc->currentLevel = _currentLevelName;
        // The carried object was marked with the new room before the load. Its level is put back
        // first, so that SaveObjects copies the right one into its record; in the other order it
        // would be saved in a room nobody entered.
        _objectIdToTransfert.clear();
        SaveObjects();
        if (gameDataManager) {
            // Before any room was set up there is no level of our own, and Save keeps the one in
            // the record.
            if (_currentLevelName.empty())
                gameDataManager->Save();
            else
                gameDataManager->SaveGame(_currentLevelName);
        }
        if (eng::GameObject* faderObject = eng::findWithTag("Fader"))
            if (auto* fader = faderObject->getComponent<FaderComponent>()) fader->sceneStarting = true;
        eng::logInfo("GameSingleton: the room \"", room, "\" cannot be loaded; the ghost stays in \"", _currentLevelName,
                     "\"");
        return;
    }
    // Continue: the save names this room. Written again, by the way back or
    // by quitting, it would hold what it held, reworded; it is left as it
    // is, and nothing of this game writes it any more.
    gameDataManager.reset();
    eng::logInfo("GameSingleton: the room \"", room, "\" cannot be loaded; back to the title, the save left as it was");
    _nextLevelName = "Reload";
    // From now on goToCredit refuses, so the credits cannot take the title's place.
    goingToMenu_ = true;
    GameManager::Instance()->LoadRequired("Reload");
}

// The portal's name is kept for PlaceArrival, which joins it to the room left: leaving
// "00_01_depart" through "Left" looks for the marker "00_01_depart-Left" in the new room.
void GameSingleton::OnPortalClick(const std::string& portalName, const std::string& newLevelName) {
    // A refused change leaves the arrival of the next one alone.
    if (!newLevelName.empty()) _fromPortal = portalName;
    GoToLevel(newLevelName, false);
}

void GameSingleton::GoToLevel(const std::string& level, bool noFade) {
    // Saved, it would leave a game that Continue cannot take up again.
    if (level.empty()) {
        eng::logError("GameSingleton: a level change names no level; the game stays in \"", _currentLevelName, "\"");
        return;
    }
    eng::World* world = gameObject()->world();
    if (auto* bands = world->findObjectOfType<Velmor::BlackBands>()) bands->changeParent();

    // The carried object goes with the ghost: its record names the level entered.
    _objectIdToTransfert.clear();
    if (eng::GameObject* ghost = ghostObject())
        if (auto* possessor = ghost->getComponent<PossessorComponent>())
            if (PosessibleComponent* carried = possessor->Possessed()) {
                if (auto* vc = carried->gameObject()->getComponent<VelmorComponent>()) {
                    // Set before SaveObjects, so the record places the object in the room being
                    // entered and LoadObjects finds it there. The id tells that method which
                    // object to put back in the ghost's hold.
                    vc->currentLevel = level;
                    _objectIdToTransfert = vc->objectId;
                } else {
                    eng::logWarning("GameSingleton: the carried object \"", carried->gameObject()->name(),
                                    "\" is not saveable and stays in this room");
                }
            }

    // Objects first, then the level: UpdateObjects changes only memory, and the SaveGame that
    // follows writes both to the file.
    SaveObjects();
    if (gameDataManager)
        gameDataManager->SaveGame(level);
    else
        eng::logError("GameSingleton: no saved game is loaded; the level change is not saved");

    // _currentLevelName is left alone here, because PlaceArrival still needs the name of the room
    // left; it moves on in OnLevelLoaded.
    _nextLevelName = level;
    goingToMenu_ = false;
    disableHUD = false;
    // Without a fade the resets and the request happen at once; otherwise islevelChanging hands
    // them to update, which waits for the fader.
    if (noFade) {
        islevelChanging = false;
        Utils::resetCaller();
        Utils::resetScroll();
        Utils::resetCursor();
        CutSceneComponent::Reset();
        eng::logInfo("GoToLevel");
        requestLevel(_nextLevelName);
    } else {
        islevelChanging = true;
    }
    if (MainMenuController* mmc = screenController()) mmc->setCurMenu(MainMenuController::CurrentMenu::None);
    Utils::enableDisablePlayerControl(false, lockKey());
}

void GameSingleton::goToCredit() {
    // The player chose the title (during the final scene's music fade, say):
    // the credits asked for after it do not take its place.
    if (goingToCredit || goingToMenu_) return;
    // Stays set until update has asked for the scene, so repeated calls during the fade save and
    // request nothing more.
    goingToCredit = true;
    SaveObjects();
    if (gameDataManager) gameDataManager->SaveGame(_currentLevelName);
    _nextLevelName = "Credit";
    islevelChanging = true;
}

// The save names the present room and not "Reload", so a later Continue comes back here. The
// change itself waits for the fade in update.
void GameSingleton::goToMenu() {
    if (MainMenuController* mmc = screenController()) mmc->setCurMenu(MainMenuController::CurrentMenu::None);
    SaveObjects();
    if (gameDataManager) gameDataManager->SaveGame(_currentLevelName);
    _nextLevelName = "Reload";
    goingToMenu_ = true;
    islevelChanging = true;
    if (eng::GameObject* panel = menu.get()) {
        panel->transform()->setLocalPosition({3225, 156, 0});
        panel->setActive(false);
    }
}

// Goes to the same scene as goToMenu but saves nothing.
void GameSingleton::goToMenuAfterCredit() {
    _nextLevelName = "Reload";
    goingToMenu_ = true;
    islevelChanging = true;
}

// Only asks for the end; the saving is done in onApplicationQuit.
void GameSingleton::quit() { gameObject()->world()->requestQuit(); }

// The sheet takes the pause menu's place: the menu closes first.
void GameSingleton::showControls() {
    // CloseMenu sets the page to None, shows the cursor and gives back the locks. It has to run
    // before the lines below, which set all of these the other way for the sheet.
    CloseMenu();
    if (MainMenuController* mmc = screenController()) mmc->setCurMenu(MainMenuController::CurrentMenu::Controls);
    if (CursorScript* cursor = CursorScript::Instance()) cursor->SetCursorActive(false);
    Utils::enableDisablePlayerControl(true, lockKey());
    Utils::enableDisableScrolling(true, lockKey());
    Utils::enableDisablePortal(0, lockKey());
    Utils::enableDisableObject(0, lockKey());
}

// Undoes showControls step by step; the closing call to CloseMenu then switches off the menu panel
// and drops isMenuOn through resume.
void GameSingleton::hideControls() {
    if (MainMenuController* mmc = screenController()) mmc->setCurMenu(MainMenuController::CurrentMenu::None);
    if (CursorScript* cursor = CursorScript::Instance()) cursor->SetCursorActive(true);
    Utils::enableDisablePlayerControl(false, lockKey());
    Utils::enableDisableScrolling(false, lockKey());
    Utils::enableDisablePortal(1, lockKey());
    Utils::enableDisableObject(1, lockKey());
    CloseMenu();
}

void GameSingleton::onApplicationQuit() {
    if (instance.get() != this || !gameDataManager) return;
    // Brings the records up to date in memory; the Save or SaveGame below puts them in the file.
    SaveObjects();
    if (_currentLevelName == "Credit") return;
    // Before the first room there is no level of our own to name: the
    // record keeps the one it was loaded with.
    if (_currentLevelName.empty())
        gameDataManager->Save();
    else
        gameDataManager->SaveGame(_currentLevelName);
}

// --- saved scene objects

std::shared_ptr<eng::PrefabAsset> GameSingleton::SavedObjectTemplate(const std::string& prefabName) {
    // The name comes out of a save file and becomes part of an asset path. Separators and ".." are
    // refused, so the path cannot leave the template folder.
    if (prefabName.empty() || prefabName.find('/') != std::string::npos ||
        prefabName.find('\\') != std::string::npos || prefabName.find("..") != std::string::npos) {
        eng::logError("GameSingleton: the saved template name \"", prefabName,
                      "\" is refused; a template name is a plain name in ", kStuffFolder);
        return nullptr;
    }
    // A record named "crate" is looked for as "Assets/Prefabs/graphic/stuff/crate.prefab".
    const std::string path = std::string(kStuffFolder) + prefabName + ".prefab";
    auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>("common", path);
    if (!prefab) eng::logError("GameSingleton: the saved object \"", prefabName, "\" has no template ", path, " in \"common\"");
    return prefab;
}

// Copies a scene object into a save record. An object that names no level of its own is taken to
// belong to the present room, both as the place where it lies and as the place it comes from.
Velmor::BaseObjectData GameSingleton::VelmorComponentToData(const VelmorComponent& obj) const {
    Velmor::BaseObjectData data;
    data.objectId = obj.objectId;
    data.currentLevel = obj.currentLevel.empty() ? _currentLevelName : obj.currentLevel;
    data.prefabName = obj.prefabName;
    data.isPossessible = obj.isPossessible() ? "1" : "0";
    data.isKinematic = obj.isKinematic ? "1" : "0";
    data.originLevel = obj.originLevel.empty() ? _currentLevelName : obj.originLevel;
    eng::Transform* t = obj.transform();
    // An object with savePositionOnFirstSave set is recorded by its world position. LoadObjects
    // clears the flag when it restores the object, and from then on the position relative to its
    // parent is recorded. The rotation is relative in both cases.
    data.position = obj.savePositionOnFirstSave ? t->position() : t->localPosition();
    data.rotation = t->localRotation();
    return data;
}

// Makes fresh records of the components that have saveObject set and hands them to the manager.
// Objects of other rooms are not in the scene and so are not passed on.
void GameSingleton::SaveObjects() {
    if (!gameDataManager) return;
    std::vector<::GameDataManager::ObjectRef> records;
    for (VelmorComponent* vc : gameObject()->world()->findObjectsOfType<VelmorComponent>())
        if (vc->saveObject) records.push_back(std::make_shared<Velmor::BaseObjectData>(VelmorComponentToData(*vc)));
    gameDataManager->UpdateObjects(records);
}

// Brings the room in line with the save in two passes: scene copies of objects that have gone
// elsewhere are removed, then each object that lies here is found in the scene or made from its
// template. OnLevelLoaded calls it after the arrival, because a carried object is placed on the
// ghost.
void GameSingleton::LoadObjects() {
    if (!gameDataManager) return;
    eng::World* world = gameObject()->world();
    const std::string& level = _nextLevelName;
    const std::vector<::GameDataManager::ObjectRef> here = gameDataManager->GetObjectInLevel(level);
    const std::vector<::GameDataManager::ObjectRef> away = gameDataManager->GetObjectFromLevel(level);
    // References and not pointers, since objects are destroyed while the list is still in use.
    std::vector<eng::Ref<VelmorComponent>> comps;
    for (VelmorComponent* vc : world->findObjectsOfType<VelmorComponent>()) comps.emplace_back(vc);

    // The scene copies of this room's objects that now lie in another room.
    if (!away.empty()) {
        std::vector<eng::Ref<VelmorComponent>> kept;
        for (const auto& ref : comps) {
            VelmorComponent* vc = ref.get();
            bool removed = false;
            if (vc && vc->saveObject)
                for (const auto& r : away)
                    if (r->prefabName == vc->gameObject()->name()) {
                        // The record's template name is compared with the scene object's name; the
                        // object id plays no part in this match.
                        eng::destroy(vc->gameObject());
                        removed = true;
                        break;
                    }
            if (!removed) kept.push_back(ref);
        }
        // The removed copies must leave the list, or the search below could pick an object that is
        // on its way out.
        comps = std::move(kept);
    }

    eng::GameObject* stuff = eng::find("Stuff");
    if (!here.empty() && !stuff)
        eng::logWarning("GameSingleton: the room \"", level, "\" has no \"Stuff\"; its saved objects stay at the top");
    for (const auto& r : here) {
        const std::string name = r->prefabName.value_or(std::string());
        eng::GameObject* obj = nullptr;
        // Walks the list backwards, so of several objects with the same name the last one is
        // taken.
        for (auto it = comps.rbegin(); it != comps.rend() && !obj; ++it)
            if (VelmorComponent* vc = it->get(); vc && vc->gameObject()->name() == name) obj = vc->gameObject();
        // Only an object that the scene does not have is made from its template. When the template
        // is refused or missing, this record is skipped and the others are still restored.
        if (!obj) {
            auto prefab = SavedObjectTemplate(name);
            if (!prefab) {
                eng::logError("GameSingleton: the saved object \"", r->ToString(), "\" is not restored");
                continue;
            }
            obj = eng::instantiate(*prefab);
        }
        // A new instance takes the saved name, because both searches in this method go by the
        // object's name.
        obj->setName(name);
        // The parent is set before rotation and position: the saved values are local ones and
        // would mean another place under another parent.
        if (stuff) obj->transform()->setParent(stuff->transform());
        // Records of older content hold the zero quaternion, which turns nothing.
        const Velmor::MyQuaternion& q = r->rotation;
        const bool zero = q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0;
        obj->transform()->setLocalRotation(zero ? eng::Quat::identity() : eng::Quat(q));
        obj->transform()->setLocalPosition(r->position);

        auto* vc = obj->getComponent<VelmorComponent>();
        if (!vc) {
            eng::logWarning("GameSingleton: the restored object \"", name, "\" has no VelmorComponent");
            continue;
        }
        vc->setIsPossessible(r->possessible());
        vc->isKinematic = r->kinematic();
        // From here on the object has a parent, and VelmorComponentToData must record its local
        // position, which is what the next restore sets.
        vc->savePositionOnFirstSave = false;

        // The object the ghost carried through the door: taken up again.
        auto* pc = obj->getComponent<PosessibleComponent>();
        // Goes on only for the one object whose id GoToLevel noted, and only if it can be
        // possessed.
        if (_objectIdToTransfert.empty() || !pc || vc->objectId != _objectIdToTransfert) continue;
        eng::GameObject* ghost = ghostObject();
        auto* possessor = ghost ? ghost->getComponent<PossessorComponent>() : nullptr;
        if (!possessor) continue;
        if (auto* gc = ghost->getComponent<GhostieComponent>()) gc->resizeGhost(0);
        pc->setPossessor(possessor);
        pc->echelle = 0;
        const eng::Vec3 g = ghost->transform()->position();
        // Overrides the saved place, because the object arrives with the ghost: it takes the
        // ghost's x and y, with z fixed at -4.
        obj->transform()->setPosition({g.x, g.y, -4});
        obj->transform()->setRotation(ghost->transform()->rotation());
        pc->directPossess();
        startRoutine(ForceKinematic(pc), "ForceKinematic");
    }
}

eng::Routine GameSingleton::ForceKinematic(PosessibleComponent* pc) {
    // The object may be destroyed during the frame's wait, and the reference then turns null.
    eng::Ref<PosessibleComponent> ref(pc);
    // The object's own start, in the next frame, sets its body from its
    // saved flag; the carried object must stay kinematic after it.
    co_await eng::nextFrame();
    if (PosessibleComponent* p = ref.get())
        if (eng::Rigidbody2D* body = p->Body()) body->setKinematic(true);
}

// --- room set-up

eng::GameObject* GameSingleton::ghostObject() {
    // The remembered ghost is used until it is gone or being destroyed; then the tag is searched
    // again. Null when the scene has no ghost.
    if (eng::GameObject* p = _player.get(); p && !p->destroying()) return p;
    _player = eng::findWithTag("Player");
    return _player.get();
}

// The component is remembered apart from the object, so whoever replaces the ghost object must
// reset _ghost as well.
GhostieComponent* GameSingleton::Ghost() {
    if (GhostieComponent* g = _ghost.get()) return g;
    if (eng::GameObject* go = ghostObject()) _ghost = go->getComponent<GhostieComponent>();
    return _ghost.get();
}

// Sets up a room once its scene is loaded. The order matters: the bounds are read before the
// arrival uses them, the arrival runs before _currentLevelName changes, and objects and enigmas
// come after it because they go by the new name. Scenes without a "_controller" leave before any
// of this.
void GameSingleton::OnLevelLoaded(const eng::SceneInfo& scene) {
    // The first event of a scene the game was started in is passed over here; start makes the same
    // call later, with selfStarted_ already cleared.
    if (handledAtCreation_ && scene.handle == handledAtCreation_ && selfStarted_) {
        handledAtCreation_ = 0;
        return;
    }
    handledAtCreation_ = 0;
    eng::World* world = gameObject()->world();
    const std::string& sceneName = world->activeScene().name;
    if (sceneName == "Credit" || sceneName == "Reload") return;
    if (!menuControll)
        if (MainMenuController* mmc = screenController()) menuControll = mmc;
    PortalComponent::currentlyActive.reset();
    // The title has a "_controller" of its own but is no room: back from the
    // credits or the pause menu the next level still reads "menu", and the
    // title would get a ghost, fog and a visit for the one frame before its
    // controller clears the game away.
    if (sceneName == "menu") return;

    eng::GameObject* controller = eng::find("_controller");
    if (!controller) return;  // no room: a menu, the loader, the credits
    info = controller->getComponent<LevelInfo>();
    if (!info) eng::logWarning("GameSingleton: \"_controller\" has no LevelInfo; the room's defaults are used");
    if (!eng::PathFinder::active())
        eng::logContentFault(*controller, "the room has no path finder (PathFinder); the ghost's paths go straight "
                                          "through its obstacles");

    // The three panels belong to the scene, so the references are renewed for each room; a panel
    // the room lacks leaves its reference empty.
    codexGameObject = eng::find("Panel - codex");
    journalGameObject = eng::find("Panel - journal");
    menuGameObject = eng::find("PanelMenu");
    if (eng::GameObject* panel = menuGameObject.get()) panel->setActive(false);

    if (_nextLevelName.empty()) return;

    eng::Camera* cam = eng::Camera::main();
    if (!ghostObject()) {
        if (auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>("common", kGhostTemplate)) {
            eng::GameObject* ghost = eng::instantiate(*prefab);
            ghost->setName("ghostie");
            if (cam) ghost->transform()->setPosition(cam->transform()->position());
            _player = ghost;
            // Otherwise Ghost() could go on answering with the component of the earlier ghost.
            _ghost.reset();
        } else {
            eng::logError("GameSingleton: the ghost template ", kGhostTemplate, " is missing from \"common\"");
        }
    }

    // A room started by itself reads the player's own save.
    if (!gameDataManager) LoadGame(::GameDataManager::kSaveFileName, false);

    // Two marker objects give the corners of the area the view may show. boundsRead_ lets
    // fixedUpdate start its work only once such a pair was found.
    eng::GameObject* bottomLeft = eng::find("bottomLeft");
    eng::GameObject* topRight = eng::find("topRight");
    if (bottomLeft && topRight) {
        eng::Vec3 bl = bottomLeft->transform()->position();
        eng::Vec3 tr = topRight->transform()->position();
        camMinX = bl.x;
        camMaxX = tr.x;
        camMinY = bl.y;
        camMaxY = tr.y;
        boundsRead_ = true;
    }

    // Must come before the next assignment: the marker's name is built from the room left.
    PlaceArrival();

    // LoadObjects, InitEnigmas and later saves now take this room as the present one.
    _currentLevelName = _nextLevelName;
    // A room visited again is not reported a second time.
    const auto& rooms = gameDataManager->rooms;
    if (std::find(rooms.begin(), rooms.end(), _currentLevelName) == rooms.end())
        gameDataManager->UpdateRooms(_currentLevelName);

    LoadObjects();

    const bool noFog = info && info->noFog;
    // A fog object already in the scene is shown or hidden as the room wants; a new one is made
    // only when there is none and the room does not forbid it.
    if (eng::GameObject* fog = eng::findWithTag("Fog")) {
        if (auto* r = fog->getComponent<eng::Renderer>()) r->setEnabled(!noFog);
    } else if (!noFog) {
        if (auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>("common", kFogTemplate))
            eng::instantiate(*prefab);
        else
            eng::logError("GameSingleton: the fog template ", kFogTemplate, " is missing from \"common\"");
    }

    parallaxingObjects.clear();
    for (eng::GameObject* layer : world->findGameObjectsWithTag("Parallax")) parallaxingObjects.emplace_back(layer);

    InitEnigmas();
    PointerMouseExit();
    bindHud();

    const float h = cam ? cam->orthographicSize : 0;
    const float a = cam ? cam->aspect() : 1;
    // A room no larger than the view does not scroll along that axis. With orthographicSize 5 and
    // aspect 1.6 the view is 16 wide and 10 high, so a room of 15 by 12 scrolls only up and down.
    disableHorizontalScroll = float(camMaxX - camMinX) <= 2 * h * a;
    disableVerticalScroll = float(camMaxY - camMinY) <= 2 * h;

    const double width = eng::Screen::width();
    const double height = eng::Screen::height();
    // The margins in which the cursor pushes the view are a tenth of the screen. At 1920 by 1080
    // they begin at 192 and 1728 across and at 108 and 972 up.
    minLeft = 0.1 * width;
    maxRight = width - minLeft;
    minDown = 0.1 * height;
    maxTop = height - minDown;
}

// Runs while _currentLevelName still names the room the ghost left.
void GameSingleton::PlaceArrival() {
    eng::Camera* cam = eng::Camera::main();
    eng::GameObject* ghost = ghostObject();
    if (!_fromPortal.empty()) {
        // The marker is named after the room left and the portal used, so a room needs one for
        // each way into it.
        startPoint = eng::find(_currentLevelName + "-" + _fromPortal);
        if (eng::GameObject* marker = startPoint.get()) {
            const float h = cam ? cam->orthographicSize : 0;
            const float w = h * (cam ? cam->aspect() : 1);
            const eng::Vec3 m = marker->transform()->position();
            // The marker's own place may be close to a wall; cameraAxis moves the centre so that
            // the view stays inside the bounds.
            const eng::Vec3 camPos{float(cameraAxis(m.x, w, camMinX, camMaxX)), float(cameraAxis(m.y, h, camMinY, camMaxY)),
                                   -10};
            if (cam) cam->transform()->setPosition(camPos);

            // Read before the marker moves: the point is its child.
            eng::Transform* point = marker->transform()->find("ghostiePosition");
            const eng::Vec3 ghostPos = point ? point->position() : eng::Vec3{};
            // The marker now holds the camera for the next half second.
            marker->transform()->setPosition(camPos);

            if (point && ghost) {
                eng::Vec3 p = ghostPos;
                // NaN stands for no offset. Otherwise the ghost enters as far along the doorway as
                // _positionGhost says: up or down for a side door, left or right for one at top or
                // bottom. With echelleGhost 0.5, an offset of 3 moves it by 1.5.
                if (!std::isnan(_positionGhost)) {
                    const float scale = info ? info->echelleGhost : 1.0f;
                    if (contains(_fromPortal, "Left") || contains(_fromPortal, "Right"))
                        p.y += scale * _positionGhost;
                    else if (contains(_fromPortal, "Top") || contains(_fromPortal, "Down"))
                        p.x += scale * _positionGhost;
                }
                ghost->transform()->setPosition(p);
            }
            if (ghost)
                if (auto* gc = ghost->getComponent<GhostieComponent>()) gc->setEnabled(false);
            // Starts the half second in which update holds the camera on the marker; the ghost's
            // component, switched off just above, comes back when it is over.
            timer = 0;
            disableRefreshCursor = true;
        } else if (eng::GameObject* controller = eng::find("_controller")) {
            eng::logContentFault(*controller, "the room has no arrival point \"" + _currentLevelName + "-" +
                                                  _fromPortal + "\" for the portal \"" + _fromPortal + "\" of \"" +
                                                  _currentLevelName + "\"");
        }
    } else if (ghost) {
        // Without a portal, as after Continue or a new game, the ghost appears in the middle of
        // the view.
        const eng::Vec3 c = cam ? cam->transform()->position() : ghost->transform()->position();
        ghost->transform()->setPosition({c.x, c.y, -4});
    }
    // Used up: the next level change that does not come through a portal must not look for this
    // marker.
    _fromPortal.clear();
    // Where the ghost arrives, in view, not where the last room or the
    // title left the cursor.
    if (CursorScript* cursor = CursorScript::Instance(); cursor && ghost)
        cursor->PlaceWithGhost(ghost->transform()->position());
}

void GameSingleton::InitEnigmas() {
    if (!gameDataManager) return;
    for (const std::string& id : gameDataManager->Enigmas()) {
        // Ids are matched by the room's name inside them, and the object must be present under the
        // full id. Its trigger is set so that a solved enigma stands as solved when the room is
        // entered again.
        if (contains(id, _currentLevelName.c_str()))
            if (eng::GameObject* go = eng::find(id)) {
                if (auto* enigma = go->getComponent<EnigmaComponent>())
                    enigma->trigger = true;
                else
                    eng::logWarning("GameSingleton: the object \"", id, "\" has no EnigmaComponent");
            }
        // A solved enigma grants its power in every room and never takes one away.
        if (GhostieComponent* ghost = Ghost()) {
            if (contains(id, GhostieComponent::ENIGMA_NAME_VISION)) ghost->vision = true;
            if (contains(id, GhostieComponent::ENIGMA_NAME_STRONGSOUL)) ghost->strongSoul = true;
            if (contains(id, GhostieComponent::ENIGMA_NAME_PASSER)) ghost->passer = true;
        }
    }
}

// --- the in-game screens

namespace {

constexpr const char* kFacadeEnigma = "00_03_facade_E01-T-";
// Where a closed panel and a hidden pause menu wait, out of the view.
const eng::Vec3 kPanelAway{3000, 3000, -15};
const eng::Vec3 kMenuAway{3225, 156, -15};

using Page = MainMenuController::CurrentMenu;

void setCursorActive(bool on) {
    if (CursorScript* cursor = CursorScript::Instance()) cursor->SetCursorActive(on);
}

void closeTuto(const char* name) {
    if (eng::GameObject* canvas = eng::find("Canvas_UI"))
        if (auto* tuto = canvas->getComponent<DisplayTutoBox>()) tuto->CloseTuto(name);
}

void closeBoxesQuietly(const std::vector<MessageBoxComponent*>& boxes) {
    for (MessageBoxComponent* box : boxes) box->DestroyMessageBoxQuiet();
}

// The map under "Maps" answers these once it is built; until then the
// object itself is the map's frame and is brought into view or sent away.
void askMap(const char* method, bool show) {
    eng::GameObject* maps = eng::find("Maps");
    if (!maps) {
        eng::logWarning("GameSingleton: no \"Maps\" in this room; the map is not shown");
        return;
    }
    if (maps->sendMessage(method, {}, false) == 0) maps->transform()->setLocalPosition(show ? eng::Vec3{} : kPanelAway);
}

// Compares the whole id, unlike InitEnigmas, which looks for parts of it. Without a loaded game
// nothing counts as solved.
bool enigmaSolved(const ::GameDataManager* gdm, const char* id) {
    if (!gdm) return false;
    const auto& e = gdm->Enigmas();
    return std::find(e.begin(), e.end(), id) != e.end();
}

// A running mini-game keeps the screen: the codex, the journal and the map
// do not open over it (it takes the back and menu keys itself).
bool miniGameRunning() { return eng::findWithTag("MiniGame") != nullptr; }

// The closing of an open action bar: its owner answers "CloseAction".
void closeActionBar() {
    if (eng::GameObject* bar = eng::findWithTag("ActionBar")) bar->sendMessage("CloseAction", {}, false);
}

}  // namespace

int GameSingleton::page() const {
    MainMenuController* mmc = screenController();
    // -1 stands for a scene without a screen controller and is no page.
    return mmc ? int(mmc->curMenu()) : -1;
}

void GameSingleton::setPage(int p) {
    if (MainMenuController* mmc = screenController()) mmc->setCurMenu(Page(p));
}

// Takes or gives back the four locks together. The portal and object calls work the other way
// round from the first two: 0 locks and 1 releases, where the others take true to lock.
void GameSingleton::lockAll(bool take) {
    Utils::enableDisablePlayerControl(take, lockKey());
    Utils::enableDisableScrolling(take, lockKey());
    Utils::enableDisablePortal(take ? 0 : 1, lockKey());
    Utils::enableDisableObject(take ? 0 : 1, lockKey());
}

// The one entrance for the menu and d-pad keys, the HUD buttons and the closing crosses, so that
// all of them pass the same refusals and hold-offs. The early returns come before the lookups, and
// each key then acts only from the page it belongs to.
void GameSingleton::OnInputKey(Key& key) {
    if (gameObject()->world()->activeScene().name == "Credit" && key.keyName != InputManager::KeyName::Menu) return;
    if (key.curState == Key::KeyState::Released) return;
    // Shown letter keys take the d-pad: it moves between them, it opens nothing.
    using K = InputManager::KeyName;
    if (eng::LetterKeys::shownCount() > 0 && (key.keyName == K::DPad_UP || key.keyName == K::DPad_Down ||
                                              key.keyName == K::DPad_Left || key.keyName == K::DPad_Right))
        return;
    if ((key.keyName == K::DPad_UP || key.keyName == K::DPad_Down || key.keyName == K::DPad_Left) && miniGameRunning())
        return;
    // Gathered before the key acts, so a box that the action itself opens is not closed with the
    // older ones.
    const auto boxes = gameObject()->world()->findObjectsOfType<MessageBoxComponent>();
    MainMenuController* mmc = screenController();
    switch (key.keyName) {
        case InputManager::KeyName::Menu:
            eng::logInfo("ESCAPE BEHAVIOUR -------------------------------");
            // A press within the hold-off is dropped, so one long or bouncing press does not close
            // the menu it has just opened.
            if (startEscTimer) return;
            startEscTimer = true;
            EscBehaviour();
            closeBoxesQuietly(boxes);
            break;
        case InputManager::KeyName::ActionBottom:
            // Works only on the pause menu's own page; on the codex or the journal opened from it,
            // the key does nothing here.
            if (isMenuOn && !isCodexOn && mmc && mmc->curMenu() == Page::Main) backInMenu();
            break;
        case InputManager::KeyName::DPad_UP:
            // Opens from plain play only, so one screen is not laid over another.
            if (mmc && mmc->curMenu() == Page::None) {
                showCodex();
                closeBoxesQuietly(boxes);
            }
            break;
        case InputManager::KeyName::DPad_Down:
            if (mmc && mmc->curMenu() == Page::None) {
                showJournal();
                closeBoxesQuietly(boxes);
            }
            break;
        case InputManager::KeyName::DPad_Left:
            if (mmc && mmc->curMenu() != Page::None) return;
            eng::logInfo("GameSingletone: DPad_Left!!!-------------");
            // The map needs the facade enigma solved and no other screen open. mapTimer also keeps
            // it shut for a few frames after it was last opened.
            if (!isMenuOn && !isCodexOn && enigmaSolved(gameDataManager.get(), kFacadeEnigma) && mmc && !mapTimer &&
                !isMapOn) {
                openMap();
                closeBoxesQuietly(boxes);
            }
            break;
        default:
            break;
    }
}

void GameSingleton::openMap() {
    // mapTimer starts the hold-off counted in MenuListener, while isMapOn stays set until the map
    // is closed.
    mapTimer = isMapOn = true;
    lockAll(true);
    closeTuto("cutsceneTutoMap");
    askMap("showMap", true);
    setPage(int(Page::Map));
}

void GameSingleton::MenuListener() {
    // Counts only while the hold-off runs and ends it at the sixteenth call. update makes these
    // calls only while the HUD is enabled, so the count rests otherwise.
    if (mapTimer && ++mapCounter > 15) {
        mapTimer = false;
        mapCounter = 0;
    }
    if (isMapOn || isMenuOn) return;
    // A mini-game stops the codex and the journal from opening, but a panel that is already open
    // can still be closed.
    if (!isCodexOn && miniGameRunning()) return;
    // isCodexOn is set for the journal as well as the codex, so J closes either of them.
    if (eng::Input::getKeyUp(eng::KeyCode::J)) {
        if (!isCodexOn)
            showJournal();
        else
            HideCodex();
    } else if (eng::Input::getKeyUp(eng::KeyCode::C)) {
        if (!isCodexOn) {
            showCodex();
        } else if (isZoomOn) {
            // With a page enlarged, C leaves only the enlargement and keeps the codex open.
            if (eng::GameObject* panel = codex.get())
                if (eng::Transform* zoom = panel->transform()->find("zoom")) zoom->gameObject()->sendMessage("Quit", {}, false);
        } else {
            HideCodex();
        }
    }
}

// Closes the topmost thing that is open and, if nothing is, opens the pause menu. The cases are
// tried in a fixed order: credits, disclaimer, map, menu, then codex or journal. Each one returns,
// so a press undoes one layer at most.
void GameSingleton::EscBehaviour() {
    eng::World* world = gameObject()->world();
    const std::string& scene = world->activeScene().name;
    if (scene == "Credit") {
        GameManager::Instance()->Load("Reload");
        return;
    }
    if (scene == "SoundDisclaimer") {
        if (auto* fade = world->findObjectOfType<Velmor::DisclaimerFade>()) fade->skip = true;
        return;
    }
    if (isMapOn) {
        // isMapOn falls only when delayUiOn ends, 0.1 seconds later. Until then a second press
        // still comes here, and waitCoroutineEnd keeps it from closing the map again.
        if (!waitCoroutineEnd) {
            setPage(int(Page::None));
            eng::logInfo(gameObject()->name());
            waitCoroutineEnd = true;
            startRoutine(delayUiOn(false, 0), "delayUiOn");
            lockAll(false);
            askMap("hideMap", false);
            setCursorActive(true);
        }
        PointerMouseExit();
        return;
    }
    if (isMenuOn && !isCodexOn) {
        if (!waitCoroutineEnd) {
            eng::logInfo("ESCAPE BEHAVIOUR ------------------------------- CLOSE MENU");
            CloseMenu();
        }
        return;
    }
    if (isCodexOn && !isMenuOn) {
        eng::logInfo(gameObject()->name());
        eng::GameObject* panel = codex.get();
        eng::Transform* zoom = panel ? panel->transform()->find("zoom") : nullptr;
        // The enlargement is left first; the codex itself needs another press.
        if (isZoomOn && zoom) {
            zoom->gameObject()->sendMessage("Quit", {}, false);
            setPage(int(Page::Codex));
            return;
        }
        // When HideCodex does its work it sets the panel's tag to "Untagged", so the block below
        // is skipped. The tag "MessageBox" is still there only if it returned early.
        HideCodex();
        setPage(int(Page::None));
        // HideCodex does nothing while a delay runs; the panel is then closed here.
        if (panel && panel->tag() == "MessageBox") {
            Utils::enableDisablePlayerControl(false, lockKey());
            Utils::enableDisableScrolling(false, lockKey());
            startRoutine(delayUiOn(false, 1), "delayUiOn");
            Utils::enableDisablePortal(1, lockKey());
            Utils::enableDisableObject(1, lockKey());
            panel->transform()->setLocalPosition(kPanelAway);
            panel->setTag("Untagged");
            closePanel(panel);
            clearJournalEntries();
        }
        // Journal steps read since the last save are written together when the panel closes, not
        // one by one.
        if (gameDataManager && gameDataManager->journalChanged) {
            gameDataManager->SaveGame(_currentLevelName);
            gameDataManager->journalChanged = false;
        }
        setCursorActive(true);
        return;
    }
    // These screens take the key themselves, and the pause menu does not open over them.
    if (eng::findWithTag("MiniGame") || eng::findWithTag("ImageText")) return;

    // The panel is looked for before anything is taken: where there is none
    // (the loader after New game, a scene without a pause menu) the key
    // leaves no lock, flag or page behind.
    eng::GameObject* panel = menuGameObject.get();
    // Marks a panel found by another way than the room set-up; such a panel gets the page None
    // below and not Main.
    bool fallback = false;
    if (!panel) {
        menuGameObject = eng::find("menuGameObject");
        panel = menuGameObject.get();
        fallback = true;
    }
    if (!panel) {
        eng::logWarning("CANNOT FIND MENU?");
        if (eng::GameObject* canvas = eng::find("Canvas_UI"))
            if (eng::Transform* t = canvas->transform()->find("PanelMenu")) panel = t->gameObject();
    }
    if (!panel) return;

    eng::logInfo("ESCAPE BEHAVIOUR ------------------------------- OPEN MENU");
    closeActionBar();
    setCursorActive(false);
    Utils::enableDisablePlayerControl(true, lockKey());
    Utils::enableDisableScrolling(true, lockKey());
    isMenuOn = true;
    Utils::enableDisablePortal(0, lockKey());
    Utils::enableDisableObject(0, lockKey());
    if (!fallback) {
        panel->setActive(true);
        setPage(int(Page::Main));
    } else {
        if (panel == menuGameObject.get())
            panel->setTag("MessageBox");
        else
            panel->setActive(true);
        setPage(int(Page::None));
    }
    // From here on the other menu methods, among them resume, toggleOptions, backInMenu and
    // ShowPanel, work on this panel.
    menu = panel;
    // Bound again at each opening, because the codex, the journal and the map may have become
    // available since the last one.
    bindMenuButtons(panel);
    // The panel is moved into view a moment after it was switched on, and the first entry is
    // selected after that.
    startRoutine(delayMenuOn(menu), "delayMenuOn");
}

void GameSingleton::bindMenuButtons(eng::GameObject* panel) {
    const bool mapOpen = enigmaSolved(gameDataManager.get(), kFacadeEnigma);
    const bool codexHas = gameDataManager && !gameDataManager->Codex().empty();
    const bool journalHas = journalOpenable();
    // Inactive buttons are included, and each gets its action by a part of its name; the first
    // match in the list below counts. "BackToMenu" saves and leads to the title, while "Quit" ends
    // the game.
    for (eng::Button* b : panel->getComponentsInChildren<eng::Button>(true)) {
        const std::string& name = b->gameObject()->name();
        auto bind = [&](bool on, void (GameSingleton::*fn)()) {
            // The old listeners go first, or each opening would add another and a click would act
            // several times. A greyed button is left with none.
            b->onClick.removeAllListeners();
            b->setInteractable(on);
            if (on) b->onClick.addListener([this, fn] { (this->*fn)(); }, gameObject());
        };
        if (contains(name, "Map"))
            bind(mapOpen, &GameSingleton::showMap);
        else if (contains(name, "BackToMenu"))
            bind(true, &GameSingleton::goToMenu);
        else if (contains(name, "Quit"))
            bind(true, &GameSingleton::quit);
        else if (contains(name, "Codex"))
            bind(codexHas, &GameSingleton::showCodex);
        else if (contains(name, "Journal"))
            bind(journalHas, &GameSingleton::showJournal);
        else if (contains(name, "Resume"))
            bind(true, &GameSingleton::resume);
        else if (contains(name, "Options"))
            bind(true, &GameSingleton::toggleOptions);
    }
    // The menu opens on its list, even if the options were showing when it was last closed.
    if (eng::Transform* options = panel->transform()->find("PanelOptions")) options->gameObject()->setActive(false);
}

// The back key goes back as on the title: from the pause menu's options to
// its list, from the list back to play (as the menu key closes it).
void GameSingleton::backInMenu() {
    eng::GameObject* m = menu.get();
    eng::Transform* options = m ? m->transform()->find("PanelOptions") : nullptr;
    if (options && options->gameObject()->activeSelf()) {
        options->gameObject()->setActive(false);
        if (MainMenuController* mmc = screenController()) mmc->SelectDefault();
        return;
    }
    // Shares the menu key's hold-off, so the two keys pressed together do not close the menu and
    // open it again.
    if (startEscTimer) return;
    startEscTimer = true;
    EscBehaviour();
}

void GameSingleton::toggleOptions() {
    if (eng::GameObject* m = menu.get())
        if (eng::Transform* options = m->transform()->find("PanelOptions"))
            options->gameObject()->setActive(!options->gameObject()->activeSelf());
}

// Takes a reference because the panel may go with its scene during the wait.
eng::Routine GameSingleton::delayMenuOn(eng::Ref<eng::GameObject> panel) {
    co_await eng::wait(0.1f);
    if (eng::GameObject* p = panel.get()) p->transform()->setLocalPosition({0, 0, 0});
    startRoutine(MainMenuGamepadSelect(), "MainMenuGamepadSelect");
}

// Waits another 0.1 seconds, so the selection is made about 0.2 seconds after opening, when the
// panel is in place.
eng::Routine GameSingleton::MainMenuGamepadSelect() {
    co_await eng::wait(0.1f);
    if (MainMenuController* mmc = screenController()) mmc->SelectDefault();
}

// Changes one screen flag after 0.1 seconds: selector 0 is the map, 1 the codex or journal, 2 the
// pause menu. It then lifts waitCoroutineEnd whichever flag it was, so of two overlapping delays
// the first to end lifts it.
eng::Routine GameSingleton::delayUiOn(bool uiOn, int selector) {
    co_await eng::wait(0.1f);
    if (selector == 0) isMapOn = uiOn;
    if (selector == 1) isCodexOn = uiOn;
    if (selector == 2) isMenuOn = uiOn;
    waitCoroutineEnd = false;
}

void GameSingleton::showCodex() {
    // An empty codex does not open, in line with its greyed button in the pause menu.
    if (!gameDataManager || gameDataManager->Codex().empty()) return;
    MainMenuController* mmc = screenController();
    // Opens from play or from the pause menu's main page; from another page the request is dropped
    // before anything is changed.
    if (!mmc || (mmc->curMenu() != Page::Main && mmc->curMenu() != Page::None)) return;
    setCursorActive(false);
    mmc->setCurMenu(Page::Codex);
    eng::logInfo("CODEX!!!", MainMenuController::menuName(mmc->curMenu()));
    closeTuto("cutsceneTutoCodex");
    ShowPanel(codexGameObject, "codex");
    Utils::enableDisablePlayerControl(true, lockKey());
}

// The same test decides the HUD button, the menu button and the opening itself, so a button that
// is lit does open the journal.
bool GameSingleton::journalOpenable() const {
    eng::GameObject* panel = journalGameObject.get();
    return panel && panel->getComponent<JournalController>() && !JournalController::EMPTY;
}

void GameSingleton::showJournal() {
    if (!journalOpenable()) return;
    MainMenuController* mmc = screenController();
    if (!mmc || (mmc->curMenu() != Page::Main && mmc->curMenu() != Page::None)) return;
    mmc->setCurMenu(Page::Journal);
    setCursorActive(false);
    closeTuto("cutsceneTutoJournal");
    ShowPanel(journalGameObject, "journal");
    if (eng::GameObject* panel = journalGameObject.get())
        if (auto* menu = panel->getComponent<JournalMenuController>()) menu->SelectDefaultDelayed();
}

// Shared by the codex and the journal. It brings the panel into view, takes the locks and puts the
// pause menu aside if the panel was opened from there.
void GameSingleton::ShowPanel(eng::Ref<eng::GameObject>& go, const std::string&) {
    eng::GameObject* panel = go.get();
    if (panel) {
        panel->setActive(true);
        // A journal is opened by a direct call; another panel answers the message "Open" through
        // its own component.
        if (auto* journal = panel->getComponent<JournalController>())
            journal->Open();
        else
            panel->sendMessage("Open", {}, false);
    }
    closeActionBar();
    Utils::enableDisableObject(0, lockKey());
    Utils::enableDisablePortal(0, lockKey());
    // Holds whichever panel is open, the journal too, which is how HideCodex and EscBehaviour know
    // what to close.
    codex = panel;
    if (panel) {
        panel->transform()->setLocalPosition({0, 0, 0});
        // The tag also stops the camera: Scroll does nothing while an object tagged "MessageBox"
        // exists.
        panel->setTag("MessageBox");
    }
    // Opened from the pause menu, isMenuOn is still set and falls when this delay ends. If another
    // delay is already running, none is started here.
    if (!waitCoroutineEnd) {
        waitCoroutineEnd = true;
        startRoutine(delayUiOn(false, 2), "delayUiOn");
    }
    isCodexOn = true;
    Utils::enableDisablePlayerControl(true, lockKey());
    Utils::enableDisableScrolling(true, lockKey());
    if (eng::GameObject* m = menu.get()) {
        m->transform()->setLocalPosition(kMenuAway);
        m->setActive(false);
    }
}

void GameSingleton::HideCodex() {
    // A closing or opening is still under way. The caller gets no answer, which is why
    // EscBehaviour looks at the panel's tag afterwards.
    if (waitCoroutineEnd) return;
    waitCoroutineEnd = true;
    Utils::enableDisablePlayerControl(false, lockKey());
    Utils::enableDisableScrolling(false, lockKey());
    startRoutine(delayUiOn(false, 1), "delayUiOn");
    Utils::enableDisablePortal(1, lockKey());
    Utils::enableDisableObject(1, lockKey());
    if (eng::GameObject* panel = codex.get()) {
        panel->transform()->setLocalPosition(kPanelAway);
        // Without this the camera would stay still after closing, since Scroll looks for the tag.
        panel->setTag("Untagged");
        closePanel(panel);
    }
    setPage(int(Page::None));
    clearJournalEntries();
}

void GameSingleton::closePanel(eng::GameObject* panel) {
    if (auto* journal = panel->getComponent<JournalController>())
        journal->Close();
    else
        panel->sendMessage("Close", {}, false);
}

void GameSingleton::clearJournalEntries() {
    if (eng::GameObject* journal = journalGameObject.get())
        if (auto* menu = journal->getComponent<JournalMenuController>()) menu->ClearAll();
}

// Closes the pause menu and gives play back. isMenuOn falls at once through resume, while
// waitCoroutineEnd stays set until a delay ends and holds back a second closing.
void GameSingleton::CloseMenu() {
    eng::logInfo(isMenuOn ? "True" : "False", "|", isCodexOn ? "True" : "False");
    setCursorActive(true);
    setPage(int(Page::None));
    eng::logInfo(gameObject()->name());
    if (eng::findWithTag("Player")) lockAll(false);
    waitCoroutineEnd = true;
    startRoutine(delayUiOn(false, 2), "delayUiOn");
    resume();
    setCursorActive(true);
}

// Ends the pause directly, from the menu's own button or through CloseMenu. The delay started here
// finds isMenuOn already false and serves to lift waitCoroutineEnd.
void GameSingleton::resume() {
    setCursorActive(true);
    setPage(int(Page::None));
    startRoutine(delayUiOn(false, 2), "delayUiOn");
    isMenuOn = false;
    lockAll(false);
    if (eng::GameObject* m = menu.get()) m->setActive(false);
}

void GameSingleton::showMap() {
    // The menu has to go first: the map opens only with the page at None and isMenuOn down. The
    // map itself is not opened here; InputManager is left a flag.
    CloseMenu();
    InputManager::mapFlag = true;
}

void GameSingleton::QuitCodexZoom() {
    // Puts the page back to the codex after the enlargement, but only where the codex is open
    // without the pause menu.
    if (isCodexOn && !isMenuOn && isZoomOn) setPage(int(Page::Codex));
}

void GameSingleton::showMapAnimSigil(int zone) {
    if (auto* input = gameObject()->world()->findObjectOfType<InputManager>()) input->BlockControls(250);
    // While the map plays the sigil, this keeps update from calling MenuListener and makes the
    // closing crosses do nothing; closeMapSigil gives both back.
    disableHUD = true;
    isMapOn = true;
    lockAll(true);
    if (eng::GameObject* maps = eng::find("Maps"))
        maps->sendMessage("showMapSigil", eng::Value(zone), false);
    else
        eng::logWarning("GameSingleton: no \"Maps\" in this room; the sigil is not shown");
}

void GameSingleton::closeMapSigil(const std::string& cutsceneTutoName, const std::string& idMessage) {
    // Undoes what showMapAnimSigil took: the HUD, the map flag and the locks. There is no delay
    // here, so the keys work again at once.
    disableHUD = false;
    isMapOn = false;
    lockAll(false);
    if (eng::GameObject* maps = eng::find("Maps")) maps->sendMessage("activePortals", {}, false);
    askMap("hideMap", false);
    if (!cutsceneTutoName.empty() && gameDataManager) {
        const auto& played = gameDataManager->CutScenes();
        // The tutorial is shown once per saved game: its name is looked up among the seen
        // cut-scenes and recorded there right after the call.
        if (std::find(played.begin(), played.end(), cutsceneTutoName) == played.end()) {
            if (eng::GameObject* canvas = eng::find("Canvas_UI"))
                if (auto* tuto = canvas->getComponent<DisplayTutoBox>())
                    tuto->Display("", idMessage, eng::Vec3{0, 0, 0}, cutsceneTutoName, true, true);
            gameDataManager->UpdateCutScene(cutsceneTutoName);
        }
    }
    PointerMouseExit();
}

// --- the HUD: one button per screen, bound when the room is set up

void GameSingleton::bindHud() {
    eng::GameObject* canvas = eng::find("Canvas_UI");
    // The remembered button belongs to the previous room's canvas and must not be used if this
    // room has no HUD.
    hudJournal_.reset();
    if (!canvas) return;
    // The crosses of the journal, the codex and the map close them as the
    // menu key does, so that a click or a tap is enough; not while the map
    // plays a sigil, which closes itself.
    for (eng::Button* b : canvas->getComponentsInChildren<eng::Button>(true)) {
        // The whole name must match here, while the HUD buttons below are recognised by a part of
        // theirs.
        if (b->gameObject()->name() != "CloseScreen") continue;
        b->onClick.removeAllListeners();
        b->onClick.addListener(
            [this] {
                if (disableHUD) return;
                // Makes up a press of the menu key, so the cross goes through the same hold-off
                // and the same closing order.
                Key key("", InputManager::KeyName::Menu);
                key.curState = Key::KeyState::Pressed;
                OnInputKey(key);
            },
            gameObject());
    }
    eng::Transform* hud = canvas->transform()->find("HUD");
    if (!hud) return;
    for (eng::Button* b : hud->gameObject()->getComponentsInChildren<eng::Button>(true)) {
        const std::string& name = b->gameObject()->name();
        b->onClick.removeAllListeners();
        // The buttons do what the keys do, so they share the keys' hold-offs.
        auto press = [this](InputManager::KeyName k) {
            // The listeners keep their own copies of this helper, since it ends with each turn of
            // the loop while they stay on the button.
            Key key("", k);
            key.curState = Key::KeyState::Pressed;
            OnInputKey(key);
        };
        if (contains(name, "Pause"))
            b->onClick.addListener([press] { press(InputManager::KeyName::Menu); }, gameObject());
        else if (contains(name, "Journal")) {
            b->onClick.addListener([press] { press(InputManager::KeyName::DPad_Down); }, gameObject());
            // Kept so that refreshHudJournal can grey it without searching the canvas every frame.
            hudJournal_ = b;
        }
        else if (contains(name, "Codex"))
            b->onClick.addListener([press] { press(InputManager::KeyName::DPad_UP); }, gameObject());
        else if (contains(name, "Map"))
            b->onClick.addListener([press] { press(InputManager::KeyName::DPad_Left); }, gameObject());
    }
}

// Greyed while the journal has nothing to show; a newly solved enigma may
// fill it at any time, so it is looked at every frame.
void GameSingleton::refreshHudJournal() {
    eng::Button* b = hudJournal_.get();
    if (!b) return;
    const bool on = journalOpenable();
    // The button is written to only when its state differs, though the check runs each frame.
    if (b->interactable() != on) b->setInteractable(on);
}

// --- camera scrolling

void GameSingleton::fixedUpdate() {
    if (instance.get() != this) return;
    // Until a room's set-up read its bounds there is nothing to keep the view in.
    if (!boundsRead_ || !eng::find("bottomLeft")) return;
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    // The corners of the view in world units: (0,0) is the lower left of the viewport and (1,1)
    // the upper right.
    const eng::Ray bl = cam->viewportPointToRay({0, 0, 0});
    const eng::Ray tr = cam->viewportPointToRay({1, 1, 0});
    if (!disableScrolling) Scroll(bl, tr);
    if (reboundNeeded) {
        // The view's corners after this step's scroll.
        const eng::Vec3 bl2 = cam->viewportPointToRay({0, 0, 0}).origin;
        const eng::Vec3 tr2 = cam->viewportPointToRay({1, 1, 0}).origin;
        ReboundCamera(bl2, tr2, camMinX, camMinY, camMaxX, camMaxY);
        // One correction for each request; awake and the half second after an arrival ask for it.
        reboundNeeded = false;
    }
}

// Moves the camera when the cursor is in a margin of the screen, as long as the ghost stays well
// in view and the room goes on in that direction. It first chooses a step in x and y, then cuts it
// to the bounds, moves the camera by a part of it, and sets cursor speed and parallax to match.
void GameSingleton::Scroll(const eng::Ray& bottomLeftCam, const eng::Ray& topRightCam) {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) {
        eng::logWarning("No main camera");
        return;
    }
    // An open action bar, message box, codex or journal holds the view still.
    if (eng::findWithTag("ActionBar") || eng::findWithTag("MessageBox")) return;
    x = y = 0;
    CursorScript* cursorHub = CursorScript::Instance();
    if (!cursorHub) return;  // nothing pushes the view
    const eng::Vec3 c = cam->worldToScreenPoint(cursorHub->transform()->position());
    const double W = eng::Screen::width(), H = eng::Screen::height();
    // Without a ghost the middle of the screen stands in, which passes all the tests on the
    // ghost's place below.
    eng::Vec3 g{float(W / 2), float(H / 2), 0};
    if (eng::GameObject* ghost = ghostObject()) g = cam->worldToScreenPoint(ghost->transform()->position());
    const eng::Vec3 BL = bottomLeftCam.origin, TR = topRightCam.origin;
    const double L = minLeft, R = maxRight, D = minDown, T = maxTop;
    const bool fm = firsttMove;
    const bool up = c.y > T, down = c.y < D;
    const float s = ValDeplacement, d = ValDeplacementDiag;
    // The vertical step at a side edge.
    auto edgeVertical = [&] {
        // Used when the view cannot go further sideways, so a cursor in a corner still scrolls up
        // or down.
        if (up && g.y > D && TR.y < camMaxY && !fm) {
            y = s;
        } else if (down && g.y < T && BL.y > camMinY && !fm) {
            y = -s;
        }
    };
    // At 1920 wide this means a cursor right of 1728 and a ghost right of 384. The view thus stops
    // before it leaves the ghost behind at the far side.
    if (c.x > R && g.x > 2 * L) {
        if (TR.x < camMaxX && !fm) {
            x = s;
            if (up && g.y > D && TR.y < camMaxY) {
                // In a corner the diagonal step replaces the straight one on both axes.
                x = d;
                y = d;
            } else if (down && g.y < T && BL.y > camMinY) {
                x = d;
                y = -d;
            }
        } else {
            edgeVertical();
        }
    } else if (c.x < L && g.x < R - L) {
        // The mirror image: a cursor left of 192 and a ghost left of 1536, at the same width.
        if (BL.x > camMinX && !fm) {
            x = -d;
            if (up && g.y > D && TR.y < camMaxY) {
                y = d;
            } else if (down && g.y < T && BL.y > camMinY) {
                y = -d;
            }
        } else {
            edgeVertical();
        }
    } else if (up && g.y > 2 * D && TR.y < camMaxY && !fm) {
        y = s;
    } else if (down && g.y < T - D && BL.y > camMinY && !fm) {
        y = -s;
    }

    // Never past the bounds: near an edge the step shrinks to what is left.
    double dy = y, dx = x;
    // With the lower bound at 0, the view's edge at 0.3 and a step of -1, the edge would land at
    // -0.7; taking that off leaves -0.3, exactly the way to the bound. The other three sides work
    // alike.
    if (BL.y + dy < camMinY)
        dy -= (BL.y + dy) - camMinY;
    else if (TR.y + dy > camMaxY)
        dy -= (TR.y + dy) - camMaxY;
    if (BL.x + dx < camMinX)
        dx -= (BL.x + dx) - camMinX;
    else if (TR.x + dx > camMaxX)
        dx -= (TR.x + dx) - camMaxX;
    y = float(dy);
    x = float(dx);
    // Needed besides the cut above: in a room smaller than the view the cut alone would give a
    // step towards one bound, and the camera would drift. An axis without scrolling therefore
    // stays at 0.
    if (disableVerticalScroll || (BL.y <= camMinY && y < 0) || (TR.y >= camMaxY && y > 0)) y = 0;
    if (disableHorizontalScroll || (BL.x <= camMinX && x < 0) || (TR.x >= camMaxX && x > 0)) x = 0;

    InputManager* input = InputManager::Instance();
    const bool bumper = input && input->bumperLPressed;
    // Only this part of the step is made in one fixed update, so a step cut to the bounds does not
    // overshoot: -0.3 moves the view by -0.06, or by -0.09 with the bumper held.
    const float k = bumper ? 0.3f : 0.2f;
    eng::Transform* camT = cam->transform();
    if (x != 0 || y != 0) camT->setPosition(camT->position() + eng::Vec3{x * k, y * k, 0});

    // Measured again because the camera has just moved under the cursor.
    const eng::Vec3 sc = cam->worldToScreenPoint(cursorHub->transform()->position());
    speedMod = (sc.x > W - camBorder || sc.x < camBorder || sc.y < camBorder || sc.y > H - camBorder) ? 1.0f : 0.2f;
    // Gives 1.8 in the middle of the screen and 2.6 within camBorder of an edge, each with 1 added
    // while the bumper is held.
    cursorHub->cursor_speed = speedMod + 1.6f + (bumper ? 1.0f : 0.0f);

    // The layers get the very distance the camera moved. They rest for the first half second after
    // an arrival, while the marker holds the camera.
    if (timer > 0.5f && (x != 0 || y != 0))
        for (const auto& layer : parallaxingObjects)
            if (eng::GameObject* go = layer.get())
                if (auto* p = go->getComponent<ParallaxComponent>()) p->move(x * k, y * k);
}

// Moves a view that sticks out of the room back to the bound it has passed. Each axis is judged by
// itself, and if both sides are out, the right or upper one decides.
void GameSingleton::ReboundCamera(eng::Vec3 bl, eng::Vec3 tr, double minX, double minY, double maxX, double maxY) {
    const float x0 = float(minX), y0 = float(minY), x1 = float(maxX), y1 = float(maxY);
    float dx = 0, dy = 0;
    // An axis is left alone when the room is within a tenth of the view's size: a room of 17
    // against a view of 16 gives 0.06. A room of 20 gives 0.25 and is corrected, so a right edge
    // at 12 with the bound at 10 moves the camera by -2. The first comparison keeps the division
    // away from zero.
    if (!disableHorizontalScroll && tr.x != bl.x && std::fabs((x1 - x0) / (tr.x - bl.x) - 1) > 0.1f) {
        if (tr.x > x1)
            dx = x1 - tr.x;
        else if (bl.x < x0)
            dx = x0 - bl.x;
    }
    if (!disableVerticalScroll && tr.y != bl.y && std::fabs((y1 - y0) / (tr.y - bl.y) - 1) > 0.1f) {
        if (tr.y > y1)
            dy = y1 - tr.y;
        else if (bl.y < y0)
            dy = y0 - bl.y;
    }
    if (dx != 0 || dy != 0)
        if (eng::Camera* cam = eng::Camera::main()) {
            eng::Transform* t = cam->transform();
            t->setPosition(t->position() + eng::Vec3{dx, dy, 0});
        }
}

// --- cursor pictures

void GameSingleton::PointerMouseEnter(const std::string& name, eng::Color color) {
    // Just after an arrival the picture is held, so objects that happen to lie under the cursor do
    // not change it. PointerMouseExit is not held back and can still set the normal one.
    if (disableRefreshCursor) return;
    // The action picture is replaced by the question mark; other names are passed on as they are.
    ChangeCursor(name == "cursor_action" ? "cursor_question" : name, color);
}

void GameSingleton::PointerMouseExit() { ChangeCursor("cursor_normal", eng::Color::white()); }

// The colour changes nothing that is shown.
void GameSingleton::ChangeCursor(const std::string& name, eng::Color) {
    if (CursorScript* cursor = CursorScript::Instance()) cursor->SetCursorImage(name);
}
