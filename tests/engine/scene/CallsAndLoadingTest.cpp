// Calls by method name, and scenes and templates read from JSON.
#include <gtest/gtest.h>

#include "engine/scene/Registry.h"
#include "tests/support/TestWorld.h"

namespace {

// Each method appends one line to got, argument included, so a test can compare a component's
// whole call history in order, not just the fact that something was called.
struct Target : eng::Component {
    std::vector<std::string> got;
    void ping() { got.push_back("ping"); }
    void say(std::string s) { got.push_back("say " + s); }
    void count(int n) { got.push_back("count " + std::to_string(n)); }
    void scale(float f) { got.push_back("scale " + std::to_string(f)); }
    void toggle(bool b) { got.push_back(b ? "on" : "off"); }
    // Records only whether the pointer is null; the object itself is not touched.
    void take(eng::Object* o) { got.push_back(o ? "object" : "null"); }
};
// The strings given here are the names that sendMessage and call look up. The last argument of the
// macro names the base class, and lookups by name follow it.
VELMOR_COMPONENT(Target, "Target", "Component") {
    c.method("ping", &Target::ping)
        .method("say", &Target::say)
        .method("count", &Target::count)
        .method("scale", &Target::scale)
        .method("toggle", &Target::toggle)
        .method("take", &Target::take);
}

struct DerivedTarget : Target {
    void ping2() { got.push_back("ping2"); }
};
// Only ping2 is listed. The other methods are reached through the base name "Target", which must
// match the name Target is registered under.
VELMOR_COMPONENT(DerivedTarget, "DerivedTarget", "Target") { c.method("ping2", &DerivedTarget::ping2); }

// The values leave a gap at 1, and content gives the number, not the name: 2 reads as Angry, while
// the text "angry" is refused.
enum class Mood { Calm = 0, Angry = 2 };

// An entry of Holder's rows list. describe tells the reader which members an entry may have: one
// left out keeps its default, and one not listed fails the whole list.
struct Row {
    std::string state;
    int frames = 0;
    static void describe(eng::StructFields<Row>& f) { f.field("state", &Row::state).field("frames", &Row::frames); }
};

// One field of each kind the reader handles. Defaults such as count 7 and title "default" differ
// from an empty value, so a test can tell a kept default from a field that was wiped.
struct Holder : eng::Component {
    int count = 7;
    float speed = 1.5f;
    double precise = 0;
    bool on = true;
    std::string title = "default";
    eng::Vec3 where{1, 2, 3};
    eng::Color tint{1, 1, 1, 1};
    Mood mood = Mood::Calm;
    std::vector<std::string> names;
    std::vector<Row> rows;
    // In content a reference is written as an object path. What it is resolved to depends on the
    // field's type: the object itself, its transform, or a component of the wanted class on it.
    eng::Ref<eng::GameObject> other;
    eng::Ref<eng::Transform> otherTransform;
    eng::Ref<Target> target;
    eng::Ref<Holder> self;
};
// A field type whose reader throws, as a reader of the game's own types or
// an asset decoder it calls might on odd content.
struct Fragile {
    int value = 0;
};

}  // namespace

// The unnamed namespace is closed around this specialization because it has to be declared in a
// namespace that encloses eng. It must also come before the registration below, which is the first
// to use it.
template <>
struct eng::FieldTraits<Fragile> : eng::ValueCopy<Fragile> {
    static const char* typeName() { return "fragile"; }
    // at() throws both for a value that is not an object, such as the 3 used in the test, and for
    // an object without the key, so in those cases no result is returned and the loader has to
    // catch.
    static bool read(Fragile&, const nlohmann::json& j, LoadContext&) { return j.at("needed").is_null(); }
    static nlohmann::json write(const Fragile& v) { return v.value; }
};

