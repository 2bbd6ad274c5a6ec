/*
 * Checks how an enigma is solved, restored and unsolved, with the saved list alone deciding
 * whether prerequisites are met. The tests fill the save, build a room from JSON or make enigmas
 * in code, and then compare the flags trigger and firstActivation with the ids in the save and
 * with those raised by OnEnigmaUpdated, which heard collects. Order matters: an id saved before
 * its room is entered comes back as restored, while one saved later is noticed as frames run.
 * Solves are reached by direct call, at creation, by possession, by contact, or as soon as the
 * prerequisites are met.
 */
#include "game/enigmas/EnigmaComponent.h"

#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Preferences.h"
#include "game/enigmas/ActionComponent.h"
#include "tests/game/enigmas/EnigmaTestSupport.h"

namespace {

using enigmatest::EnigmaWorld;

struct EnigmaTest : EnigmaWorld {
    // An enigma object made in code, unstarted.
    EnigmaComponent* make(const std::string& name, std::vector<std::string> prereq = {}, bool anyMode = false) {
        // The fields are filled only after addComponent has returned, so anything the component
        // does while being added sees the defaults; later calls such as activTrigg see the
        // prerequisites.
        auto* e = t.world.createObject(name)->addComponent<EnigmaComponent>();
        e->nomsTriggerPrereq = std::move(prereq);
        e->activeEnigmaIfOneTriggerOk = anyMode;
        return e;
    }
    eng::Collider2D* colliderOf(const std::string& name) { return component<eng::Collider2D>(name); }
};

TEST_F(EnigmaTest, PrerequisitesAreReadFromTheSavedListInAllOrAnyMode) {
    save().UpdateEnigma("A");
    // U is solved on its object but missing from the save, which separates the two places a
    // prerequisite could be read from.
    auto* unsaved = make("U");
    unsaved->dontSave = true;
    unsaved->activTrigg();
    ASSERT_TRUE(unsaved->trigger);
    // The empty list splits the modes: "all" of nothing holds, "any" of nothing fails. With only A
    // saved, A and B together fail in all mode and pass in any mode, and the passing case lists B
    // first, so reading just the first entry would not do.
    struct Case {
        const char* what;
        std::vector<std::string> prereq;
        bool anyMode;
        bool met;
    } cases[] = {
        {"all, empty", {}, false, true},
        {"any, empty", {}, true, false},
        {"all, one of two", {"A", "B"}, false, false},
        {"any, one of two", {"B", "A"}, true, true},
        {"all, the solved one", {"A"}, false, true},
        {"any, none", {"B", "C"}, true, false},
        {"all, solved without saving", {"U"}, false, false},
        {"any, solved without saving", {"U"}, true, false},
    };
    // Gives each case its own id, E0 to E7. Solved cases are saved, so a repeated id would already
    // count as solved for the next one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnigmaComponent* e = make("E" + std::to_string(n++), c.prereq, c.anyMode);
        EXPECT_EQ(e->verifTrigg(), c.met);
        e->activTrigg();
        EXPECT_EQ(e->trigger, c.met) << "solving follows the test";
        EXPECT_EQ(saved(e->name()), c.met);
    }
}

TEST(EnigmaWithoutGame, NothingSolvesAndNothingIsRestored) {
    eng::test::TestWorld t;
    // Both ways of solving itself are switched on and there are no prerequisites, so only the
    // missing game holds this enigma back.
    ASSERT_EQ(t.load(R"({"objects": [{"name": "01_01_hall_E01", "components": [
        {"type": "EnigmaComponent", "activeEnigmaOnStart": true, "tryToTriggEnigma": true}]}]})"),
              0);
    auto* e = t.find("01_01_hall_E01")->getComponent<EnigmaComponent>();
    t.frames(3);
    // An empty list in all mode passes when a game is running, so this refusal comes from the
    // missing game.
    EXPECT_FALSE(e->verifTrigg());
    e->activTrigg();
    EXPECT_FALSE(e->trigger);
}

TEST_F(EnigmaTest, ASecondSolveRaisesNothingAndASavedIdWithAClearedFlagSolvesSilently) {
    auto* e = make("01_01_hall_E01");
    e->activTrigg();
    e->activTrigg();
    EXPECT_EQ(heard, (std::vector<std::string>{"01_01_hall_E01"}));
    EXPECT_TRUE(e->firstActivation);

    // The id stays saved while something cleared the flag.
    e->trigger = false;
    e->firstActivation = false;
    // The flags are set again, but the id is already in the list, so it is not added twice; the
    // event goes with a new id and therefore stays away too.
    e->activTrigg();
    EXPECT_TRUE(e->trigger);
    EXPECT_TRUE(e->firstActivation);
    EXPECT_EQ(heard.size(), 1u) << "the id was not new";
    EXPECT_EQ(save().Enigmas(), (std::vector<std::string>{"01_01_hall_E01"}));
}

