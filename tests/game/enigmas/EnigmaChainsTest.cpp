// Enigmas that follow others: the fuse mirrored while the generator runs,
// lists solved on a first solving, with prerequisites met later, the enigma
// solved by possessing (a forced drop, then the solve), and the torches put
// out by a zone.
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/scene/Registry.h"
#include "game/enigmas/EnigmaChains.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/EnigmaReactors.h"
#include "game/enigmas/EnigmaWatch.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/enigmas/ReactorTestSupport.h"

namespace {

// A possessable object whose drop is only written down; the test ends it.
struct DropRecordingPosessible : PosessibleComponent {
    int drops = 0;
    // Start and update are emptied so that the base class does nothing by itself: the object's
    // state changes only through the test and the component under test.
    void start() override {}
    void update() override {}
    // Counts the request without letting go of the object, so the drop stays unfinished until the
    // test calls carry(nullptr).
    void RemovePossessor(bool) override { ++drops; }
};

}  // namespace

// Registers the type under the name that the scenes below write in their JSON, along with the name
// of its base. This stands outside the unnamed namespace, which is why that one is closed and
// opened again around it.
VELMOR_COMPONENT(DropRecordingPosessible, "DropRecordingPosessible", "PosessibleComponent") {}

namespace {

constexpr const char* kGenerator = "00_01_depart_E20";
constexpr const char* kFuse = "00_01_depart_E21";
constexpr const char* kDriven = "00_01_depart_E22";
constexpr const char* kLever = "00_01_depart_E30";

struct ChainsTest : reactortest::ReactorWorld {
    void SetUp() override {
        ReactorWorld::SetUp();
        startGame();
        // The subscription is tied to ear and not to an object of the room, so it outlasts the
        // room changes that some tests make.
        game().OnEnigmaUpdated.add([this](const std::string& id) { heard.push_back(id); }, ear);
    }
    bool saved(const std::string& id) { return Velmor::isSolved(game(), id); }
    // The text in more lands inside the components array, so it must begin with a comma. The
    // collider is there for disableEnigmaIfCompleted to switch off.
    static std::string enigmaObject(const std::string& id, const std::string& more = {}) {
        return R"({"name": ")" + id + R"(", "components": [{"type": "BoxCollider2D", "isTrigger": true},
                   {"type": "EnigmaComponent", "disableEnigmaIfCompleted": true})" + more + "]}";
    }
    int heardOf(const std::string& id) const { return int(std::count(heard.begin(), heard.end(), id)); }

    // This initialiser runs while the fixture is constructed, after the base has built the world
    // and before SetUp subscribes, so ear is ready when it is needed.
    eng::GameObject* ear = [this] {
        auto* e = t.world.createObject("ear");
        eng::dontDestroyOnLoad(e);
        return e;
    }();
    std::vector<std::string> heard;
};

// --- the fuse

TEST_F(ChainsTest, WithTheGeneratorOnTheDrivenEnigmaFollowsTheFuseBothWays) {
    // Saved before the room is entered, because the component goes by the generator's state on
    // entry, as the next test shows.
    solve(kGenerator);
    enter(enigmaObject(kFuse) + ", " +
          enigmaObject(kDriven, std::string(R"(, {"type": "ActiveEnigmaFuse", "enigmaGenerator": ")") + kGenerator +
                                    R"(", "triggerFuse": ")" + kFuse + "\"}"));
    ASSERT_EQ(loadErrors, 0);
    t.frames(2);
    auto* driven = get<EnigmaComponent>(kDriven);
    EXPECT_FALSE(driven->trigger);

    get<EnigmaComponent>(kFuse)->activTrigg();
    t.frames(1);
    EXPECT_TRUE(driven->trigger);
    EXPECT_TRUE(saved(kDriven));
    EXPECT_FALSE(get<eng::Collider2D>(kDriven)->enabled());

    // The fuse pulled out again.
    auto* fuse = get<EnigmaComponent>(kFuse);
    // Solving set the flag on the object and the id in the save, so undoing it by hand takes back
    // both.
    fuse->trigger = false;
    game().DeleteEnigma(kFuse);
    t.frames(1);
    EXPECT_FALSE(driven->trigger);
    // This flag must go as well, or a component waiting for a first solving could still act on an
    // enigma that is no longer solved.
    EXPECT_FALSE(driven->firstActivation);
    EXPECT_FALSE(saved(kDriven));
    EXPECT_TRUE(get<eng::Collider2D>(kDriven)->enabled()) << "its collider is back on";
}

