/*
 * Keeps one cursor alive across scenes, moves it, and turns input into pointer events that other
 * components subscribe to. The physics step places the cursor from the stick axis or the first
 * touch. Key announcements produce the down and up events, and the frame update handles the
 * magnet, then drag, then hover. All of them ask pick what lies under the cursor and filtered
 * whether it may react. A press noted by the key handler is what later lets the frame update
 * announce a drag.
 */
#include "game/player/CursorScript.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LetterKeys.h"
#include "game/core/GameManager.h"
#include "game/interface/MenuButtonComponent.h"
#include "game/player/InputManager.h"
#include "game/player/MouseComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/TouchInput.h"

VELMOR_COMPONENT(CursorScript, "CursorScript", "Component") {
    c.field("cursor_speed", &CursorScript::cursor_speed);
    c.field("maxDragCounter", &CursorScript::maxDragCounter);
    c.field("axisMod", &CursorScript::axisMod);
    c.field("flashAnim", &CursorScript::flashAnim);
    c.method("SetCursorImage", &CursorScript::SetCursorImage);
    c.method("SetCursorActive", &CursorScript::SetCursorActive);
    c.method("SetCursorInteractOnlyWithUI", &CursorScript::SetCursorInteractOnlyWithUI);
    c.method("InitializeInteractableComponents", &CursorScript::InitializeInteractableComponents);
    // The wrapper drops the picked object, because the registered form returns nothing.
    c.method("EmulatePointerPress", eng::ValueKind::None, [](CursorScript& s, const eng::Value&) { s.EmulatePointerPress(); });
}

namespace {

// Scenes without a room, where the magnet has nothing to catch.
constexpr const char* kSceneWithoutMagnet[] = {"menu", "Credit", "Reload", "SceneLoader", "SoundDisclaimer"};

bool isGamepad() { return InputManager::Instance()->inputDevice() == InputManager::InputDevice::Gamepad; }

// The critically damped spring of the magnet, one step of `dt`.
eng::Vec2 smoothDamp(eng::Vec2 current, eng::Vec2 target, eng::Vec2& velocity, float smoothTime, float maxSpeed, float dt) {
    // The floor keeps the division below finite. With x = omega * dt, k approximates exp(-x)
    // without calling it: x = 1 gives 1 / 2.715, about 0.368. The velocity is kept by the caller
    // between steps.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float k = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    eng::Vec2 offset = current - target;
    // Shortening the offset limits the speed: a far target is treated as one no more than maxSpeed
    // * smoothTime away.
    const float maxLength = maxSpeed * smoothTime;
    if (offset.length() > maxLength) offset = offset.normalized() * maxLength;
    const eng::Vec2 shiftedTarget = current - offset;
    const eng::Vec2 t = (velocity + offset * omega) * dt;
    velocity = (velocity - t * omega) * k;
    eng::Vec2 next = shiftedTarget + (offset + t) * k;
    // A positive dot product means that the step went past the target. From 0 towards 1 with next
    // at 1.1 it is 1 * 0.1, so the step lands on the target and the velocity is dropped.
    if (eng::Vec2::dot(target - current, next - target) > 0) {
        next = target;
        velocity = {};
    }
    return next;
}

}  // namespace

// --- lifetime

void CursorScript::awake() {
    cursorSprite_ = gameObject()->getComponent<eng::SpriteRenderer>();
    if (!cursorSprite_) cursorSprite_ = gameObject()->getComponentInChildren<eng::SpriteRenderer>(true);
    // The first cursor stays and the newcomer removes itself. The same instance test in start,
    // fixedUpdate and update keeps a duplicate idle.
    if (instance && instance.get() != this) {
        eng::logInfo("CursorScript.Another instance found! Deleting duplicate...");
        eng::destroy(gameObject());
        return;
    }
    instance = this;
}

