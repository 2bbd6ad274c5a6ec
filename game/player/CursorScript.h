#pragma once
// The cursor: a sprite in the world that the ghost follows, moved by touch,
// by the mouse (as a touch) or with the gamepad stick; and the game's pointer
// hub. Objects never receive input directly: every interactive component
// subscribes to the static events below (with itself as owner) and compares
// the object passed with its own.
//
// Where the events come from:
// - press and release: inside the input manager's announcement of the key
//   ActionRight (OnPointerDown/Up first, then the object events when the pick
//   finds an object that the depth rule lets through);
// - drag, exit and enter, then over: the cursor's own per-frame update, in
//   that order;
// - the cursor moves in the physics step.
//
// The pick is a 2D point pick at the cursor: the first collider the physics
// reports there (nearest the camera first). While the cursor acts on the
// interface only (blockWhenUI), objects at a world z above -5 (behind the
// interface) are not interactive; the emulated press of gamepad page buttons
// draws that line at -6.
//
// A singleton on a scene object that the scenes provide; from its start on,
// that object is kept across scene loads.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class LegacyAnimation;
class SpriteRenderer;
struct SceneInfo;
}  // namespace eng
class Key;
class MouseComponent;

class CursorScript : public eng::Component {
public:
    // The live cursor, or null before its object has woken.
    static CursorScript* Instance() { return instance.get(); }

    using OnPointerDownDelegate = std::function<void()>;
    using OnObjectPointerDownDelegate = std::function<void(eng::GameObject*)>;
    using OnPointerUpDelegate = std::function<void()>;
    using OnObjectPointerUpDelegate = std::function<void(eng::GameObject*)>;
    using OnObjectPointerDragDelegate = std::function<void(eng::GameObject*)>;
    using OnPointerEnterDelegate = std::function<void(eng::GameObject*)>;
    using OnPointerExitDelegate = std::function<void(eng::GameObject*)>;
    using OnPointerOverDelegate = std::function<void(eng::GameObject*)>;

    // Every ActionRight press (and emulated press), before any object event.
    static inline eng::Event<> OnPointerDownEvent;
    // The object picked by a press.
    static inline eng::Event<eng::GameObject*> OnObjectPointerDownEvent;
    // Every ActionRight release, before any object event.
    static inline eng::Event<> OnPointerUpEvent;
    // The object picked by a release.
    static inline eng::Event<eng::GameObject*> OnObjectPointerUpEvent;
    // The object pressed on, every frame while a held press counts as a drag.
    static inline eng::Event<eng::GameObject*> OnObjectPointerDragEvent;
    static inline eng::Event<eng::GameObject*> OnPointerEnterEvent;
    static inline eng::Event<eng::GameObject*> OnPointerExitEvent;
    // The object hovered, or null: once when the hover lands on a new
    // object, and every frame while nothing is hovered.
    static inline eng::Event<eng::GameObject*> OnPointerOverEvent;

    static constexpr size_t kImageSlots = 38;
    // Presses pick within this length; the hover pick has no limit.
    static constexpr float kPressPickLength = 1.5f;
    // The depth rule: nearer the camera than this is the interface.
    static constexpr float kUiDepth = -5;
    static constexpr float kUiDepthEmulated = -6;
    // The depth at which the cursor moves.
    static constexpr float kCursorDepth = -1;
    // The smallest stick push that still moves the cursor.
    static constexpr float kMinAxis = 0.01f;
    // The cursor stays inside this part of the screen (viewport units).
    static constexpr float kViewportMin = 0.01f, kViewportMax = 0.99f;
    // The cursor speed-up while the left bumper is held.
    static constexpr float kBumperBoost = 1.1f;
    // The magnet: search radius, arrival distance and its smoothing.
    static constexpr float kMagnetRadius = 1;
    static constexpr float kMagnetArrival = 0.2f;
    static constexpr float kMagnetSmoothTime = 1, kMagnetMaxSpeed = 1, kMagnetStep = 0.2f;
    // Seconds between a scene's start and the scan of its interactive objects.
    static constexpr float kScanDelay = 0.2f;

    // Set in development builds: the Space key, and five fingers at once,
    // switch the time scale between 1 and 8.
    static inline bool developmentBuild = false;

    // The cursor pictures, filled from the game manager's cursor set.
    std::array<std::shared_ptr<eng::Sprite>, kImageSlots> images{};
    // Gamepad cursor speed; camera scrolling sets it.
    float cursor_speed = 1.6f;
    float dragCounter = 0;
    float maxDragCounter = 7;
    bool canDrag = false;
    bool checkDrag = false;
    // The object of the last press that picked one; kept after the release.
    eng::Ref<eng::GameObject> dragObj;
    eng::Ref<eng::GameObject> hoverObj;
    // The object of the last enter.
    eng::Ref<eng::GameObject> lastHoveredObj;
    // An inactive cursor raises no events and ignores keys.
    bool isActive = true;
    // Interact with interface objects only.
    bool blockWhenUI = false;
    // The stick, divided by axisMod.
    float axisX = 0, axisY = 0;
    std::vector<eng::Ref<MouseComponent>> mouseComponents;
    // Played when the magnet catches an object.
    eng::Ref<eng::LegacyAnimation> flashAnim;
    eng::Ref<eng::GameObject> magnetObj;
    bool canMagnet = false;
    eng::Vec2 magnetObjVel;
    bool block = false;
    float axisMod = 30;

    // Shows (true) or hides the cursor; hidden, it raises no events.
    void SetCursorActive(bool val);
    // While true, only interface objects answer; the hover is forgotten.
    void SetCursorInteractOnlyWithUI(bool val);
    // Shows the picture of that name (lower-cased); an unknown name is
    // logged and the current picture stays.
    void SetCursorImage(std::string name);
    // A press at the cursor for gamepad buttons that act as a tap: returns
    // the object pressed, or the cursor's own object. Starts no drag.
    eng::GameObject* EmulatePointerPress();
    // Finds the scene's interactive objects again, after a short delay.
    void InitializeInteractableComponents();
    // Puts the cursor at the world point `at` (the ghost, when the player
    // takes it over), whatever the device: the stick and the keys move the
    // cursor from where it is, and until the next press the ghost floats
    // after it, so both start in view together rather than where the last
    // room or scene left the cursor.
    void PlaceWithGhost(eng::Vec3 at);

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onDestroy() override;

private:
    static inline eng::Ref<CursorScript> instance;

    // The object under the cursor, or null.
    eng::GameObject* pick(float length) const;
    // The depth rule.
    bool filtered(const eng::GameObject* obj, float depth) const;
    bool loadImages();
    void onKey(Key& key);
    bool tapIsTyping(const Key& key) const;
    void onSceneChanged(const eng::SceneInfo& next);
    void sceneCheck(const std::string& sceneName);
    void magnetSearch();
    void cancelMagnet();
    void updateMagnet();
    void updateDrag();
    void updateHover();
    eng::Routine scanInteractables();
    eng::Routine rearmDebugToggle();

    eng::Ref<eng::SpriteRenderer> cursorSprite_;
    bool imagesLoaded_ = false;
};
