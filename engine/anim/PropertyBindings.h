#pragma once
// What a clip curve can animate: a property of a component class, named by
// the class name that scenes use and a property name. The module that owns a
// component registers its properties once, so animation never needs to know
// the component's type:
//
//   PropertyBindings::addColor<SpriteRenderer>("SpriteRenderer", "color",
//       [](SpriteRenderer& s) { return s.color; },
//       [](SpriteRenderer& s, Color c) { s.color = c; });
//   PropertyBindings::addAsset<SpriteRenderer, Sprite>("SpriteRenderer", "sprite",
//       [](SpriteRenderer& s, std::shared_ptr<Sprite> p) { s.sprite = std::move(p); });
//
// A colour property is animated channel by channel: curves name it
// "color.r", "color.g", "color.b" and "color.a", and the channels a clip does
// not key keep their current value.
//
// Built in: "Transform" with "position.x/y/z" (local position),
// "rotation.x/y/z" (local Euler angles in degrees) and "scale.x/y/z" (local
// scale), and "GameObject" with "active" (the object's own active flag: a
// value above 0.5 is active; discrete).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/FieldTraits.h"

namespace eng {

enum class PropertyKind { Float, Color, Asset };

// The target is the component the curve names (or the GameObject itself for
// "GameObject"); a binding's functions cast it to the class they registered.
struct PropertyBinding {
    PropertyKind kind = PropertyKind::Float;
    std::function<float(Object&)> getFloat;
    std::function<void(Object&, float)> setFloat;
    std::function<Color(Object&)> getColor;
    std::function<void(Object&, Color)> setColor;
    std::type_index assetType = typeid(Asset);
    std::function<void(Object&, std::shared_ptr<Asset>)> setAsset;
    // An on/off value: keys hold until the next key and blends switch at
    // half-way instead of passing through values in between.
    bool discrete = false;
};

class PropertyBindings {
public:
    static void add(std::string component, std::string property, PropertyBinding binding);

    template <typename C, typename Get, typename Set>
    static void addFloat(std::string component, std::string property, Get get, Set set, bool discrete = false) {
        PropertyBinding b;
        b.kind = PropertyKind::Float;
        b.discrete = discrete;
        b.getFloat = [get](Object& o) {
            auto* c = dynamic_cast<C*>(&o);
            return c ? float(get(*c)) : 0.0f;
        };
        b.setFloat = [set](Object& o, float v) {
            if (auto* c = dynamic_cast<C*>(&o)) set(*c, v);
        };
        add(std::move(component), std::move(property), std::move(b));
    }

    template <typename C, typename Get, typename Set>
    static void addColor(std::string component, std::string property, Get get, Set set) {
        PropertyBinding b;
        b.kind = PropertyKind::Color;
        b.getColor = [get](Object& o) {
            auto* c = dynamic_cast<C*>(&o);
            return c ? Color(get(*c)) : Color{};
        };
        b.setColor = [set](Object& o, Color v) {
            if (auto* c = dynamic_cast<C*>(&o)) set(*c, v);
        };
        add(std::move(component), std::move(property), std::move(b));
    }

    // `A` is the asset type the property holds; keys load as that type.
    template <typename C, typename A, typename Set>
    static void addAsset(std::string component, std::string property, Set set) {
        PropertyBinding b;
        b.kind = PropertyKind::Asset;
        b.assetType = typeid(A);
        b.setAsset = [set](Object& o, std::shared_ptr<Asset> a) {
            if (auto* c = dynamic_cast<C*>(&o)) set(*c, std::dynamic_pointer_cast<A>(a));
        };
        add(std::move(component), std::move(property), std::move(b));
    }

    struct Found {
        const PropertyBinding* binding = nullptr;
        int channel = -1;  // 0..3 for r, g, b, a of a colour property
    };
    // The binding for a curve's component and property ("color.a" finds the
    // colour property "color", channel 3). Empty when nothing registered it.
    static Found find(std::string_view component, std::string_view property);
};

}  // namespace eng
