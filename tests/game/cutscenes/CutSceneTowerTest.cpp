// The priest's scenes: what starts them (the enigma watched, a bubble open,
// the saved game, a scene already played), the character made from his
// template and removed or kept, the ghost stopped and given back, and the
// sacristy's form that waits for its locks and glides the camera first.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/SceneLoader.h"
#include "game/core/GameDataManager.h"
#include "game/cutscenes/CutSceneTower.h"
#include "game/cutscenes/CutsceneSacristieComponent.h"
#include "game/cutscenes/ReboundCameraTravelling.h"
#include "tests/game/cutscenes/DemonSceneSupport.h"

namespace {

using namespace demontest;
using Velmor::AnimatorTravellingComponent;
using Velmor::CutSceneEntreeMaison;
using Velmor::CutSceneGrenierComponent;
using Velmor::CutsceneSacristieComponent;
using Velmor::CutSceneSSTowerComponent;
using Velmor::CutSceneTower;
using Velmor::CutSceneTunnelComponent;

// Builds the character's template from JSON in place of a prefab file. It holds the travelling
// component but no animator, so an animator found on the priest later was added by the scene. A
// parse failure is reported with its error text.
std::shared_ptr<eng::PrefabAsset> priestTemplate() {
    auto a = std::make_shared<eng::PrefabAsset>();
    std::string err;
    EXPECT_TRUE(eng::parseSceneJson(
        R"({"name": "priest", "position": [3, -1, 0], "components": [{"type": "AnimatorTravellingComponent"}]})",
        "priest.prefab", a->root, err, true))
        << err;
    return a;
}

// The scenes under test differ in type, enigma name and first state, and priestScene fills in the
// rest. The other helpers count the characters alive, look up the record and check that everything
// taken was given back.
struct PriestScenes : DemonRoom {
    template <class T>
    T* priestScene(const std::string& name, const std::string& enigma, const char* firstState) {
        // No frame runs in this method, so a test can still set fields such as initPosition before
        // the scene starts.
        eng::GameObject* go = t.world.createObject(name);
        boxes.push_back(go->addComponent<RecordingBox>());
        T* s = go->addComponent<T>();
        s->animCutScene = controllerFor(CutSceneTower::PriestTable(firstState));
        s->enigmaPrereq = enigma;
        s->priestPrefab = priestTemplate();
        s->CameraFinAnimPos = {3, 1, -10};
        return s;
    }
    eng::GameObject* enigmaObject(const std::string& name) {
        eng::GameObject* e = t.world.createObject(name);
        // Scenes look for their enigma among the objects with this tag and match the prerequisite
        // against the object's name.
        e->setTag("Enigma");
        e->addComponent<EnigmaComponent>();
        return e;
    }
    int priests() const {
        int n = 0;
        // An object marked for destruction can still be found until it is really gone, so it is
        // left out of the count.
        for (auto* tc : t.world.findObjectsOfType<AnimatorTravellingComponent>())
            if (!tc->gameObject()->destroying()) ++n;
        return n;
    }
    bool played(const std::string& name) const {
        const auto& list = gs->GameDataManager()->CutScenes();
        return std::find(list.begin(), list.end(), name) != list.end();
    }
    // Stops at the frame limit as well, so the assertion after the call reports a scene that never
    // gets there.
    template <class Done>
    void until(Done done, int maxFrames = 400) {
        for (int i = 0; i < maxFrames && !done(); ++i) t.frames(1);
    }
    void expectEverythingGivenBack(PossessorComponent* p) {
        EXPECT_FALSE(CutSceneComponent::InCutscene());
        EXPECT_FALSE(bandsIn());
        EXPECT_TRUE(Utils::callersPlayer.empty());
        EXPECT_TRUE(Utils::callersScroll.empty());
        EXPECT_TRUE(Utils::callersObject.empty());
        EXPECT_TRUE(Utils::callersPortal.empty());
        // Checked apart from the locks, because this flag sits on the possessor and not in one of
        // the caller lists.
        EXPECT_FALSE(p->unpossessDisabled);
    }
};

TEST_F(PriestScenes, TheTowerSceneWaitsForTheBubbleThenPlaysTheCharacterAndRemovesHim) {
    CutSceneTower* s = priestScene<CutSceneTower>("tower_priest", "E01", "priestTower1");
    t.frames(3);
    EXPECT_FALSE(s->go) << "the enigma is not solved";

    eng::GameObject* bubble = t.world.createObject("a bubble");
    bubble->setTag("MessageBox");
    // The enigma is solved while the bubble is open, so the start must be put off and not lost: it
    // comes once the bubble is gone.
    startEnigma->activTrigg();
    t.frames(3);
    EXPECT_FALSE(s->go) << "an open bubble holds the start";
    EXPECT_EQ(priests(), 0);
    eng::destroy(bubble);
    t.frames(2);
    ASSERT_TRUE(s->go);
    eng::GameObject* priest = s->priest.get();
    ASSERT_NE(priest, nullptr);
    // The template says nothing of the camera's end; the value comes from the scene's
    // CameraFinAnimPos, handed to the priest as he is made.
    EXPECT_EQ(priest->getComponent<AnimatorTravellingComponent>()->cameraEndPosition, (eng::Vec3{3, 1, -10}));
    EXPECT_NE(priest->getComponent<eng::Animator>(), nullptr);
    // The ghost is stopped by switching Astar off and setting distArret to 0. This is only for the
    // start: once the first row is entered, Astar is on again.
    EXPECT_FALSE(ghostie->Astar);
    EXPECT_EQ(ghostie->distArret, 0);
    EXPECT_TRUE(CutSceneComponent::InCutscene());
    EXPECT_TRUE(bandsIn());
    EXPECT_FALSE(Utils::callersScroll.empty());
    EXPECT_FALSE(Utils::callersObject.empty());

    // The controller comes at the first running frame, with the control lock.
    until([&] { return s->indiceEtatCour >= 0; });
    // The row index is -1 until the first row is entered. The priest has had his animator since
    // the start, but its controller is checked only now.
    EXPECT_EQ(priest->getComponent<eng::Animator>()->controller, s->animCutScene);
    EXPECT_FALSE(Utils::callersPlayer.empty());
    EXPECT_TRUE(possessor->unpossessDisabled);
    EXPECT_TRUE(ghostie->Astar) << "the ghost has its path finding back";
    EXPECT_FALSE(ghostie->isTargetLocked);

    until([&] { return s->isTrigger; });
    ASSERT_TRUE(s->isTrigger);
    // The character is counted one frame after the end, which leaves time for his removal.
    t.frames(1);
    EXPECT_EQ(priests(), 0) << "the character goes at the end";
    EXPECT_TRUE(played("tower_priest"));
    EXPECT_TRUE(boxes[0]->spoken.empty()) << "no lines";
    expectEverythingGivenBack(possessor);
}

TEST_F(PriestScenes, TheLastEnigmaObjectWhoseNameHoldsThePrerequisiteIsTheOneWatched) {
    enigmaObject("tower_E05_first");
    eng::GameObject* last = enigmaObject("tower_E05_last");
    // Both names hold E05, so the name alone cannot decide and the object made later wins. Solving
    // the first must leave the scene waiting, and solving the last must start it.
    CutSceneTower* s = priestScene<CutSceneTower>("tower_priest", "E05", "priestTower1");
    t.frames(2);
    ASSERT_EQ(s->enigma.get(), last->getComponent<EnigmaComponent>());
    t.find("tower_E05_first")->getComponent<EnigmaComponent>()->activTrigg();
    t.frames(3);
    EXPECT_FALSE(s->go);
    last->getComponent<EnigmaComponent>()->activTrigg();
    t.frames(2);
    EXPECT_TRUE(s->go);
}

TEST_F(PriestScenes, WithoutItsEnigmaObjectTheTowerSceneAsksTheSavedGameAndTheSacristyNeverStarts) {
    // No object is named elsewhere_E09, so there is nothing to watch. The tower scene falls back
    // on the saved list and starts in the first case but not in the second. The sacristy has no
    // such fallback and stays idle even with the enigma saved.
    struct Case {
        const char* name;
        bool saved;
        bool sacristy;
        bool starts;
    } cases[] = {
        {"tower, solved in the save", true, false, true},
        {"tower, not solved", false, false, false},
        {"sacristy, solved in the save", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.saved) gs->GameDataManager()->UpdateEnigma("elsewhere_E09");
        CutSceneTower* s = c.sacristy ? priestScene<CutsceneSacristieComponent>("scene", "elsewhere_E09",
                                                                                "priestSacristie1")
                                      : priestScene<CutSceneTower>("scene", "elsewhere_E09", "priestTower1");
        t.frames(3);
        EXPECT_EQ(s->go, c.starts);
        eng::destroy(s->gameObject());
        // The priest is an object of his own and does not go with the scene, so a case that made
        // one has to remove him as well.
        if (eng::GameObject* p = s->priest.get()) eng::destroy(p);
        t.frames(1);
        // A scene destroyed while it runs has not reached the end that gives its locks back.
        // Callers, cut-scene state and the saved enigma are shared by the cases, so they are
        // cleared by hand; without the last step the second case would find its enigma solved.
        Utils::resetCaller();
        CutSceneComponent::Reset();
        gs->GameDataManager()->DeleteEnigma("elsewhere_E09");
    }
}

TEST_F(PriestScenes, ARecordedSceneSpawnsNothing) {
    gs->GameDataManager()->UpdateCutScene("tower_priest");
    CutSceneTower* s = priestScene<CutSceneTower>("tower_priest", "E01", "priestTower1");
    // The enigma is solved, so the record is the one thing that keeps the scene from starting.
    startEnigma->activTrigg();
    t.frames(5);
    EXPECT_TRUE(s->isTrigger);
    EXPECT_FALSE(s->go);
    EXPECT_EQ(priests(), 0);
    EXPECT_FALSE(CutSceneComponent::InCutscene());
}

TEST_F(PriestScenes, EachFormHasItsFirstState) {
    // The forms differ in type, so each is made through its own lambda and kept as a
    // CutSceneTower. The x goes only into the controller's table, so the names found in `states`
    // must come from the forms themselves.
    struct Case {
        const char* name;
        std::function<CutSceneTower*()> make;
        const char* first;
    } cases[] = {
        {"tower", [&] { return priestScene<CutSceneTower>("a", "E01", "x"); }, "priestTower1"},
        {"lower floor", [&] { return priestScene<CutSceneSSTowerComponent>("b", "E01", "x"); }, "priestSS1"},
        {"tunnel", [&] { return priestScene<CutSceneTunnelComponent>("c", "E01", "x"); }, "priestTunnel1"},
        {"entrance", [&] { return priestScene<CutSceneEntreeMaison>("d", "E01", "x"); }, "fatherMovement"},
        {"sacristy", [&] { return priestScene<CutsceneSacristieComponent>("e", "E01", "x"); }, "priestSacristie1"},
        {"attic", [&] { return priestScene<CutSceneGrenierComponent>("f", "E01", "x"); }, "spiritGrenier"},
    };
    std::vector<CutSceneTower*> made;
    for (const Case& c : cases) made.push_back(c.make());
    // The first frame fills in each scene's rows. Nothing solves E01, so none of the scenes plays
    // and the rows can be read undisturbed.
    t.frames(1);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(made[i]->states.size(), 2u);
        EXPECT_EQ(made[i]->states[0].NomEtat(), cases[i].first);
        EXPECT_FALSE(made[i]->states[0].TriggerName());
        EXPECT_FALSE(made[i]->states[0].Messages());
        EXPECT_EQ(made[i]->states[1].NomEtat(), "End");
        EXPECT_EQ(made[i]->states[1].TriggerName(), std::optional<std::string>("END"));
    }
}

