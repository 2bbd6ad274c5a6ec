/*
 * Turns the saved game and the settings into NRBF byte streams and back. Writing a save goes
 * through SaveGraph, which adds nodes for its lists and records to one Graph and writes it from
 * the root; reading parses the bytes into a Tree, from which SaveBinding fills the records by
 * member name. Both remember the records they have met, so a record shared in memory is shared in
 * the stream and again after reading. The settings, a single flat class, go without these two
 * helpers.
 */
#include "game/core/SaveFormat.h"

#include <unordered_map>

#include "engine/serial/NrbfBind.h"
#include "engine/serial/NrbfWriter.h"

namespace Velmor {

using eng::nrbf::BinaryType;
using eng::nrbf::ClassLayout;
using eng::nrbf::Graph;
using eng::nrbf::LayoutMember;
using eng::nrbf::PrimitiveType;

namespace {

// These names are written into the stream and asked for again on reading, so changing one would
// make files written before the change unreadable.
constexpr const char* kSaveClass = "Velmor.SaveGameData";
constexpr const char* kEntryClass = "Velmor.BaseObjectDataWithId";
constexpr const char* kObjectClass = "Velmor.BaseObjectData";
constexpr const char* kVectorClass = "Velmor.MyVector3";
constexpr const char* kQuaternionClass = "Velmor.MyQuaternion";
constexpr const char* kSettingsClass = "GameSettings";
constexpr const char* kStringType = "System.String";

LayoutMember text(const char* name) { return {name, BinaryType::String, PrimitiveType::None, {}, {}}; }
LayoutMember single(const char* name) { return {name, BinaryType::Primitive, PrimitiveType::Single, {}, {}}; }
LayoutMember int32(const char* name) { return {name, BinaryType::Primitive, PrimitiveType::Int32, {}, {}}; }
LayoutMember gameClass(const char* name, std::string cls) {
    return {name, BinaryType::Class, PrimitiveType::None, std::move(cls), std::string(kGameLibrary)};
}
LayoutMember systemClass(const char* name, std::string cls) {
    return {name, BinaryType::SystemClass, PrimitiveType::None, std::move(cls), {}};
}

// One set of layouts for every write: the writer knows a class by its
// layout's address.
struct Layouts {
    // The two list names must stay ahead of the layouts: members are initialised in the order they
    // are declared, and save, textList and objectList copy these strings.
    std::string textListName = eng::nrbf::listClassName(kStringType, kSystemLibrary);
    std::string objectListName = eng::nrbf::listClassName(kEntryClass, kGameLibrary);

    // A member's place here is its index in the set calls of SaveGraph: curLevel is 0, objects is
    // 7. Moving a member means changing build() with it, or values would land under the wrong
    // names.
    ClassLayout save{kSaveClass,
                     std::string(kGameLibrary),
                     {text("curLevel"), int32("version"), systemClass("rooms", textListName),
                      systemClass("codex", textListName), systemClass("enigmas", textListName),
                      systemClass("readJournalEntries", textListName), systemClass("cutscenes", textListName),
                      systemClass("objects", objectListName)}};
    // The fields of the platform's own list: _items is the backing array, as long as the capacity,
    // and _size says how many of its slots are in use.
    ClassLayout textList{textListName,
                         {},
                         {{"_items", BinaryType::StringArray, PrimitiveType::None, {}, {}}, int32("_size"),
                          int32("_version")}};
    ClassLayout objectList{objectListName,
                           {},
                           {gameClass("_items", std::string(kEntryClass) + "[]"), int32("_size"), int32("_version")}};
    ClassLayout entry{kEntryClass, std::string(kGameLibrary), {text("id"), gameClass("obj", kObjectClass)}};
    ClassLayout object{kObjectClass,
                       std::string(kGameLibrary),
                       {text("className"), text("objectId"), text("prefabName"), text("originLevel"),
                        text("currentLevel"), text("isPossessible"), text("isKinematic"),
                        gameClass("position", kVectorClass), gameClass("rotation", kQuaternionClass)}};
    ClassLayout vector{kVectorClass, std::string(kGameLibrary), {single("x"), single("y"), single("z")}};
    ClassLayout quaternion{kQuaternionClass,
                           std::string(kGameLibrary),
                           {single("x"), single("y"), single("z"), single("w")}};
    ClassLayout settings{kSettingsClass,
                         std::string(kGameLibrary),
                         {single("Sound"), single("Music"), single("brightness"), text("language")}};
};

const Layouts& layouts() {
    static const Layouts l;
    return l;
}

// Keeps a missing text apart from an empty one: no text gives nullopt, an empty text gives a view
// of length 0. The view points into the Text, which must outlive it.
std::optional<std::string_view> view(const Text& t) {
    if (!t) return std::nullopt;
    return std::string_view(*t);
}

class SaveGraph {
public:
    explicit SaveGraph(const SaveGameData& s) : s_(s) {
        // A full record adds four class nodes (entry, object, position, rotation) with 2 + 9 + 3 +
        // 4 = 18 members, and the figures grow by 4 and 20 a record to match: 100 records ask for
        // 416 and 2064.
        size_t objects = s.objects ? s.objects->size() : 0;
        g_.reserve(16 + objects * 4, 64 + objects * 20);
    }

