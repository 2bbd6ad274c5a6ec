#pragma once
// An animation clip: curves that move properties of an object and of its
// children over time, and timed events that call methods by name on the
// animated object. Clips are content: ".anim" files, or written inline in a
// controller.
//
//   {
//     "length": 1.0,        seconds; optional, defaults to the last key or event
//     "loop": true,         optional, default false
//     "curves": [
//       {"path": "", "component": "Transform", "property": "position.x",
//        "keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 2, "step": true}, {"t": 1, "v": 0}]},
//       {"path": "Body", "component": "SpriteRenderer", "property": "color.a",
//        "keys": [{"t": 0, "v": 1}, {"t": 1, "v": 0}]},
//       {"path": "Body", "component": "SpriteRenderer", "property": "sprite",
//        "keys": [{"t": 0, "asset": {"bundle": "anim-demo", "path": "Assets/x.png"}}]},
//       {"path": "Glow", "component": "GameObject", "property": "active",
//        "keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 1}]}
//     ],
//     "events": [{"t": 0.5, "method": "playSound", "string": "door"},
//                {"t": 0.8, "method": "selectSource", "int": 2}]
//   }
//
// "path" names a child by a path of names from the animated object ("" is
// the object itself); "component" and "property" name a property binding
// (PropertyBindings.h). Keys interpolate linearly to the next key, or hold
// their value up to it with "step". An event has at most one argument:
// "string", "int" or "float".
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/FieldTraits.h"
#include "engine/scene/Value.h"

namespace eng {

struct ClipKey {
    float time = 0;
    float value = 0;
    bool step = false;  // hold the value until the next key
};

// A key of an asset curve: a reference as fields write it, or null for none.
struct ClipAssetKey {
    float time = 0;
    nlohmann::json ref;
};

struct ClipCurve {
    std::string path;
    std::string component;
    std::string property;
    bool isAsset = false;
    std::vector<ClipKey> keys;            // number curves
    std::vector<ClipAssetKey> assetKeys;  // asset curves

    // Value at `time` (clamped to the first and last keys). With `discrete`
    // every key holds until the next one.
    float sample(float time, bool discrete = false) const;
    // Index of the asset key in effect at `time`.
    size_t assetKeyAt(float time) const;
    // The asset of key `i`, loaded as `type` on first use (null for a null
    // key or a failed load, which is logged once).
    std::shared_ptr<Asset> asset(size_t i, std::type_index type) const;

private:
    mutable std::type_index resolvedType_ = typeid(void);
    mutable std::vector<std::shared_ptr<Asset>> resolved_;
    mutable std::vector<bool> tried_;
};

struct ClipEvent {
    float time = 0;
    std::string method;
    Value arg;
};

struct AnimationClip : Asset {
    float length = 0;
    bool loop = false;
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events;  // in time order

    // Reads a clip; null with `error` naming the faulty member.
    static std::shared_ptr<AnimationClip> fromJson(const nlohmann::json& j, std::string& error,
                                                   const std::string& where = "");
    static std::shared_ptr<AnimationClip> fromText(std::string_view text, const std::string& origin,
                                                   std::string& error);

    // Time inside the clip for a state or player time that keeps counting:
    // wrapped for a looping clip, held at the end for a one-shot clip.
    double clipTime(double time) const;

    // Calls `fn(event)` for every event passed when the play time moves from
    // `from` to `to` (from < to): events in (from, to], and also at `from`
    // itself when `includeFrom` (a clip that has just started). A looping clip
    // passes its events once per loop.
    template <typename F>
    void eventsBetween(double from, double to, bool includeFrom, F&& fn) const {
        if (!(to > from) || events.empty()) return;
        auto inWindow = [&](double t) { return (t > from || (includeFrom && t >= from)) && t <= to; };
        if (!loop || length <= 0) {
            for (const ClipEvent& e : events)
                if (inWindow(e.time)) fn(e);
            return;
        }
        const double len = length;
        double k = std::floor(from / len);
        // A frame longer than many loops passes each event once per loop, up
        // to a bound so a huge frame cannot stall the game.
        for (int passes = 0; k * len <= to && passes < kMaxLoopsPerStep; ++passes, k += 1)
            for (const ClipEvent& e : events)
                if (inWindow(k * len + e.time)) fn(e);
    }

    static constexpr int kMaxLoopsPerStep = 64;
    static constexpr size_t kMaxCurves = 1024;
    static constexpr size_t kMaxKeys = 10000;
    static constexpr size_t kMaxEvents = 1024;
    static constexpr size_t kMaxTextBytes = 8u << 20;
};

}  // namespace eng
