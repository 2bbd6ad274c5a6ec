#pragma once
// The in-game map: one chapter's rooms at a time, a room drawn once it was
// visited, the room the ghost is in glowing; the left and right directions
// turn to the other chapters that have a visited room. Besides the screen,
// the reveals that follow some solved enigmas: the map of a chapter opens
// with the controls locked, a sigil glows and fades (or a new zone fades
// in), then the map closes and may show a tutorial box.
//
// A room picture, a glow and a sigil are objects that carry either a sprite
// renderer (a map drawn in the world) or a UI image (a map on the canvas).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneLoader.h"

class Key;
class EnigmaComponent;
class MapManager;

// The map screen, on the level's object "Maps".
class MapInstantiator : public eng::Component {
public:
    static constexpr int kSlots = 5;
    // Map keys wait this long after the opening and after every key event.
    static constexpr float kKeyDelay = 0.2f;

    eng::Ref<eng::GameObject> prev, next;
    std::vector<std::shared_ptr<eng::PrefabAsset>> maps;
    eng::Ref<eng::GameObject> overlay;
    bool mapIsShown = false;
    int currentLvlId = 0;
    std::array<eng::Ref<eng::GameObject>, kSlots> mapsInstanciate;
    bool blockControls = true;

    // The slot of a level's chapter (0 and 6 share the first), or -1 when
    // the name has no chapter number or the chapter has no slot (logged).
    static int SlotOfLevel(const std::string& levelName);

    void showMap();
    void showMapSigil(int zone);
    void activePortals();
    void hideMap();
    void previousMap();
    void nextMap();

    void start() override;
    void onDestroy() override;

private:
    // The instance of a slot, made on first need; null for a slot without a
    // map template (logged once).
    eng::GameObject* instanceOf(int slot);
    MapManager* managerOf(int slot);
    void showSlot(int slot);
    void setTitle(const std::string& title);
    void turn(int step);
    void restartUnblock();
    eng::Routine unblock();
    void onKey(const Key& k);
    std::array<bool, kSlots> missingLogged_{};
};

// A chapter map template's root: its title and room pictures.
class MapManager : public eng::Component {
public:
    std::string title;
    std::vector<eng::Ref<eng::GameObject>> rooms;
    eng::Color activeRoomColor{1, 1, 1, 1};
    eng::Color inactiveRoomColor{0.55f, 0.55f, 0.6f, 1};

    // One glow cycle, there and back, in seconds.
    static constexpr float kGlowCycle = 2;

    virtual bool wasAlreadyVisited();

    void start() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    static const std::vector<std::string>& visitedRooms();
    static std::string currentLevel();
    eng::Routine glowRoom(eng::Ref<eng::GameObject> room, eng::Color active, eng::Color inactive);
};

// The fifth chapter's map, whose rooms are told apart differently.
class MapSilverManager : public MapManager {
public:
    bool wasAlreadyVisited() override;
    void start() override;
};

// Starts the reveals of a map template once its enigma is solved.
class SigilMapController : public eng::Component {
public:
    std::string enigmaName;
    std::string cutsceneName;
    std::vector<eng::Ref<eng::GameObject>> sigils;
    bool dontDestroySigils = false;
    eng::Ref<eng::GameObject> enigma;

    void awake() override;
    void update() override;
};

// A sigil that glows and fades away on the map. The sigils (and zones) a
// reveal starts together close the map once, when the last of them ends.
class MapSigilAnimation : public eng::Component {
public:
    std::string enigmaName;
    std::string cutsceneName;
    eng::Ref<eng::GameObject> glow;
    std::string cutsceneTutoName;
    std::string idMessage;
    eng::Ref<eng::GameObject> sigil;
    bool coroutineStart = false;

    virtual void startAnim();
    void awake() override;

protected:
    bool revealedBefore() const;
    eng::Routine reveal();
    // The end of this reveal, with the tutorial it shows: the last of the
    // reveals running beside it closes the map (with its own tutorial, else
    // one handed on by those that ended before).
    void endReveal(const std::string& tutoName, const std::string& tutoMessage);

    // The reveal routine runs.
    bool revealing_ = false;
    // A tutorial handed on by a reveal that ended before this one.
    std::string handedTuto_, handedMessage_;
};

// A zone that fades in on the map and counts as visited after.
class MapZoneAnimation : public MapSigilAnimation {
public:
    std::string zoneName;

    void startAnim() override;
    void awake() override;

private:
    eng::Routine revealZone();
};

// In a room: once its enigma is solved and the bubbles it waits for are
// gone, opens the map of a chapter for its reveal.
class EnigmaSpawnMapSigil : public eng::Component {
public:
    eng::Ref<EnigmaComponent> enigma;
    int zoneId = 0;
    int nbMessage = 1;
    std::string CutsceneName;
    bool directCutscene = false;
    bool isStarted = false;

    void start() override;
    void update() override;

protected:
    bool enigmaSolved() const;
    bool played() const;
    // Waits 0.2 s, the bubbles (unless direct), then 0.4 s.
    eng::Routine waitForBubbles();
    eng::Routine run();
};

// The same wait, then a tutorial box instead of the map.
class EnigmaSpawnMapTutoBox : public EnigmaSpawnMapSigil {
public:
    std::string idTutoBox;

    void update() override;

private:
    eng::Routine runTuto();
};