    std::vector<uint8_t> build() {
        const Layouts& L = layouts();
        Graph::NodeId root = g_.addClass(L.save);
        g_.setString(root, 0, view(s_.curLevel));
        g_.setInt32(root, 1, s_.version);
        // A list that is absent yields kNone, while an empty one still gets a node of its own, so
        // the two stay different in the stream.
        g_.setNode(root, 2, textList(s_.rooms));
        g_.setNode(root, 3, textList(s_.codex));
        g_.setNode(root, 4, textList(s_.enigmas));
        g_.setNode(root, 5, textList(s_.readJournalEntries));
        g_.setNode(root, 6, textList(s_.cutscenes));
        g_.setNode(root, 7, objectList(s_.objects));
        return g_.write(root);
    }

private:
    // A list whose capacity is 0 has no array of its own: the platform's
    // list then shares one empty array among all lists of that type.
    Graph::NodeId textList(const std::optional<TextList>& list) {
        if (!list) return Graph::kNone;
        Graph::NodeId node = g_.addClass(layouts().textList);
        Graph::NodeId items;
        if (list->capacity() == 0) {
            if (emptyTexts_ == Graph::kNone) emptyTexts_ = g_.addStringArray(0);
            items = emptyTexts_;
        } else {
            // The array takes the capacity, not the size: five texts in a list of capacity 8 give
            // eight slots, of which the last three are left unset. The size must not exceed the
            // capacity.
            items = g_.addStringArray(size_t(list->capacity()));
            for (size_t i = 0; i < list->size(); ++i) g_.setString(items, i, view((*list)[i]));
        }
        g_.setNode(node, 0, items);
        g_.setInt32(node, 1, int32_t(list->size()));
        g_.setInt32(node, 2, list->version());
        return node;
    }

    Graph::NodeId objectList(const std::optional<ObjectList>& list) {
        if (!list) return Graph::kNone;
        Graph::NodeId node = g_.addClass(layouts().objectList);
        Graph::NodeId items;
        if (list->capacity() == 0) {
            items = g_.addClassArray(kEntryClass, std::string(kGameLibrary), 0);
        } else {
            items = g_.addClassArray(kEntryClass, std::string(kGameLibrary), size_t(list->capacity()));
            for (size_t i = 0; i < list->size(); ++i) g_.setNode(items, i, entry((*list)[i].get()));
        }
        g_.setNode(node, 0, items);
        g_.setInt32(node, 1, int32_t(list->size()));
        g_.setInt32(node, 2, list->version());
        return node;
    }

