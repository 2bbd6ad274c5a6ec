#pragma once
// The events controls raise (a click, a new value). Two kinds of listener:
//
// - calls bound in the scene, written as a list of
//     {"target": "Canvas_UI/_controller", "component": "MenuController",
//      "method": "ShowMenu", "arg": 0.5}
//   "component" and "arg" may be left out. Without "component" every
//   component of the target that registered the method is called. Without
//   "arg" the method gets the event's own value (the new slider value, the
//   typed text) when the event has one, and nothing otherwise;
// - listeners added by code at run time, which may be removed again.
//
// Bound calls run first, in their order, then the run-time listeners.
// Instantiate copies the bound calls (their targets follow into the copy);
// run-time listeners stay with the original, as the scenes expect.
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/FieldTraits.h"
#include "engine/scene/Value.h"

namespace eng {

class GameObject;

struct UiCall {
    Ref<GameObject> target;
    std::string component;  // class name; empty: every component with the method
    std::string method;
    Value arg;
    bool hasArg = false;

    // Calls the method, with `eventValue` when the call gives no argument
    // of its own. A missing target or method is logged.
    void run(const Value& eventValue) const;
};

template <>
struct FieldTraits<UiCall> {
    static const char* typeName() { return "call"; }
    static bool read(UiCall& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json write(const UiCall& v);
    static void copy(UiCall& d, const UiCall& s, const CloneMap& m);
};

namespace detail {
template <typename T>
Value toUiValue(const T& v) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) return Value(v);
    else if constexpr (std::is_integral_v<D>) return Value(int(v));
    else if constexpr (std::is_floating_point_v<D>) return Value(float(v));
    else if constexpr (std::is_convertible_v<D, std::string>) return Value(std::string(v));
    else return Value();
}
}  // namespace detail

template <typename... Args>
class UiEvent {
public:
    UiEvent() = default;
    UiEvent(const UiEvent&) = delete;
    UiEvent& operator=(const UiEvent&) = delete;

    std::vector<UiCall> calls;

    // A listener tied to `owner` is dropped once the owner is destroyed.
    EventToken addListener(std::function<void(Args...)> fn, const Object* owner = nullptr) {
        return listeners_.add(std::move(fn), owner);
    }
    bool removeListener(EventToken token) { return listeners_.remove(token); }
    // Removes the run-time listeners only; the scene's calls stay.
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.count(); }

    void invoke(Args... args) {
        if (!calls.empty()) {
            Value v;
            if constexpr (sizeof...(Args) == 1) v = detail::toUiValue(args...);
            // Copied: a bound call may rebuild the control that raised it.
            std::vector<UiCall> snapshot = calls;
            for (const UiCall& c : snapshot) c.run(v);
        }
        listeners_.invoke(args...);
    }

private:
    Event<Args...> listeners_;
};

template <typename... Args>
struct FieldTraits<UiEvent<Args...>> {
    static const char* typeName() { return "event"; }
    static bool read(UiEvent<Args...>& v, const nlohmann::json& j, LoadContext& c) {
        return FieldTraits<std::vector<UiCall>>::read(v.calls, j, c);
    }
    static nlohmann::json write(const UiEvent<Args...>& v) { return FieldTraits<std::vector<UiCall>>::write(v.calls); }
    static void copy(UiEvent<Args...>& d, const UiEvent<Args...>& s, const CloneMap& m) {
        FieldTraits<std::vector<UiCall>>::copy(d.calls, s.calls, m);
    }
};

}  // namespace eng
