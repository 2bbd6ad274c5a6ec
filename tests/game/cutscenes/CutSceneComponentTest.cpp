// The cut-scene engine: the step loop against the animator's layer-0 state,
// the lines in bubbles (any open bubble holds them), the bools set once the
// lines are read, the played test, the pause, the bands and the flag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "game/cutscenes/CutSceneComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "tests/game/core/LevelTestSupport.h"

namespace {

using Lines = std::optional<std::vector<std::string>>;
const std::optional<std::string> kNone;

// A bubble maker that records the keys asked for and opens a bare object
// tagged "MessageBox" for each, which the test closes.
struct RecordingBox : MessageBoxComponent {
    std::vector<std::string> keys;
    std::vector<bool> cutsceneFlags;
    eng::Ref<eng::GameObject> bubble;
    void start() override {}
    void update() override {}
    void Display(const std::string&, const std::string& id, std::optional<eng::Vec3>, const std::string&, int,
                 bool cutscene) override {
        keys.push_back(id);
        cutsceneFlags.push_back(cutscene);
        eng::GameObject* b = gameObject()->world()->createObject("bubble");
        b->setTag("MessageBox");
        bubble = b;
    }
};

// A scene that runs the step loop every frame and counts its ends.
struct TableScene : Velmor::CutSceneComponent {
    int ends = 0;
    void update() override {
        if (stepLoop()) ++ends;
    }
};

// s1 -> s2 on "next", s2 -> s3 on "ok"; s3 stays.
constexpr const char* kController = R"({
  "parameters": [{"name": "next", "type": "bool"}, {"name": "ok", "type": "bool"}, {"name": "stay", "type": "bool"}],
  "layers": [{"name": "Base", "defaultState": "s1", "states": [
    {"name": "s1", "clip": {"length": 1}, "transitions": [{"to": "s2", "conditions": [{"param": "next", "op": "true"}]}]},
    {"name": "s2", "clip": {"length": 1}, "transitions": [{"to": "s3", "conditions": [{"param": "ok", "op": "true"}]}]},
    {"name": "s3", "clip": {"length": 1}}]}]})";

struct CutSceneEngine : leveltest::LevelWorld {
    void SetUp() override {
        LevelWorld::SetUp();
        gs = startGame(true);
        std::string err;
        controller = eng::AnimatorController::fromText(kController, "test.controller", err);
        ASSERT_TRUE(controller) << err;
        eng::GameObject* go = t.world.createObject("intro_scene");
        box = go->addComponent<RecordingBox>();
        scene = go->addComponent<TableScene>();
        scene->messBox = box;
        scene->manager = gs->GameDataManager();
        actor = t.world.createObject("actor");
        anim = actor->addComponent<eng::Animator>();
        anim->setController(controller);
        scene->anim = anim;
    }
    void closeBubble() {
        ASSERT_TRUE(box->bubble);
        eng::destroy(box->bubble.get());
    }

    GameSingleton* gs = nullptr;
    eng::AnimationSystem animation{t.world};
    std::shared_ptr<eng::AnimatorController> controller;
    RecordingBox* box = nullptr;
    TableScene* scene = nullptr;
    eng::GameObject* actor = nullptr;
    eng::Animator* anim = nullptr;
};

TEST_F(CutSceneEngine, RowsWithoutLinesPassOnEndOrWaitForTheirStateToChange) {
    // An END row is passed on the first frame its state is on.
    scene->states = {{"s1", "END", std::nullopt}, {"s2", kNone, std::nullopt}};
    t.frames(1);
    EXPECT_EQ(scene->indiceEtatCour, 1);
    // The animator is still in s1: the next row's state is not on, so it is passed over.
    t.frames(1);
    EXPECT_EQ(scene->indiceEtatCour, 2);
    t.frames(1);
    EXPECT_EQ(scene->ends, 1);

    // A row with neither bool nor lines holds while its state is on.
    scene->states = {{"s1", kNone, std::nullopt}, {"s2", kNone, std::nullopt}};
    scene->indiceEtatCour = 0;
    t.frames(5);
    EXPECT_EQ(scene->indiceEtatCour, 0);
    anim->setBool("next", true);
    t.frames(1);  // the animator enters s2 at the end of this frame
    EXPECT_EQ(scene->indiceEtatCour, 0);
    t.frames(1);
    EXPECT_EQ(scene->indiceEtatCour, 1) << "the frame after the state changed";
    t.frames(3);
    EXPECT_EQ(scene->indiceEtatCour, 1) << "s2 holds in its turn";

    // A bool row without lines sets its bool on every frame its state is on.
    scene->states = {{"s2", "stay", std::nullopt}};
    scene->indiceEtatCour = 0;
    t.frames(1);
    EXPECT_TRUE(anim->getBool("stay"));
    anim->setBool("stay", false);
    t.frames(1);
    EXPECT_TRUE(anim->getBool("stay"));
}