namespace {

// The plain field beside the fragile one shows whether a throwing reader costs the component its
// other fields.
struct FragileHolder : eng::Component {
    Fragile fragile;
    int after = 0;
};
VELMOR_COMPONENT(FragileHolder, "FragileHolder", "Component") {
    c.field("fragile", &FragileHolder::fragile).field("after", &FragileHolder::after);
}

// These strings are the keys accepted in a Holder's JSON. A key missing from the list is reported
// as an unknown field, so a member added to Holder has to be added here too.
VELMOR_COMPONENT(Holder, "Holder", "Component") {
    c.field("count", &Holder::count)
        .field("speed", &Holder::speed)
        .field("precise", &Holder::precise)
        .field("on", &Holder::on)
        .field("title", &Holder::title)
        .field("where", &Holder::where)
        .field("tint", &Holder::tint)
        .field("mood", &Holder::mood)
        .field("names", &Holder::names)
        .field("rows", &Holder::rows)
        .field("other", &Holder::other)
        .field("otherTransform", &Holder::otherTransform)
        .field("target", &Holder::target)
        .field("self", &Holder::self);
}

// Two components sit on one object, so each sendMessage below goes to both, while call addresses a
// single component.
TEST(CallsByName, EachArgumentKindAndUnknownNames) {
    eng::test::TestWorld t;
    auto* go = t.world.createObject("T");
    auto* a = go->addComponent<Target>();
    auto* b = go->addComponent<DerivedTarget>();

    // The result counts the components that took the call, not the objects.
    EXPECT_EQ(go->sendMessage("ping"), 2);  // both expose it (b through its base)
    EXPECT_EQ(go->sendMessage("ping2"), 1);
    go->sendMessage("say", "hi");
    go->sendMessage("count", 3);
    // std::to_string writes six decimals for a float, so the entry to expect is "scale 2.000000".
    go->sendMessage("scale", 2);  // an int passes for a float
    go->sendMessage("toggle", true);
    // The cast passes the pointer as eng::Object*, the parameter type of take, instead of as the
    // derived GameObject*.
    go->sendMessage("take", static_cast<eng::Object*>(go));
    go->sendMessage("ping", "ignored");  // no-parameter methods ignore the argument
    // ping2 does not appear: this component does not expose it and the call simply passes it by.
    // The last "ping" is the call whose argument was dropped.
    EXPECT_EQ(a->got, (std::vector<std::string>{"ping", "say hi", "count 3", "scale 2.000000", "on", "object", "ping"}));
    EXPECT_EQ(b->got.front(), "ping");
    // ping2 comes second for this component, straight after the shared ping, because messages are
    // delivered in the order they are sent.
    EXPECT_EQ(b->got[1], "ping2");

    // Emptied so that the messages looked for below can only come from the calls that follow.
    t.log.clear();
    EXPECT_EQ(go->sendMessage("nothing"), 0);
    EXPECT_TRUE(t.log.contains("SendMessage nothing has no receiver"));
    // call reports failure through its bool result, where sendMessage returns a count. In both
    // cases the caller gets no exception, only the log line.
    EXPECT_FALSE(a->call("count", "three"));  // wrong argument kind: logged, not called
    EXPECT_TRUE(t.log.contains("takes a int argument, not a string"));
    EXPECT_FALSE(a->call("missing"));
    EXPECT_TRUE(t.log.contains("No method \"missing\""));
}

// One scene sets every field of Holder away from its default, then reads each back.
TEST(SceneLoading, FieldsOfEveryKindAndReferencesByPath) {
    eng::test::TestWorld t;
    // Root refers to "Other", which stands later in the list, so references can only be resolved
    // once all objects exist. The where list has two numbers and the second row leaves out frames,
    // to show what fills the gaps.
    const char* scene = R"({"objects": [
      {"name": "Root", "tag": "Player", "layer": "UI", "position": [1, 2, 3], "rotation": {"euler": [0, 0, 90]},
       "scale": [2, 2, 1],
       "components": [{"type": "Holder", "count": 4, "speed": 0.25, "precise": 1e-9, "on": false, "title": "t",
                       "where": [4, 5], "tint": "#FF000080", "mood": 2, "names": ["a", "b"],
                       "rows": [{"state": "idle", "frames": 3}, {"state": "run"}],
                       "other": "Root/Child", "otherTransform": "Other", "target": "Other", "self": "Root"}],
       "children": [{"name": "Child", "position": [1, 0, 0]}]},
      {"name": "Other", "components": [{"type": "Target"}]}
    ]})";
    // load returns the number of errors it reported, so 0 means that every member was understood.
    ASSERT_EQ(t.load(scene), 0);
    auto* root = t.find("Root");
    ASSERT_NE(root, nullptr);
    auto* h = root->getComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(root->tag(), "Player");
    // The layer is given by name and kept as a number; "UI" is layer 5.
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(h->count, 4);
    EXPECT_FLOAT_EQ(h->speed, 0.25f);
    EXPECT_DOUBLE_EQ(h->precise, 1e-9);
    EXPECT_FALSE(h->on);
    EXPECT_EQ(h->title, "t");
    // A list of two numbers sets z to 0; the field's own default of 3 does not shine through.
    EXPECT_EQ(h->where, (eng::Vec3{4, 5, 0}));
    EXPECT_FLOAT_EQ(h->tint.r, 1);
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(h->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(h->mood, Mood::Angry);
    EXPECT_EQ(h->names, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(h->rows.size(), 2u);
    EXPECT_EQ(h->rows[1].state, "run");
    // Left out in the JSON, so the entry keeps Row's default.
    EXPECT_EQ(h->rows[1].frames, 0);
    EXPECT_EQ(h->other.get(), t.find("Child"));
    EXPECT_EQ(h->otherTransform.get(), t.find("Other")->transform());
    // The path names only the object; the field's type picks the component on it.
    EXPECT_EQ(h->target.get(), t.find("Other")->getComponent<Target>());
    // An object may refer to itself, here to the very component that holds the reference.
    EXPECT_EQ(h->self.get(), h);
    // The child's world position goes through the parent's scale and rotation.
    eng::Vec3 p = t.find("Child")->transform()->position();
    // The local (1, 0, 0) is scaled by 2 to (2, 0, 0), turned 90 degrees about z to (0, 2, 0),
    // then moved by (1, 2, 3) to (1, 4, 3). Another order of the steps would give another point.
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 4, 1e-5);
}

