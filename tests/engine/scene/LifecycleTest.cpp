// The order of callbacks over creation, start, frames, disable, destroy and a
// scene change.
#include <gtest/gtest.h>

#include "engine/scene/Registry.h"
#include "tests/support/TestWorld.h"

namespace {

// Shared by all recorders in all tests here, so a test that compares it has to clear it first.
std::vector<std::string> g_calls;

// Writes "label:callback" for each call. The label stays "?" until someone sets it, which reveals
// the callbacks that ran before that.
struct Recorder : eng::Component {
    std::string label = "?";
    // Turned off where the calls of every frame would only swell the expected list.
    bool logFrames = true;
    void put(const char* what) { g_calls.push_back(label + ":" + what); }
    void awake() override { put("awake"); }
    void onEnable() override { put("enable"); }
    void start() override { put("start"); }
    void fixedUpdate() override {
        if (logFrames) put("fixed");
    }
    void update() override {
        if (logFrames) put("update");
    }
    void lateUpdate() override {
        if (logFrames) put("late");
    }
    void onDisable() override { put("disable"); }
    void onDestroy() override { put("destroy"); }
};

// Needed for recorders built from scene JSON, which names the class and sets both fields by these
// strings.
VELMOR_COMPONENT(Recorder, "Recorder", "Component") {
    c.field("label", &Recorder::label);
    c.field("logFrames", &Recorder::logFrames);
}

// Adds a component from code while another one starts.
struct Spawner : eng::Component {
    void start() override {
        // awake and enable run inside this call, before the next line sets the label, so they are
        // logged under "?" and only start appears as "spawned".
        auto* r = gameObject()->addComponent<Recorder>();
        r->label = "spawned";
        r->logFrames = false;
    }
};

using Calls = std::vector<std::string>;

// All steps act on the same world, so each begins with what the ones before left behind and they
// cannot be reordered. An act may clear g_calls again to hide its own preparations.
struct Step {
    const char* what;
    std::function<void(eng::test::TestWorld&)> act;
    Calls expected;
};

TEST(Lifecycle, CallbackOrderAcrossALife) {
    g_calls.clear();
    eng::test::TestWorld t(0.02f);
    const char* scene = R"({"objects": [
        {"name": "A", "components": [{"type": "Recorder", "label": "a1"}, {"type": "Recorder", "label": "a2"}],
         "children": [{"name": "A child", "components": [{"type": "Recorder", "label": "c"}]}]},
        {"name": "Off", "active": false, "components": [{"type": "Recorder", "label": "off"}]},
        {"name": "Quiet", "components": [{"type": "Recorder", "label": "q", "enabled": false}]}
    ]})";

    // In the build step q has awake but no enable: a disabled component on an active object still
    // awakes, while the inactive object Off gets neither.
    std::vector<Step> steps = {
        {"build: awake then enable, component by component, object by object; none for inactive or disabled",
         [&](auto& w) { ASSERT_EQ(w.load(scene), 0); },
         {"a1:awake", "a1:enable", "a2:awake", "a2:enable", "c:awake", "c:enable", "q:awake"}},
        {"first frame: starts before the fixed step, then update and late",
         [](auto& w) { w.frames(1); },
         {"a1:start", "a2:start", "c:start", "a1:fixed", "a2:fixed", "c:fixed", "a1:update", "a2:update",
          "c:update", "a1:late", "a2:late", "c:late"}},
        {"activating an object awakes and enables it; it starts on the next frame",
         [](auto& w) {
             // Puts a1, a2 and c to sleep for the remaining steps; their disable calls are cleared
             // away.
             w.find("A")->setActive(false);
             g_calls.clear();
             // The roots keep the order of the scene: A, Off, Quiet. "A child" is not a root and
             // does not count.
             eng::World::current()->rootObjects()[1]->setActive(true);
         },
         {"off:awake", "off:enable"}},
        {"enabling a disabled component",
         [](auto& w) { w.world.rootObjects()[2]->components()[0]->setEnabled(true); },
         {"q:enable"}},
        {"destroy is deferred to the frame end: disable, then destroy",
         [](auto& w) {
             eng::destroy(w.find("Off"));
             // Silences q, so that the frame shows only the object being destroyed, which still
             // goes through a full last frame, start included.
             w.find("Quiet")->components()[0]->setEnabled(false);
             g_calls.clear();
             w.frames(1);
         },
         {"off:start", "off:fixed", "off:update", "off:late", "off:disable", "off:destroy"}},
        {"a scene change destroys the old scene's objects (inactive ones included) and builds the new",
         [](auto& w) {
             // The request only takes note of the change; the builder given here runs at the end
             // of the next frame.
             w.world.requestSceneChange({0, "next", ""}, [](eng::World& world, const eng::SceneInfo&) {
                 auto* go = world.createObject("N");
                 go->addComponent<Recorder>()->label = "n";
                 return true;
             });
             w.world.sceneLoaded.add([](const eng::SceneInfo& s) { g_calls.push_back("loaded:" + s.name); });
             w.frames(1);
             // Frame calls for the frame itself came first; keep what follows its end.
             auto it = std::find(g_calls.begin(), g_calls.end(), "q:destroy");
             // This also drops the destroy calls of A's recorders, which come earlier. Were
             // "q:destroy" missing, everything would be erased and the comparison would fail. q
             // has no disable call because it was already disabled.
             g_calls.erase(g_calls.begin(), it);
         },
         // addComponent runs awake and enable at once, before the label is set.
         {"q:destroy", "?:awake", "?:enable", "loaded:next"}},
        {"the new scene's objects start on the next frame",
         [](auto& w) { w.frames(1); },
         {"n:start", "n:fixed", "n:update", "n:late"}},
    };

    for (auto& s : steps) {
        g_calls.clear();
        s.act(t);
        EXPECT_EQ(g_calls, s.expected) << s.what;
    }
}