TEST_F(EnigmaTest, TheFamilyEnigmaUnlocksItsAchievementOnlyWhenItReallySolves) {
    auto* refused = make(EnigmaComponent::kFamilyEnigma, {"01_11_NEXUS_E14"});
    refused->activTrigg();
    t.frames(1);
    EXPECT_FALSE(services.prefs.hasKey("Family")) << "prerequisites missing: nothing unlocked";

    // An empty list in all mode is met at once. Using the same object again also shows that the
    // refused attempt left nothing behind that blocks a later solve.
    refused->nomsTriggerPrereq.clear();
    // Separates the two effects: the achievement hangs on the solve itself and not on the id being
    // recorded.
    refused->dontSave = true;
    refused->activTrigg();
    t.frames(1);
    EXPECT_TRUE(refused->trigger);
    EXPECT_FALSE(saved(EnigmaComponent::kFamilyEnigma));
    EXPECT_EQ(services.prefs.getString("Family"), "PLACEHOLDER_ACH_07") << "unlocked though not saved";
}

TEST_F(EnigmaTest, ADontSaveEnigmaIsUnsolvedOnReentryAndNeverAPrerequisite) {
    const std::string room = R"({"objects": [
        {"name": "01_02_salon_E01", "components": [{"type": "EnigmaComponent", "dontSave": true}]},
        {"name": "01_02_salon_E02", "components": [{"type": "EnigmaComponent", "nomsTriggerPrereq": ["01_02_salon_E01"],
                                                    "tryToTriggEnigma": true}]}]})";
    enterRoom("01_02_salon", room);
    enigma("01_02_salon_E01")->activTrigg();
    // E02 tries by itself in these frames, but E01 is solved only on its object, so the
    // prerequisite is still missing from the saved list.
    t.frames(2);
    EXPECT_TRUE(enigma("01_02_salon_E01")->trigger);
    EXPECT_FALSE(enigma("01_02_salon_E02")->trigger) << "an unsaved solve is no prerequisite";
    // The event accompanies an id newly added to the save, so a solve that is not saved is not
    // heard either.
    EXPECT_TRUE(heard.empty());

    // Going through another room discards the objects and their flags; coming back can restore
    // only what the save holds, and E01 was not recorded.
    enterRoom("01_01_hall", R"({"objects": []})");
    enterRoom("01_02_salon", room);
    EXPECT_FALSE(enigma("01_02_salon_E01")->trigger);
}

TEST_F(EnigmaTest, SolvingUnsolvesTheListedEnigmasQuietlyAndGivesTheirCollidersBack) {
    // B has an object in the room and C is only an id, so both kinds of entry in the list are
    // covered.
    save().UpdateEnigma("B");
    save().UpdateEnigma("C");
    build(R"({"objects": [
        {"name": "A", "components": [{"type": "EnigmaComponent", "nomsTriggerToDisable": ["B", "C"]}]},
        {"name": "B", "components": [{"type": "BoxCollider2D"},
                                     {"type": "EnigmaComponent", "disableEnigmaIfCompleted": true}]}]})");
    t.frames(1);
    auto* b = enigma("B");
    ASSERT_TRUE(b->trigger);
    ASSERT_FALSE(colliderOf("B")->enabled());
    // A restored enigma has this flag off. It is set by hand so that the check below proves that
    // unsolving clears it.
    b->firstActivation = true;
    // UpdateEnigma raises the event too, so the ids from the preparation are dropped before
    // counting.
    heard.clear();
    bool bHeard = false;
    save().OnEnigmaUpdated.add([&](const std::string& id) { bHeard |= id == "B"; }, b);

    // No frame follows, so all of it has to happen inside this call: B's flags, its collider and
    // both ids leaving the save.
    enigma("A")->activTrigg();
    EXPECT_FALSE(b->trigger);
    EXPECT_FALSE(b->firstActivation);
    EXPECT_TRUE(colliderOf("B")->enabled());
    EXPECT_FALSE(saved("B"));
    EXPECT_FALSE(saved("C")) << "an id without an object in the room leaves the save too";
    EXPECT_TRUE(saved("A"));
    EXPECT_EQ(heard, (std::vector<std::string>{"A"}));
    EXPECT_FALSE(bHeard);
}

