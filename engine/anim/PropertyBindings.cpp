/*
 * Keeps one table of animatable properties for the whole program, keyed by component and property
 * name. add() fills it, replacing an entry with the same key, and find() looks up what a curve
 * names, putting in the built-in properties before its first search. A colour is stored once under
 * its plain name, and find() turns a suffix such as ".a" into a channel number.
 */
#include "engine/anim/PropertyBindings.h"

#include <map>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace eng {

namespace {

// Built on first use, so initializers in other files can register bindings in whatever order they
// run.
std::map<std::string, PropertyBinding, std::less<>>& table() {
    static std::map<std::string, PropertyBinding, std::less<>> t;
    return t;
}

std::string keyOf(std::string_view component, std::string_view property) {
    std::string k(component);
    // The separator keeps "ab" with "c" apart from "a" with "bc".
    k += '\n';
    k += property;
    return k;
}

float& axis(Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

void addTransformAxes(const char* prefix, Vec3 (Transform::*get)() const, void (Transform::*set)(Vec3)) {
    static const char* const names[] = {".x", ".y", ".z"};
    for (int i = 0; i < 3; ++i)
        PropertyBindings::addFloat<Transform>(
            "Transform", std::string(prefix) + names[i],
            [get, i](Transform& t) {
                Vec3 v = (t.*get)();
                return axis(v, i);
            },
            [get, set, i](Transform& t, float value) {
                // The setter takes a whole vector, so the other two axes are read back and passed
                // on unchanged.
                Vec3 v = (t.*get)();
                axis(v, i) = value;
                (t.*set)(v);
            });
}

struct BuiltIns {
    BuiltIns() {
        addTransformAxes("position", &Transform::localPosition, &Transform::setLocalPosition);
        addTransformAxes("rotation", &Transform::localEulerAngles, &Transform::setLocalEulerAngles);
        addTransformAxes("scale", &Transform::localScale, &Transform::setLocalScale);
        PropertyBindings::addFloat<GameObject>(
            "GameObject", "active", [](GameObject& g) { return g.activeSelf() ? 1.0f : 0.0f; },
            [](GameObject& g, float v) { g.setActive(v > 0.5f); }, true);
    }
};

void ensureBuiltIns() { static BuiltIns b; }

}  // namespace

void PropertyBindings::add(std::string component, std::string property, PropertyBinding binding) {
    table()[keyOf(component, property)] = std::move(binding);
}

PropertyBindings::Found PropertyBindings::find(std::string_view component, std::string_view property) {
    ensureBuiltIns();
    auto& t = table();
    if (auto it = t.find(keyOf(component, property)); it != t.end() && it->second.kind != PropertyKind::Color)
        return {&it->second, -1};
    size_t dot = property.rfind('.');
    // For "color.a" the dot is at 5 and the size is 7, so one letter follows; 'a' is at 3 in
    // "rgba".
    if (dot == std::string_view::npos || dot + 2 != property.size()) return {};
    static constexpr std::string_view channels = "rgba";
    size_t ch = channels.find(property[dot + 1]);
    if (ch == std::string_view::npos) return {};
    auto it = t.find(keyOf(component, property.substr(0, dot)));
    if (it == t.end() || it->second.kind != PropertyKind::Color) return {};
    // Entries of a std::map do not move, so the pointer survives later additions.
    return {&it->second, int(ch)};
}

}  // namespace eng
