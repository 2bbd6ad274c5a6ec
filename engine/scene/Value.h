#pragma once
// The argument of a call by method name: nothing, or one text, int, float,
// bool or object.
#include <string>
#include <variant>

#include "engine/core/Object.h"

namespace eng {

enum class ValueKind { None, String, Int, Float, Bool, Object };

struct Value {
    std::variant<std::monostate, std::string, int, float, bool, Ref<Object>> v;

    Value() = default;
    Value(const char* s) : v(std::string(s)) {}    // NOLINT
    Value(std::string s) : v(std::move(s)) {}      // NOLINT
    Value(int i) : v(i) {}                         // NOLINT
    Value(float f) : v(f) {}                       // NOLINT
    Value(bool b) : v(b) {}                        // NOLINT
    Value(Object* o) : v(Ref<Object>(o)) {}        // NOLINT
    Value(Ref<Object> o) : v(o) {}                 // NOLINT

    ValueKind kind() const { return ValueKind(v.index()); }
    const std::string* asString() const { return std::get_if<std::string>(&v); }
    const int* asInt() const { return std::get_if<int>(&v); }
    const float* asFloat() const { return std::get_if<float>(&v); }
    const bool* asBool() const { return std::get_if<bool>(&v); }
    Object* asObject() const {
        auto* r = std::get_if<Ref<Object>>(&v);
        return r ? r->get() : nullptr;
    }
};

const char* valueKindName(ValueKind k);

}  // namespace eng
