#pragma once
// Pointer events over the UI, the one selected control, and key navigation.
//
// Pointers: the mouse (id -1) and each touch (its finger id) are read from
// the engine's input every frame, unless `readDevices` is off; code may also
// feed pointers itself (pointerDown/Move/Up, scroll), which is handled at
// once. The control under a pointer is the front-most graphic that takes
// the pointer (raycastTarget, not under a canvas group that lets it through,
// not clipped away by a mask). Events go to the nearest object at or above
// it whose components handle them:
//   enter/exit   as the pointer moves onto and off objects (and their parents)
//   down/up      press and release; up goes where the press went
//   click        a release over the object that took the press
//   drag         begin (after the pointer moved 10 pixels), drag, end
//   scroll       the mouse wheel
// A touch enters on its press and exits on its release.
//
// Keys (when `sendNavigationEvents`): arrows, the pad's d-pad and left stick
// move the selection (once, then repeating after 0.5 s ten times a second);
// Return or the pad's A submit the selected control, Escape or B cancel.
// Which keys and buttons count is in `navigation`. A selected control that
// uses the frame's keys itself (a focused input field) keeps them from
// navigation for that frame.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/Devices.h"
#include "engine/scene/GameObject.h"

namespace eng {

class GameObject;
class Graphic;
class UiSystem;

struct BaseEventData {
    bool used = false;
};

struct PointerEventData : BaseEventData {
    int pointerId = -1;           // -1 the mouse, else the finger
    Vec2 position;                // screen pixels, origin bottom-left
    Vec2 delta;                   // since the last event of this pointer
    Vec2 pressPosition;
    Vec2 scrollDelta;
    Ref<GameObject> pointerCurrentRaycast;  // the object hit now
    Ref<GameObject> pointerEnter;  // the object the pointer is over
    Ref<GameObject> pointerPress;  // the object that took the press
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;   // the object being dragged
    Ref<GameObject> lastPress;
    std::vector<Ref<GameObject>> hovered;
    bool pressed = false;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0;  // unscaled
    bool isTouch() const { return pointerId >= 0; }
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

struct AxisEventData : BaseEventData {
    MoveDirection moveDir = MoveDirection::None;
    Vec2 moveVector;
};

// Components take events by deriving from these.
struct PointerEnterHandler { virtual ~PointerEnterHandler() = default; virtual void onPointerEnter(PointerEventData&) = 0; };
struct PointerExitHandler { virtual ~PointerExitHandler() = default; virtual void onPointerExit(PointerEventData&) = 0; };
struct PointerDownHandler { virtual ~PointerDownHandler() = default; virtual void onPointerDown(PointerEventData&) = 0; };
struct PointerUpHandler { virtual ~PointerUpHandler() = default; virtual void onPointerUp(PointerEventData&) = 0; };
struct PointerClickHandler { virtual ~PointerClickHandler() = default; virtual void onPointerClick(PointerEventData&) = 0; };
struct InitializePotentialDragHandler {
    virtual ~InitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData&) = 0;
};
struct BeginDragHandler { virtual ~BeginDragHandler() = default; virtual void onBeginDrag(PointerEventData&) = 0; };
struct DragHandler { virtual ~DragHandler() = default; virtual void onDrag(PointerEventData&) = 0; };
struct EndDragHandler { virtual ~EndDragHandler() = default; virtual void onEndDrag(PointerEventData&) = 0; };
struct ScrollHandler { virtual ~ScrollHandler() = default; virtual void onScroll(PointerEventData&) = 0; };
struct SelectHandler { virtual ~SelectHandler() = default; virtual void onSelect(BaseEventData&) = 0; };
struct DeselectHandler { virtual ~DeselectHandler() = default; virtual void onDeselect(BaseEventData&) = 0; };
struct UpdateSelectedHandler { virtual ~UpdateSelectedHandler() = default; virtual void onUpdateSelected(BaseEventData&) = 0; };
struct MoveHandler { virtual ~MoveHandler() = default; virtual void onMove(AxisEventData&) = 0; };
struct SubmitHandler { virtual ~SubmitHandler() = default; virtual void onSubmit(BaseEventData&) = 0; };
struct CancelHandler { virtual ~CancelHandler() = default; virtual void onCancel(BaseEventData&) = 0; };

// The keys and buttons of navigation.
struct NavigationKeys {
    std::vector<KeyCode> submitKeys{KeyCode::Return};
    std::vector<KeyCode> cancelKeys{KeyCode::Escape};
    std::vector<PadButton> submitButtons{PadButton::A};
    std::vector<PadButton> cancelButtons{PadButton::B};
    bool arrows = true;
    bool dpad = true;
    bool leftStick = true;
    float stickThreshold = 0.5f;
    float repeatDelay = 0.5f;
    float repeatsPerSecond = 10;
};

class EventSystem {
public:
    explicit EventSystem(UiSystem& ui);
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The event system of the running UI (null when none is installed).
    static EventSystem* current();

