/*
 * Turns a frame's key, pad, mouse and touch input into calls on the handlers of UI objects.
 * process() first offers the frame to the selected object, runs navigation unless that object used
 * it, then feeds the mouse and touches to pointerMove(), pointerDown(), pointerUp() and scroll().
 * These update the pointer's record in pointers_, raycast for the object beneath and send events
 * from there. Press, click and drag state lives in that record between calls, while one selection
 * is shared by pointers and keys. endFrame() drops the typed text, so it has to follow whatever
 * reads it.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace eng {

EventSystem::EventSystem(UiSystem& ui) : ui_(ui) {}

EventSystem* EventSystem::current() {
    UiSystem* ui = UiSystem::current();
    return ui ? &ui->events() : nullptr;
}

// --- selection

GameObject* EventSystem::currentSelectedGameObject() const {
    GameObject* g = selected_.get();
    // An object being destroyed counts as no selection, even while the reference still finds it.
    return g && !g->destroying() ? g : nullptr;
}

void EventSystem::setSelectedGameObject(GameObject* go) {
    // The handlers called below may ask for another selection. Refusing it keeps deselect and
    // select events in pairs.
    if (selecting_) {
        logWarning("UI: a selection was asked for while another one was being made; it is ignored");
        return;
    }
    GameObject* old = currentSelectedGameObject();
    if (go == old) return;
    selecting_ = true;
    BaseEventData d;
    if (old) execute<DeselectHandler>(old, d, &DeselectHandler::onDeselect);
    // Changed between the two events: the old object hears onDeselect while still selected, and
    // the new one is already the selection when it hears onSelect.
    selected_ = go;
    if (go) {
        BaseEventData s;
        execute<SelectHandler>(go, s, &SelectHandler::onSelect);
    }
    selecting_ = false;
}

// --- pointers

PointerEventData& EventSystem::data(int id, Vec2 position) {
    // A pointer seen for the first time gets a zero delta, not a jump from the origin. After that,
    // going from (10, 10) to (13, 14) gives (3, 4), and a second call at the same place gives
    // zero.
    auto [it, fresh] = pointers_.try_emplace(id);
    PointerEventData& p = it->second;
    if (fresh) {
        p.pointerId = id;
        p.position = position;
        p.delta = {};
    } else {
        p.delta = position - p.position;
        p.position = position;
    }
    p.used = false;
    return p;
}

namespace {
// The nearest object that is `a` or above it and also `b` or above `b`.
GameObject* commonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* t = a->transform(); t; t = t->parent())
        for (Transform* u = b->transform(); u; u = u->parent())
            if (t == u) return t->gameObject();
    // Separate trees share nothing; updateHover() then walks both paths up to their tops.
    return nullptr;
}
}  // namespace

// Sends events only for the part of the path that changed. Going from C in A/B/C to D in A/D, the
// common root is A: C and B get an exit, D gets an enter, and A hears nothing.
void EventSystem::updateHover(PointerEventData& p, GameObject* target) {
    GameObject* old = p.pointerEnter.get();
    if (!target || !old) {
        // Leave everything.
        std::vector<Ref<GameObject>> left = std::move(p.hovered);
        // The entries were moved out first, so a handler that leads to objectDestroyed(), which
        // erases from p.hovered, does not disturb the loop below.
        p.hovered.clear();
        for (auto& r : left)
            if (GameObject* g = r.get()) execute<PointerExitHandler>(g, p, &PointerExitHandler::onPointerExit);
        if (!target) {
            p.pointerEnter.reset();
            return;
        }
    }
    if (old == target && target) return;
    // Null when nothing was hovered before, so the target and all its ancestors get an enter.
    GameObject* root = commonRoot(old, target);
    if (old)
        for (Transform* t = old->transform(); t; t = t->parent()) {
            GameObject* g = t->gameObject();
            if (g == root) break;
            execute<PointerExitHandler>(g, p, &PointerExitHandler::onPointerExit);
            std::erase_if(p.hovered, [g](const Ref<GameObject>& r) { return r.get() == g || !r; });
        }
    p.pointerEnter = target;
    for (Transform* t = target->transform(); t; t = t->parent()) {
        GameObject* g = t->gameObject();
        if (g == root) break;
        p.hovered.emplace_back(g);
        execute<PointerEnterHandler>(g, p, &PointerEnterHandler::onPointerEnter);
    }
}

void EventSystem::processDrag(PointerEventData& p) {
    GameObject* drag = p.pointerDrag.get();
    if (!p.pressed || !drag) return;
    if (!p.dragging) {
        // Squared lengths are compared, which needs no root. With a threshold of 10, a move of (6,
        // 8) gives 100 and starts the drag.
        const float d2 = (p.position - p.pressPosition).sqrLength();
        if (p.useDragThreshold && d2 < dragThreshold * dragThreshold) return;
        execute<BeginDragHandler>(drag, p, &BeginDragHandler::onBeginDrag);
        p.dragging = true;
    }
    // A drag taken by another object than the one pressed ends the press.
    if (GameObject* press = p.pointerPress.get(); press && press != drag) {
        execute<PointerUpHandler>(press, p, &PointerUpHandler::onPointerUp);
        // Without this, a release back over the pressed object could still click it after the
        // drag.
        p.eligibleForClick = false;
        p.pointerPress.reset();
        p.rawPointerPress.reset();
    }
    // The reference is read again because the handlers above may have destroyed the object. A
    // pointer held still sends no drag event.
    if (p.delta.sqrLength() > 0)
        if (GameObject* d = p.pointerDrag.get()) execute<DragHandler>(d, p, &DragHandler::onDrag);
}

void EventSystem::pointerMove(int id, Vec2 position) {
    PointerEventData& p = data(id, position);
    GameObject* hit = ui_.raycast(position);
    p.pointerCurrentRaycast = hit;
    // A touch is over things only while it is down.
    if (!p.isTouch() || p.pressed) updateHover(p, hit);
    processDrag(p);
}

void EventSystem::pointerDown(int id, Vec2 position) {
    PointerEventData& p = data(id, position);
    GameObject* hit = ui_.raycast(position);
    p.pointerCurrentRaycast = hit;
    updateHover(p, hit);
    p.pressed = true;
    p.eligibleForClick = true;
    // data() may have measured the jump to this point, which is not movement of the new press.
    p.delta = {};
    p.dragging = false;
    // Reset before onInitializePotentialDrag is sent, so a handler can switch the threshold off
    // for this press.
    p.useDragThreshold = true;
    p.pressPosition = position;

    // Pressing elsewhere than on the selection deselects it.
    if (handlerFor<SelectHandler>(hit) != currentSelectedGameObject()) setSelectedGameObject(nullptr);

    GameObject* pressed = handlerFor<PointerDownHandler>(hit);
    // When nothing takes the press itself, the click handler is remembered in its place, since
    // pointerUp() clicks only the object recorded as pressed.
    if (pressed) execute<PointerDownHandler>(pressed, p, &PointerDownHandler::onPointerDown);
    else pressed = handlerFor<PointerClickHandler>(hit);

    const float now = Time::unscaledTime();
    // Compared with the previous press, not the first: presses on one object at 0, 0.2 and 0.4 s
    // count 1, 2, 3, and another at 0.8 s starts again at 1.
    if (pressed && pressed == p.lastPress.get() && now - p.clickTime < 0.3f) ++p.clickCount;
    else p.clickCount = 1;
    p.clickTime = now;

    p.pointerPress = pressed;
    p.rawPointerPress = hit;
    p.pointerDrag = handlerFor<DragHandler>(hit);
    if (GameObject* d = p.pointerDrag.get())
        execute<InitializePotentialDragHandler>(d, p, &InitializePotentialDragHandler::onInitializePotentialDrag);
}

void EventSystem::pointerUp(int id, Vec2 position) {
    PointerEventData& p = data(id, position);
    GameObject* hit = ui_.raycast(position);
    p.pointerCurrentRaycast = hit;
    GameObject* press = p.pointerPress.get();
    if (press) execute<PointerUpHandler>(press, p, &PointerUpHandler::onPointerUp);
    // A click needs the release over the same handler that was pressed, and no drag that took the
    // press away.
    if (press && press == handlerFor<PointerClickHandler>(hit) && p.eligibleForClick)
        execute<PointerClickHandler>(press, p, &PointerClickHandler::onPointerClick);
    p.eligibleForClick = false;
    // Kept after the release so that pointerDown() can tell a repeated click.
    p.lastPress = press;
    p.pointerPress.reset();
    p.rawPointerPress.reset();
    p.pressed = false;
    // Only a drag that really began gets an end, and its handler still sees `dragging` set.
    if (GameObject* d = p.pointerDrag.get(); d && p.dragging) execute<EndDragHandler>(d, p, &EndDragHandler::onEndDrag);
    p.dragging = false;
    p.pointerDrag.reset();
    // A lifted finger is over nothing, so it leaves everything and its record goes. p refers into
    // the map and must not be used after the erase.
    if (p.isTouch()) {
        updateHover(p, nullptr);
        pointers_.erase(id);
    } else {
        updateHover(p, hit);
    }
}

void EventSystem::scroll(int id, Vec2 position, Vec2 delta) {
    PointerEventData& p = data(id, position);
    p.scrollDelta = delta;
    GameObject* hit = ui_.raycast(position);
    p.pointerCurrentRaycast = hit;
    if (GameObject* t = handlerFor<ScrollHandler>(hit)) execute<ScrollHandler>(t, p, &ScrollHandler::onScroll);
    // Cleared so that later events of this pointer do not carry an old wheel step.
    p.scrollDelta = {};
}

bool EventSystem::isPointerOverGameObject(int pointerId) const { return objectUnderPointer(pointerId) != nullptr; }

// Answers from the pointer's last stored raycast, whereas isPointerOverUi() casts a new one. An
// unknown pointer, such as a lifted finger, gives null.
GameObject* EventSystem::objectUnderPointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return nullptr;
    GameObject* g = it->second.pointerCurrentRaycast.get();
    return g && !g->destroying() ? g : nullptr;
}

bool EventSystem::isPointerOverUi(Vec2 screen) const { return ui_.raycast(screen) != nullptr; }

const PointerEventData* EventSystem::pointer(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : &it->second;
}

// --- text and keys

void EventSystem::typeText(const std::string& utf8) { pendingTyped_ += utf8; }

bool EventSystem::anyDown(const std::vector<KeyCode>& keys, const std::vector<PadButton>& buttons) const {
    for (KeyCode k : keys)
        if (Input::getKeyDown(k)) return true;
    for (PadButton b : buttons)
        if (Input::getPadButtonDown(b)) return true;
    return false;
}

Vec2 EventSystem::moveVector() const {
    float x = 0, y = 0;
    if (navigation.arrows) {
        x += (Input::getKey(KeyCode::Right) ? 1.0f : 0.0f) - (Input::getKey(KeyCode::Left) ? 1.0f : 0.0f);
        y += (Input::getKey(KeyCode::Up) ? 1.0f : 0.0f) - (Input::getKey(KeyCode::Down) ? 1.0f : 0.0f);
    }
    if (navigation.dpad) {
        x += (Input::getPadButton(PadButton::DPadRight) ? 1.0f : 0.0f) - (Input::getPadButton(PadButton::DPadLeft) ? 1.0f : 0.0f);
        y += (Input::getPadButton(PadButton::DPadUp) ? 1.0f : 0.0f) - (Input::getPadButton(PadButton::DPadDown) ? 1.0f : 0.0f);
    }
    if (navigation.leftStick) {
        const float sx = Input::getPadAxis(PadAxis::LeftX), sy = Input::getPadAxis(PadAxis::LeftY);
        // The axes are tested apart, so a slight sideways lean does not colour a push straight up.
        if (std::fabs(sx) >= navigation.stickThreshold) x += sx;
        if (std::fabs(sy) >= navigation.stickThreshold) y += sy;
    }
    return {std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f)};
}

void EventSystem::processNavigation() {
    if (!sendNavigationEvents) return;
    GameObject* sel = currentSelectedGameObject();
    if (sel && !sel->activeInHierarchy()) sel = nullptr;

    if (sel && anyDown(navigation.submitKeys, navigation.submitButtons)) {
        BaseEventData d;
        execute<SubmitHandler>(sel, d, &SubmitHandler::onSubmit);
    }
    // Read again because onSubmit may have moved the selection, as a drop-down does when it opens
    // its list.
    sel = currentSelectedGameObject();
    if (sel && anyDown(navigation.cancelKeys, navigation.cancelButtons)) {
        BaseEventData d;
        execute<CancelHandler>(sel, d, &CancelHandler::onCancel);
    }

    const Vec2 mv = moveVector();
    if (mv.x == 0 && mv.y == 0) {
        // Letting go ends the run, so the next move acts at once and then waits the full
        // repeatDelay.
        consecutiveMoves_ = 0;
        return;
    }
    const float now = Time::unscaledTime();
    bool pressedNow = false;
    if (navigation.arrows)
        for (KeyCode k : {KeyCode::Left, KeyCode::Right, KeyCode::Up, KeyCode::Down}) pressedNow = pressedNow || Input::getKeyDown(k);
    if (navigation.dpad)
        for (PadButton b : {PadButton::DPadLeft, PadButton::DPadRight, PadButton::DPadUp, PadButton::DPadDown})
            pressedNow = pressedNow || Input::getPadButtonDown(b);
    // Positive when the directions are less than 90 degrees apart. From (1, 0) to (0, 1) the
    // product is 0, a new direction that acts at once; to (1, 1) it is 1, and the repeat timer
    // still holds.
    const bool sameWay = Vec2::dot(mv, lastMove_) > 0;
    if (!pressedNow && sameWay && consecutiveMoves_ > 0 && now < nextMoveTime_) return;
    if (!sameWay) consecutiveMoves_ = 0;

    AxisEventData d;
    d.moveVector = mv;
    // A tie goes to the vertical, so (1, 1) moves Up.
    if (std::fabs(mv.x) > std::fabs(mv.y)) d.moveDir = mv.x > 0 ? MoveDirection::Right : MoveDirection::Left;
    else d.moveDir = mv.y > 0 ? MoveDirection::Up : MoveDirection::Down;
    // With no active selection, the move is spent on selecting the starting object and goes no
    // further.
    sel = currentSelectedGameObject();
    if (sel && sel->activeInHierarchy()) execute<MoveHandler>(sel, d, &MoveHandler::onMove);
    else if (GameObject* first = firstSelectedGameObject.get(); first && first->activeInHierarchy())
        setSelectedGameObject(first);
    const float rate = navigation.repeatsPerSecond > 0 ? 1 / navigation.repeatsPerSecond : 0.1f;
    // With a delay of 0.5 s and 10 repeats per second, a held key steps at about 0, 0.5, 0.6 and
    // 0.7 s. A rate of zero or less falls back to 0.1 s.
    nextMoveTime_ = now + (consecutiveMoves_ == 0 ? navigation.repeatDelay : rate);
    ++consecutiveMoves_;
    lastMove_ = mv;
}

// --- the frame

void EventSystem::process() {
    // Text from typeText() waits apart until here, so what arrives after this step survives
    // endFrame() and is offered next frame.
    typed_ += pendingTyped_;
    pendingTyped_.clear();
    // Text a device back end typed (an input script) joins the window's.
    typed_ += Input::devices().typedText();

    // A selected control that used the frame's keys (a text field taking
    // Return) keeps them from navigation.
    bool used = false;
    if (GameObject* sel = currentSelectedGameObject(); sel && sel->activeInHierarchy()) {
        BaseEventData d;
        execute<UpdateSelectedHandler>(sel, d, &UpdateSelectedHandler::onUpdateSelected);
        used = d.used;
    }
    if (!used) processNavigation();

    // Stops only the pointer part; the keys were handled above.
    if (!readDevices) return;
    const Vec2 mouse = Input::mousePosition();
    const bool down = Input::getMouseButtonDown(0), up = Input::getMouseButtonUp(0);
    // A device that never showed a mouse (a phone) has no mouse pointer.
    if (mouse != Vec2{} || down || up || Input::getMouseButton(0)) mouseSeen_ = true;
    if (mouseSeen_) {
        // The move goes first so that hover and drag are current before a press or release. Down
        // comes before up, so both in one frame still make a click.
        pointerMove(-1, mouse);
        if (down) pointerDown(-1, mouse);
        if (up) pointerUp(-1, mouse);
        if (const Vec2 wheel = Input::mouseScrollDelta(); wheel.x != 0 || wheel.y != 0) scroll(-1, mouse, wheel);
    }
    const int n = Input::touchCount();
    for (int i = 0; i < n; ++i) {
        const Touch& t = Input::getTouch(i);
        switch (t.phase) {
            case TouchPhase::Began: pointerDown(t.fingerId, t.position); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // A finger whose start was not seen, for instance because reset() cleared the
                // records while it was down, is pressed from here.
                if (!pointers_.count(t.fingerId)) pointerDown(t.fingerId, t.position);
                else pointerMove(t.fingerId, t.position);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (pointers_.count(t.fingerId)) {
                    // Sends the last stretch of a drag before the release ends it.
                    pointerMove(t.fingerId, t.position);
                    pointerUp(t.fingerId, t.position);
                }
                break;
        }
    }
}

void EventSystem::endFrame() { typed_.clear(); }

void EventSystem::objectDestroyed(GameObject* go) {
    // Taken off the hover lists, the object gets no exit when a pointer later leaves everything.
    for (auto& [id, p] : pointers_) std::erase_if(p.hovered, [go](const Ref<GameObject>& r) { return r.get() == go; });
}

// Drops all state without sending exit, release or deselect events. The mouse has to show itself
// again before it counts as a pointer.
void EventSystem::reset() {
    pointers_.clear();
    selected_.reset();
    typed_.clear();
    pendingTyped_.clear();
    consecutiveMoves_ = 0;
    mouseSeen_ = false;
}

}  // namespace eng
