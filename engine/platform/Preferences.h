#pragma once
// The store of preferences: a few int, float and text values by key (the
// game keeps "LoggedIn" and one text per achievement there). Values live in
// memory and are written, atomically, to one file of the data folder.
//
// The file is written only when its content would really change (a value
// set back to what it was within the frame is no change), and at most once a
// frame: the store is a WorldSystem whose endFrame writes what changed in
// the frame; save() writes at once (the app calls it at quit). A write that
// fails keeps the changes pending, so the next frame tries again.
//
// A damaged file is never overwritten silently: it is renamed aside (to
// "<file>.damaged", or "<file>.damaged-2" and on when that exists), the
// entries that could still be read are kept and everything else starts
// empty, with a log line saying where the damaged copy went.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/scene/World.h"

namespace eng {

class Preferences : public WorldSystem {
public:
    // The store's file name in the data folder.
    static constexpr const char* kFileName = "preferences.json";

    // A store kept in `file` (not read yet). An empty name keeps it in
    // memory only.
    explicit Preferences(std::string file = {});

    // Reads the file. A missing file is an empty store; a damaged one is set
    // aside as said above. Returns false only for a damaged or unreadable file.
    bool load();

    bool hasKey(std::string_view key) const;
    // The value of `key`, or `fallback` when there is none or it holds
    // another type.
    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, const std::string& fallback = {}) const;

    // Setting a key to another type replaces it. Text must be UTF-8; other
    // text is refused with a log line, since the file could not hold it.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Writes now when something changed. False (with a log line) when the
    // write failed; the changes stay pending.
    bool save();
    bool pending() const { return dirty_; }
    const std::string& file() const { return file_; }
    size_t size() const { return values_.size(); }

    // The store the game's static calls use (set by the app; null in tests
    // that do not set one).
    static Preferences* current();
    static void setCurrent(Preferences* p);

    void endFrame() override;

private:
    using Value = std::variant<int32_t, float, std::string>;
    void put(std::string_view key, Value v);
    std::string serialize() const;
    void setAside(const std::string& why);

    std::string file_;
    std::map<std::string, Value, std::less<>> values_;
    std::string written_;  // what the file holds, as we would write it
    bool dirty_ = false;
    bool failing_ = false;  // the last write failed (logged once until it works again)
};

}  // namespace eng