    // A record held in two places is written once and referred to twice,
    // as the platform's serializer does for one object.
    Graph::NodeId entry(const BaseObjectDataWithId* e) {
        if (!e) return Graph::kNone;
        // The key is the record's address, so two records with equal contents stay two nodes. One
        // lookup either finds the earlier node or makes the place for the new one.
        auto [it, fresh] = entries_.try_emplace(e, Graph::kNone);
        if (!fresh) return it->second;
        Graph::NodeId node = g_.addClass(layouts().entry);
        it->second = node;
        g_.setString(node, 0, view(e->id));
        g_.setNode(node, 1, object(e->obj.get()));
        return node;
    }

    Graph::NodeId object(const BaseObjectData* o) {
        if (!o) return Graph::kNone;
        auto [it, fresh] = objects_.try_emplace(o, Graph::kNone);
        if (!fresh) return it->second;
        const Layouts& L = layouts();
        Graph::NodeId node = g_.addClass(L.object);
        it->second = node;
        g_.setString(node, 0, view(o->className));
        g_.setString(node, 1, view(o->objectId));
        g_.setString(node, 2, view(o->prefabName));
        g_.setString(node, 3, view(o->originLevel));
        g_.setString(node, 4, view(o->currentLevel));
        g_.setString(node, 5, view(o->isPossessible));
        g_.setString(node, 6, view(o->isKinematic));
        // Position and rotation are values inside the record, so each object gets nodes of its own
        // for them, even when the numbers match another's.
        Graph::NodeId pos = g_.addClass(L.vector);
        g_.setSingle(pos, 0, o->position.x);
        g_.setSingle(pos, 1, o->position.y);
        g_.setSingle(pos, 2, o->position.z);
        Graph::NodeId rot = g_.addClass(L.quaternion);
        g_.setSingle(rot, 0, o->rotation.x);
        g_.setSingle(rot, 1, o->rotation.y);
        g_.setSingle(rot, 2, o->rotation.z);
        g_.setSingle(rot, 3, o->rotation.w);
        g_.setNode(node, 7, pos);
        g_.setNode(node, 8, rot);
        return node;
    }

    // Held by reference: the save must outlive this object and stay unchanged until build()
    // returns, since the tables below are keyed by the addresses of its records.
    const SaveGameData& s_;
    Graph g_;
    Graph::NodeId emptyTexts_ = Graph::kNone;
    std::unordered_map<const BaseObjectDataWithId*, Graph::NodeId> entries_;
    std::unordered_map<const BaseObjectData*, Graph::NodeId> objects_;
};

// Builds a SaveGameData from a parsed tree. Members are asked for by name, so unlike in SaveGraph
// the numbers of their places play no part.
class SaveBinding {
public:
    explicit SaveBinding(const eng::nrbf::Tree& t) : b_(t) {}

    SaveGameData bind() {
        auto root = b_.root(kSaveClass, kGameAssembly);
        SaveGameData s;
        s.curLevel = root.text("curLevel");
        s.version = root.int32("version");
        s.rooms = root.textList("rooms");
        s.codex = root.textList("codex");
        s.enigmas = root.textList("enigmas");
        s.readJournalEntries = root.textList("readJournalEntries");
        s.cutscenes = root.textList("cutscenes");

        std::vector<std::shared_ptr<BaseObjectDataWithId>> items;
        // The callback gathers the entries while the list is walked; the shape that comes back
        // carries the capacity and version, which restore() takes along with the items. Without a
        // shape s.objects is left absent, not empty.
        auto shape = root.list("objects", kEntryClass, kGameAssembly, [&](const eng::nrbf::Value& v) {
            items.push_back(entry(v));
        });
        if (shape)
            s.objects = ObjectList::restore(std::move(items), shape->capacity, shape->version);
        else
            s.objects.reset();
        return s;
    }

private:
    // The same object referred to twice binds to one shared record.
    std::shared_ptr<BaseObjectDataWithId> entry(const eng::nrbf::Value& v) {
        auto view = b_.object(v, kEntryClass, kGameAssembly, "Velmor.SaveGameData.objects entry");
        if (!view) return nullptr;
        // The reference stays good across the call to object() because memo() sizes a table once,
        // at first use, and object() fills the other table.
        auto& slot = memo(entries_, *view);
        if (slot) return slot;
        auto e = std::make_shared<BaseObjectDataWithId>();
        e->id = view->text("id");
        e->obj = object(view->member("obj"));
        slot = e;
        return e;
    }