TEST(Lifecycle, ComponentAddedDuringStartStartsBeforeItsFirstUpdate) {
    g_calls.clear();
    eng::test::TestWorld t;
    t.world.createObject("S")->addComponent<Spawner>();
    t.frames(1);
    // Awake and enable run inside addComponent; start before the first update.
    EXPECT_EQ(g_calls, (Calls{"?:awake", "?:enable", "spawned:start"}));
}

TEST(Lifecycle, InactiveParentKeepsChildrenAsleep) {
    g_calls.clear();
    eng::test::TestWorld t;
    auto* parent = t.world.createObject("P");
    parent->setActive(false);
    // The child's own active flag is on, but the inactive parent outweighs it, so awake is put
    // off. By the time it runs the label is set, hence "c:awake" and not "?:awake".
    auto* child = t.world.createObject("C", parent->transform());
    child->addComponent<Recorder>()->label = "c";
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->setActive(true);
    EXPECT_EQ(g_calls, (Calls{"c:awake", "c:enable"}));
    // Re-parenting under an inactive object disables.
    auto* off = t.world.createObject("Off");
    off->setActive(false);
    g_calls.clear();
    child->transform()->setParent(off->transform());
    // Only disable: awake is not undone, and the component is not destroyed.
    EXPECT_EQ(g_calls, (Calls{"c:disable"}));
}

TEST(Lifecycle, HandlesReadEmptyAfterDestroy) {
    eng::test::TestWorld t;
    auto* a = t.world.createObject("A");
    auto* child = t.world.createObject("B", a->transform());
    auto* comp = child->addComponent<Recorder>();
    // The test destroys only a; the handles to its child and to the child's component must empty
    // along with it.
    eng::Ref<eng::GameObject> ra(a), rb(child);
    eng::Ref<Recorder> rc(comp);
    // A handle converts to one of the base class and follows the same component.
    eng::Ref<eng::Component> rbase = rc;

    eng::destroy(a);
    // Still there for the rest of the frame, as deferred.
    EXPECT_TRUE(ra);
    EXPECT_TRUE(a->destroying());
    t.frames(1);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rbase);
    EXPECT_TRUE(ra == nullptr);
    // A new object in the freed slot is not reached by the old handle.
    auto* fresh = t.world.createObject("Fresh");
    EXPECT_FALSE(ra);
    // Even if the new object takes over the old one's place, the handle must not come to mean it.
    EXPECT_NE(ra.get(), fresh);
}

TEST(Lifecycle, DelayedDestroyAndDestroyOfOneComponent) {
    eng::test::TestWorld t(0.1f);
    auto* a = t.world.createObject("A");
    auto* r1 = a->addComponent<Recorder>();
    a->addComponent<Recorder>();
    eng::Ref<Recorder> h(r1);
    // Destroys the component alone; its object and the second recorder remain.
    eng::destroy(r1);
    t.frames(1);
    EXPECT_FALSE(h);
    EXPECT_EQ(a->components().size(), 1u);

    eng::Ref<eng::GameObject> ra(a);
    // Frames last 0.1 s: after three of them 0.3 s have passed and the object is alive, after the
    // fourth 0.4 s, past the 0.35 s asked for.
    eng::destroy(a, 0.35f);
    t.frames(3);
    EXPECT_TRUE(ra);
    t.frames(1);
    EXPECT_FALSE(ra);
}

TEST(Lifecycle, PersistentObjectsSurviveASceneChange) {
    eng::test::TestWorld t;
    auto* keep = t.world.createObject("Keeper");
    auto* kid = t.world.createObject("Kid", keep->transform());
    // Marks only the parent; the child is kept because it belongs to it.
    eng::dontDestroyOnLoad(keep);
    auto* gone = t.world.createObject("Gone");
    eng::Ref<eng::GameObject> rk(keep), rkid(kid), rg(gone);
    std::vector<std::string> seen;
    // The checks inside run during the frame below, between the building of the new scene and the
    // end of the frame.
    t.world.activeSceneChanged.add([&](const eng::SceneInfo& from, const eng::SceneInfo& to) {
        seen.push_back(from.name + "->" + to.name);
        // New objects exist when the events run; the old ones are gone.
        EXPECT_NE(eng::find("New"), nullptr);
        EXPECT_EQ(eng::find("Gone"), nullptr);
    });
    t.world.requestSceneChange({0, "second", ""}, [](eng::World& w, const eng::SceneInfo&) {
        w.createObject("New");
        return true;
    });
    t.frames(1);
    EXPECT_TRUE(rk);
    EXPECT_TRUE(rkid);
    EXPECT_FALSE(rg);
    EXPECT_EQ(t.world.activeScene().name, "second");
    EXPECT_EQ(seen, (std::vector<std::string>{"->second"}));
    EXPECT_TRUE(keep->persistent());
    EXPECT_TRUE(kid->persistent());
}

}  // namespace
