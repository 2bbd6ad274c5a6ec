#pragma once
// The level singleton: the one component that lives from the start of a game
// until the application ends, on the persistent object "LevelHelper". It owns
// the running game's state (the saved game, the current and the next level,
// the ghost, the room's camera bounds, the flags of the in-game screens) and
// runs the flow between levels: the delayed first load after the loader
// scene, the change of level with its fade to black, the ways to the credits
// and back to the title menu, the save when the application quits, and the
// set-up of every room when its scene has loaded.
//
// Instance() is null until the title menu first starts a game; a second
// "LevelHelper" removes itself and the first one receives the new saved game
// through LoadGame.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/VelmorComponent.h"

namespace eng {
class Button;
struct PrefabAsset;
}
class Key;
class LevelInfo;
class GhostieComponent;
class MainMenuController;
class PosessibleComponent;

class GameSingleton : public eng::Component {
public:
    // The live singleton or null; never makes one.
    static GameSingleton* Instance() { return instance.get(); }

    // A scene value: set on a "LevelHelper" placed in a room scene, it makes
    // the singleton treat that room as loaded (a room started by itself).
    std::string startLevelName;
    // Camera scrolling is off (the scrolling lock sets it).
    bool disableScrolling = false;
    // The in-game keyboard shortcuts are off.
    bool disableHUD = false;
    bool isZoomOn = false;
    eng::Ref<eng::GameObject> menuGameObject;
    eng::Ref<eng::GameObject> codexGameObject;
    eng::Ref<eng::GameObject> journalGameObject;
    std::string _currentLevelName;
    eng::Ref<LevelInfo> info;
    // Hover requests for a new cursor picture are ignored (just after an arrival).
    bool disableRefreshCursor = false;
    std::string _nextLevelName;
    // The ghost's offset along the portal it left through; NaN: none.
    float _positionGhost = 0;
    // The portal the ghost left through; empty when the level was entered otherwise.
    std::string _fromPortal;
    // objectId of the object the ghost carried through the last level change.
    std::string _objectIdToTransfert;
    bool waitCoroutineEnd = false;
    eng::Ref<eng::GameObject> _player;
    std::unique_ptr<::GameDataManager> gameDataManager;
    // A level change waits for the fade to be half dark.
    bool islevelChanging = false;
    std::vector<eng::Ref<eng::GameObject>> parallaxingObjects;
    // Seconds since the ghost last arrived through a portal.
    float timer = 0;
    float x = 0, y = 0;
    bool isMenuOn = false, isCodexOn = false, isMapOn = false;
    eng::Ref<eng::GameObject> menu;
    eng::Ref<eng::GameObject> codex;
    bool reboundNeeded = false;
    bool disableHorizontalScroll = false, disableVerticalScroll = false;
    eng::Ref<GhostieComponent> _ghost;
    // The arrival marker of the room.
    eng::Ref<eng::GameObject> startPoint;
    double camMinX = 0, camMaxX = 0, camMinY = 0, camMaxY = 0;
    // Scroll margins in screen pixels.
    double minLeft = 0, maxRight = 0, maxTop = 0, minDown = 0;
    // Frames since the last Menu key press.
    float escTimer = 0;
    bool startEscTimer = false;
    eng::Ref<MainMenuController> menuControll;
    bool goingToCredit = false;
    // The room that could not be loaded on the way into it, and why; after
    // a Continue the title tells the player. Empty while every room loaded.
    std::string failedRoom;
    std::string failedRoomReason;
    float speedMod = 0;
    float camBorder = 100;
    bool mapTimer = false;
    float mapCounter = 0;

    // True while the singleton starts and for 0.3 s after.
    static inline bool firsttMove = false;
    static inline float ValDeplacement = 0.2f;
    static inline float ValDeplacementDiag = 0.195f;

    // Makes the game's saved-game manager and loads it; returns the level it
    // names (an empty text when the file was missing or unreadable).
    std::string LoadGame(const std::string& fileName, bool createNew);

    // The ghost left through `portalName`: the next room places it at the
    // marker named after this room and that portal.
    void OnPortalClick(const std::string& portalName, const std::string& newLevelName);
    void GoToLevel(const std::string& level) { GoToLevel(level, false); }
    // Saves, then fades out and loads `level` (at once with `noFade`).
    void GoToLevel(const std::string& level, bool noFade);
    void goToCredit();
    void goToMenu();
    void goToMenuAfterCredit();
    void quit();
    // The control sheet opens and closes (the screen controller asks): the
    // page, the cursor and the four locks; the pause menu closes with both.
    void showControls();
    void hideControls();

    // Marks the solved enigmas of this room and grants the ghost's powers.
    void InitEnigmas();