TEST_F(CutSceneEngine, LinesFollowOneAnotherAndTheBoolIsSetOnceAfterTheLast) {
    scene->states = {{"s1", "stay", Lines{{"line1", "line2"}}}};
    t.frames(1);
    ASSERT_EQ(box->keys, (std::vector<std::string>{"line1"}));
    EXPECT_TRUE(box->cutsceneFlags[0]) << "a cut-scene bubble takes no control lock";
    t.frames(5);
    EXPECT_EQ(box->keys.size(), 1u) << "waiting for the reader";
    closeBubble();
    t.frames(1);  // the bubble goes at the end of this frame
    t.frames(1);  // seen closed
    EXPECT_EQ(box->keys.size(), 1u);
    EXPECT_FALSE(scene->boxOn);
    t.frames(1);
    ASSERT_EQ(box->keys, (std::vector<std::string>{"line1", "line2"}));
    closeBubble();
    t.frames(2);
    EXPECT_TRUE(anim->getBool("stay")) << "set once the last line was closed";
    anim->setBool("stay", false);
    t.frames(5);
    EXPECT_FALSE(anim->getBool("stay")) << "set only once";
    EXPECT_EQ(box->keys.size(), 2u);
    EXPECT_EQ(scene->indiceEtatCour, 0) << "the row lasts as long as its state";
}

TEST_F(CutSceneEngine, AnyOpenBubbleHoldsTheNextLine) {
    scene->states = {{"s1", "END", Lines{{"line1"}}}};
    eng::GameObject* foreign = t.world.createObject("someone else's bubble");
    foreign->setTag("MessageBox");
    t.frames(5);
    EXPECT_TRUE(box->keys.empty());
    eng::destroy(foreign);
    t.frames(2);
    EXPECT_EQ(box->keys, (std::vector<std::string>{"line1"}));
    closeBubble();
    t.frames(2);
    EXPECT_EQ(scene->indiceEtatCour, 1) << "END moves on after the last line";
}

TEST_F(CutSceneEngine, ATutoLineCountsAsReadOnceNoBoxIsOpen) {
    scene->states = {{"s1", "END", Lines{{"TUTO"}}}};
    t.frames(1);
    EXPECT_TRUE(scene->boxOn);
    EXPECT_TRUE(box->keys.empty()) << "TUTO is no bubble line";
    t.frames(1);
    EXPECT_EQ(scene->indiceEtatCour, 1);
}

TEST_F(CutSceneEngine, ThePlayedTestMatchesASavedNameContainingTheObjectsName) {
    struct Case {
        const char* saved;
        bool played;
    } cases[] = {{"intro_scene", true}, {"intro_scene_2", true}, {"the_intro_scene", true},
                 {"intro_scen", false}, {"Intro_scene", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        GameDataManager gdm(GameDataManager::kSaveFileName, true);
        gdm.LoadGame();
        gdm.UpdateCutScene(c.saved);
        scene->manager = &gdm;
        scene->isTrigger = false;
        EXPECT_EQ(scene->playedTest(), c.played);
        EXPECT_EQ(scene->isTrigger, c.played);
        scene->manager = nullptr;
    }
}

TEST_F(CutSceneEngine, ThePauseMenuFreezesTheAnimator) {
    gs->isMenuOn = true;
    scene->CheckUiIsOn();
    EXPECT_EQ(anim->speed, 0);
    anim->setBool("next", true);
    t.frames(3);
    EXPECT_EQ(anim->currentStateName(), "s1") << "no transition while frozen";
    gs->isMenuOn = false;
    scene->CheckUiIsOn();
    EXPECT_EQ(anim->speed, 1);
    t.frames(1);
    EXPECT_EQ(anim->currentStateName(), "s2");
}

TEST_F(CutSceneEngine, BandsAndTheFlag) {
    std::string err;
    auto bands = eng::AnimatorController::fromText(
        R"({"parameters": [{"name": "goIn", "type": "bool"}],
            "layers": [{"name": "Base", "defaultState": "out", "states": [{"name": "out", "clip": {"length": 1}}]}]})",
        "bands.controller", err);
    ASSERT_TRUE(bands) << err;
    eng::Animator* down = t.world.createObject("blackDown")->addComponent<eng::Animator>();
    eng::Animator* up = t.world.createObject("blackUp")->addComponent<eng::Animator>();
    down->setController(bands);
    up->setController(bands);
    scene->startBlackBar();
    EXPECT_TRUE(CutSceneComponent::InCutscene());
    EXPECT_TRUE(down->getBool("goIn"));
    EXPECT_TRUE(up->getBool("goIn"));

    // Nothing to solve, nothing to unlock: the end only clears the flag.
    const size_t enigmas = gs->GameDataManager()->Enigmas().size();
    t.log.clear();
    scene->stopBlackBar();
    EXPECT_FALSE(CutSceneComponent::InCutscene());
    EXPECT_FALSE(down->getBool("goIn"));
    EXPECT_EQ(gs->GameDataManager()->Enigmas().size(), enigmas);
    EXPECT_TRUE(t.log.lines.empty());

    // With a journal enigma the end solves it.
    eng::GameObject* e = t.world.createObject("journal_step");
    scene->journalEnigma = e->addComponent<EnigmaComponent>();
    t.frames(1);
    scene->startBlackBar();
    scene->finalizeCutscene();
    EXPECT_TRUE(scene->journalEnigma->trigger);
    EXPECT_FALSE(CutSceneComponent::InCutscene());
}

TEST_F(CutSceneEngine, LocksAreTakenAndGivenBackUnderTheScenesKey) {
    scene->enableDisable(0);
    const std::string key = scene->sceneKey();
    EXPECT_EQ(key, std::to_string(scene->gameObject()->instanceId()));
    EXPECT_NE(std::find(Utils::callersObject.begin(), Utils::callersObject.end(), key), Utils::callersObject.end());
    EXPECT_NE(std::find(Utils::callersPortal.begin(), Utils::callersPortal.end(), key), Utils::callersPortal.end());
    scene->enableDisable(1);
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
}

}  // namespace
