/*
 * Holds typed values in a sorted map and mirrors them to a JSON file, each key with a
 * single-member object that names its type. The setters go through put(), which marks the store
 * dirty only when a value differs. endFrame() then calls save(), which compares the serialised
 * text with the text last known to be in the file and writes only on a difference. load() discards
 * whatever the map held, so it belongs before the first set.
 */
#include "engine/platform/Preferences.h"

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Utf8.h"

namespace eng {

using nlohmann::json;

namespace {
Preferences* g_current = nullptr;

// JSON has no NaN or infinities, and the library would write them as null, so these three go out
// as strings that floatFromJson() reads back.
json floatToJson(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    return f;
}

bool floatFromJson(const json& j, float& out) {
    if (j.is_number()) {
        const double d = j.get<double>();
        // A finite double too large for a float, such as 1e39, is refused, since converting it
        // would not give a defined value.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
        out = float(d);
        return true;
    }
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN") out = std::numeric_limits<float>::quiet_NaN();
        else if (s == "Infinity") out = std::numeric_limits<float>::infinity();
        else if (s == "-Infinity") out = -std::numeric_limits<float>::infinity();
        else return false;
        return true;
    }
    return false;
}

// The same value, bit for bit: a float set to what it holds is no change.
bool sameValue(const auto& a, const auto& b) {
    if (a.index() != b.index()) return false;
    // Comparing bits makes a stored NaN equal to itself, where == would report a change on each
    // set. It also makes 0.0 and -0.0 differ, so a change of sign is kept.
    if (const float* fa = std::get_if<float>(&a)) return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}
}  // namespace

Preferences::Preferences(std::string file) : file_(std::move(file)) {}

Preferences* Preferences::current() { return g_current; }
void Preferences::setCurrent(Preferences* p) { g_current = p; }

bool Preferences::load() {
    values_.clear();
    written_.clear();
    dirty_ = false;
    if (file_.empty()) return true;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return true;

    std::string err;
    auto bytes = readFile(file_, &err, size_t(4) << 20);
    if (!bytes) {
        // Set aside like a damaged file, so that the next save does not
        // replace what we could not read.
        setAside(err);
        return false;
    }
    // The false turns exceptions off: bad syntax comes back as a discarded value. The tests below
    // run in this order because looking up "values" by name needs an object.
    json doc = json::parse(*bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
        setAside("it is not a preferences file");
        values_.clear();
        return false;
    }
    int bad = 0;
    for (auto it = doc["values"].begin(); it != doc["values"].end(); ++it) {
        const json& e = it.value();
        bool ok = false;
        if (e.is_object() && e.size() == 1) {
            if (auto i = e.find("int"); i != e.end() && i->is_number_integer()) {
                // Read as 64 bits so that 2147483648, one past the int32 maximum, is dropped
                // rather than wrapped to a negative number.
                const auto v = i->get<int64_t>();
                if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                    values_[it.key()] = int32_t(v);
                    ok = true;
                }
            } else if (auto f = e.find("float"); f != e.end()) {
                float v = 0;
                if (floatFromJson(*f, v)) {
                    values_[it.key()] = v;
                    ok = true;
                }
            } else if (auto t = e.find("text"); t != e.end() && t->is_string()) {
                values_[it.key()] = t->get<std::string>();
                ok = true;
            }
        }
        if (!ok) {
            ++bad;
            logError("Preferences: ", file_, ": entry \"", it.key(), "\" is damaged and was dropped");
        }
    }
    if (bad > 0) {
        // Unlike the failures above, this one keeps the good entries in values_. written_ is still
        // empty, which no serialised text equals, so the next save cannot be skipped as unchanged.
        setAside(std::to_string(bad) + " damaged entries");
        // What could be read is rewritten at once, so that it survives the
        // damaged file having been moved away.
        dirty_ = true;
        return false;
    }
    // Built from values_ rather than copied from the file, so a file with other spacing or member
    // order does not count as a change by itself.
    written_ = serialize();
    return true;
}

void Preferences::setAside(const std::string& why) {
    std::error_code ec;
    std::string aside = file_ + ".damaged";
    for (int n = 2; std::filesystem::exists(aside, ec) && n < 1000; ++n) aside = file_ + ".damaged-" + std::to_string(n);
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        logError("Preferences: ", file_, " is damaged (", why, ") and could not be moved to ", aside, ": ",
                 ec.message(), "; it will be replaced at the next save");
        return;
    }
    logError("Preferences: ", file_, " is damaged (", why, "); it was moved to ", aside,
             " and the store starts without what it held");
}

bool Preferences::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int Preferences::getInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // Types are not converted: a key set to 3.0 with setFloat() gives the fallback here, not 3.
    if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
    return fallback;
}

float Preferences::getFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

std::string Preferences::getString(std::string_view key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

void Preferences::put(std::string_view key, Value v) {
    // Checked on entry because the JSON library throws when it dumps text that is not UTF-8, so
    // one bad key would stop the whole store from being saved.
    if (!isValidUtf8(key)) {
        logError("Preferences: a key that is not UTF-8 text was refused");
        return;
    }
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (sameValue(it->second, v)) return;
        it->second = std::move(v);
    } else {
        values_.emplace(std::string(key), std::move(v));
    }
    dirty_ = true;
}

void Preferences::setInt(std::string_view key, int value) { put(key, int32_t(value)); }
void Preferences::setFloat(std::string_view key, float value) { put(key, value); }
void Preferences::setString(std::string_view key, std::string_view value) {
    if (!isValidUtf8(value)) {
        logError("Preferences: the value of \"", key, "\" is not UTF-8 text and was refused");
        return;
    }
    put(key, std::string(value));
}

void Preferences::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void Preferences::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

// The map iterates in key order, so equal contents give identical text whatever order they were
// set in; save() depends on that for its comparison.
std::string Preferences::serialize() const {
    json values = json::object();
    for (const auto& [k, v] : values_) {
        if (auto* i = std::get_if<int32_t>(&v)) values[k] = {{"int", *i}};
        else if (auto* f = std::get_if<float>(&v)) values[k] = {{"float", floatToJson(*f)}};
        else values[k] = {{"text", std::get<std::string>(v)}};
    }
    json doc = {{"version", 1}, {"values", std::move(values)}};
    return doc.dump(1, '\t') + "\n";
}

bool Preferences::save() {
    if (!dirty_) return true;
    if (file_.empty()) {
        dirty_ = false;
        return true;
    }
    std::string bytes = serialize();
    // Catches changes that cancel out: 5 set to 6 and back to 5 leaves dirty_ true, yet the text
    // matches and the disk is left alone.
    if (bytes == written_) {
        dirty_ = false;
        return true;
    }
    std::string err;
    if (!writeFileAtomic(file_, bytes, &err)) {
        if (!failing_) logError("Preferences: cannot save: ", err, " (will try again)");
        failing_ = true;
        return false;
    }
    if (failing_) logInfo("Preferences: saved ", file_, " again");
    failing_ = false;
    dirty_ = false;
    // Updated only after a successful write, so after a failure the comparison above still uses
    // the text from before it.
    written_ = std::move(bytes);
    return true;
}

void Preferences::endFrame() {
    if (dirty_) save();
}

}  // namespace eng
