/*
 * Turns saved games and settings into JSON and back, keeping null apart from empty and finite
 * floats exact to the bit. On the way out, toJson goes through the small helpers text, single,
 * list and object. On the way in, parse builds a document whose numbers come from their own source
 * text, and saveFromJson or settingsFromJson then checks it through Reader. The member names are
 * spelled out on both sides, so a new member has to be added to both. Bad input ends in a
 * JsonError, which for a wrong value names the place, such as "objects[2].obj.position.x".
 */
#include "tools/velmor-save/SaveJson.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace savejson {

using Velmor::Text;

namespace {

// A missing text becomes null and an empty one "", and Reader::text makes the same distinction on
// the way back.
Json text(const Text& t) { return t ? Json(*t) : Json(nullptr); }

// The shortest decimal that reads back to the float, as a number. JSON
// readers go through a double; for two floats (±7.038531e-26) the shortest
// decimal rounds, through the double, to a neighbour, and the double that
// equals the float exactly is written instead.
Json single(float f) {
    // JSON has no number for these, so they travel as texts that Reader::single knows. The sign
    // and payload of a NaN are not kept.
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    char buf[48];
    // to_chars writes no terminator, so one byte of buf is held back for the one that strtod
    // needs.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, f);
    *r.ptr = '\0';
    double d = std::strtod(buf, nullptr);
    // For 0.1f the buffer holds "0.1"; the double 0.1 rounds back to the same float, so the
    // document says 0.1 and not 0.10000000149011612. Comparing bits also checks the sign of a
    // zero.
    if (std::bit_cast<uint32_t>(float(d)) != std::bit_cast<uint32_t>(f)) d = double(f);
    return d;
}

// A missing list becomes null and an empty one []. Capacity and change counter are not written, so
// they do not survive a trip through JSON.
Json list(const std::optional<Velmor::TextList>& l) {
    if (!l) return nullptr;
    Json a = Json::array();
    for (const Text& t : *l) a.push_back(text(t));
    return a;
}

// The two flags are texts in the save, not booleans, and are passed on as they are, even a value
// such as "yes".
Json object(const Velmor::BaseObjectData& o) {
    Json j;
    j["className"] = text(o.className);
    j["objectId"] = text(o.objectId);
    j["prefabName"] = text(o.prefabName);
    j["originLevel"] = text(o.originLevel);
    j["currentLevel"] = text(o.currentLevel);
    j["isPossessible"] = text(o.isPossessible);
    j["isKinematic"] = text(o.isKinematic);
    j["position"] = Json{{"x", single(o.position.x)}, {"y", single(o.position.y)}, {"z", single(o.position.z)}};
    j["rotation"] = Json{{"x", single(o.rotation.x)},
                         {"y", single(o.rotation.y)},
                         {"z", single(o.rotation.z)},
                         {"w", single(o.rotation.w)}};
    return j;
}

// The number tokens of a JSON text, in order (the text of strings skipped).
std::vector<std::string> numberTokens(const std::string& text) {
    // For {"a1": [-0, 1.50]} the result is "-0" and "1.50"; the 1 inside the key is skipped. The
    // text is not validated here, since the parser reports malformed input itself.
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // A sign may also follow an exponent, so it is accepted inside the token: 1e-5 stays
            // in one piece.
            size_t j = i;
            while (j < text.size() && std::string_view("+-.eE0123456789").find(text[j]) != std::string_view::npos) ++j;
            out.push_back(text.substr(i, j - i));
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

// Builds the document from the parser's events; every number is taken from
// its own text.
class ExactBuilder : public nlohmann::json_sax<Json> {
public:
    // numbers must come from the same text that is parsed, in the same order. root is held by
    // reference and has to outlive the builder.
    ExactBuilder(Json& root, std::vector<std::string> numbers) : root_(root), numbers_(std::move(numbers)) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    // Each number event must take exactly one token through next, even when the parsed value is
    // kept; otherwise all later numbers would get their neighbour's text.
    bool number_integer(number_integer_t v) override { return put(integer(Json(v))); }
    bool number_unsigned(number_unsigned_t v) override { return put(integer(Json(v))); }
    bool number_float(number_float_t v, const string_t&) override {
        // strtof rounds the decimal text once, straight to a float, while going through the
        // parser's double could round twice. Widening the result back to a double is exact, so
        // Reader::single gets the same float.
        const std::string t = next();
        const float f = std::strtof(t.c_str(), nullptr);
        // Beyond the range of a float the double stays, for the reader to refuse.
        return put(std::isinf(f) ? Json(v) : Json(double(f)));
    }
    bool string(string_t& v) override { return put(v); }
    bool binary(binary_t& v) override { return put(Json::binary(v)); }
    bool start_object(std::size_t) override {
        // The stack holds pointers to the open containers inside the document. They stay valid
        // because new values go only into the innermost container, so no parent can grow and move
        // its children while one of them is open.
        stack_.push_back(place(Json::object()));
        return true;
    }
    bool key(string_t& k) override {
        // One key is enough, even with nesting: the value after it is placed before another key
        // arrives.
        key_ = k;
        return true;
    }
    bool end_object() override {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        stack_.push_back(place(Json::array()));
        return true;
    }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // Throwing ends the parse at once, so parse need not look at the result of sax_parse.
        throw JsonError(e.what());
    }

private:
    std::string next() { return n_ < numbers_.size() ? numbers_[n_++] : std::string(); }
    // An integer token, but "-0" is the float -0.
    Json integer(Json v) {
        // The parser delivers -0 as the integer 0 and loses the sign, so the token is consulted: a
        // minus followed by nothing but zeros gives the double -0.0, while "-5" keeps its integer
        // value.
        const std::string t = next();
        if (t.size() >= 2 && t[0] == '-' && t.find_first_not_of('0', 1) == std::string::npos) return Json(-0.0);
        return v;
    }
    Json* place(Json v) {
        // With no container open, the value is the document itself.
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        // A repeated key overwrites the earlier value, so the last one counts.
        Json& slot = parent[key_];
        slot = std::move(v);
        return &slot;
    }
    bool put(Json v) {
        place(std::move(v));
        return true;
    }

    Json& root_;
    std::vector<std::string> numbers_;
    size_t n_ = 0;
    std::vector<Json*> stack_;
    std::string key_;
};

// Reading, strictly: every member present, no other, each of its type.
class Reader {
public:
    const Json& member(const Json& j, const std::string& where, const char* name) const {
        auto it = j.find(name);
        if (it == j.end()) fail(where, std::string("lacks the member \"") + name + "\"");
        return *it;
    }
    // Checks both ways, for unknown members and for missing ones. It has to run before a member is
    // read with j["name"], because on a const document that operator must not be given an absent
    // key.
    void only(const Json& j, const std::string& where, std::initializer_list<const char*> names) const {
        if (!j.is_object()) fail(where, "is not an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* n : names) known = known || it.key() == n;
            if (!known) fail(where, "has an unknown member \"" + it.key() + "\"");
        }
        for (const char* n : names) member(j, where, n);
    }
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw JsonError(where + " " + what);
    }