    // --- selection
    GameObject* currentSelectedGameObject() const;
    // Deselects the old object and selects the new (either may be null).
    // A call made from inside a select or deselect handler is ignored.
    void setSelectedGameObject(GameObject* go);
    // Selected when nothing is and a navigation key is pressed.
    Ref<GameObject> firstSelectedGameObject;

    bool sendNavigationEvents = true;
    NavigationKeys navigation;
    // Read the mouse and touches from the engine's input.
    bool readDevices = true;
    // Pixels a pointer moves before a press becomes a drag.
    float dragThreshold = 10;

    // --- pointers fed by code (screen pixels, origin bottom-left)
    void pointerMove(int id, Vec2 position);
    void pointerDown(int id, Vec2 position);
    void pointerUp(int id, Vec2 position);
    void scroll(int id, Vec2 position, Vec2 delta);

    // Is the pointer over a UI graphic that takes it? (-1: the mouse; for a
    // touch, its finger id.) Known from the pointer's last event or frame.
    bool isPointerOverGameObject(int pointerId = -1) const;
    // The same for any screen point, now.
    bool isPointerOverUi(Vec2 screen) const;
    // The object a pointer hit last (null for none).
    GameObject* objectUnderPointer(int pointerId = -1) const;
    const PointerEventData* pointer(int id) const;

    // --- typed text (for input fields): the SDL back end feeds what the
    // window's text input produced; code and tests may feed text too.
    void typeText(const std::string& utf8);
    // Text typed since the last frame; input fields take it.
    const std::string& typedText() const { return typed_; }

    // --- engine side
    void process();      // one frame of devices and keys
    void endFrame();     // forgets the frame's typed text
    void objectDestroyed(GameObject* go);
    void reset();        // forgets every pointer and the selection

private:
    PointerEventData& data(int id, Vec2 position);
    void updateHover(PointerEventData& p, GameObject* target);
    void processDrag(PointerEventData& p);
    void releaseTouch(PointerEventData& p);
    void processNavigation();
    bool anyDown(const std::vector<KeyCode>& keys, const std::vector<PadButton>& buttons) const;
    Vec2 moveVector() const;

    UiSystem& ui_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
    std::map<int, PointerEventData> pointers_;
    std::string typed_, pendingTyped_;
    // Key repeat of navigation.
    bool mouseSeen_ = false;
    float nextMoveTime_ = 0;
    int consecutiveMoves_ = 0;
    Vec2 lastMove_;
};

// Does `go` have a component (active and enabled) that handles H?
template <typename H>
bool hasHandler(const GameObject* go) {
    if (!go || !go->activeInHierarchy() || go->destroying()) return false;
    for (auto& c : go->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The nearest object at or above `go` that handles H (null for none).
template <typename H>
GameObject* handlerFor(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (hasHandler<H>(t->gameObject())) return t->gameObject();
    return nullptr;
}

// Calls `fn` on every handler of H on `go`, in component order; true when
// there was one.
template <typename H, typename D>
bool execute(GameObject* go, D& data, void (H::*fn)(D&)) {
    if (!go || !go->activeInHierarchy() || go->destroying()) return false;
    // Handlers may add or remove components: collect first, call after.
    std::vector<Ref<Component>> targets;
    for (auto& c : go->components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) (dynamic_cast<H*>(c)->*fn)(data);
    return !targets.empty();
}

}  // namespace eng