TEST_F(ChainsTest, AGeneratorStartedDuringTheVisitCountsFromTheNextOne) {
    const std::string room = enigmaObject(kFuse) + ", " +
                             enigmaObject(kDriven, std::string(R"(, {"type": "ActiveEnigmaFuse", "enigmaGenerator": ")") +
                                                       kGenerator + R"(", "triggerFuse": ")" + kFuse + "\"}");
    enter(room);
    t.frames(2);
    // The room is already running, so this solve comes too late for the visit: the fuse solved
    // next is not mirrored, even after three frames.
    solve(kGenerator);
    get<EnigmaComponent>(kFuse)->activTrigg();
    t.frames(3);
    EXPECT_FALSE(get<EnigmaComponent>(kDriven)->trigger);
    EXPECT_FALSE(saved(kDriven));

    // The same scene is loaded again with both ids in the save. The fuse is now restored and not
    // freshly solved, so the driven enigma has to follow the fuse's state and not the moment of
    // its solving.
    enter(room);
    t.frames(2);
    EXPECT_TRUE(get<EnigmaComponent>(kDriven)->trigger) << "the fuse came back solved; the generator runs now";
    EXPECT_TRUE(saved(kDriven));
}

// --- lists solved on a first solving

TEST_F(ChainsTest, AFirstSolvingSolvesTheListAndPrerequisitesMetLaterFollow) {
    // The prerequisites pair with the enigmas by position: E04 waits for E02, which the lever's
    // list solves, and E05 waits for E09, which nothing in this room solves.
    enter(enigmaObject(kLever, R"(, {"type": "activeEnigmasFirstTriggerComponent", "enigmas": ["02_14_generateur_E02", "02_14_generateur_E03"]})") +
          R"(, {"name": "gated", "components": [{"type": "EnigmaComponent"},
               {"type": "activeEnigmasFirstTriggerWithPrerecComponent", "enigmas": ["02_14_generateur_E04", "02_14_generateur_E05"],
                "enigmasPrerec": ["02_14_generateur_E02", "02_14_generateur_E09"]}]})");
    ASSERT_EQ(loadErrors, 0);
    t.frames(3);
    EXPECT_FALSE(saved("02_14_generateur_E02")) << "nothing before the first solving";

    get<EnigmaComponent>(kLever)->activTrigg();
    get<EnigmaComponent>("gated")->activTrigg();
    // Two frames, so the result does not depend on which of the two components updates first.
    t.frames(2);
    EXPECT_TRUE(saved("02_14_generateur_E02"));
    EXPECT_TRUE(saved("02_14_generateur_E03"));
    EXPECT_TRUE(saved("02_14_generateur_E04")) << "its prerequisite came with the first list";
    EXPECT_FALSE(saved("02_14_generateur_E05")) << "its prerequisite is not solved";
    EXPECT_EQ(heardOf("02_14_generateur_E02"), 1) << "recorded once, however many frames";

    solve("02_14_generateur_E09");
    t.frames(1);
    EXPECT_TRUE(saved("02_14_generateur_E05")) << "solved on the frame its prerequisite is";

    // A room entered with the enigma solved: no first solving, nothing recorded.
    enter(enigmaObject(kLever, R"(, {"type": "activeEnigmasFirstTriggerComponent", "enigmas": ["02_14_generateur_E03"]})"));
    // E03 is still saved from the first half of the test. Taking it out after entry makes a list
    // that ran again visible, since it would put the id back.
    game().DeleteEnigma("02_14_generateur_E03");
    t.frames(3);
    EXPECT_TRUE(get<EnigmaComponent>(kLever)->trigger);
    EXPECT_FALSE(saved("02_14_generateur_E03"));
}

TEST_F(ChainsTest, WithoutAGameTheListsSayItOnceAndDoNothing) {
    auto* helper = t.find("LevelHelper");
    eng::destroy(helper);
    // A destroyed object stays until the frame is run, so the game is gone only after this.
    t.frames(1);
    ASSERT_EQ(GameSingleton::Instance(), nullptr);
    enter(R"({"name": "lever", "components": [{"type": "EnigmaComponent"},
               {"type": "activeEnigmasFirstTriggerComponent", "enigmas": ["02_14_generateur_E02"]}]},
             {"name": "lever2", "components": [{"type": "EnigmaComponent"},
               {"type": "activeEnigmasFirstTriggerWithPrerecComponent", "enigmas": ["02_14_generateur_E02"], "enigmasPrerec": []}]})");
    t.frames(1);
    // Set by hand, because activTrigg solves nothing without a game.
    get<EnigmaComponent>("lever")->firstActivation = true;
    get<EnigmaComponent>("lever2")->firstActivation = true;
    t.frames(10);
    int said = 0;
    // Each match adds 1. Ten frames with two components must give 2; logging every frame would
    // give about 20.
    for (const auto& l : t.log.lines) said += l.text.find("no running game on \"LevelHelper\"") != std::string::npos;
    EXPECT_EQ(said, 2) << "once each, not every frame";
    EXPECT_TRUE(t.log.contains("enigmasPrerec has 0 entries for 1 enigmas"));
}

// --- solved by possessing