    Text text(const Json& j, const std::string& where) const {
        if (j.is_null()) return std::nullopt;
        if (!j.is_string()) fail(where, "is neither a text nor null");
        return j.get<std::string>();
    }
    float single(const Json& j, const std::string& where) const {
        // Any other text falls through to the number check below and is refused there.
        if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
            if (s == "Infinity") return std::numeric_limits<float>::infinity();
            if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
        }
        if (!j.is_number()) fail(where, "is not a number (nor \"NaN\", \"Infinity\" or \"-Infinity\")");
        // An integer is rounded to a float once, not through a double.
        if (j.is_number_unsigned()) return float(j.get<uint64_t>());
        if (j.is_number_integer()) return float(j.get<int64_t>());
        double d = j.get<double>();
        float f = float(d);
        // 1e39, which number_float left as a double, becomes infinity here and is refused; an
        // intended infinity has to be written as a text.
        if (std::isinf(f)) fail(where, "is outside the range of a 32-bit float");
        return f;
    }
    int32_t int32(const Json& j, const std::string& where) const {
        if (j.is_number_integer()) {
            auto v = j.get<int64_t>();
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
                return int32_t(v);
            fail(where, "is outside the range of a 32-bit integer");
        }
        if (j.is_number_unsigned()) fail(where, "is outside the range of a 32-bit integer");
        // A whole number written as 10.0 also ends here, since the builder keeps it as a
        // floating-point value.
        fail(where, "is not an integer");
    }
    std::optional<Velmor::TextList> list(const Json& j, const std::string& where) const {
        if (j.is_null()) return std::nullopt;
        if (!j.is_array()) fail(where, "is neither a list nor null");
        Velmor::TextList l;
        // The index goes into the place name, so that a bad element is reported as, say,
        // "rooms[2]".
        for (size_t i = 0; i < j.size(); ++i) l.add(text(j[i], where + "[" + std::to_string(i) + "]"));
        return l;
    }
    std::shared_ptr<Velmor::BaseObjectData> object(const Json& j, const std::string& w) const {
        if (j.is_null()) return nullptr;
        only(j, w,
             {"className", "objectId", "prefabName", "originLevel", "currentLevel", "isPossessible", "isKinematic",
              "position", "rotation"});
        auto o = std::make_shared<Velmor::BaseObjectData>();
        o->className = text(j["className"], w + ".className");
        o->objectId = text(j["objectId"], w + ".objectId");
        o->prefabName = text(j["prefabName"], w + ".prefabName");
        o->originLevel = text(j["originLevel"], w + ".originLevel");
        o->currentLevel = text(j["currentLevel"], w + ".currentLevel");
        o->isPossessible = text(j["isPossessible"], w + ".isPossessible");
        o->isKinematic = text(j["isKinematic"], w + ".isKinematic");
        const Json& p = j["position"];
        // p may be anything at this point, even null; this check makes sure that it is an object
        // before its members are read.
        only(p, w + ".position", {"x", "y", "z"});
        o->position = Velmor::MyVector3(single(p["x"], w + ".position.x"), single(p["y"], w + ".position.y"),
                                        single(p["z"], w + ".position.z"));
        const Json& r = j["rotation"];
        only(r, w + ".rotation", {"x", "y", "z", "w"});
        o->rotation = Velmor::MyQuaternion(single(r["x"], w + ".rotation.x"), single(r["y"], w + ".rotation.y"),
                                           single(r["z"], w + ".rotation.z"), single(r["w"], w + ".rotation.w"));
        return o;
    }
};

}  // namespace

