/*
 * Turns controller JSON into a checked graph in which conditions and transitions hold indices
 * instead of names. Reading goes top down: fromText passes fromJson to the shared file reader, and
 * fromJson reads the parameters before the layers, because conditions look their parameter up as
 * they are read. Within a layer the states come before the transitions, and destinations are
 * resolved last. The first problem stops the read: the helpers put a message with its place into
 * the shared error string and return false, and fromJson then returns null, so a half-read
 * controller is not handed out.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>

#include "engine/anim/JsonRead.h"
#include "engine/assets/Assets.h"

namespace eng {

using namespace animjson;

int AnimatorLayer::findState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}

int AnimatorController::findParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return int(i);
    return -1;
}

// Walks layers and states in order and keeps the first sight of each clip. Clips are compared by
// pointer, so two states sharing one loaded clip give one entry, while two inline clips with the
// same content give two. States without a clip are skipped.
std::vector<std::shared_ptr<AnimationClip>> AnimatorController::clips() const {
    std::vector<std::shared_ptr<AnimationClip>> out;
    for (const AnimatorLayer& l : layers)
        for (const AnimatorState& s : l.states)
            if (s.clip && std::find(out.begin(), out.end(), s.clip) == out.end()) out.push_back(s.clip);
    return out;
}

namespace {

// Fills one parameter from its object. Whatever the type, the default ends up in a float: true
// becomes 1, an int 3 becomes 3.0, and without a "default" the struct's 0 stays.
bool readParameter(const json& j, AnimatorParameter& p, const std::string& where, std::string& error) {
    if (!onlyMembers(j, {"name", "type", "default"}, where, error)) return false;
    // The error text tells two failures apart: if the member is absent, nothing has been written
    // yet and the missing message is added; if readText failed, its own message is kept. This
    // relies on error being empty on entry, and the same test recurs below.
    if (!j.contains("name") || !readText(j["name"], p.name, member(where, "name"), error, false))
        return error.empty() ? fail(error, where, "missing \"name\"") : false;
    std::string type;
    if (!j.contains("type") || !readText(j["type"], type, member(where, "type"), error))
        return error.empty() ? fail(error, where, "missing \"type\"") : false;
    if (type == "bool") p.type = AnimatorParameterType::Bool;
    else if (type == "int") p.type = AnimatorParameterType::Int;
    else if (type == "float") p.type = AnimatorParameterType::Float;
    else if (type == "trigger") p.type = AnimatorParameterType::Trigger;
    else return fail(error, member(where, "type"), "expected bool, int, float or trigger, not \"" + type + "\"");
    if (!j.contains("default")) return true;
    const json& d = j["default"];
    const std::string dw = member(where, "default");
    switch (p.type) {
        case AnimatorParameterType::Bool: {
            bool b = false;
            if (!readBool(d, b, dw, error)) return false;
            p.defaultValue = b ? 1.0f : 0.0f;
            return true;
        }
        case AnimatorParameterType::Int: {
            int v = 0;
            if (!readInt(d, v, dw, error)) return false;
            p.defaultValue = float(v);
            return true;
        }
        case AnimatorParameterType::Float:
            return readFloat(d, p.defaultValue, dw, error);
        // A trigger starts at 0, so even a default of false is refused.
        case AnimatorParameterType::Trigger:
            return fail(error, dw, "a trigger has no default");
    }
    return true;
}

// Reads one test against a parameter that c must already hold. With the parameters of the header's
// example, {"param": "count", "op": "greater", "value": 3} becomes parameter 2, op Greater, value
// 3.0.
bool readCondition(const json& j, const AnimatorController& c, AnimatorCondition& out, const std::string& where,
                   std::string& error) {
    if (!onlyMembers(j, {"param", "op", "value"}, where, error)) return false;
    std::string name, op;
    if (!j.contains("param") || !readText(j["param"], name, member(where, "param"), error, false))
        return error.empty() ? fail(error, where, "missing \"param\"") : false;
    out.parameter = c.findParameter(name);
    if (out.parameter < 0) return fail(error, member(where, "param"), "no parameter \"" + name + "\"");
    const AnimatorParameterType type = c.parameters[size_t(out.parameter)].type;
    if (j.contains("op") && !readText(j["op"], op, member(where, "op"), error)) return false;
    // Only a trigger may leave out "op", since it has a single test; filling in the word here lets
    // the switch below treat both spellings alike.
    if (!j.contains("op")) {
        if (type != AnimatorParameterType::Trigger) return fail(error, where, "missing \"op\"");
        op = "trigger";
    }
    // The parameter's type decides which ops are legal and whether a value is due. Floats have no
    // equality test, so "equals" on a float fails.
    bool needsValue = false;
    switch (type) {
        case AnimatorParameterType::Bool:
            if (op == "true") out.op = ConditionOp::True;
            else if (op == "false") out.op = ConditionOp::False;
            else return fail(error, member(where, "op"), "a bool condition is \"true\" or \"false\"");
            break;
        case AnimatorParameterType::Trigger:
            if (op != "trigger") return fail(error, member(where, "op"), "a trigger condition is \"trigger\"");
            out.op = ConditionOp::Trigger;
            break;
        case AnimatorParameterType::Int:
            needsValue = true;
            if (op == "equals") out.op = ConditionOp::Equals;
            else if (op == "notEquals") out.op = ConditionOp::NotEquals;
            else if (op == "greater") out.op = ConditionOp::Greater;
            else if (op == "less") out.op = ConditionOp::Less;
            else return fail(error, member(where, "op"), "an int condition is equals, notEquals, greater or less");
            break;
        case AnimatorParameterType::Float:
            needsValue = true;
            if (op == "greater") out.op = ConditionOp::Greater;
            else if (op == "less") out.op = ConditionOp::Less;
            else return fail(error, member(where, "op"), "a float condition is greater or less");
            break;
    }
    if (needsValue) {
        if (!j.contains("value")) return fail(error, where, "missing \"value\"");
        if (type == AnimatorParameterType::Int) {
            int v = 0;
            if (!readInt(j["value"], v, member(where, "value"), error)) return false;
            out.value = float(v);
        } else if (!readFloat(j["value"], out.value, member(where, "value"), error)) {
            return false;
        }
    } else if (j.contains("value")) {
        return fail(error, member(where, "value"), "this condition takes no value");
    }
    return true;
}

// Destinations are names until every state of the layer is known.
bool readTransition(const json& j, const AnimatorController& c, AnimatorTransition& t, std::string& to,
                    bool fromAnyState, const std::string& where, std::string& error) {
    if (!onlyMembers(j, {"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"}, where, error))
        return false;
    if (!j.contains("to") || !readText(j["to"], to, member(where, "to"), error, false))
        return error.empty() ? fail(error, where, "missing \"to\"") : false;
    if (j.contains("conditions")) {
        const std::string cw = member(where, "conditions");
        if (!readArray(j["conditions"], AnimatorController::kMaxConditions, cw, error)) return false;
        t.conditions.resize(j["conditions"].size());
        for (size_t i = 0; i < t.conditions.size(); ++i)
            if (!readCondition(j["conditions"][i], c, t.conditions[i], at(cw, i), error)) return false;
    }
    // Kept as an optional, so an exit time of 0 differs from none: 0 passes the check below even
    // without conditions. Any-state transitions are refused one, which means they always need at
    // least one condition.
    if (j.contains("exitTime")) {
        float e = 0;
        if (!readFloat(j["exitTime"], e, member(where, "exitTime"), error)) return false;
        if (e < 0) return fail(error, member(where, "exitTime"), "an exit time is never negative");
        if (fromAnyState) return fail(error, member(where, "exitTime"), "an any-state transition has no exit time");
        t.exitTime = e;
    }
    // Without either it would fire on every frame, for ever.
    if (t.conditions.empty() && !t.exitTime) return fail(error, where, "a transition needs conditions or an exit time");
    if (j.contains("duration")) {
        if (!readFloat(j["duration"], t.duration, member(where, "duration"), error)) return false;
        if (t.duration < 0) return fail(error, member(where, "duration"), "a duration is never negative");
    }
    if (j.contains("offset")) {
        if (!readFloat(j["offset"], t.offset, member(where, "offset"), error)) return false;
        if (t.offset < 0 || t.offset > 1) return fail(error, member(where, "offset"), "an offset lies in [0, 1]");
    }
    if (j.contains("canTransitionToSelf")) {
        if (!fromAnyState) return fail(error, member(where, "canTransitionToSelf"), "only for any-state transitions");
        if (!readBool(j["canTransitionToSelf"], t.canTransitionToSelf, member(where, "canTransitionToSelf"), error))
            return false;
    }
    return true;
}

// Sets the state's clip from a reference or an inline object. Null is the explicit way to say no
// clip and succeeds with s.clip left empty. The state's name must have been read already, since an
// inline clip takes it.
bool readClipOf(const json& j, AnimatorState& s, const std::string& where, std::string& error) {
    if (j.is_null()) return true;
    if (!j.is_object()) return fail(error, where, "expected an asset reference or an inline clip");
    if (j.contains("bundle") || j.contains("resource")) {
        const AssetLoaders::Loader* loader = AssetLoaders::find(typeid(AnimationClip));
        std::string err;
        std::shared_ptr<Asset> a = loader ? (*loader)(j, err) : nullptr;
        s.clip = std::dynamic_pointer_cast<AnimationClip>(a);
        if (!s.clip) return fail(error, where, "clip " + j.dump() + " not loaded: " + (err.empty() ? "wrong type" : err));
        return true;
    }
    s.clip = AnimationClip::fromJson(j, error, where);
    // Only the inline clip is renamed; it was made for this state alone, whereas a loaded asset
    // may be shared and keeps its name.
    if (s.clip) s.clip->name = s.name;
    return s.clip != nullptr;
}

// Reads one layer in passes: first the states with names, speeds and clips, then the transitions
// of each state, then the any-state list, and last the names that refer to states. c needs its
// parameters filled in; its layers are still under construction and are not looked at.
bool readLayer(const json& j, const AnimatorController& c, AnimatorLayer& layer, const std::string& where,
               std::string& error) {
    if (!onlyMembers(j, {"name", "weight", "defaultState", "states", "anyState"}, where, error)) return false;
    if (j.contains("name") && !readText(j["name"], layer.name, member(where, "name"), error)) return false;
    // The range is checked for every layer, the first included, though fromJson then sets that one
    // to 1 whatever the file says.
    if (j.contains("weight")) {
        if (!readFloat(j["weight"], layer.weight, member(where, "weight"), error)) return false;
        if (layer.weight < 0 || layer.weight > 1) return fail(error, member(where, "weight"), "a weight lies in [0, 1]");
    }
    if (!j.contains("states")) return fail(error, where, "missing \"states\"");
    const std::string sw = member(where, "states");
    if (!readArray(j["states"], AnimatorController::kMaxStates, sw, error)) return false;
    if (j["states"].empty()) return fail(error, sw, "a layer needs at least one state");

    // Names first, so transitions may lead to states listed after them.
    struct Pending {
        AnimatorTransition* t;
        std::string to;
        std::string where;
    };
    // Each entry points at a transition inside the layer's vectors. Those vectors get their final
    // size before an entry is made and must not be resized until the list has been worked through,
    // or the pointers would dangle.
    std::vector<Pending> pending;
    layer.states.resize(j["states"].size());
    for (size_t i = 0; i < layer.states.size(); ++i) {
        const json& sj = j["states"][i];
        AnimatorState& s = layer.states[i];
        const std::string w = at(sw, i);
        if (!onlyMembers(sj, {"name", "clip", "speed", "transitions"}, w, error)) return false;
        if (!sj.contains("name") || !readText(sj["name"], s.name, member(w, "name"), error, false))
            return error.empty() ? fail(error, w, "missing \"name\"") : false;
        // Compares with the states read so far: for idle, run, idle the third one meets the first
        // at k = 0. A duplicate could not be reached by name, because findState stops at the first
        // match.
        for (size_t k = 0; k < i; ++k)
            if (layer.states[k].name == s.name) return fail(error, member(w, "name"), "two states named \"" + s.name + "\"");
        if (sj.contains("speed")) {
            if (!readFloat(sj["speed"], s.speed, member(w, "speed"), error)) return false;
            if (s.speed < 0) return fail(error, member(w, "speed"), "a state speed is never negative");
        }
        if (sj.contains("clip") && !readClipOf(sj["clip"], s, member(w, "clip"), error)) return false;
        if (sj.contains("transitions")) {
            const std::string tw = member(w, "transitions");
            if (!readArray(sj["transitions"], AnimatorController::kMaxTransitions, tw, error)) return false;
            s.transitions.resize(sj["transitions"].size());
        }
    }
    for (size_t i = 0; i < layer.states.size(); ++i) {
        const json& sj = j["states"][i];
        // sj is const, and nlohmann's operator[] on a const object requires the key to exist, so
        // the member is tested before it is used.
        if (!sj.contains("transitions")) continue;
        const std::string tw = member(at(sw, i), "transitions");
        for (size_t k = 0; k < layer.states[i].transitions.size(); ++k) {
            Pending p{&layer.states[i].transitions[k], {}, at(tw, k)};
            if (!readTransition(sj["transitions"][k], c, *p.t, p.to, false, p.where, error)) return false;
            pending.push_back(std::move(p));
        }
    }
    if (j.contains("anyState")) {
        const std::string aw = member(where, "anyState");
        if (!readArray(j["anyState"], AnimatorController::kMaxTransitions, aw, error)) return false;
        layer.anyState.resize(j["anyState"].size());
        for (size_t k = 0; k < layer.anyState.size(); ++k) {
            Pending p{&layer.anyState[k], {}, at(aw, k)};
            if (!readTransition(j["anyState"][k], c, *p.t, p.to, true, p.where, error)) return false;
            pending.push_back(std::move(p));
        }
    }
    // Every state name is known now. In the header's example "closed" is 0, "opening" 1 and "open"
    // 2, so the transition of "closed" gets destination 1. Names are looked up in this layer
    // alone; a destination in another layer is an error.
    for (Pending& p : pending) {
        p.t->destination = layer.findState(p.to);
        if (p.t->destination < 0) return fail(error, member(p.where, "to"), "no state \"" + p.to + "\" in this layer");
    }
    // Without this member defaultState stays 0, the first state listed, which exists because an
    // empty list was refused above.
    if (j.contains("defaultState")) {
        std::string d;
        if (!readText(j["defaultState"], d, member(where, "defaultState"), error, false)) return false;
        layer.defaultState = layer.findState(d);
        if (layer.defaultState < 0) return fail(error, member(where, "defaultState"), "no state \"" + d + "\"");
    }
    return true;
}

}  // namespace

// Builds the whole controller or returns null with error set. An absent "parameters" is fine and
// leaves the list empty, but any condition then fails, as it has no parameter to name.
std::shared_ptr<AnimatorController> AnimatorController::fromJson(const json& j, std::string& error) {
    if (!onlyMembers(j, {"parameters", "layers"}, "controller", error)) return nullptr;
    auto c = std::make_shared<AnimatorController>();
    if (j.contains("parameters")) {
        if (!readArray(j["parameters"], kMaxParameters, "parameters", error)) return nullptr;
        c->parameters.resize(j["parameters"].size());
        for (size_t i = 0; i < c->parameters.size(); ++i) {
            if (!readParameter(j["parameters"][i], c->parameters[i], at("parameters", i), error)) return nullptr;
            for (size_t k = 0; k < i; ++k)
                if (c->parameters[k].name == c->parameters[i].name) {
                    fail(error, at("parameters", i), "two parameters named \"" + c->parameters[i].name + "\"");
                    return nullptr;
                }
        }
    }
    if (!j.contains("layers")) {
        fail(error, "controller", "missing \"layers\"");
        return nullptr;
    }
    if (!readArray(j["layers"], kMaxLayers, "layers", error)) return nullptr;
    if (j["layers"].empty()) {
        fail(error, "layers", "a controller needs at least one layer");
        return nullptr;
    }
    c->layers.resize(j["layers"].size());
    for (size_t i = 0; i < c->layers.size(); ++i)
        if (!readLayer(j["layers"][i], *c, c->layers[i], at("layers", i), error)) return nullptr;
    // The first layer is the base pose: always fully weighted.
    c->layers[0].weight = 1;
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::fromText(std::string_view text, const std::string& origin,
                                                                 std::string& error) {
    return animjson::readFile<AnimatorController>(text, origin, "a controller", AnimationClip::kMaxTextBytes,
                                                  &AnimatorController::fromJson, error);
}

namespace {
// Registration is a side effect of initialising this constant, so it happens during static
// initialisation and needs no call from elsewhere.
const bool registered = animjson::registerContentType<AnimatorController>(".controller");
}  // namespace

}  // namespace eng
