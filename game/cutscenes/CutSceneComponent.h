#pragma once
// The cut-scene engine: the base of every scripted scene. A scene plays once
// per saved game; while it runs an animator plays it and the rows of its state
// table, matched in order against the animator's layer-0 state, show their
// lines in speech bubbles (cut-scene bubbles take no control lock) and set
// the animator's bools once the lines are read.
//
// The scene classes build their own table at creation and call the shared
// steps below from their own creation and per-frame steps; the base has no
// per-frame behaviour of its own.
//
// InCutscene() is true from startBlackBar() to finalizeCutscene() or the next
// level change (Reset()): portals ignore presses, carried objects do not
// tilt and no save file is written meanwhile.
//
// A line waits while the map, the codex, the journal or the pause menu is
// open, and a line such a screen closed unread is shown again once it has
// gone. A scene without an animator cannot play: it passes its rows and
// ends, says so once, and is not recorded as played, so that the saved game
// keeps it for a fixed content.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/core/Achievement.h"
#include "game/cutscenes/CutSceneObject.h"

namespace eng {
class Animator;
class AnimatorController;
class BoxCollider2D;
class Collider2D;
}  // namespace eng

class EnigmaComponent;
class GameDataManager;
class MessageBoxComponent;

namespace Velmor {

class CutSceneComponent : public eng::Component {
public:
    // --- set by the scene classes and the scenes
    std::vector<CutSceneObject> states;
    eng::Ref<EnigmaComponent> journalEnigma;
    bool unlockAchievement = false;
    Achievement achievementUnlocked = Achievement::Malphas;
    bool dontSave = false;

    // --- run-time state
    static inline bool inCutscene = false;
    // A line of the current row is shown and its closing not seen yet.
    bool boxOn = false;
    int indiceEtatCour = 0;
    int indiceMessCour = 0;
    eng::Ref<MessageBoxComponent> messBox;
    eng::Ref<eng::GameObject> player;
    eng::Ref<eng::Animator> anim;
    std::vector<eng::Ref<eng::BoxCollider2D>> portalToEnable;
    std::vector<eng::Ref<eng::Collider2D>> objectsToEnable;

    // The fields nearly every scene class has: the played flag, the running
    // flag, the running game's saved-game manager and the scene's controller.
    bool isTrigger = false;
    bool go = false;
    ::GameDataManager* manager = nullptr;
    std::shared_ptr<eng::AnimatorController> animCutScene;

    static bool InCutscene() { return inCutscene; }
    // Called on every level change, just before the scene load.
    static void Reset() { inCutscene = false; }

    // The key of the scene's locks.
    std::string sceneKey() const;

    // The played test: a saved cut-scene name containing this object's name
    // sets isTrigger. Returns isTrigger.
    bool playedTest();
    // One frame of the step loop; true once every row is passed (the end).
    bool stepLoop();
    bool stepLoop(std::optional<eng::Vec3> speakerPos, const std::string& speakerTag, int speakerEmotion);

    // Shows or advances the current row.
    void afficheDial(std::optional<eng::Vec3> speakerPos, const std::string& speakerTag, int speakerEmotion);
    void afficheDial(std::optional<eng::Vec3> speakerPos) { afficheDial(speakerPos, "Player", 0); }
    void afficheDial();

    // 0: takes the object and portal locks; 1: releases them. True when both calls succeeded.
    bool enableDisable(int mode);
    void startBlackBar();
    void stopBlackBar();
    void finalizeCutscene();
    // The animator freezes while the map, the codex or the pause menu is open.
    void CheckUiIsOn();
    // Sends the ghost to a point, locked against the cursor.
    void DisabledPlayer(eng::Vec3 initPosition);
    // True when the scene has no animator to play it; the first time, says so.
    bool animatorMissing();
    // Records the scene as played, unless it could not play.
    void recordPlayed();
    // The same under another name (scenes that share an object).
    void recordPlayed(const std::string& name);
    // False while the ghost has not taken its first step: just through a
    // portal it is held for half a second, and its start would hand a place
    // locked before it back to the cursor. No ghost at all is ready.
    bool ghostReady() const;

protected:
    void setBands(bool in);
    // The current row, when indiceEtatCour names one.
    const CutSceneObject* currentRow() const;
    void nextRow();

private:
    // The scene ran without an animator at some point.
    bool unplayable_ = false;
    // The line shown went to the scene's message box (not a tutorial).
    bool lineOnBox_ = false;
};

}  // namespace Velmor

// The core refers to the engine by its plain name.
using Velmor::CutSceneComponent;