TEST_F(ChainsTest, PossessingDropsTheObjectOnceCarriedThenSolvesOnce) {
    reactortest::CarryingPossessor* p = nullptr;
    enter(enigmaObject(kLever) + R"(, {"name": "crank", "components": [{"type": "DropRecordingPosessible"}]},
             {"name": "watcher", "components": [{"type": "ActiveEnigmaWithPossessorComponent", "enigmaName": ")" +
              kLever + R"(", "objectToPossess": "crank"}]})",
          [&] { p = t.find("ghostie")->addComponent<reactortest::CarryingPossessor>(); });
    ASSERT_EQ(loadErrors, 0);
    t.frames(2);
    auto* crank = get<DropRecordingPosessible>("crank");

    // Taken up: no drop while the possession animation runs.
    p->carry(crank);
    // The possession animation holds the request back. Clearing this flag below, with the object
    // still carried, is what lets it through.
    crank->animPossess = true;
    t.frames(3);
    EXPECT_EQ(crank->drops, 0);
    crank->animPossess = false;
    // The drop is still unfinished during these three frames, so a component that asked every
    // frame would reach 3.
    t.frames(3);
    EXPECT_EQ(crank->drops, 1) << "asked once";
    EXPECT_FALSE(get<EnigmaComponent>(kLever)->trigger) << "not before the drop has ended";

    // Ends the drop that RemovePossessor only counted; the watcher solves the enigma once the
    // object is no longer carried.
    p->carry(nullptr);
    t.frames(1);
    EXPECT_TRUE(get<EnigmaComponent>(kLever)->trigger);
    EXPECT_EQ(heardOf(kLever), 1);

    // Possessed again later: dropped again, nothing new solved.
    p->carry(crank);
    t.frames(2);
    p->carry(nullptr);
    t.frames(2);
    EXPECT_EQ(crank->drops, 2);
    EXPECT_EQ(heardOf(kLever), 1);
}

// No possessor is added here and the crank is not carried: with dontUnpossess its presence in the
// room is enough, and no drop is asked for.
TEST_F(ChainsTest, WithDontUnpossessTheEnigmaSolvesWhileTheObjectExists) {
    enter(enigmaObject(kLever) + R"(, {"name": "crank", "components": [{"type": "DropRecordingPosessible"}]},
             {"name": "watcher", "components": [{"type": "ActiveEnigmaWithPossessorComponent", "enigmaName": ")" +
              kLever + R"(", "objectToPossess": "crank", "dontUnpossess": true}]})");
    t.frames(2);
    EXPECT_TRUE(get<EnigmaComponent>(kLever)->trigger);
    EXPECT_EQ(get<DropRecordingPosessible>("crank")->drops, 0);
}

// --- the torches

TEST_F(ChainsTest, OnlyATorchColliderPuttingItsFireOutInTheZone) {
    // Saved beforehand so that the flame is burning on entry; a flame that was out from the start
    // would make the later checks pass for nothing.
    solve("02_08_tour_torches");
    // TorchCollider and Handle carry the same components and share a parent, so their names alone
    // decide which one puts the fire out.
    enter(R"({"name": "torch", "components": [{"type": "activeObjectComponent", "objectsToActivate": ["torch/flame"],
                "enigmaName": "02_08_tour_torches"}],
              "children": [{"name": "flame"},
                           {"name": "TorchCollider", "components": [{"type": "CircleCollider2D", "isTrigger": true}]},
                           {"name": "Handle", "components": [{"type": "CircleCollider2D", "isTrigger": true}]}]},
             {"name": "draught", "components": [{"type": "BoxCollider2D", "isTrigger": true}, {"type": "DisableTorchsFire"}]})");
    ASSERT_EQ(loadErrors, 0);
    t.frames(2);
    // Kept as a pointer, so the checks reach the flame after it is switched off without a new
    // lookup by path.
    eng::GameObject* flame = t.find("torch/flame");
    ASSERT_NE(flame, nullptr);
    ASSERT_TRUE(flame->activeSelf());
    auto* zone = get<DisableTorchsFire>("draught");

    // The contact is handed over directly, so no body has to be moved into the zone.
    zone->onTriggerEnter2D(t.find("torch/Handle")->getComponent<eng::Collider2D>());
    t.frames(1);
    EXPECT_TRUE(flame->activeSelf());
    EXPECT_TRUE(saved("02_08_tour_torches"));

    zone->onTriggerEnter2D(t.find("torch/TorchCollider")->getComponent<eng::Collider2D>());
    EXPECT_FALSE(flame->activeSelf());
    EXPECT_FALSE(saved("02_08_tour_torches"));
    // These frames let the torch's own component run. If the id had stayed in the save, it could
    // light the flame again.
    t.frames(3);
    EXPECT_FALSE(flame->activeSelf()) << "the torch's own reactor now finds it out";
}

}  // namespace