void CursorScript::start() {
    if (instance.get() != this) return;
    // Comes before loadImages, which needs the game manager's cursor container. If that is not
    // there yet, update tries again each frame.
    if (GameManager* gm = GameManager::Instance(); gm && !gm->isInitialized) gm->Initialize();
    eng::logInfo("Cursor: Start()");
    eng::dontDestroyOnLoad(gameObject());
    loadImages();
    InputManager::OnInputChangeEvent.add(
        [this](InputManager::InputDevice d) {
            if (d == InputManager::InputDevice::Mouse) cancelMagnet();
        },
        this);
    gameObject()->world()->activeSceneChanged.add(
        [this](const eng::SceneInfo&, const eng::SceneInfo& next) { onSceneChanged(next); }, this);
    InputManager::OnInputEvent.add([this](Key& key) { onKey(key); }, this);
    // The subscription above only reports later changes, so the scene already active is handled by
    // hand.
    sceneCheck(gameObject()->world()->activeScene().name);
    InitializeInteractableComponents();
}

// The handlers capture a raw this, and their publishers may live longer than the cursor.
void CursorScript::onDestroy() {
    InputManager::OnInputChangeEvent.removeOwner(this);
    InputManager::OnInputEvent.removeOwner(this);
    gameObject()->world()->activeSceneChanged.removeOwner(this);
}

// The cursor set comes from the game manager's preload, which takes a few
// frames: a cursor that starts first takes the pictures as soon as they are
// there instead of going without them for the whole run.
bool CursorScript::loadImages() {
    if (imagesLoaded_) return true;
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->cursorContainer) return false;
    const auto& set = gm->cursorContainer->container;
    // Slots beyond the end of the set, and entries that are not sprites, become null;
    // SetCursorImage skips those.
    for (size_t i = 0; i < images.size(); ++i)
        images[i] = i < set.size() ? std::dynamic_pointer_cast<eng::Sprite>(set[i]) : nullptr;
    if (set.size() > images.size())
        eng::logWarning("Cursor: the cursor set holds ", set.size(), " pictures; only the first ", images.size(), " are used");
    imagesLoaded_ = true;
    return true;
}

void CursorScript::onSceneChanged(const eng::SceneInfo& next) {
    eng::logInfo("+++++++++++", mouseComponents.size());
    sceneCheck(next.name);
    InitializeInteractableComponents();
}

void CursorScript::sceneCheck(const std::string& sceneName) {
    if (sceneName == "menu") {
        // The title menu has its own pointer: the cursor only goes out of
        // sight and keeps working.
        if (eng::SpriteRenderer* r = cursorSprite_.get()) r->setEnabled(false);
    } else if (sceneName == "SoundDisclaimer") {
        SetCursorActive(false);
    } else {
        SetCursorActive(true);
    }
}

void CursorScript::InitializeInteractableComponents() {
    // Stopping the pending scan first means that two scene changes within the delay lead to one
    // scan.
    stopRoutine("scanInteractables");
    startRoutine(scanInteractables(), "scanInteractables");
}

eng::Routine CursorScript::scanInteractables() {
    co_await eng::wait(kScanDelay);
    mouseComponents.clear();
    for (MouseComponent* m : gameObject()->world()->findObjectsOfType<MouseComponent>()) mouseComponents.emplace_back(m);
}

// --- the interface the rest of the game uses

void CursorScript::SetCursorActive(bool val) {
    if (val) eng::logInfo("SET CURSOR ACTIVE!");
    // Gates keys, magnet, drag and hover. fixedUpdate does not look at it, so a hidden cursor
    // still follows the input.
    isActive = val;
    if (eng::SpriteRenderer* r = cursorSprite_.get()) r->setEnabled(val);
}

void CursorScript::SetCursorInteractOnlyWithUI(bool val) {
    blockWhenUI = val;
    // lastHoveredObj is kept, so the object left behind still gets its exit event once the hover
    // reaches something that passes the filter.
    if (val) hoverObj.reset();
}

void CursorScript::SetCursorImage(std::string name) {
    for (char& ch : name)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    for (const auto& img : images) {
        // Only the requested name was lowered, so a picture whose own name has capitals is not
        // found. Without a match the present picture stays.
        if (!img || img->name != name) continue;
        if (eng::SpriteRenderer* r = cursorSprite_.get()) r->sprite = img;
        return;
    }
    eng::logInfo("Cursor '", name, "' not found!");
}

