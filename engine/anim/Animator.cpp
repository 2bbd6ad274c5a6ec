/*
 * Plays a controller's layered state machine on an object. Each advance moves the layers' clocks,
 * fires the events passed, and finishes or starts a blend; writePose then mixes the layers into
 * one pose and writes it. Getters and setters sync first, which rebinds when the `controller`
 * field differs from the bound one and so resets parameters, layers and channels. Parameters of
 * every type are stored as floats in one list. Event handlers can call back into the animator, so
 * advance gives up its step when one has destroyed, disabled or rebound it.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace eng {

VELMOR_COMPONENT(Animator, "Animator", "Component") {
    c.field("controller", &Animator::controller);
    c.field("speed", &Animator::speed);
}

namespace {
// A local static, so the list exists on first use whatever the order of static initialisation. It
// keeps the order of enabling, which is the order AnimationSystem advances in.
std::vector<Animator*>& enabledList() {
    static std::vector<Animator*> v;
    return v;
}
const char* typeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}
}  // namespace

const std::vector<Animator*>& Animator::enabledAnimators() { return enabledList(); }

void Animator::engineEnabled() { enabledList().push_back(this); }
void Animator::engineDisabled() { std::erase(enabledList(), this); }

void Animator::awake() { sync(); }

// Compares pointers: a controller assigned straight to the field takes effect at the next call
// that syncs, and assigning the same one again does not restart it.
void Animator::sync() {
    if (controller != bound_) bind(controller);
}

const std::shared_ptr<AnimatorController>& Animator::runtimeController() {
    sync();
    return bound_;
}

void Animator::setController(std::shared_ptr<AnimatorController> c) {
    controller = std::move(c);
    sync();
}

void Animator::bind(std::shared_ptr<AnimatorController> c) {
    bound_ = std::move(c);
    // Tells a fireEvents call still on the stack that the layers and parameters it began with are
    // gone.
    ++generation_;
    layers_.clear();
    params_.clear();
    warned_.clear();
    targets_.reset(gameObject());
    if (!bound_) return;
    // Same order as the controller's own list, so an index from findParameter fits both.
    for (const AnimatorParameter& p : bound_->parameters) params_.push_back(p.defaultValue);
    for (const AnimatorLayer& data : bound_->layers) {
        Layer l;
        l.current = data.defaultState;
        l.weight = data.weight;
        layers_.push_back(std::move(l));
    }
    // Every curve is resolved now, so the set of channels is fixed while
    // this controller plays.
    for (const auto& clip : bound_->clips()) targets_.channelsOf(clip);
}

// Returns the index into `params_`, or -1 when there is no controller, no such name or another
// type; setters then do nothing and getters return false or 0. Each name is warned about once per
// binding, whichever call or fault comes first.
int Animator::param(std::string_view name, AnimatorParameterType type, const char* what) {
    sync();
    int i = bound_ ? bound_->findParameter(name) : -1;
    if (i >= 0 && bound_->parameters[size_t(i)].type == type) return i;
    if (warned_.insert(std::string(name)).second) {
        const std::string on = gameObject() ? gameObject()->path() : "?";
        if (!bound_)
            logWarning("Animator on \"", on, "\" has no controller: ", what, " \"", name, "\" ignored");
        else if (i < 0)
            logWarning("Animator on \"", on, "\": parameter \"", name, "\" does not exist");
        else
            logWarning("Animator on \"", on, "\": parameter \"", name, "\" is a ",
                       typeName(bound_->parameters[size_t(i)].type), ", not a ", typeName(type));
    }
    return -1;
}

void Animator::setBool(std::string_view name, bool value) {
    if (int i = param(name, AnimatorParameterType::Bool, "setBool"); i >= 0) params_[size_t(i)] = value ? 1.0f : 0.0f;
}
bool Animator::getBool(std::string_view name) {
    int i = param(name, AnimatorParameterType::Bool, "getBool");
    return i >= 0 && params_[size_t(i)] != 0;
}
void Animator::setInteger(std::string_view name, int value) {
    // A float holds every whole number exactly only up to 16777216, so larger values may read back
    // rounded.
    if (int i = param(name, AnimatorParameterType::Int, "setInteger"); i >= 0) params_[size_t(i)] = float(value);
}
int Animator::getInteger(std::string_view name) {
    int i = param(name, AnimatorParameterType::Int, "getInteger");
    return i >= 0 ? int(params_[size_t(i)]) : 0;
}
void Animator::setFloat(std::string_view name, float value) {
    if (int i = param(name, AnimatorParameterType::Float, "setFloat"); i >= 0) params_[size_t(i)] = value;
}
float Animator::getFloat(std::string_view name) {
    int i = param(name, AnimatorParameterType::Float, "getFloat");
    return i >= 0 ? params_[size_t(i)] : 0.0f;
}
void Animator::setTrigger(std::string_view name) {
    // Stays set until a transition spends it or resetTrigger clears it; setting it twice before
    // then still counts once.
    if (int i = param(name, AnimatorParameterType::Trigger, "setTrigger"); i >= 0) params_[size_t(i)] = 1;
}
void Animator::resetTrigger(std::string_view name) {
    if (int i = param(name, AnimatorParameterType::Trigger, "resetTrigger"); i >= 0) params_[size_t(i)] = 0;
}
bool Animator::hasParameter(std::string_view name) {
    sync();
    return bound_ && bound_->findParameter(name) >= 0;
}

AnimatorStateInfo Animator::info(const AnimatorLayer& data, int state, double time) const {
    const AnimatorState& s = data.states[size_t(state)];
    AnimatorStateInfo out;
    out.valid = true;
    out.name = s.name;
    out.length = s.length();
    // Not wrapped: a state of length 2 at time 5 reports 2.5, two full loops and half of the
    // third.
    out.normalizedTime = time / out.length;
    out.loop = s.clip && s.clip->loop;
    return out;
}

AnimatorStateInfo Animator::currentState(int layer) {
    sync();
    if (!bound_ || layer < 0 || size_t(layer) >= layers_.size()) return {};
    const Layer& l = layers_[size_t(layer)];
    return info(bound_->layers[size_t(layer)], l.current, l.time);
}

AnimatorStateInfo Animator::nextState(int layer) {
    sync();
    if (!bound_ || layer < 0 || size_t(layer) >= layers_.size()) return {};
    const Layer& l = layers_[size_t(layer)];
    // A negative `next` marks a layer with no blend under way.
    if (l.next < 0) return {};
    return info(bound_->layers[size_t(layer)], l.next, l.nextTime);
}

bool Animator::isInTransition(int layer) {
    sync();
    return bound_ && layer >= 0 && size_t(layer) < layers_.size() && layers_[size_t(layer)].next >= 0;
}

int Animator::layerCount() {
    sync();
    return int(layers_.size());
}

float Animator::layerWeight(int layer) {
    sync();
    return layer >= 0 && size_t(layer) < layers_.size() ? layers_[size_t(layer)].weight : 0.0f;
}

void Animator::setLayerWeight(int layer, float weight) {
    sync();
    // The base layer is the pose every other layer blends over.
    if (layer <= 0 || size_t(layer) >= layers_.size()) return;
    // 1.5 becomes 1 and -1 becomes 0. The finite test comes first because clamp would let a NaN
    // through into the pose.
    layers_[size_t(layer)].weight = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

// All conditions must hold, so a transition without conditions is ready at once.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const float v = params_[size_t(c.parameter)];
        bool ok = false;
        switch (c.op) {
            case ConditionOp::True:
            case ConditionOp::Trigger: ok = v != 0; break;
            case ConditionOp::False: ok = v == 0; break;
            // Both sides are cut to whole numbers, so 2.7 and 2.2 count as equal.
            case ConditionOp::Equals: ok = int(v) == int(c.value); break;
            case ConditionOp::NotEquals: ok = int(v) != int(c.value); break;
            case ConditionOp::Greater: ok = v > c.value; break;
            case ConditionOp::Less: ok = v < c.value; break;
        }
        if (!ok) return false;
    }
    return true;
}

// The caller must have checked that the transition has an exit time, since it is dereferenced
// here. `prev` and `now` are the state's times before and after this step.
bool Animator::exitTimePassed(const AnimatorTransition& t, const AnimatorState& s, double prev, double now) const {
    const double e = *t.exitTime;
    const double len = s.length();
    const double pn = prev / len, nn = now / len;
    // With an exit time of 0.75 and a length of 1, a step from 0.7 to 0.8 passes it: floor(0.05) =
    // 0 exceeds floor(-0.05) = -1. A step from 0.8 to 0.9 gives 0 on both sides, so the next
    // chance comes at 1.75.
    if (s.clip && s.clip->loop && e < 1) {
        // Some loop k passed k + e during this step.
        return std::floor(nn - e) > std::floor(pn - e);
    }
    // For a one-shot clip, or an exit time of 1 or more, this stays true once reached, so a
    // condition that comes true later can still fire the transition.
    return nn >= e;
}

// The first transition that qualifies wins, so list order is priority, and the any-state ones come
// before those of the current state.
const AnimatorTransition* Animator::pickTransition(const Layer& l, const AnimatorLayer& data, double prev) const {
    for (const AnimatorTransition& t : data.anyState) {
        // Without this, an any-state transition whose condition stays true would keep restarting
        // the state it leads to.
        if (t.destination == l.current && !t.canTransitionToSelf) continue;
        if (conditionsHold(t)) return &t;
    }
    const AnimatorState& s = data.states[size_t(l.current)];
    for (const AnimatorTransition& t : s.transitions) {
        if (t.exitTime && !exitTimePassed(t, s, prev, l.time)) continue;
        if (conditionsHold(t)) return &t;
    }
    return nullptr;
}

// Parameters are shared by the layers, and advance handles layers in order, so a trigger spent
// here is no longer seen by later layers in the same step.
void Animator::startTransition(Layer& l, const AnimatorLayer& data, const AnimatorTransition& t) {
    // A trigger is spent by the transition it fires.
    for (const AnimatorCondition& c : t.conditions)
        if (c.op == ConditionOp::Trigger) params_[size_t(c.parameter)] = 0;
    const AnimatorState& dest = data.states[size_t(t.destination)];
    // The offset is a fraction of the destination's length: 0.25 of a 2 s state starts at 0.5 s.
    const double start = double(t.offset) * dest.length();
    // A cut with no blend. The state being left is noted so that writePose can sample it once
    // more, and what only it animates ends at its final values.
    if (t.duration <= 0) {
        l.left = l.current;
        l.leftTime = l.time;
        l.current = t.destination;
        l.time = start;
        l.fresh = true;
        l.next = -1;
        return;
    }
    l.next = t.destination;
    l.nextTime = start;
    // Lets an event exactly at the start time fire on the first step that moves the clock.
    l.nextFresh = true;
    l.blendDuration = t.duration;
    l.blendElapsed = 0;
    l.snapshot.clear();
    // What the destination animates and the source does not blends from the
    // value shown when the blend starts.
    if (dest.clip) {
        const AnimatorState& src = data.states[size_t(l.current)];
        static const std::vector<int> none;
        const std::vector<int>& srcChannels = src.clip ? targets_.channelsOf(src.clip) : none;
        // Read once, because the blend itself changes these properties and a fresh reading each
        // frame would feed its own output back in. Discrete channels switch over instead of
        // mixing, so they need no starting value.
        for (int ch : targets_.channelsOf(dest.clip))
            if (ch >= 0 && !targets_.isDiscrete(ch) &&
                std::find(srcChannels.begin(), srcChannels.end(), ch) == srcChannels.end())
                l.snapshot.emplace_back(ch, targets_.current(ch));
    }
}

// Returns false when the caller must stop at once, because a handler has destroyed, disabled or
// rebound this animator. The events still waiting in the batch are then dropped.
bool Animator::fireEvents(const std::shared_ptr<AnimationClip>& clip, double prev, double now, bool fresh) {
    if (!clip || clip->events.empty()) return true;
    // Copied first: a handler may swap the controller and free the clip.
    std::vector<const ClipEvent*> due;
    clip->eventsBetween(prev, now, fresh, [&](const ClipEvent& e) { due.push_back(&e); });
    if (due.empty()) return true;
    std::vector<std::pair<std::string, Value>> calls;
    calls.reserve(due.size());
    for (const ClipEvent* e : due) calls.emplace_back(e->method, e->arg);
    Ref<Animator> self(this);
    const uint64_t gen = generation_;
    GameObject* go = gameObject();
    // The "event " prefix keeps these entries apart from parameter names in the same set, so an
    // event and a parameter both called "open" can each be warned about.
    for (auto& [method, arg] : calls) {
        // An event no component answers is logged once, not at every loop.
        if (go->sendMessage(method, arg, false) == 0 && warned_.insert("event " + method).second)
            logWarning("SendMessage ", method, " has no receiver! (object \"", go->path(), "\")");
        // The handle is tested first: the other two tests read members, which are gone if the
        // handler destroyed the animator.
        if (!self || generation_ != gen || !isActiveAndEnabled()) return false;
    }
    return true;
}

void Animator::advance(float dt) {
    sync();
    // Written as negated comparisons so that NaN stops here too. A paused animator writes no pose,
    // which leaves its properties free for other code, but a changed controller has already been
    // bound by the sync above.
    if (!bound_ || !(dt > 0) || !(speed > 0) || !std::isfinite(speed)) return;
    const std::shared_ptr<AnimatorController> ctrl = bound_;  // alive through the handlers
    const double d = double(dt) * double(speed);
    for (size_t i = 0; i < layers_.size(); ++i) {
        const AnimatorLayer& data = ctrl->layers[i];
        Layer* l = &layers_[i];
        const AnimatorState& cur = data.states[size_t(l->current)];
        const double prev = l->time;
        const bool fresh = l->fresh;
        l->time += d * cur.speed;
        // Cleared only once time has moved: a state with speed 0 passes no events, and its event
        // at the start time stays due until it runs.
        if (l->time > prev) l->fresh = false;
        if (!fireEvents(cur.clip, prev, l->time, fresh)) return;
        l = &layers_[i];
        // While a blend runs, both states keep playing and firing events, and no new transition is
        // considered until it ends.
        if (l->next >= 0) {
            const AnimatorState& nxt = data.states[size_t(l->next)];
            const double nprev = l->nextTime;
            const bool nfresh = l->nextFresh;
            l->nextTime += d * nxt.speed;
            if (l->nextTime > nprev) l->nextFresh = false;
            if (!fireEvents(nxt.clip, nprev, l->nextTime, nfresh)) return;
            l = &layers_[i];
            // The blend runs on the animator's speed, not on that of either state: with dt 0.25
            // and speed 2 it gains 0.5 per step, so a duration of 1 ends after two steps.
            l->blendElapsed += float(d);
            if (l->blendElapsed >= l->blendDuration) {
                // The source may have stepped past its last sampled time, so its final values are
                // sampled once more by writePose.
                l->left = l->current;
                l->leftTime = l->time;
                l->current = l->next;
                l->time = l->nextTime;
                l->fresh = l->nextFresh;
                l->next = -1;
                l->snapshot.clear();
            }
        } else if (const AnimatorTransition* t = pickTransition(*l, data, prev)) {
            // A blend started here has not moved yet, so this step's pose shows it at weight 0; a
            // cut shows its destination straight away.
            startTransition(*l, data, *t);
        }
    }
    writePose();
}

void Animator::writePose() {
    const size_t n = targets_.channelCount();
    pose_.reset(n);
    for (size_t i = 0; i < layers_.size(); ++i) {
        Layer& l = layers_[i];
        const int left = l.left;
        // Cleared before the weight test, so a layer with no weight does not carry an old state
        // into a later frame.
        l.left = -1;
        // The base layer counts in full whatever weight its data gives.
        const float weight = i == 0 ? 1.0f : l.weight;
        if (weight <= 0 || n == 0) continue;
        const AnimatorLayer& data = bound_->layers[i];
        layerPose_.reset(n);
        // Sampled first, so the current state overrides it on the channels they share.
        if (left >= 0) targets_.sample(data.states[size_t(left)].clip, l.leftTime, layerPose_);
        targets_.sample(data.states[size_t(l.current)].clip, l.time, layerPose_);
        if (l.next >= 0) {
            nextPose_.reset(n);
            targets_.sample(data.states[size_t(l.next)].clip, l.nextTime, nextPose_);
            const float w = l.blendDuration > 0 ? std::clamp(l.blendElapsed / l.blendDuration, 0.0f, 1.0f) : 1.0f;
            for (size_t ch = 0; ch < n; ++ch) {
                ClipPose::Sample& a = layerPose_.samples[ch];
                const ClipPose::Sample& b = nextPose_.samples[ch];
                // What only the source animates keeps the source's value through the blend.
                if (!b.has) continue;
                if (targets_.isDiscrete(int(ch))) {
                    // No value lies between two discrete ones, so the switch comes at the halfway
                    // point.
                    if (w >= 0.5f) a = b;
                    continue;
                }
                float from = a.value;
                if (!a.has) {
                    // The current value is only a fallback; a value stored at the start of the
                    // blend replaces it.
                    from = targets_.current(int(ch));
                    for (auto& [sc, sv] : l.snapshot)
                        if (sc == int(ch)) from = sv;
                }
                // From 2 to 6 at w = 0.25 gives 3.
                a.value = from + (b.value - from) * w;
                a.has = true;
            }
        }
        for (size_t ch = 0; ch < n; ++ch) {
            const ClipPose::Sample& s = layerPose_.samples[ch];
            if (!s.has) continue;
            ClipPose::Sample& o = pose_.samples[ch];
            if (weight >= 1) {
                o = s;
            } else if (targets_.isDiscrete(int(ch))) {
                if (weight >= 0.5f) o = s;
            } else {
                // Where no lower layer set this channel, the property's present value serves as
                // the base. With 10 below, 20 in this layer and a weight of 0.3, the result is 13.
                const float below = o.has ? o.value : targets_.current(int(ch));
                o.value = below + (s.value - below) * weight;
                o.has = true;
            }
        }
    }
    // Written once after all layers are mixed, so no half-mixed value reaches the object.
    if (n > 0) targets_.write(pose_);
}

}  // namespace eng