TEST(SceneLoading, BadFieldsAreReportedWithFileAndObjectAndTheLoadGoesOn) {
    eng::test::TestWorld t;
    // Six faults, each of a different kind: a text for count, the field nosuch, a path to no
    // object, an unregistered class, the member wat and an unknown layer.
    const char* scene = R"({"objects": [
      {"name": "Bad", "components": [
          {"type": "Holder", "count": "four", "nosuch": 1, "other": "Missing/Path", "speed": 3},
          {"type": "NoSuchClass"}
      ], "wat": 1},
      {"name": "Fine", "layer": "NoSuchLayer"}
    ]})";
    // Each fault counts once and none stops the load. The name passed here is the one the messages
    // must begin with.
    EXPECT_EQ(t.load(scene, "rooms/bad.scene"), 6);
    auto* bad = t.find("Bad");
    ASSERT_NE(bad, nullptr);
    auto* h = bad->getComponent<Holder>();
    ASSERT_NE(h, nullptr);
    // A failed read must leave the member as the constructor set it, not zero it.
    EXPECT_EQ(h->count, 7) << "a bad value keeps the default";
    EXPECT_FLOAT_EQ(h->speed, 3) << "later good fields are still read";
    EXPECT_NE(t.find("Fine"), nullptr);
    // One text for each of the six errors counted above, so an error of the wrong sort cannot make
    // up the number.
    for (const char* want : {"rooms/bad.scene: object \"Bad\": Holder.count: expected an integer",
                             "unknown field \"nosuch\"", "broken reference: no object at \"Missing/Path\"",
                             "unknown component class \"NoSuchClass\"", "unknown object member \"wat\"",
                             "object \"Fine\": unknown layer"})
        EXPECT_TRUE(t.log.contains(want)) << want;
}

// The field any accepts every component class, so without a class name in the content the
// reference would not say which component is meant.
struct AnyComponentHolder : eng::Component {
    eng::Ref<eng::Component> any;
    eng::Ref<Target> target;
};
VELMOR_COMPONENT(AnyComponentHolder, "AnyComponentHolder", "Component") {
    c.field("any", &AnyComponentHolder::any).field("target", &AnyComponentHolder::target);
}

