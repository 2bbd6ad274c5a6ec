#pragma once
// The animator: plays an animator controller on its object. Each layer is in
// one state (or blending from one state into the next); the state's clip
// animates the object and its children, and the clip's events call methods by
// name on every component of the animator's object that registered them.
//
// Promises:
// - As soon as a controller is set (by the scene, by setController or by the
//   `controller` field) every layer is in its default state at time 0 and the
//   parameters hold the controller's defaults; state queries answer at once.
// - Setting the controller that is already set changes nothing; setting
//   another starts over with its defaults; setting none stops animating and
//   leaves every property as it was last written.
// - Once per frame, in the animate phase, time advances by the frame time ×
//   `speed` × the state's speed. Speed 0 or below (or a disabled animator or
//   inactive object) freezes everything: no time, no events, no transitions.
//   The state is kept while disabled.
// - Events between the previous and the new time fire once each, in time
//   order, once per loop of a looping clip.
// - At most one transition per layer per frame. During a blend the current
//   state stays the source until the blend completes.
// - Unknown parameter names, or a parameter of another type, are ignored
//   (logged once per animator and name); so are events whose method no
//   component of the object registered (logged once per controller and name).
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipPose.h"
#include "engine/scene/Component.h"

namespace eng {

struct AnimatorStateInfo {
    bool valid = false;         // false without a controller
    std::string name;
    double normalizedTime = 0;  // time / length; keeps growing past 1 (loops count in its whole part)
    float length = 0;           // seconds
    bool loop = false;
    bool is(std::string_view n) const { return valid && name == n; }
};

class Animator : public Component {
public:
    // Scene fields.
    std::shared_ptr<AnimatorController> controller;
    float speed = 1;

    // --- controller
    const std::shared_ptr<AnimatorController>& runtimeController();
    void setController(std::shared_ptr<AnimatorController> c);
    bool hasController() { return runtimeController() != nullptr; }

    // --- parameters
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name);
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name);
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool hasParameter(std::string_view name);

    // --- states
    AnimatorStateInfo currentState(int layer = 0);
    // The state being blended into; invalid when no blend runs.
    AnimatorStateInfo nextState(int layer = 0);
    bool isInTransition(int layer = 0);
    // Name of the current state of `layer` ("" without a controller).
    std::string currentStateName(int layer = 0) { return currentState(layer).name; }
    int layerCount();
    float layerWeight(int layer);
    void setLayerWeight(int layer, float weight);

    // --- engine
    // One animate-phase step of `dt` scaled seconds.
    void advance(float dt);
    void awake() override;
    void engineEnabled() override;
    void engineDisabled() override;
    // Enabled animators of every world, in the order they were enabled.
    static const std::vector<Animator*>& enabledAnimators();

private:
    struct Layer {
        int current = 0;
        double time = 0;  // seconds in the current state
        bool fresh = true;  // nothing of the state has played yet
        int next = -1;
        double nextTime = 0;
        bool nextFresh = true;
        float blendDuration = 0;
        float blendElapsed = 0;
        float weight = 1;
        std::vector<std::pair<int, float>> snapshot;  // channels only the next state animates: value at blend start
        // The state left this frame and its time then: its pose at that time
        // is written under the new state's, so a clip that ends in a
        // transition still shows its last frame.
        int left = -1;
        double leftTime = 0;
    };
    void sync();
    void bind(std::shared_ptr<AnimatorController> c);
    int param(std::string_view name, AnimatorParameterType type, const char* what);
    bool conditionsHold(const AnimatorTransition& t) const;
    bool exitTimePassed(const AnimatorTransition& t, const AnimatorState& s, double prev, double now) const;
    const AnimatorTransition* pickTransition(const Layer& l, const AnimatorLayer& data, double prev) const;
    void startTransition(Layer& l, const AnimatorLayer& data, const AnimatorTransition& t);
    // Fires the events of `clip` passed from `prev` to `now`; false when a
    // handler removed or replaced what this animator was playing.
    bool fireEvents(const std::shared_ptr<AnimationClip>& clip, double prev, double now, bool fresh);
    void writePose();
    AnimatorStateInfo info(const AnimatorLayer& data, int state, double time) const;

    std::shared_ptr<AnimatorController> bound_;
    uint64_t generation_ = 0;  // bumped on every rebind
    std::vector<Layer> layers_;
    std::vector<float> params_;
    ClipTargets targets_;
    ClipPose layerPose_, nextPose_, pose_;
    std::unordered_set<std::string> warned_;
};

}  // namespace eng
