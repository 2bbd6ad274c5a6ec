/*
 * Turns clip JSON into checked AnimationClip data and answers what playback asks of it: a curve's
 * value at a time, the asset key in effect, the time inside a loop. Reading runs from fromText
 * through fromJson to readCurve and readEvent, and stops at the first fault with its text in
 * `error`. Sampling leans on what reading has established: at least one key per curve, strictly
 * increasing key times, and a length no shorter than the last key or event. Assets are loaded on
 * first use, not while reading, and are then kept in the curve.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

#include "engine/anim/JsonRead.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace eng {

using namespace animjson;

float ClipCurve::sample(float time, bool discrete) const {
    // An asset curve has no number keys, so it samples as 0.
    if (keys.empty()) return 0;
    // After these two clamps a numeric time lies strictly between the first and last key, so the
    // search below finds a key that has a neighbour before it.
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // First key after `time`; keys are in strictly increasing time.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const ClipKey& k) { return t < k.time; });
    const ClipKey& b = *it;
    const ClipKey& a = *(it - 1);
    if (a.step || discrete) return a.value;
    // Keys 0 at 0 s and 2 at 0.5 s, sampled at 0.25 s, give u = 0.5 and the value 1; with "step"
    // on the first key the result stays 0. Strictly increasing times keep the divisor above zero.
    float u = (time - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * u;
}

// With keys at 0 and 0.5 s, a time of 0.49 gives index 0 and 0.5 gives 1. A time before the first
// key also gives 0, so the first asset applies from the start. An empty list gives 0 too, which
// asset() turns into null by its range check.
size_t ClipCurve::assetKeyAt(float time) const {
    size_t i = 0;
    while (i + 1 < assetKeys.size() && assetKeys[i + 1].time <= time) ++i;
    return i;
}

std::shared_ptr<Asset> ClipCurve::asset(size_t i, std::type_index type) const {
    if (i >= assetKeys.size()) return nullptr;
    // The cache serves one type at a time. Asking for another type drops the results and lets
    // every key be tried again; the first request sizes both lists here, since the stored type
    // starts as void.
    if (resolvedType_ != type) {
        resolvedType_ = type;
        resolved_.assign(assetKeys.size(), nullptr);
        tried_.assign(assetKeys.size(), false);
    }
    if (!tried_[i]) {
        // Set before the load, so a failed key is neither loaded nor logged again on later frames.
        tried_[i] = true;
        const nlohmann::json& ref = assetKeys[i].ref;
        if (!ref.is_null()) {
            std::string err;
            if (const AssetLoaders::Loader* loader = AssetLoaders::find(type)) resolved_[i] = (*loader)(ref, err);
            else err = "no loader for the property's asset type";
            if (!resolved_[i])
                logWarning("Animation curve ", path.empty() ? "(self)" : path, " ", component, ".", property,
                           ": key ", i, " asset ", ref.dump(), " not loaded: ", err);
        }
    }
    return resolved_[i];
}

// For a length of 2, a time of 5 gives 1 when looping and 2 when not; a looping clip at exactly 2
// is back at 0. The first test also keeps a zero length away from fmod.
double AnimationClip::clipTime(double time) const {
    if (length <= 0 || time <= 0) return 0;
    if (!loop) return std::min<double>(time, length);
    return std::fmod(time, double(length));
}

namespace {

bool readKeyTime(const json& k, float& t, float previous, bool first, const std::string& where, std::string& error) {
    if (!k.contains("t")) return fail(error, where, "missing \"t\"");
    if (!readFloat(k["t"], t, member(where, "t"), error)) return false;
    if (t < 0) return fail(error, member(where, "t"), "a time is never negative");
    // Equal times are refused as well, because sample() divides by the gap between neighbours.
    // `previous` means nothing for the first key, so a first key at 0 passes.
    if (!first && !(t > previous)) return fail(error, member(where, "t"), "key times must increase");
    return true;
}

bool readCurve(const json& j, ClipCurve& c, float& lastTime, const std::string& where, std::string& error) {
    if (!onlyMembers(j, {"path", "component", "property", "keys"}, where, error)) return false;
    if (j.contains("path") && !readText(j["path"], c.path, member(where, "path"), error)) return false;
    // Needs `error` to be empty on entry: a member that is present but bad has already filled it,
    // while an absent one leaves it empty and gets the "missing" text here.
    if (!j.contains("component") || !readText(j["component"], c.component, member(where, "component"), error, false))
        return error.empty() ? fail(error, where, "missing \"component\"") : false;
    if (!j.contains("property") || !readText(j["property"], c.property, member(where, "property"), error, false))
        return error.empty() ? fail(error, where, "missing \"property\"") : false;
    if (!j.contains("keys")) return fail(error, where, "missing \"keys\"");
    const json& keys = j["keys"];
    const std::string kw = member(where, "keys");
    if (!readArray(keys, AnimationClip::kMaxKeys, kw, error)) return false;
    if (keys.empty()) return fail(error, kw, "a curve needs at least one key");
    // The first key decides the kind of the curve.
    c.isAsset = keys[0].is_object() && keys[0].contains("asset");
    float prev = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const json& k = keys[i];
        const std::string w = at(kw, i);
        float t = 0;
        if (c.isAsset) {
            // The kinds cannot be mixed within a curve: a later key carrying "v" is refused here,
            // as one carrying "asset" is in the other branch.
            if (!onlyMembers(k, {"t", "asset"}, w, error)) return false;
            if (!readKeyTime(k, t, prev, i == 0, w, error)) return false;
            if (!k.contains("asset")) return fail(error, w, "missing \"asset\" (every key of an asset curve has one)");
            const json& ref = k["asset"];
            if (!ref.is_null() && !ref.is_object())
                return fail(error, member(w, "asset"), "expected {\"bundle\": ..., \"path\": ...}, {\"resource\": ...} or null");
            // The reference stays as JSON until asset() needs it. A null one is kept as a key, so
            // a curve can clear its property at a given time.
            c.assetKeys.push_back({t, ref});
        } else {
            if (!onlyMembers(k, {"t", "v", "step"}, w, error)) return false;
            if (!readKeyTime(k, t, prev, i == 0, w, error)) return false;
            ClipKey key;
            key.time = t;
            if (!k.contains("v")) return fail(error, w, "missing \"v\"");
            if (!readFloat(k["v"], key.value, member(w, "v"), error)) return false;
            if (k.contains("step") && !readBool(k["step"], key.step, member(w, "step"), error)) return false;
            c.keys.push_back(key);
        }
        prev = t;
    }
    // `prev` now holds this curve's last key time; the largest over all curves and events becomes
    // the default length.
    lastTime = std::max(lastTime, prev);
    return true;
}

bool readEvent(const json& j, ClipEvent& e, const std::string& where, std::string& error) {
    if (!onlyMembers(j, {"t", "method", "string", "int", "float"}, where, error)) return false;
    if (!j.contains("t")) return fail(error, where, "missing \"t\"");
    if (!readFloat(j["t"], e.time, member(where, "t"), error)) return false;
    if (e.time < 0) return fail(error, member(where, "t"), "a time is never negative");
    if (!j.contains("method") || !readText(j["method"], e.method, member(where, "method"), error, false))
        return error.empty() ? fail(error, where, "missing \"method\"") : false;
    int args = int(j.contains("string")) + int(j.contains("int")) + int(j.contains("float"));
    // Counted before any value is read, so an event with two arguments fails whatever their order.
    // With none, `arg` keeps its default value.
    if (args > 1) return fail(error, where, "an event takes at most one argument");
    if (j.contains("string")) {
        std::string s;
        if (!readText(j["string"], s, member(where, "string"), error)) return false;
        e.arg = Value(std::move(s));
    } else if (j.contains("int")) {
        int v = 0;
        if (!readInt(j["int"], v, member(where, "int"), error)) return false;
        e.arg = Value(v);
    } else if (j.contains("float")) {
        float v = 0;
        if (!readFloat(j["float"], v, member(where, "float"), error)) return false;
        e.arg = Value(v);
    }
    return true;
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::fromJson(const json& j, std::string& error, const std::string& where) {
    if (!onlyMembers(j, {"length", "loop", "curves", "events"}, where.empty() ? "clip" : where, error)) return nullptr;
    auto clip = std::make_shared<AnimationClip>();
    float last = 0;
    if (j.contains("loop") && !readBool(j["loop"], clip->loop, member(where, "loop"), error)) return nullptr;
    if (j.contains("curves")) {
        const std::string cw = member(where, "curves");
        if (!readArray(j["curves"], kMaxCurves, cw, error)) return nullptr;
        // Sized first, so each reader fills its element in place.
        clip->curves.resize(j["curves"].size());
        for (size_t i = 0; i < clip->curves.size(); ++i)
            if (!readCurve(j["curves"][i], clip->curves[i], last, at(cw, i), error)) return nullptr;
    }
    if (j.contains("events")) {
        const std::string ew = member(where, "events");
        if (!readArray(j["events"], kMaxEvents, ew, error)) return nullptr;
        clip->events.resize(j["events"].size());
        for (size_t i = 0; i < clip->events.size(); ++i) {
            if (!readEvent(j["events"][i], clip->events[i], at(ew, i), error)) return nullptr;
            last = std::max(last, clip->events[i].time);
        }
        // Stable, so events at the same time fire in the order they were written.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    // With the last key at 1 s, an explicit length of 0.8 is refused, while 1.5 is kept and the
    // curves hold their last values for the remaining half second.
    clip->length = last;
    if (j.contains("length")) {
        if (!readFloat(j["length"], clip->length, member(where, "length"), error)) return nullptr;
        if (clip->length < 0) return fail(error, member(where, "length"), "a length is never negative"), nullptr;
        if (clip->length < last)
            return fail(error, member(where, "length"), "shorter than the clip's last key or event"), nullptr;
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::fromText(std::string_view text, const std::string& origin,
                                                       std::string& error) {
    return animjson::readFile<AnimationClip>(text, origin, "a clip", kMaxTextBytes, [](const json& j, std::string& e) { return fromJson(j, e); }, error);
}

namespace {
// Initialising this constant performs the registration during static initialisation, with no call
// needed elsewhere.
const bool registered = animjson::registerContentType<AnimationClip>(".anim");
}  // namespace

}  // namespace eng