TEST_F(PriestScenes, TheSacristySceneWaitsForItsLocksWithoutKeepingTheOneItWasGranted) {
    // Another holder froze the room's portals: the portal lock is refused.
    eng::GameObject* portal = t.world.createObject("door");
    portal->setTag("Portal");
    portal->addComponent<eng::BoxCollider2D>();
    // 0 freezes the portals under the caller's name and 1 frees them. While the panel holds them,
    // the scene's own request is refused.
    ASSERT_TRUE(Utils::enableDisablePortal(0, "code panel"));

    eng::GameObject* e = enigmaObject("sacristie_E02");
    // This name also holds the prerequisite and its object comes later, so the tower's rule would
    // pick it. The sacristry scene compares whole names and must keep to the first.
    enigmaObject("sacristie_E02_other");
    auto* s = priestScene<CutsceneSacristieComponent>("sacristy_priest", "sacristie_E02", "priestSacristie1");
    s->initPosition = {0.5f, 0, -10};
    t.frames(1);
    ASSERT_EQ(s->enigma.get(), e->getComponent<EnigmaComponent>()) << "the exact name";
    e->getComponent<EnigmaComponent>()->activTrigg();
    // Several frames, because the scene keeps trying: an object lock kept from a failed try would
    // still be listed afterwards and block others.
    t.frames(4);
    EXPECT_FALSE(s->go);
    EXPECT_EQ(priests(), 0);
    EXPECT_TRUE(Utils::callersObject.empty()) << "the object lock it was granted is given back";
    EXPECT_FALSE(CutSceneComponent::InCutscene());

    // Freed under the same name that froze them; one frame is then enough for the next try to get
    // both locks.
    ASSERT_TRUE(Utils::enableDisablePortal(1, "code panel"));
    t.frames(1);
    ASSERT_TRUE(s->go) << "the retry succeeds once the portals are free";
    EXPECT_EQ(priests(), 1);
    EXPECT_FALSE(Utils::callersObject.empty());
    EXPECT_FALSE(Utils::callersPortal.empty());

    // The camera glides to its start before the character acts.
    t.frames(5);
    EXPECT_FALSE(s->isInitPosition);
    // While the camera glides no row has been entered, so the index keeps its -1 and the priest
    // does not act yet.
    EXPECT_EQ(s->indiceEtatCour, -1);
    until([&] { return s->isInitPosition; });
    ASSERT_TRUE(s->isInitPosition);
    EXPECT_LT(dist(camPos(), s->initPosition), 0.05f);

    until([&] { return s->isTrigger; });
    ASSERT_TRUE(s->isTrigger);
    t.frames(1);
    // Unlike the tower scene, this one does not destroy its character at the end.
    EXPECT_EQ(priests(), 1) << "the priest stays in the sacristy";
    EXPECT_TRUE(played("sacristy_priest"));
    expectEverythingGivenBack(possessor);
}

TEST_F(PriestScenes, TheAtticSpiritWatchesANameThatHoldsThePrerequisiteAndStays) {
    // E03 stands in the middle of this name, so the whole-name comparison of the sacristy would
    // never find it.
    eng::GameObject* e = enigmaObject("03_06_grenier_E03_ouija");
    auto* s = priestScene<CutSceneGrenierComponent>("attic_spirit", "E03", "spiritGrenier");
    // The start position is where the camera already stands, so there is no glide to wait for.
    s->initPosition = camPos();
    t.frames(1);
    e->getComponent<EnigmaComponent>()->activTrigg();
    until([&] { return s->isTrigger; });
    ASSERT_TRUE(s->isTrigger);
    t.frames(1);
    EXPECT_EQ(priests(), 1);
    EXPECT_TRUE(played("attic_spirit"));
}

}  // namespace
