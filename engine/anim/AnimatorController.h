#pragma once
// An animator controller: parameters and layers of states joined by
// transitions. Controllers are content (".controller" JSON files):
//
//   {
//     "parameters": [
//       {"name": "open", "type": "bool", "default": false},
//       {"name": "play", "type": "trigger"},
//       {"name": "count", "type": "int", "default": 0},
//       {"name": "level", "type": "float", "default": 0.5}
//     ],
//     "layers": [{
//       "name": "Base", "weight": 1, "defaultState": "closed",
//       "states": [
//         {"name": "closed", "clip": {"bundle": "b", "path": "Assets/anim/closed.anim"},
//          "transitions": [{"to": "opening", "conditions": [{"param": "open", "op": "true"}]}]},
//         {"name": "opening", "speed": 1, "clip": { ...an inline clip (AnimationClip.h)... },
//          "transitions": [{"to": "open", "exitTime": 1, "duration": 0.25}]},
//         {"name": "open"}
//       ],
//       "anyState": [{"to": "closed", "conditions": [{"param": "play", "op": "trigger"}]}]
//     }]
//   }
//
// Conditions: bool parameters take "true" or "false"; triggers "trigger";
// ints "equals", "notEquals", "greater" or "less" with a "value"; floats
// "greater" or "less" with a "value". A transition fires when all its
// conditions hold and, with "exitTime", once the state's normalised time has
// reached it (for a looping clip with an exit time below 1: each time a loop
// passes that point). It takes "duration" seconds to blend (0: at once) and
// starts the destination at normalised time "offset". "anyState" transitions
// are tried before the current state's own, and do not restart the state
// they lead to unless they say "canTransitionToSelf": true.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/scene/FieldTraits.h"

namespace eng {

enum class AnimatorParameterType { Bool, Int, Float, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0;  // bools and triggers as 0 or 1
};

enum class ConditionOp { True, False, Trigger, Equals, NotEquals, Greater, Less };

struct AnimatorCondition {
    int parameter = -1;
    ConditionOp op = ConditionOp::True;
    float value = 0;
};

struct AnimatorTransition {
    int destination = -1;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;
    float duration = 0;
    float offset = 0;
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // may be empty: the state holds still
    float speed = 1;
    std::vector<AnimatorTransition> transitions;
    // Seconds for normalised time; a state without a clip (or with an empty
    // one) counts as one second long.
    float length() const { return clip && clip->length > 0 ? clip->length : 1.0f; }
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;
    int findState(std::string_view name) const;
};

struct AnimatorController : Asset {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    int findParameter(std::string_view name) const;
    // Every clip the controller plays (each once).
    std::vector<std::shared_ptr<AnimationClip>> clips() const;

    static std::shared_ptr<AnimatorController> fromJson(const nlohmann::json& j, std::string& error);
    static std::shared_ptr<AnimatorController> fromText(std::string_view text, const std::string& origin,
                                                        std::string& error);

    static constexpr size_t kMaxParameters = 256;
    static constexpr size_t kMaxLayers = 16;
    static constexpr size_t kMaxStates = 256;
    static constexpr size_t kMaxTransitions = 64;
    static constexpr size_t kMaxConditions = 16;
};

}  // namespace eng
