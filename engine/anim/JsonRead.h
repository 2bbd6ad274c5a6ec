#pragma once
// Strict readers for the animation content files. Every reader names the
// place it looked at ("states[2].transitions[0].duration") in its error, so a
// content author can find the fault without a debugger.
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"

namespace eng::animjson {

using nlohmann::json;

// Longest name (state, parameter, method, path) a content file may hold.
constexpr size_t kMaxName = 256;

// Parses a whole content file of at most `maxBytes` and builds it with
// `build(json, error)`; every error names `origin`.
template <typename T, typename Build>
std::shared_ptr<T> readFile(std::string_view text, const std::string& origin, const char* what, size_t maxBytes,
                            Build build, std::string& error) {
    if (text.size() > maxBytes) {
        error = origin + ": file too large for " + what;
        return nullptr;
    }
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = origin + ": not valid JSON";
        return nullptr;
    }
    std::string err;
    auto made = build(j, err);
    if (!made) error = origin + ": " + err;
    return made;
}

// Makes `T` (with a static fromText) the asset type of files ending in `extension`.
template <typename T>
bool registerContentType(const char* extension) {
    Assets::registerType(typeid(T), {extension},
                         [](const std::string& bytes, const std::string& origin, std::string& err) -> std::shared_ptr<Asset> {
                             return T::fromText(bytes, origin, err);
                         });
    return true;
}

inline bool fail(std::string& error, const std::string& where, const std::string& what) {
    error = where + ": " + what;
    return false;
}

// Only the listed members may appear in `obj`.
inline bool onlyMembers(const json& obj, std::initializer_list<std::string_view> allowed, const std::string& where,
                        std::string& error) {
    if (!obj.is_object()) return fail(error, where, "expected an object");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (auto a : allowed)
            if (it.key() == a) ok = true;
        if (!ok) return fail(error, where, "unknown member \"" + it.key() + "\"");
    }
    return true;
}

inline bool readFloat(const json& j, float& out, const std::string& where, std::string& error) {
    if (!j.is_number()) return fail(error, where, "expected a number");
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e9) return fail(error, where, "number out of range");
    out = float(d);
    return true;
}

inline bool readInt(const json& j, int& out, const std::string& where, std::string& error) {
    if (!j.is_number_integer()) return fail(error, where, "expected a whole number");
    int64_t v = j.get<int64_t>();
    if (v < -2147483647 || v > 2147483647) return fail(error, where, "number out of range");
    out = int(v);
    return true;
}

inline bool readBool(const json& j, bool& out, const std::string& where, std::string& error) {
    if (!j.is_boolean()) return fail(error, where, "expected true or false");
    out = j.get<bool>();
    return true;
}

inline bool readText(const json& j, std::string& out, const std::string& where, std::string& error,
                     bool allowEmpty = true) {
    if (!j.is_string()) return fail(error, where, "expected a text");
    out = j.get<std::string>();
    if (out.size() > kMaxName) return fail(error, where, "text longer than " + std::to_string(kMaxName) + " characters");
    if (!allowEmpty && out.empty()) return fail(error, where, "must not be empty");
    return true;
}

// An array of at most `max` entries.
inline bool readArray(const json& j, size_t max, const std::string& where, std::string& error) {
    if (!j.is_array()) return fail(error, where, "expected a list");
    if (j.size() > max) return fail(error, where, "more than " + std::to_string(max) + " entries");
    return true;
}

inline std::string at(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }
inline std::string member(const std::string& where, std::string_view m) {
    return where.empty() ? std::string(m) : where + "." + std::string(m);
}

}  // namespace eng::animjson