Json parse(const std::string& text) {
    Json root;
    // The text is scanned twice, first for its number tokens and then by the parser, whose number
    // events use them up in order.
    ExactBuilder builder(root, numberTokens(text));
    Json::sax_parse(text, &builder);
    return root;
}

Json toJson(const Velmor::SaveGameData& s) {
    Json j;
    j["curLevel"] = text(s.curLevel);
    j["version"] = s.version;
    j["rooms"] = list(s.rooms);
    j["codex"] = list(s.codex);
    j["enigmas"] = list(s.enigmas);
    j["readJournalEntries"] = list(s.readJournalEntries);
    j["cutscenes"] = list(s.cutscenes);
    if (s.objects) {
        Json a = Json::array();
        for (const auto& e : *s.objects) {
            // A null entry is written as null and not dropped, so the entries after it keep their
            // index.
            if (!e) {
                a.push_back(nullptr);
                continue;
            }
            Json entry;
            entry["id"] = text(e->id);
            entry["obj"] = e->obj ? object(*e->obj) : Json(nullptr);
            a.push_back(std::move(entry));
        }
        j["objects"] = std::move(a);
    } else {
        j["objects"] = nullptr;
    }
    return j;
}

Json toJson(const GameSettings& gs) {
    Json j;
    j["Sound"] = single(gs.sound());
    j["Music"] = single(gs.music());
    j["brightness"] = single(gs.brightness);
    j["language"] = text(gs.language);
    return j;
}

Velmor::SaveGameData saveFromJson(const Json& j) {
    Reader r;
    r.only(j, "the saved game",
           {"curLevel", "version", "rooms", "codex", "enigmas", "readJournalEntries", "cutscenes", "objects"});
    // The loop below adds to the objects list that a default saved game comes with, so a null in
    // the document has to remove that list explicitly.
    Velmor::SaveGameData s;
    s.curLevel = r.text(j["curLevel"], "curLevel");
    s.version = r.int32(j["version"], "version");
    s.rooms = r.list(j["rooms"], "rooms");
    s.codex = r.list(j["codex"], "codex");
    s.enigmas = r.list(j["enigmas"], "enigmas");
    s.readJournalEntries = r.list(j["readJournalEntries"], "readJournalEntries");
    s.cutscenes = r.list(j["cutscenes"], "cutscenes");
    const Json& objects = j["objects"];
    if (objects.is_null()) {
        s.objects.reset();
    } else {
        if (!objects.is_array()) r.fail("objects", "is neither a list nor null");
        for (size_t i = 0; i < objects.size(); ++i) {
            const std::string w = "objects[" + std::to_string(i) + "]";
            const Json& e = objects[i];
            if (e.is_null()) {
                s.objects->add(nullptr);
                continue;
            }
            // An entry must have both members, but either may be null: a null obj gives an entry
            // without an object, which is not the same as a null entry.
            r.only(e, w, {"id", "obj"});
            auto entry = std::make_shared<Velmor::BaseObjectDataWithId>();
            entry->id = r.text(e["id"], w + ".id");
            entry->obj = r.object(e["obj"], w + ".obj");
            s.objects->add(std::move(entry));
        }
    }
    return s;
}

GameSettings settingsFromJson(const Json& j) {
    Reader r;
    r.only(j, "the settings", {"Sound", "Music", "brightness", "language"});
    // All four values are checked before the settings are made, so a bad one throws and no
    // half-filled object is returned.
    return GameSettings::fromStream(r.single(j["Sound"], "Sound"), r.single(j["Music"], "Music"),
                                    r.single(j["brightness"], "brightness"), r.text(j["language"], "language"));
}

}  // namespace savejson