// Announces a press at the cursor's place without starting a drag or sending a release. When
// nothing is hit, or the hit is filtered, the cursor's own object is returned, so callers do not
// get null.
eng::GameObject* CursorScript::EmulatePointerPress() {
    OnPointerDownEvent();
    if (eng::GameObject* obj = pick(kPressPickLength)) {
        if (filtered(obj, kUiDepthEmulated)) return gameObject();
        OnObjectPointerDownEvent(obj);
        return obj;
    }
    return gameObject();
}

void CursorScript::PlaceWithGhost(eng::Vec3 at) { transform()->setPosition({at.x, at.y, kCursorDepth}); }

// --- the pick

eng::GameObject* CursorScript::pick(float length) const {
    const eng::Vec3 p = transform()->position();
    // The ray has no direction, so it asks what lies at the cursor's point. The order of the hits
    // matters: each loop below returns the first one that fits.
    const std::vector<eng::RaycastHit2D> hits = eng::Physics2D::raycastAll(p.xy(), eng::Vec2{}, length);
    // The action bar lies over the room it serves: its buttons take the
    // pointer before whatever is under them, even an object that was let go
    // at the ghost's depth, in front of the bar.
    for (const eng::RaycastHit2D& h : hits)
        if (h.collider->gameObject()->getComponent<MenuButtonComponent>()) return h.collider->gameObject();
    // The glow of what the ghost carries goes everywhere with it, under the
    // pointer the ghost follows: it senses what it is carried into, and
    // leaves the pointer to the room behind it.
    for (const eng::RaycastHit2D& h : hits)
        if (h.collider->gameObject()->layer() != PosessibleComponent::kGlowLayerCarried) return h.collider->gameObject();
    return nullptr;
}

bool CursorScript::filtered(const eng::GameObject* obj, float depth) const {
    // A larger z lies farther back, so in interface-only mode whatever is behind the given depth
    // is ignored.
    return blockWhenUI && obj->transform()->position().z > depth;
}

// --- keys (inside the input manager's announcements)

bool CursorScript::tapIsTyping(const Key& key) const {
    // While letter keys are shown, the pad's A types on them, and a tap on
    // the box or its keys is not a tap on the room under them.
    if (eng::LetterKeys::shownCount() == 0) return false;
    // The pad has no pointer position to test, so its button counts as typing wherever the cursor
    // is.
    if (isGamepad()) return true;
    eng::EventSystem* es = eng::EventSystem::current();
    return es && es->isPointerOverUi({key.cursorPos.x, key.cursorPos.y});
}

void CursorScript::onKey(Key& key) {
    if (!isActive) return;
    if (key.keyName == InputManager::KeyName::ActionRight && tapIsTyping(key)) return;
    if (key.keyName == InputManager::KeyName::ActionRight) {
        // The press may come before the next physics step, so the cursor moves to the pressed
        // point first; pick would otherwise test its old place.
        if (!isGamepad())
            if (eng::Camera* cam = eng::Camera::main()) transform()->setPosition(cam->screenToWorldPoint(key.cursorPos));
        if (key.curState == Key::KeyState::Released) {
            // Cleared before the pick, so a release over nothing or over a filtered object still
            // ends the drag.
            checkDrag = false;
            canDrag = false;
            dragCounter = 0;
            OnPointerUpEvent();
            if (eng::GameObject* obj = pick(kPressPickLength)) {
                if (filtered(obj, kUiDepth)) return;
                OnObjectPointerUpEvent(obj);
            }
        } else {
            OnPointerDownEvent();
            if (eng::GameObject* obj = pick(kPressPickLength)) {
                if (filtered(obj, kUiDepth)) return;
                // A handler of the down event may destroy the object. The reference is taken
                // beforehand, so the drag does not keep a dangling pointer.
                eng::Ref<eng::GameObject> picked(obj);
                OnObjectPointerDownEvent(obj);
                checkDrag = true;
                dragObj = picked;
            }
        }
        return;
    }
    if (key.keyName == InputManager::KeyName::BumperR && key.curState == Key::KeyState::Pressed) {
        const std::string& scene = gameObject()->world()->activeScene().name;
        if (std::find(std::begin(kSceneWithoutMagnet), std::end(kSceneWithoutMagnet), scene) != std::end(kSceneWithoutMagnet))
            return;
        if (isGamepad()) magnetSearch();
    }
}