TEST_F(EnigmaTest, ListenersMayDestroyUnsubscribeAndSolveOthersDuringTheEvent) {
    save().UpdateEnigma("old");
    build(R"({"objects": [
        {"name": "A", "components": [{"type": "BoxCollider2D"},
            {"type": "EnigmaComponent", "nomsTriggerToDisable": ["old"], "disableEnigmaIfCompleted": true}]},
        {"name": "B", "components": [{"type": "EnigmaComponent", "nomsTriggerPrereq": ["A"]}]}]})");
    eng::GameObject* a = t.find("A");
    auto* aCollider = colliderOf("A");
    std::vector<std::string> order;
    eng::EventToken once = 0;
    auto* listener = t.world.createObject("listener");
    save().OnEnigmaUpdated.add(
        [&](const std::string& id) {
            order.push_back("destroy:" + id);
            // The object is only marked here and goes when a frame is run, so later listeners can
            // still find A and the collider can be checked after the solve.
            if (id == "A") eng::destroy(a);
        },
        listener);
    once = save().OnEnigmaUpdated.add(
        [&](const std::string& id) {
            order.push_back("once:" + id);
            // A listener that removes itself while the event is being raised must not cause the
            // next one to be skipped; chain:A right after once:A shows that it is not.
            save().OnEnigmaUpdated.remove(once);
        },
        listener);
    save().OnEnigmaUpdated.add(
        [&](const std::string& id) {
            order.push_back("chain:" + id);
            // Re-entry: the solve of B runs whole inside A's.
            if (id == "A") {
                // B needs A in the saved list, so this solve works only because A is recorded
                // before its listeners are called.
                enigma("B")->activTrigg();
                // A already counts as solved here, so this call raises no second event; otherwise
                // the listener would call itself again without end.
                enigma("A")->activTrigg();
            }
        },
        listener);

    enigma("A")->activTrigg();
    // A's event reaches all three listeners. The third solves B, whose event runs at once and
    // meets only two, because "once" has removed itself.
    EXPECT_EQ(order, (std::vector<std::string>{"destroy:A", "once:A", "chain:A", "destroy:B", "chain:B"}));
    EXPECT_TRUE(enigma("B")->trigger);
    EXPECT_FALSE(saved("old")) << "A's own steps went on after its listeners";
    EXPECT_FALSE(aCollider->enabled());
    t.frames(1);
    EXPECT_EQ(t.find("A"), nullptr);
    EXPECT_EQ(save().Enigmas(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(EnigmaTest, TheStateComesBackFromTheSaveBeforeAnythingStarts) {
    save().UpdateEnigma("01_02_salon_E01");
    // Drops the id raised by filling the save, so that only what entering the room raises is left.
    heard.clear();
    // E01 carries firstActivation as true in the scene to show that restoring resets it. E03 is
    // not saved, so it keeps E02's collider off and stops E05 from solving at creation.
    enterRoom("01_02_salon", R"({"objects": [
        {"name": "01_02_salon_E01", "components": [{"type": "BoxCollider2D"},
            {"type": "ActionComponent", "actionBlocked": true},
            {"type": "EnigmaComponent", "disableEnigmaIfCompleted": true, "firstActivation": true}]},
        {"name": "01_02_salon_E02", "components": [{"type": "BoxCollider2D"},
            {"type": "EnigmaComponent", "disableEnigmaBeforePrereq": true, "nomsTriggerPrereq": ["01_02_salon_E03"]}]},
        {"name": "01_02_salon_E04", "components": [{"type": "EnigmaComponent", "activeEnigmaOnStart": true}]},
        {"name": "01_02_salon_E05", "components": [
            {"type": "EnigmaComponent", "activeEnigmaOnStart": true, "nomsTriggerPrereq": ["01_02_salon_E03"]}]}]})");
    auto* restored = enigma("01_02_salon_E01");
    EXPECT_TRUE(restored->trigger);
    EXPECT_FALSE(restored->firstActivation) << "restored, not solved in this visit";
    // Restoring unblocks the action on the same object, which a solve during the visit does not
    // do, as the end of this test shows.
    EXPECT_FALSE(component<ActionComponent>("01_02_salon_E01")->actionBlocked);
    EXPECT_FALSE(colliderOf("01_02_salon_E01")->enabled());
    EXPECT_FALSE(colliderOf("01_02_salon_E02")->enabled());
    EXPECT_TRUE(enigma("01_02_salon_E04")->trigger);
    EXPECT_TRUE(enigma("01_02_salon_E04")->firstActivation);
    EXPECT_FALSE(enigma("01_02_salon_E05")->trigger) << "solving at creation still needs the prerequisites";
    // E01 came back from the save without an event and E05 was refused, which leaves the fresh
    // solve of E04.
    EXPECT_EQ(heard, (std::vector<std::string>{"01_02_salon_E04"}));

    // Solving a room's enigma in this visit does not unblock its action.
    build(R"({"objects": [{"name": "late", "components": [
        {"type": "ActionComponent", "actionBlocked": true}, {"type": "EnigmaComponent"}]}]})");
    enigma("late")->activTrigg();
    EXPECT_TRUE(component<ActionComponent>("late")->actionBlocked);
}

