#pragma once
// Small components that scenes, templates and animations bind to: nothing in
// the code calls them.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiEvent.h"

// Debug: Space, or more than four fingers at once, switches the time scale
// between 1 and 8. Registered as "_Test", the name the scenes use.
class DebugTimeScale : public eng::Component {
public:
    // Seconds (of scaled time) before the fingers can switch it again.
    static constexpr float kTouchRearm = 3;
    static DebugTimeScale* Instance() { return instance.get(); }
    // The touch toggle is waiting.
    bool block = false;

    static void toggle();
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    static inline eng::Ref<DebugTimeScale> instance;
    eng::Routine rearm();
};

namespace Velmor {

class NotifiableComponent : public eng::Component {
public:
    eng::UiEvent<> OnNotify;
    void NotifyEvent() { OnNotify.invoke(); }
};

class Clickable : public eng::Component {
public:
    eng::UiEvent<> onClick;
    void OnClick() { onClick.invoke(); }
};

// Turns its own object off and on at start, so that its components run
// their deactivation and activation once more.
class DisableEnable : public eng::Component {
public:
    void start() override;
};

// Moves its object to InitPosition when the ghost came from one of
// `fromLevels` (the arrival marker is named after the room it came from),
// or, in a room entered without a marker, when isCameraInitPosition.
class ChangeTransformObjectFromLocation : public eng::Component {
public:
    eng::Vec3 InitPosition;
    std::vector<std::string> fromLevels;
    bool isCameraInitPosition = false;
    void start() override;
};

}  // namespace Velmor