// --- the magnet

void CursorScript::magnetSearch() {
    mouseComponents.clear();
    for (MouseComponent* m : gameObject()->world()->findObjectsOfType<MouseComponent>()) mouseComponents.emplace_back(m);
    if (eng::LegacyAnimation* anim = flashAnim.get()) {
        anim->rewind();
        anim->play();
    }
    const eng::Vec2 cursor = transform()->position().xy();
    // The radius shrinks to each accepted distance, so the nearest candidate wins. With distances
    // 2, 3 and 1, all in reach, 2 is taken, 3 is skipped and 1 replaces 2. On a tie the earlier
    // one stays.
    float radius = kMagnetRadius;
    for (const auto& ref : mouseComponents) {
        MouseComponent* m = ref.get();
        if (!m || m->disableMarker || !m->gameObject()->activeInHierarchy()) continue;
        const float d = eng::Vec2::distance(cursor, m->transform()->position().xy());
        if (d >= radius) continue;
        auto* collider = m->gameObject()->getComponent<eng::Collider2D>();
        if (collider && !collider->enabled()) continue;
        radius = d;
        // The distance was measured to the component itself, but the cursor flies to its snap
        // position if it has one.
        magnetObj = m->snapPosition ? m->snapPosition.get() : m->gameObject();
    }
    // magnetObj is not cleared before the search, so a search that finds nothing lets a flight
    // already under way go on.
    if (magnetObj) canMagnet = true;
}

void CursorScript::cancelMagnet() {
    canMagnet = false;
    magnetObj.reset();
}

void CursorScript::updateMagnet() {
    // Not checked for null here: update calls this only while magnetObj is set.
    eng::GameObject* target = magnetObj.get();
    const eng::Vec3 cursor = transform()->position();
    const eng::Vec3 to = target->transform()->position();
    if (eng::Vec2::distance(cursor.xy(), to.xy()) > kMagnetArrival) {
        const eng::Vec2 next = smoothDamp(cursor.xy(), to.xy(), magnetObjVel, kMagnetSmoothTime, kMagnetMaxSpeed, kMagnetStep);
        transform()->setPosition({next.x, next.y, 0});
    } else {
        transform()->setPosition(to);
        cancelMagnet();
    }
}

// --- the physics step: the cursor moves

void CursorScript::fixedUpdate() {
    if (instance.get() != this) return;
    InputManager* input = InputManager::Instance();
    axisX = input->axis.x / axisMod;
    axisY = input->axis.y / axisMod;
    eng::Camera* cam = eng::Camera::main();
    if (isGamepad() || TouchInput::touchCount() == 0) {
        // A light push still moves the cursor.
        auto atLeast = [](float a) { return a != 0 && std::fabs(a) < kMinAxis ? std::copysign(kMinAxis, a) : a; };
        // Zero stays zero, so a stick at rest neither drifts nor cancels the magnet, while a
        // weaker push than kMinAxis is raised to it with its sign kept.
        axisX = atLeast(axisX);
        axisY = atLeast(axisY);
        const float m = input->bumperLPressed ? kBumperBoost : 1.0f;
        const eng::Vec3 p = transform()->position();
        eng::Vec3 next{p.x + cursor_speed * axisX * m, p.y + axisY * cursor_speed * m, kCursorDepth};
        if (cam) {
            // Clamping in viewport coordinates keeps the cursor on screen wherever the camera
            // stands. Without a camera the step is taken unclamped.
            eng::Vec3 v = cam->worldToViewportPoint(next);
            v.x = std::clamp(v.x, kViewportMin, kViewportMax);
            v.y = std::clamp(v.y, kViewportMin, kViewportMax);
            next = cam->viewportToWorldPoint(v);
        }
        transform()->setPosition(next);
    } else if (cam) {
        const eng::Vec2 s = TouchInput::getTouch(0).position;
        eng::Vec3 w = cam->screenToWorldPoint({s.x, s.y, 0});
        transform()->setPosition({w.x, w.y, kCursorDepth});
    }
}