TEST_F(EnigmaTest, EachFrameTheColliderFollowsThePrerequisitesAndTheSolve) {
    build(R"({"objects": [
        {"name": "gate", "components": [{"type": "BoxCollider2D"},
            {"type": "EnigmaComponent", "disableEnigmaBeforePrereq": true, "disableEnigmaIfCompleted": true,
             "nomsTriggerPrereq": ["key"]}]}]})");
    auto* box = colliderOf("gate");
    t.frames(2);
    EXPECT_FALSE(box->enabled());
    save().UpdateEnigma("key");
    t.frames(1);
    EXPECT_TRUE(box->enabled());
    box->setEnabled(false);  // something else switches it off
    t.frames(1);
    EXPECT_TRUE(box->enabled()) << "back on while the prerequisites hold and it is unsolved";
    enigma("gate")->activTrigg();
    // Two rules now pull in opposite directions: the prerequisites are met, which asks for the
    // collider on, and the enigma is solved, which asks for it off. Switching it on by hand makes
    // sure that the frame's update is what turns it off.
    box->setEnabled(true);
    t.frames(1);
    EXPECT_FALSE(box->enabled()) << "once solved the last rule wins";
}

TEST_F(EnigmaTest, EnigmasSolveThemselvesByPossessionOrAsSoonAsTheirPrerequisitesAreSaved) {
    addGhost();
    build(R"({"objects": [
        {"name": "byCarry", "components": [{"type": "EnigmaComponent", "objToPossessToTriggEnigma": "lantern"}]},
        {"name": "byTry", "components": [{"type": "EnigmaComponent", "tryToTriggEnigma": true,
                                          "nomsTriggerPrereq": ["p1", "p2"]}]},
        {"name": "byTryAndCarry", "components": [{"type": "EnigmaComponent", "tryToTriggEnigma": true,
                                                  "objToPossessToTriggEnigma": "key", "nomsTriggerPrereq": ["p1"]}]}]})");
    t.frames(2);
    // This name begins with "lantern", so a comparison of the beginning alone would solve byCarry
    // by mistake.
    carry("lantern_old");
    // p1 is all that byTryAndCarry requires but only half of byTry's list, so the same frames
    // check a missing object and a missing id.
    save().UpdateEnigma("p1");
    t.frames(2);
    EXPECT_FALSE(enigma("byCarry")->trigger) << "the name must match exactly";
    EXPECT_FALSE(enigma("byTry")->trigger);
    EXPECT_FALSE(enigma("byTryAndCarry")->trigger) << "trying with a name still needs the object";

    save().UpdateEnigma("p2");
    t.frames(1);
    EXPECT_TRUE(enigma("byTry")->trigger) << "the first frame after the last prerequisite";
    carry("lantern");
    t.frames(1);
    EXPECT_TRUE(enigma("byCarry")->trigger);
    // p1 has been saved for several frames by now, so the object was the only condition left.
    carry("key");
    t.frames(1);
    EXPECT_TRUE(enigma("byTryAndCarry")->trigger);
}

