/*
 * Gives scene objects small behaviours that run from their own lifecycle steps or from bound
 * calls, and keep almost no state. The debug time switch is the exception: awake claims a shared
 * instance, update acts for that instance alone, and onDestroy gives it up. The room-arrival step
 * reads the start marker from the game singleton once, at start, so the marker has to exist by
 * then.
 */
#include "game/core/SceneHelpers.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameSingleton.h"
#include "game/player/TouchInput.h"

VELMOR_COMPONENT(DebugTimeScale, "_Test", "Component") {}

VELMOR_COMPONENT(Velmor::NotifiableComponent, "NotifiableComponent", "Component") {
    c.field("OnNotify", &Velmor::NotifiableComponent::OnNotify);
    c.method("NotifyEvent", &Velmor::NotifiableComponent::NotifyEvent);
}

VELMOR_COMPONENT(Velmor::Clickable, "Clickable", "Component") {
    c.field("onClick", &Velmor::Clickable::onClick);
    c.method("OnClick", &Velmor::Clickable::OnClick);
}

VELMOR_COMPONENT(Velmor::DisableEnable, "DisableEnable", "Component") {}

VELMOR_COMPONENT(Velmor::ChangeTransformObjectFromLocation, "ChangeTransformObjectFromLocation", "Component") {
    c.field("InitPosition", &Velmor::ChangeTransformObjectFromLocation::InitPosition);
    c.field("fromLevels", &Velmor::ChangeTransformObjectFromLocation::fromLevels);
    c.field("isCameraInitPosition", &Velmor::ChangeTransformObjectFromLocation::isCameraInitPosition);
}

// Compares with exactly 1, so from 8, or from a paused 0, the switch goes back to 1.
void DebugTimeScale::toggle() { eng::Time::setTimeScale(eng::Time::timeScale() == 1 ? 8.0f : 1.0f); }

void DebugTimeScale::awake() {
    // The first instance wins, and a later one destroys its whole object, not just this component.
    if (instance && instance.get() != this) {
        eng::destroy(gameObject());
        return;
    }
    instance = this;
    eng::dontDestroyOnLoad(gameObject());
}

void DebugTimeScale::onDestroy() {
    // A rejected duplicate is destroyed too, and must not clear the reference to the surviving
    // instance.
    if (instance.get() == this) instance.reset();
}

void DebugTimeScale::update() {
    if (instance.get() != this) return;
    if (eng::Input::getKeyDown(eng::KeyCode::Space)) toggle();
    if (TouchInput::touchCount() > 4 && !block) {
        // Fingers stay down over many frames, so without the block the scale would flip on each of
        // them. The wait runs in scaled time: after a switch to 8, the 3 seconds pass in 0.375
        // real ones.
        block = true;
        toggle();
        startRoutine(rearm(), "rearm");
    }
}

eng::Routine DebugTimeScale::rearm() {
    co_await eng::wait(kTouchRearm);
    block = false;
}

namespace Velmor {

void DisableEnable::start() {
    gameObject()->setActive(false);
    gameObject()->setActive(true);
}

void ChangeTransformObjectFromLocation::start() {
    GameSingleton* gs = GameSingleton::Instance();
    eng::GameObject* marker = gs ? gs->StartPoint() : nullptr;
    if (!marker) {
        if (isCameraInitPosition) transform()->setLocalPosition(InitPosition);
        return;
    }
    // An entry matches anywhere in the marker's name, so "01_02" also fits "01_02_hall". Empty
    // entries are skipped because an empty text is found in any name.
    for (const std::string& level : fromLevels)
        if (!level.empty() && marker->name().find(level) != std::string::npos) transform()->setLocalPosition(InitPosition);
}

}  // namespace Velmor