TEST(SceneLoading, AReferenceMayNameTheClassOfTheComponentItMeans) {
    eng::test::TestWorld t;
    // Other carries a Holder before its two Targets, so taking simply the first component would
    // give the wrong one. B asks for a class that Other lacks; C asks for one that is there but
    // does not fit the field.
    const char* scene = R"({"objects": [
      {"name": "Other", "components": [{"type": "Holder"}, {"type": "Target"}, {"type": "DerivedTarget"}]},
      {"name": "A", "components": [{"type": "AnyComponentHolder", "any": {"path": "Other", "component": "Target"},
                                    "target": {"path": "Other", "component": "DerivedTarget"}}]},
      {"name": "B", "components": [{"type": "AnyComponentHolder", "any": {"path": "Other", "component": "Camera"}}]},
      {"name": "C", "components": [{"type": "AnyComponentHolder", "target": {"path": "Other", "component": "Holder"}}]}
    ]})";
    // One error each for B and C; both references of A resolve.
    EXPECT_EQ(t.load(scene), 2);
    auto* other = t.find("Other");
    auto* a = t.find("A")->getComponent<AnyComponentHolder>();
    // getComponents<Target>() also returns the DerivedTarget; entry 0 is the plain Target, which
    // was listed first.
    EXPECT_EQ(a->any.get(), other->getComponents<Target>()[0]);
    // The plain Target would fit the field as well and comes first, so only the class name leads
    // to the derived one.
    EXPECT_EQ(a->target.get(), other->getComponent<DerivedTarget>());
    EXPECT_EQ(t.find("B")->getComponent<AnyComponentHolder>()->any.get(), nullptr);
    EXPECT_EQ(t.find("C")->getComponent<AnyComponentHolder>()->target.get(), nullptr) << "a Holder is no Target";
    EXPECT_TRUE(t.log.contains("object \"Other\" has no component of the field's type"));
}

// std::vector<bool> packs its entries and hands out proxies instead of bool references, so a
// reader that fills list entries in place needs a separate way for it.
struct Flags : eng::Component {
    // A default of one true entry differs from an empty list and from what either object in the
    // test gives.
    std::vector<bool> flags{true};
};
VELMOR_COMPONENT(Flags, "Flags", "Component") { c.field("flags", &Flags::flags); }

TEST(SceneLoading, ListsOfFlagsAreReadEntryByEntry) {
    eng::test::TestWorld t;
    // The numbers 1 and 0 pass for true and false, but a text does not. The single error is the
    // "no" in B.
    EXPECT_EQ(t.load(R"({"objects": [{"name": "A", "components": [{"type": "Flags", "flags": [true, false, 1, 0]}]},
                                     {"name": "B", "components": [{"type": "Flags", "flags": [false, "no"]}]}]})"),
              1);
    EXPECT_EQ(t.find("A")->getComponent<Flags>()->flags, (std::vector<bool>{true, false, true, false}));
    // Entry 0 was a good false, yet it is not kept: a list is taken whole or not at all.
    EXPECT_EQ(t.find("B")->getComponent<Flags>()->flags, (std::vector<bool>{true})) << "a bad list keeps the default";
    EXPECT_TRUE(t.log.contains("Flags.flags: entry 1: expected a bool"));
}