// The door of a room and what may touch its trigger area: a possessable
// object's glow (its child on layer 23) and the ghost's sprite.
struct EnigmaContactTest : EnigmaTest {
    void SetUp() override {
        EnigmaTest::SetUp();
        // The door's area is 1 x 3 around (5, 0), from 4.5 to 5.5 across and from -1.5 to 1.5 in
        // height, while the others wait at x = -5 or -8, well clear of it. Both glows have the
        // same name, so the enigma has to match the parent's name and not that of the touching
        // child.
        build(R"({"objects": [
            {"name": "door", "position": [5, 0, 0], "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [1, 3]},
                {"type": "EnigmaComponent", "objToCollideToTriggEnigma": "lantern", "nomsTriggerPrereq": ["lit"]}]},
            {"name": "lantern", "position": [-5, 0, 0], "components": [{"type": "Rigidbody2D", "bodyType": 1}],
             "children": [{"name": "Glow", "layer": 23, "components": [{"type": "CircleCollider2D", "isTrigger": true}]}]},
            {"name": "candle", "position": [-5, 3, 0], "components": [{"type": "Rigidbody2D", "bodyType": 1}],
             "children": [{"name": "Glow", "layer": 23, "components": [{"type": "CircleCollider2D", "isTrigger": true}]}]},
            {"name": "ghostie", "tag": "Player", "position": [-8, 0, 0], "components": [{"type": "Rigidbody2D", "bodyType": 1}],
             "children": [{"name": "normal", "tag": "PlayerSprite", "components": [{"type": "CircleCollider2D"}]}]}]})");
        t.frames(2);
    }
    void moveOnto(const std::string& object) {
        // The object jumps straight into the area, and the frames give the physics time to report
        // the contact.
        t.find(object)->transform()->setPosition({5, 0, 0});
        t.frames(2);
    }
    void moveAway(const std::string& object) {
        // This place is clear of the door and of the other objects' starting places, so the next
        // moveOnto begins a new contact and does not continue an old one.
        t.find(object)->transform()->setPosition({-5, 6, 0});
        t.frames(2);
    }
};

TEST_F(EnigmaContactTest, OnlyTheNamedObjectsGlowSolvesAndOnlyOnceThePrerequisitesAreMet) {
    auto* door = enigma("door");
    moveOnto("lantern");
    EXPECT_FALSE(door->trigger) << "prerequisites missing";
    moveAway("lantern");
    // From here on the prerequisites hold, so each refusal below has a single reason: the wrong
    // name, the wrong layer, or the ghost not being asked for.
    save().UpdateEnigma("lit");
    moveOnto("candle");
    EXPECT_FALSE(door->trigger) << "another object's glow";
    // A carried object's glow is on layer 18.
    t.find("lantern/Glow")->setLayer(18);
    moveOnto("lantern");
    EXPECT_FALSE(door->trigger) << "off the glow layer of a free object";
    moveAway("lantern");
    // Changed while the lantern is away, so the right layer is in place before the contact begins.
    t.find("lantern/Glow")->setLayer(EnigmaComponent::kGlowLayer);
    moveOnto("ghostie");
    EXPECT_FALSE(door->trigger) << "the ghost counts only when asked to";
    moveOnto("lantern");
    EXPECT_TRUE(door->trigger);
    EXPECT_EQ(heard, (std::vector<std::string>{"lit", "door"}));
}

TEST_F(EnigmaContactTest, TheGhostsSpriteSolvesWhenAskedTo) {
    save().UpdateEnigma("lit");
    // The enigma still names the lantern and the ghost's sprite does not match that, so this flag
    // opens a second way to solve it beside the named object.
    enigma("door")->triggEnigmaWhenPlayerCollide = true;
    moveOnto("ghostie");
    EXPECT_TRUE(enigma("door")->trigger);
}

TEST_F(EnigmaTest, TheObjectLockPausesAnEnigmaTaggedEnigma) {
    build(R"({"objects": [{"name": "waiting", "tag": "Enigma", "components": [{"type": "BoxCollider2D"},
        {"type": "EnigmaComponent", "tryToTriggEnigma": true, "nomsTriggerPrereq": ["p"]}]}]})");
    t.frames(1);
    // 0 takes the lock and 1 gives it back, both times under the name "box".
    ASSERT_TRUE(Utils::enableDisableObject(0, "box"));
    save().UpdateEnigma("p");
    // The prerequisite is saved, so without the lock the first of these frames would already solve
    // the enigma.
    t.frames(3);
    EXPECT_FALSE(enigma("waiting")->trigger);
    ASSERT_TRUE(Utils::enableDisableObject(1, "box"));
    // What was saved during the pause is not lost: the enigma looks at the saved list again in the
    // first frame after the release.
    t.frames(1);
    EXPECT_TRUE(enigma("waiting")->trigger);
}

}  // namespace