// --- every frame: the magnet, the drag and the hover

void CursorScript::update() {
    if (instance.get() != this) return;
    if (!imagesLoaded_) loadImages();
    if (developmentBuild) {
        auto toggleTimeScale = [] { eng::Time::setTimeScale(eng::Time::timeScale() == 1 ? 8.0f : 1.0f); };
        if (eng::Input::getKeyDown(eng::KeyCode::Space)) toggleTimeScale();
        if (TouchInput::touchCount() >= 5) {
            // While blocked, the whole update is skipped, drag and hover included. Five fingers
            // held down toggle the speed again after each rearming.
            if (block) return;
            block = true;
            toggleTimeScale();
            startRoutine(rearmDebugToggle(), "rearmDebugToggle");
        }
    }
    if (!isActive) return;
    if (canMagnet && magnetObj) {
        // Any push of the stick, or a change to another device, takes the cursor back from the
        // magnet. Drag and hover resume on the next frame.
        if (!isGamepad() || axisX != 0 || axisY != 0) {
            cancelMagnet();
            return;
        }
        updateMagnet();
    }
    updateDrag();
    updateHover();
}

eng::Routine CursorScript::rearmDebugToggle() {
    co_await eng::wait(1);
    block = false;
}

void CursorScript::updateDrag() {
    // A cancelled touch (the platform also cancels every touch on a loss of
    // focus) ends the press without a click: no release will come for it.
    if ((checkDrag || canDrag) && TouchInput::touchCount() > 0 &&
        TouchInput::getTouch(0).phase == eng::TouchPhase::Canceled) {
        checkDrag = false;
        canDrag = false;
        dragCounter = 0;
        return;
    }
    if (checkDrag && !canDrag) {
        dragCounter += 1;
        // Tells a hold from a tap by counting frames. With maxDragCounter at 3 the counts 1 to 3
        // pass, and the fourth frame starts the drag and announces it at once.
        if (dragCounter > maxDragCounter) {
            dragCounter = 0;
            canDrag = true;
        }
    }
    // The object pressed at the start gets the event every frame, even when the cursor has left
    // it.
    if (canDrag)
        if (eng::GameObject* obj = dragObj.get()) OnObjectPointerDragEvent(obj);
}

void CursorScript::updateHover() {
    if (eng::GameObject* picked = pick(eng::Physics2D::kInfinity)) {
        if (filtered(picked, kUiDepth)) return;
        // Two objects of one name count as one: moving between them is not noticed.
        if (eng::GameObject* hovered = hoverObj.get(); hovered && hovered->name() == picked->name()) return;
        hoverObj = picked;
        // With nothing hovered before there is no exit to announce. The comparison below then
        // finds both references equal, so enter is not sent twice.
        if (!lastHoveredObj) {
            lastHoveredObj = picked;
            OnPointerEnterEvent(picked);
        }
        eng::GameObject* last = lastHoveredObj.get();
        eng::GameObject* now = hoverObj.get();
        if (last && now && last != now) {
            // Exit comes before enter. Its handlers may destroy objects, so the new one is fetched
            // again from its reference before it is announced.
            OnPointerExitEvent(last);
            lastHoveredObj = hoverObj;
            if (eng::GameObject* entered = hoverObj.get()) OnPointerEnterEvent(entered);
        }
    } else {
        if (eng::GameObject* last = lastHoveredObj.get()) {
            // In interface-only mode a room object gets no exit event here and stays remembered as
            // the last one hovered.
            if (filtered(last, kUiDepth)) return;
            OnPointerExitEvent(last);
            lastHoveredObj.reset();
        }
        hoverObj.reset();
    }
    // Reached when the hover changes and, with null, while nothing is under the cursor. Resting on
    // one object returns earlier at the name test, so this does not repeat each frame there.
    OnPointerOverEvent(hoverObj.get());
}