    std::shared_ptr<BaseObjectData> object(const eng::nrbf::Value& v) {
        auto view = b_.object(v, kObjectClass, kGameAssembly, "Velmor.BaseObjectDataWithId.obj");
        if (!view) return nullptr;
        auto& slot = memo(objects_, *view);
        if (slot) return slot;
        auto o = std::make_shared<BaseObjectData>();
        o->className = view->text("className");
        o->objectId = view->text("objectId");
        o->prefabName = view->text("prefabName");
        o->originLevel = view->text("originLevel");
        o->currentLevel = view->text("currentLevel");
        o->isPossessible = view->text("isPossessible");
        o->isKinematic = view->text("isKinematic");
        // The vector and rotation are values in our records: a null one
        // reads as the constructor's zeros.
        if (auto p = view->object("position", kVectorClass, kGameAssembly))
            o->position = MyVector3(p->single("x"), p->single("y"), p->single("z"));
        if (auto r = view->object("rotation", kQuaternionClass, kGameAssembly))
            o->rotation = MyQuaternion(r->single("x"), r->single("y"), r->single("z"), r->single("w"));
        slot = o;
        return o;
    }

    // The record already bound for this object of the tree, by its place.
    template <typename T>
    std::shared_ptr<T>& memo(std::vector<std::shared_ptr<T>>& table, const eng::nrbf::ClassView& view) {
        // The slot number is the object's distance from the start of the tree's array: the third
        // object gets slot 2. One slot per object of the tree keeps the index in range, at the
        // cost of slots that stay null.
        const auto& objects = b_.tree().objects;
        if (table.empty()) table.resize(objects.size());
        return table[size_t(b_.tree().find(view.id()) - objects.data())];
    }

    eng::nrbf::Binder b_;
    std::vector<std::shared_ptr<BaseObjectDataWithId>> entries_;
    std::vector<std::shared_ptr<BaseObjectData>> objects_;
};

}  // namespace

std::vector<uint8_t> writeSaveGameData(const SaveGameData& save) { return SaveGraph(save).build(); }

SaveGameData bindSaveGameData(const eng::nrbf::Tree& tree) { return SaveBinding(tree).bind(); }

// A caller that already holds the tree, for instance to ask streamRoot() about it, can use
// bindSaveGameData() and spare a second parse.
SaveGameData readSaveGameData(std::span<const uint8_t> bytes) { return bindSaveGameData(eng::nrbf::readTree(bytes)); }

std::vector<uint8_t> writeGameSettings(const GameSettings& gs) {
    Graph g;
    Graph::NodeId root = g.addClass(layouts().settings);
    // The indexes follow Layouts::settings: Sound 0, Music 1, brightness 2, language 3.
    g.setSingle(root, 0, gs.sound());
    g.setSingle(root, 1, gs.music());
    g.setSingle(root, 2, gs.brightness);
    g.setString(root, 3, view(gs.language));
    return g.write(root);
}

GameSettings bindGameSettings(const eng::nrbf::Tree& tree) {
    eng::nrbf::Binder b(tree);
    auto root = b.root(kSettingsClass, kGameAssembly);
    return GameSettings::fromStream(root.single("Sound"), root.single("Music"), root.single("brightness"),
                                    root.text("language"));
}

GameSettings readGameSettings(std::span<const uint8_t> bytes) { return bindGameSettings(eng::nrbf::readTree(bytes)); }

StreamRoot streamRoot(const eng::nrbf::Tree& tree) {
    auto root = eng::nrbf::rootClass(tree);
    // Looks at the root class alone and binds none of its members. A class of the same name from
    // another assembly counts as Other, as does a tree without a root class.
    if (!root || root->assembly != kGameAssembly) return StreamRoot::Other;
    if (root->className == kSaveClass) return StreamRoot::SaveGameData;
    if (root->className == kSettingsClass) return StreamRoot::GameSettings;
    return StreamRoot::Other;
}

}  // namespace Velmor
