/*
 * Builds trees by name from constants and index arithmetic, and compares two trees member by
 * member. A name goes to save or settings, each of which throws std::invalid_argument for a name
 * it does not know; nrbf_peer then writes the tree, or hands it to difference beside a tree read
 * from a file. The detail helpers share one string d: it stays empty while the trees agree, and
 * once a mismatch fills it the later checks do nothing.
 */
#pragma once
// Named saved games and settings that both sides of the peer check build in
// the same way (NrbfPeer.cs holds the other copy; keep the two in step), and
// a deep comparison that names the first difference. The tests and the
// benchmarks use them too.
#include <bit>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/GameSettings.h"
#include "game/core/SaveGameData.h"

namespace sample {

using Velmor::BaseObjectData;
using Velmor::BaseObjectDataWithId;
using Velmor::SaveGameData;

// Each name here needs a branch in save, which throws for a name without one.
inline const std::vector<std::string>& saveTrees() {
    static const std::vector<std::string> names{"empty", "typical", "nulls", "french", "large"};
    return names;
}
inline const std::vector<std::string>& settingsTrees() {
    static const std::vector<std::string> names{"settings-default", "settings-french", "settings-odd"};
    return names;
}
// The position 0 lets rfind match only at the start, so this is a prefix test. nrbf_peer chooses
// between settings and save by it: a settings tree needs the prefix and a saved game must not have
// it.
inline bool isSettingsTree(const std::string& name) { return name.rfind("settings-", 0) == 0; }

// Takes a float from its bit pattern, so that a NaN, a negative zero or a denormal is given
// exactly.
inline float bits(uint32_t b) { return std::bit_cast<float>(b); }

// Twenty rooms share one leading number: room(57) is "02_17_ROOM57".
inline std::string room(int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d_%02d_ROOM%d", i / 20, i % 20, i);
    return buf;
}

// The remainders vary the members separately: object 0 has an empty class name, has moved to
// room(1) and has both flags "1", while object 1 has a class name, stays in its level and has both
// flags "0". The position steps are multiples of 1/8, which a float holds exactly: object 10 sits
// at -15.25, 1.25, -3.
inline std::shared_ptr<BaseObjectData> object(int i, const std::string& level) {
    auto o = std::make_shared<BaseObjectData>();
    o->className = i % 3 == 0 ? "" : "BaseObjectData";
    o->objectId = "obj_" + std::to_string(i);
    o->prefabName = "obj_" + std::to_string(i);
    o->originLevel = level;
    o->currentLevel = i % 4 == 0 ? room(i + 1) : level;
    o->isPossessible = i % 2 == 0 ? "1" : "0";
    o->isKinematic = i % 5 == 0 ? "1" : "0";
    o->position = Velmor::MyVector3(float(i % 97) * 0.5f - 20.25f, float(i) * 0.125f, float(-(i % 7)));
    // Even objects are turned a quarter about z, odd ones not at all.
    o->rotation = Velmor::MyQuaternion(0, 0, i % 2 == 0 ? 0.70710677f : 0, i % 2 == 0 ? 0.70710677f : 1);
    return o;
}

inline std::shared_ptr<BaseObjectDataWithId> entry(std::shared_ptr<BaseObjectData> o) {
    auto e = std::make_shared<BaseObjectDataWithId>();
    // The id has to be copied before the next line moves o away.
    e->id = o->objectId;
    e->obj = std::move(o);
    return e;
}

// rooms must be above zero when enigmas or objects are wanted, because i % rooms spreads them over
// the rooms. With 20 rooms and 40 enigmas each room gets two, and enigma 23 is "00_03_ROOM3_E23".
inline SaveGameData sized(int rooms, int codex, int enigmas, int journal, int cutscenes, int objects) {
    SaveGameData s;
    s.curLevel = room(rooms / 2);
    s.version = 10;
    char buf[64];
    for (int i = 0; i < rooms; ++i) s.rooms->add(room(i));
    for (int i = 0; i < codex; ++i) {
        std::snprintf(buf, sizeof buf, "%02d_page_%d", i % 6, i);
        s.codex->add(std::string(buf));
    }
    for (int i = 0; i < enigmas; ++i) s.enigmas->add(room(i % rooms) + "_E" + std::to_string(i));
    for (int i = 0; i < journal; ++i) s.readJournalEntries->add("journal_step_" + std::to_string(i));
    for (int i = 0; i < cutscenes; ++i) s.cutscenes->add("cutscene_" + std::to_string(i));
    for (int i = 0; i < objects; ++i) s.objects->add(entry(object(i, room(i % rooms))));
    return s;
}

// The benchmark's save: a whole game's worth of progress.
inline SaveGameData large() { return sized(114, 102, 400, 60, 80, 300); }

inline SaveGameData save(const std::string& name) {
    if (name == "empty") return SaveGameData();
    if (name == "typical") return sized(20, 9, 40, 6, 8, 15);
    if (name == "large") return large();
    if (name == "nulls") {
        SaveGameData s;
        s.version = -7;
        s.rooms->add("00_01_depart");
        // A lone null, an empty text and then a run of two nulls: difference tells null from
        // empty, so a reader that merges them is caught.
        s.rooms->add(std::nullopt);
        s.rooms->add("");
        s.rooms->add(std::nullopt);
        s.rooms->add(std::nullopt);
        // Here the list itself is null, unlike readJournalEntries below, which stays a list with
        // nothing added.
        s.codex.reset();
        // shape compares capacity and change counter as well as size, so the lists are filled in
        // ways that set these apart: here four texts go in and one comes out under a capacity of
        // 7.
        s.enigmas->setCapacity(7);
        for (const char* e : {"a", "b", "c", "d"}) s.enigmas->add(std::string(e));
        s.enigmas->remove("b");
        s.readJournalEntries->setCapacity(9);
        s.cutscenes->setCapacity(5);
        for (int i = 0; i < 5; ++i) s.cutscenes->add("tuto" + std::to_string(i));
        // Four entries follow, one more than this capacity, so the list has to grow while it is
        // filled.
        s.objects->setCapacity(3);
        auto odd = std::make_shared<BaseObjectData>();
        odd->className.reset();
        odd->objectId = "odd";
        odd->prefabName.reset();
        odd->isKinematic = "yes";
        // A quiet NaN, negative zero and positive infinity. The rotation below takes negative
        // infinity, the smallest denormal, the largest finite float and 0.1, which has no exact
        // binary form.
        odd->position = Velmor::MyVector3(bits(0x7fc00000), bits(0x80000000), bits(0x7f800000));
        odd->rotation = Velmor::MyQuaternion(bits(0xff800000), bits(1), bits(0x7f7fffff), 0.1f);
        s.objects->add(entry(odd));
        s.objects->add(nullptr);
        // This entry gets an id but no obj, and the next one an obj but no id, so the defaults of
        // both types are compared too.
        auto bare = std::make_shared<BaseObjectDataWithId>();
        bare->id = "bare";
        s.objects->add(bare);
        auto fresh = std::make_shared<BaseObjectDataWithId>();
        fresh->obj = std::make_shared<BaseObjectData>();
        s.objects->add(fresh);
        return s;
    }
    // In UTF-8 these texts hold characters of two bytes (É, œ), three (…) and four (the ghost), so
    // a length counted in characters instead of bytes shows up.
    if (name == "french") {
        SaveGameData s;
        s.curLevel = "02_07_SACRISTIE";
        s.rooms->add("02_07_SACRISTIE");
        s.rooms->add("03_01_ÉGLISE");
        s.codex->add("lettre_d'Élias_œuvre");
        s.enigmas->add("Chargement…");
        s.readJournalEntries->add("Sauvegarde...");
        s.cutscenes->add("fantôme 👻 à l'été");
        auto o = object(1, "02_07_SACRISTIE");
        // objectId stays "obj_1", and entry takes the id from there.
        o->prefabName = "chandelier_doré";
        s.objects->add(entry(o));
        return s;
    }
    throw std::invalid_argument("unknown tree " + name);
}

inline GameSettings settings(const std::string& name) {
    GameSettings g;
    if (name == "settings-default") return g;
    if (name == "settings-french") {
        g.sound(-1);
        g.music(0.35f);
        g.brightness = 0.2f;
        g.language = "French";
        return g;
    }
    // Negative zero, a NaN, positive infinity and a null language: values that a comparison with
    // == or a trip through decimal text could lose.
    if (name == "settings-odd") {
        g.sound(bits(0x80000000));
        g.music(bits(0x7fc00000));
        g.brightness = bits(0x7f800000);
        g.language.reset();
        return g;
    }
    throw std::invalid_argument("unknown tree " + name);
}

// The first difference between two trees ("" when they are the same):
// texts with their null-ness, floats by their bits, lists with their
// capacity and change counter.
namespace detail {
// The quotes keep the text "null" apart from a missing text in the message.
inline std::string show(const Velmor::Text& t) { return t ? "\"" + *t + "\"" : "null"; }
inline void text(std::string& d, const std::string& where, const Velmor::Text& a, const Velmor::Text& b) {
    // Optionals compare by presence first, so null and the empty text count as different.
    if (d.empty() && a != b) d = where + ": " + show(a) + " vs " + show(b);
}
inline void single(std::string& d, const std::string& where, float a, float b) {
    // Comparing the bits lets identical NaNs match and sets 0 apart from -0, where == would do the
    // reverse. to_string prints six decimals, so both numbers in the message can look alike; the
    // note about bits explains that.
    if (d.empty() && std::bit_cast<uint32_t>(a) != std::bit_cast<uint32_t>(b))
        d = where + ": " + std::to_string(a) + " vs " + std::to_string(b) + " (bits differ)";
}
// True means that both lists exist with the same size, so the caller may walk both with one index.
// False means that d holds a difference, new or earlier, or that both lists are null and there is
// nothing to walk.
template <typename L>
bool shape(std::string& d, const std::string& where, const std::optional<L>& a, const std::optional<L>& b) {
    if (!d.empty()) return false;
    if (a.has_value() != b.has_value()) {
        d = where + ": " + (a ? "a list" : "null") + " vs " + (b ? "a list" : "null");
        return false;
    }
    if (!a) return false;
    if (a->size() != b->size() || a->capacity() != b->capacity() || a->version() != b->version()) {
        d = where + ": size/capacity/version " + std::to_string(a->size()) + "/" + std::to_string(a->capacity()) +
            "/" + std::to_string(a->version()) + " vs " + std::to_string(b->size()) + "/" +
            std::to_string(b->capacity()) + "/" + std::to_string(b->version());
        return false;
    }
    return true;
}
inline void object(std::string& d, const std::string& w, const BaseObjectData* a, const BaseObjectData* b) {
    if (!d.empty()) return;
    if ((a == nullptr) != (b == nullptr)) {
        d = w + ": " + (a ? "an object" : "null") + " vs " + (b ? "an object" : "null");
        return;
    }
    // After the check above either both are null, which counts as equal, or neither is.
    if (!a) return;
    text(d, w + ".className", a->className, b->className);
    text(d, w + ".objectId", a->objectId, b->objectId);
    text(d, w + ".prefabName", a->prefabName, b->prefabName);
    text(d, w + ".originLevel", a->originLevel, b->originLevel);
    text(d, w + ".currentLevel", a->currentLevel, b->currentLevel);
    text(d, w + ".isPossessible", a->isPossessible, b->isPossessible);
    text(d, w + ".isKinematic", a->isKinematic, b->isKinematic);
    single(d, w + ".position.x", a->position.x, b->position.x);
    single(d, w + ".position.y", a->position.y, b->position.y);
    single(d, w + ".position.z", a->position.z, b->position.z);
    single(d, w + ".rotation.x", a->rotation.x, b->rotation.x);
    single(d, w + ".rotation.y", a->rotation.y, b->rotation.y);
    single(d, w + ".rotation.z", a->rotation.z, b->rotation.z);
    single(d, w + ".rotation.w", a->rotation.w, b->rotation.w);
}
}  // namespace detail

inline std::string difference(const SaveGameData& a, const SaveGameData& b) {
    std::string d;
    detail::text(d, "curLevel", a.curLevel, b.curLevel);
    if (d.empty() && a.version != b.version)
        d = "version: " + std::to_string(a.version) + " vs " + std::to_string(b.version);
    // Holds references into a and b, so that one loop serves the lists of texts without copying
    // them.
    struct L {
        const char* name;
        const std::optional<Velmor::TextList>& a;
        const std::optional<Velmor::TextList>& b;
    };
    // The inner loop runs on after a mismatch, but text leaves a filled d alone, so the lowest
    // differing index is the one reported.
    for (const L& l : {L{"rooms", a.rooms, b.rooms}, L{"codex", a.codex, b.codex}, L{"enigmas", a.enigmas, b.enigmas},
                       L{"readJournalEntries", a.readJournalEntries, b.readJournalEntries},
                       L{"cutscenes", a.cutscenes, b.cutscenes}})
        if (detail::shape(d, l.name, l.a, l.b))
            for (size_t i = 0; i < l.a->size(); ++i)
                detail::text(d, std::string(l.name) + "[" + std::to_string(i) + "]", (*l.a)[i], (*l.b)[i]);
    if (detail::shape(d, "objects", a.objects, b.objects))
        for (size_t i = 0; i < a.objects->size() && d.empty(); ++i) {
            const std::string w = "objects[" + std::to_string(i) + "]";
            const auto& ea = (*a.objects)[i];
            const auto& eb = (*b.objects)[i];
            if ((ea == nullptr) != (eb == nullptr)) {
                d = w + ": " + (ea ? "an entry" : "null") + " vs " + (eb ? "an entry" : "null");
                break;
            }
            // Null on both sides is a match, and neither pointer may be followed.
            if (!ea) continue;
            detail::text(d, w + ".id", ea->id, eb->id);
            detail::object(d, w + ".obj", ea->obj.get(), eb->obj.get());
        }
    return d;
}

inline std::string difference(const GameSettings& a, const GameSettings& b) {
    std::string d;
    detail::single(d, "Sound", a.sound(), b.sound());
    detail::single(d, "Music", a.music(), b.music());
    detail::single(d, "brightness", a.brightness, b.brightness);
    detail::text(d, "language", a.language, b.language);
    return d;
}

}  // namespace sample