// Broken content of every kind: each a logged error naming the file and the
// object, the rest of the scene loaded, never a crash or an exception.
TEST(SceneLoading, BrokenObjectsAndFieldsOfEveryKindAreReportedAndTheLoadGoesOn) {
    // Each case is the inside of one JSON object that holds exactly one fault, with the part of
    // the message that must be logged for it.
    struct Case {
        const char* object;  // members of the object "Obj" (or a whole object for "name")
        const char* said;
    } cases[] = {
        {R"("name": 42)", "object \"GameObject\": name must be a text, not 42"},
        {R"("name": ["a"])", "name must be a text"},
        {R"("name": "Obj", "tag": 5)", "tag must be a text"},
        {R"("name": "Obj", "layer": 99999999999999999999)", "unknown layer"},
        {R"("name": "Obj", "layer": -1)", "unknown layer"},
        {R"("name": "Obj", "active": "yes")", "active must be true or false"},
        {R"("name": "Obj", "position": "far")", "position: expected a Vec3"},
        {R"("name": "Obj", "rotation": [1])", "rotation: expected a quaternion"},
        {R"("name": "Obj", "scale": {"x": "a"})", "scale: expected a Vec3"},
        {R"("name": "Obj", "position": [1e300, 0, 0])", "position: [1e+300,0,0] is out of range"},
        {R"("name": "Obj", "components": 3)", "components must be a list"},
        {R"("name": "Obj", "components": [{"type": 7}])", "a component needs a \"type\""},
        {R"("name": "Obj", "components": [{"type": "Holder", "enabled": 1.5}])", "Holder.enabled must be true or false"},
        {R"("name": "Obj", "children": {})", "children must be a list"},
        {R"("name": "Obj", "children": [5])", "a child must be an object"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as all cases share the same checks.
        SCOPED_TRACE(c.object);
        eng::test::TestWorld t;
        // The case is placed between the braces of the first object, and Fine follows it to show
        // that the load went on. A fresh world for each case keeps the logs apart.
        EXPECT_EQ(t.load(std::string(R"({"objects": [{)") + c.object + R"(}, {"name": "Fine"}]})", "rooms/broken.scene"), 1);
        // Stops at the opening quote because the name differs: an object whose name could not be
        // read is reported as "GameObject".
        EXPECT_TRUE(t.log.contains(std::string("rooms/broken.scene: object \"")));
        EXPECT_TRUE(t.log.contains(c.said));
        EXPECT_NE(t.find("Fine"), nullptr);
    }

    // Each field kind of Holder given a value of the wrong kind or out of range.
    struct Field {
        const char* member;
        const char* said;
    } fields[] = {
        {R"("count": "four")", "Holder.count: expected an integer"},
        {R"("count": 2.5)", "Holder.count: expected an integer"},
        {R"("count": 99999999999)", "Holder.count: 99999999999 is out of range"},
        {R"("count": -99999999999)", "Holder.count: -99999999999 is out of range"},
        {R"("speed": "fast")", "Holder.speed: expected a number"},
        {R"("speed": 1e300)", "Holder.speed: 1e+300 is out of range"},
        {R"("precise": [])", "Holder.precise: expected a number"},
        {R"("on": "yes")", "Holder.on: expected a bool"},
        {R"("title": 5)", "Holder.title: expected a text"},
        {R"("where": [1, "a"])", "Holder.where: expected a Vec3"},
        {R"("tint": "#GG0000")", "Holder.tint: expected a colour"},
        {R"("tint": {"r": true})", "Holder.tint: expected a colour"},
        {R"("mood": "angry")", "Holder.mood: expected an enum value"},
        {R"("names": [1])", "Holder.names: entry 0: expected a text"},
        {R"("names": "a")", "Holder.names: expected a list"},
        {R"("rows": [{"state": 5}])", "Holder.rows: entry 0: state: expected a text"},
        {R"("rows": [{"bogus": 1}])", "Holder.rows: entry 0: unknown member \"bogus\""},
        {R"("other": 5)", "Holder.other: expected an object path"},
        {R"("other": {"path": 3})", "Holder.other: expected an object path"},
        {R"("target": "Fine")", "Holder.target: object \"Fine\" has no component of the field's type"},
        {R"("count": [[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]])", "Holder.count: expected an integer, got a list of 1 entries"},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.member);
        eng::test::TestWorld t;
        // Besides the faulty member each Holder gets a good self reference, so the count of 1
        // shows that the fault does not spread to it.
        EXPECT_EQ(t.load(std::string(R"({"objects": [{"name": "Obj", "components": [{"type": "Holder", )") + f.member +
                             R"(, "self": "Obj"}]}, {"name": "Fine"}]})",
                         "rooms/broken.scene"),
                  1);
        // Here the object has a good name, so the whole prefix of file, object, class and field is
        // checked in one piece.
        EXPECT_TRUE(t.log.contains(std::string("rooms/broken.scene: object \"Obj\": ") + f.said));
        auto* h = t.find("Obj")->getComponent<Holder>();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->self.get(), h) << "later fields are still read";
    }

    // A reader that throws is one bad field too.
    eng::test::TestWorld t;
    // The exception from Fragile's reader must be caught for that field alone: it counts as one
    // error, and after is still read as 4.
    EXPECT_EQ(t.load(R"({"objects": [{"name": "Obj", "components": [{"type": "FragileHolder", "fragile": 3, "after": 4}]}]})",
                     "rooms/throws.scene"),
              1);
    // Only the prefix is compared; the wording after the colon is left open.
    EXPECT_TRUE(t.log.contains("rooms/throws.scene: object \"Obj\": FragileHolder.fragile: "));
    EXPECT_EQ(t.find("Obj")->getComponent<FragileHolder>()->after, 4);
}