    // The template of a saved object: "Assets/Prefabs/graphic/stuff/" +
    // prefabName + ".prefab" of the bundle "common", found through the
    // bundle's index. The name comes from the saved game, so one that could
    // reach outside that folder (holding "/", "\\" or "..") or that is empty
    // is refused with a log line. Null when refused or missing (logged).
    static std::shared_ptr<eng::PrefabAsset> SavedObjectTemplate(const std::string& prefabName);
    // One record of the saved game for a saveable object.
    Velmor::BaseObjectData VelmorComponentToData(const VelmorComponent& obj) const;
    // Stores every saveable object of the scene in the saved game.
    void SaveObjects();
    // Restores the saved objects of the level just loaded: removes the scene
    // copies of this room's objects that lie elsewhere now, puts those that
    // lie here at their saved place under "Stuff" (a scene object of the
    // record's name, else one made from its template), and lets the ghost
    // take up again the object it carried through the door.
    void LoadObjects();
    // Makes the object's body kinematic again one frame later, once its own
    // start has set it from its saved flag.
    eng::Routine ForceKinematic(PosessibleComponent* pc);

    // --- the in-game screens
    // What the Menu key does: the first of the rules that applies.
    void EscBehaviour();
    void showCodex();
    void showJournal();
    // The pause menu's "Map" button: the map opens through the input
    // manager's next frame, as by its key.
    void showMap();
    // Opens the panel `go` holds (codexGameObject or journalGameObject).
    void ShowPanel(eng::Ref<eng::GameObject>& go, const std::string& name);
    void HideCodex();
    void CloseMenu();
    void resume();
    // The pause menu's options panel, shown and hidden by its button.
    void toggleOptions();
    // The back key in the pause menu: closes its options, else the menu.
    void backInMenu();
    void QuitCodexZoom();
    bool UiIsOn() const { return isMapOn || isCodexOn || isMenuOn; }
    // The map shown for a newly earned sigil, and its close.
    void showMapAnimSigil(int zone);
    void closeMapSigil(const std::string& cutsceneTutoName, const std::string& idMessage);

    // Cursor pictures asked for by hovered objects.
    void PointerMouseEnter(const std::string& name, eng::Color color);
    void PointerMouseExit();
    void ChangeCursor(const std::string& name, eng::Color color);

    // --- camera scrolling
    // One scroll step from the rays through the view's lower-left and upper-right corners.
    void Scroll(const eng::Ray& bottomLeftCam, const eng::Ray& topRightCam);
    // Pulls the view (corners bl, tr) back inside the bounds.
    void ReboundCamera(eng::Vec3 bl, eng::Vec3 tr, double minX, double minY, double maxX, double maxY);

    const std::string& CurrentLevelName() const { return _currentLevelName; }
    const std::string& NextLevelName() const { return _nextLevelName; }
    void setNextLevelName(std::string value) { _nextLevelName = std::move(value); }
    void setPositionGhost(float value) { _positionGhost = value; }
    eng::GameObject* StartPoint() const { return startPoint.get(); }
    // The cached ghost, else the ghost object's.
    GhostieComponent* Ghost();
    double CamMinX() const { return camMinX; }
    double CamMaxX() const { return camMaxX; }
    double CamMinY() const { return camMinY; }
    double CamMaxY() const { return camMaxY; }
    bool IsZoomOn() const { return isZoomOn; }
    void setIsZoomOn(bool value) { isZoomOn = value; }
    ::GameDataManager* GameDataManager() const { return gameDataManager.get(); }

    // The key of the singleton's own locks.
    std::string lockKey() const;

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onDestroy() override;
    void onApplicationQuit() override;

private:
    void OnActiveSceneChanged(const eng::SceneInfo& next);
    void OnLevelLoaded(const eng::SceneInfo& scene);
    void PlaceArrival();
    void OnInputKey(Key& key);
    void MenuListener();
    // The ghost of the current room (tagged "Player"), or null.
    eng::GameObject* ghostObject();
    // Asks for the scene `level`: the game's own scenes as ones it must
    // reach, a room as one that may fail (RoomLoadFailed).
    void requestLevel(const std::string& level);
    // A room could not be loaded. Entered from the loader (Continue): back
    // to the title, which says so, the save as it was. Through a door: the
    // ghost stays in the room it left, which fades in again, and the save
    // names that room again.
    void RoomLoadFailed(const std::string& room, const std::string& why);
    eng::Routine LoadLevelDelayed();
    eng::Routine DelayFirstMove();
    eng::Routine delayUiOn(bool uiOn, int selector);
    eng::Routine delayMenuOn(eng::Ref<eng::GameObject> panel);
    eng::Routine MainMenuGamepadSelect();
    // The map key's opening (DPad_Left).
    void openMap();
    // Takes (true) or releases the singleton's four locks, in their order.
    void lockAll(bool take);
    // Binds the pause menu's buttons by their names.
    void bindMenuButtons(eng::GameObject* panel);
    // The HUD's buttons of the room and the screens' crosses, bound once per room.
    void bindHud();
    void refreshHudJournal();
    // The room has a journal panel with something in it.
    bool journalOpenable() const;
    // Closes a panel's screen: the journal directly, another by its "Close".
    void closePanel(eng::GameObject* panel);
    void clearJournalEntries();
    eng::Ref<eng::Button> hudJournal_;
    void setPage(int page);
    int page() const;

    // The scene handled at creation, whose own loaded event is not handled again.
    int handledAtCreation_ = 0;
    bool selfStarted_ = false;
    bool boundsRead_ = false;
    // "Back to the title" was chosen; nothing but another level change
    // takes its place.
    bool goingToMenu_ = false;
    static inline eng::Ref<GameSingleton> instance;
};