// Nested objects past the limit are refused before anything is built; a
// tree handed to the builder directly loses only what lies too deep.
TEST(SceneLoading, ObjectsNestedTooDeepAreRefused) {
    // Wraps a leaf in depth parents, which makes depth + 1 levels: nested(2) is an n in an n with
    // a leaf inside.
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += R"({"name": "n", "children": [)";
        s += R"({"name": "leaf"})";
        for (int i = 0; i < depth; ++i) s += "]}";
        return s;
    };
    nlohmann::json doc;
    std::string err;
    // 255 parents and the leaf make 256 levels, the most that is allowed. The last argument is
    // false for a scene with its "objects" list and true for a template whose root is the object
    // itself.
    EXPECT_TRUE(eng::parseSceneJson("{\"objects\": [" + nested(255) + "]}", "ok.scene", doc, err, false)) << err;
    // 256 gives 257 levels, one past the limit; 5000 is far past it and must be refused in the
    // same orderly way.
    for (int depth : {256, 5000}) {
        SCOPED_TRACE(depth);
        EXPECT_FALSE(eng::parseSceneJson("{\"objects\": [" + nested(depth) + "]}", "deep.scene", doc, err, false));
        EXPECT_NE(err.find("deep.scene: objects are nested more than 256 levels deep"), std::string::npos) << err;
        // A template has no "objects" list around its root, but the same limit holds.
        EXPECT_FALSE(eng::parseSceneJson(nested(depth), "deep.prefab", doc, err, true));
    }
    // Values nested deep anywhere else are refused as well.
    std::string deepValue(5000, '[');
    // As many closing brackets as opening ones: the text is valid JSON, so it is the depth that
    // gets it refused and not the syntax.
    deepValue += std::string(5000, ']');
    EXPECT_FALSE(eng::parseSceneJson(R"({"objects": [{"name": "a", "components": [{"type": "Holder", "count": )" +
                                         deepValue + "}]}]}",
                                     "value.scene", doc, err, false));
    // Values have a message of their own, apart from the one for nested objects.
    EXPECT_NE(err.find("value.scene: values are nested more than"), std::string::npos) << err;

    eng::test::TestWorld t;
    // Parsed by the JSON library directly, which goes around the check in parseSceneJson and
    // leaves the builder to keep the limit itself.
    nlohmann::json tree = nlohmann::json::parse(nested(300));
    int errors = 0;
    eng::GameObject* root = eng::buildObject(t.world, tree, "deep.prefab", nullptr, &errors);
    ASSERT_NE(root, nullptr);
    // The tree has 301 levels, yet there is one error: the cut is reported where it happens, not
    // once for each object left out.
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(t.log.contains("deep.prefab: object \""));
    EXPECT_TRUE(t.log.contains("nested more than 256 levels deep; the children below are left out"));
    EXPECT_EQ(root->transform()->find("leaf"), nullptr);
    // The shortened tree must also get through a frame like any other.
    t.frames(1);
}

TEST(SceneLoading, ParseErrorsAreClear) {
    nlohmann::json doc;
    std::string err;
    EXPECT_FALSE(eng::parseSceneJson("{ not json", "x.scene", doc, err, false));
    EXPECT_NE(err.find("x.scene: not valid JSON"), std::string::npos);
    // Valid JSON of the wrong shape, which needs a different message from a syntax error.
    EXPECT_FALSE(eng::parseSceneJson("{\"objects\": 3}", "y.scene", doc, err, false));
    EXPECT_NE(err.find("needs a list \"objects\""), std::string::npos);
    // A template's root must be an object, so a list is refused even though it is valid JSON.
    EXPECT_FALSE(eng::parseSceneJson("[]", "z.prefab", doc, err, true));
    // A scene cut short is not valid JSON.
    EXPECT_FALSE(eng::parseSceneJson(R"({"objects": [{"name": "a", "compon)", "cut.scene", doc, err, false));
    EXPECT_NE(err.find("cut.scene: not valid JSON"), std::string::npos);
}

TEST(Instantiate, TemplatesAndLiveObjectsAreCopiedWithInnerReferencesRemapped) {
    eng::test::TestWorld t;
    eng::PrefabAsset prefab;
    prefab.path = "Assets/Prefabs/thing.prefab";
    std::string err;
    // The reference starts at the template's own root name, as if the template were the whole
    // scene.
    ASSERT_TRUE(eng::parseSceneJson(R"({"name": "ActionBar", "components": [{"type": "Holder", "other": "ActionBar/Button"}],
        "children": [{"name": "Button", "components": [{"type": "Target"}]}]})",
                                    "thing.prefab", prefab.root, err, true))
        << err;
    auto* parent = t.world.createObject("Canvas_UI");
    // The copy is built directly under the given parent.
    auto* copy = eng::instantiate(prefab, parent->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "ActionBar(Clone)");
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    auto* h = copy->getComponent<Holder>();
    // In the world the button's path now runs through Canvas_UI and "ActionBar(Clone)", so the
    // reference had to be resolved by the names within the template, not by those in the world.
    EXPECT_EQ(h->other.get(), copy->transform()->find("Button")->gameObject());

    // From here on the live copy differs from its template, so the twin can only have these values
    // if it is made from the live object.
    h->count = 42;
    h->self = h;
    auto* outside = t.world.createObject("Outside");
    // A reference that leaves the copied tree, as a contrast to self and other, which stay within
    // it.
    h->otherTransform = outside->transform();
    copy->transform()->setPosition({5, 6, 0});
    auto* twin = eng::instantiate(copy);
    // The suffix is added to the name the source has now, so copies of copies collect it.
    EXPECT_EQ(twin->name(), "ActionBar(Clone)(Clone)");
    auto* h2 = twin->getComponent<Holder>();
    EXPECT_EQ(h2->count, 42);
    EXPECT_EQ(h2->self.get(), h2) << "a reference into the copied tree points into the copy";
    EXPECT_EQ(h2->other.get(), twin->transform()->find("Button")->gameObject());
    EXPECT_EQ(h2->otherTransform.get(), outside->transform()) << "a reference outside stays";
    EXPECT_EQ(twin->transform()->position(), (eng::Vec3{5, 6, 0}));
}

TEST(Lookups, ByNamePathTagTypeAndClassName) {
    eng::test::TestWorld t;
    // MessageBox is carried by three objects, one of them inactive, and the only active Target is
    // a derived one two levels below the root.
    ASSERT_EQ(t.load(R"({"objects": [
      {"name": "Canvas_UI", "children": [{"name": "Panel", "children": [{"name": "Title", "tag": "MessageBox",
         "components": [{"type": "DerivedTarget"}]}]}]},
      {"name": "Hidden", "active": false, "tag": "MessageBox", "components": [{"type": "Target"}]},
      {"name": "Box2", "tag": "MessageBox"}
    ]})"),
              0);
    // A bare name is found at any depth; with slashes each step of the path has to match.
    EXPECT_NE(eng::find("Title"), nullptr);
    EXPECT_NE(eng::find("Canvas_UI/Panel/Title"), nullptr);
    EXPECT_EQ(eng::find("Canvas_UI/Nope"), nullptr);
    EXPECT_EQ(eng::find("Hidden"), nullptr) << "inactive objects are not found by name";
    // Title and Box2; Hidden carries the tag but is inactive.
    EXPECT_EQ(t.world.findGameObjectsWithTag("MessageBox").size(), 2u);
    EXPECT_TRUE(t.world.anyWithTag("MessageBox"));
    // The DerivedTarget on Title counts as a Target. Passing true adds the one on the inactive
    // Hidden.
    EXPECT_EQ(t.world.findObjectsOfType<Target>().size(), 1u);
    EXPECT_EQ(t.world.findObjectsOfType<Target>(true).size(), 2u);
    auto* canvas = eng::find("Canvas_UI");
    EXPECT_NE(canvas->getComponentInChildren<Target>(), nullptr);
    EXPECT_NE(canvas->getComponentInChildren("Target"), nullptr) << "a base class name finds a derived class";
    auto* title = eng::find("Title");
    EXPECT_EQ(title->getComponent("DerivedTarget"), title->getComponent<Target>());
    // The search upwards begins with the object itself.
    EXPECT_EQ(title->getComponentInParent<Target>(), title->getComponent<Target>());
    // A Target exists below the canvas, but this search does not look down.
    EXPECT_EQ(canvas->getComponentInParent<Target>(), nullptr);
    // A new tag takes effect for lookups at once, with no frame in between, and leaves only Box2.
    title->setTag("Untagged");
    EXPECT_EQ(t.world.findGameObjectsWithTag("MessageBox").size(), 1u);
}

}  // namespace
