// The attic's cat scene on the engine's animator: its start once the
// enigma is solved with nothing open, the locks and bands it holds, its end
// at the last state, the hand-over to the last part and the cat's end pose,
// later visits; the events that solve enigmas; and the skeleton that plays
// when its enigma is solved, sound first.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "engine/skeletal/SkeletonSystem.h"
#include "game/core/GameDataManager.h"
#include "game/cutscenes/RigAnimatorCatAtticController.h"
#include "game/cutscenes/RigController.h"
#include "tests/game/cutscenes/DemonSceneSupport.h"

namespace {

using namespace demontest;
using Velmor::RigAnimatorCatAtticController;
using Velmor::RigAnimatorCatFirstPartComponent;
using Velmor::RigAnimatorCatLastPartComponent;
using Velmor::RigAnimatorFunctionController;
using Velmor::RigController;

// The animation names here are matched as plain strings elsewhere: build() starts "sit", the event
// in kScene asks for "jump", and endAnim is "sleep". Rename one and those must follow.
const char* kCat = R"({
  "bones": [{"name": "root"}],
  "slots": [{"name": "body", "bone": "root", "attachment": "sq", "attachments": {"sq": {"region": [0, 0, 10, 10]}}}],
  "animations": {"sit": {"length": 1}, "jump": {"length": 0.5}, "sleep": {"length": 2}}
})";

// "wait" until the bool "go", then "play" for a moment, then "end".
const char* kScene = R"({
  "parameters": [{"name": "go", "type": "bool"}],
  "layers": [{"name": "Base", "defaultState": "wait", "states": [
    {"name": "wait", "clip": {"length": 1, "loop": true},
     "transitions": [{"to": "play", "conditions": [{"param": "go", "op": "true"}]}]},
    {"name": "play", "clip": {"length": 0.4, "events": [{"t": 0.1, "method": "changeAnimation", "string": "jump"}]},
     "transitions": [{"to": "end", "exitTime": 1}]},
    {"name": "end", "clip": {"length": 1}}]}]
})";

// Builds on DemonRoom with the cat scene's two assets and the two enigmas around it: attic_E01
// lets the scene start, attic_E02 is the one its end solves. The enigmas are objects of their own,
// outside the scene object, so their state survives when a test destroys and rebuilds the scene.
struct CatRoom : DemonRoom {
    void SetUp() override {
        DemonRoom::SetUp();
        std::string err;
        catData = eng::SkeletonData::fromText(kCat, "cat.skeleton", err);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null asset.
        ASSERT_TRUE(catData) << err;
        sceneController = eng::AnimatorController::fromText(kScene, "cat.controller", err);
        ASSERT_TRUE(sceneController) << err;
        goEnigma = enigma("attic_E01");
        endEnigma = enigma("attic_E02");
    }
    EnigmaComponent* enigma(const std::string& name) {
        eng::GameObject* e = t.world.createObject(name);
        e->setTag("Enigma");
        return e->addComponent<EnigmaComponent>();
    }
    // The scene object: animator, box, the two parts, and the cat child
    // with its skeleton and rig controller.
    void build(bool isCutscene = true) {
        holder = t.world.createObject("catScene");
        box = holder->addComponent<RecordingBox>();
        animator = holder->addComponent<eng::Animator>();
        animator->setController(sceneController);
        eng::GameObject* c = t.world.createObject("cat");
        c->transform()->setParent(holder->transform(), false);
        catSkeleton = c->addComponent<eng::SkeletonAnimation>();
        catSkeleton->setSkeletonData(catData);
        catSkeleton->loop = true;
        catSkeleton->setAnimationName("sit");
        // Nothing here adds a MeshRenderer by name; it comes with the SkeletonAnimation, so it can
        // be fetched only after that was added.
        catMesh = c->getComponent<eng::MeshRenderer>();
        // This rig gets no enigma, unlike the one RigRoom::rig() makes. It is here to receive the
        // scene's changeAnimation event.
        c->addComponent<RigController>();
        first = holder->addComponent<RigAnimatorCatFirstPartComponent>();
        last = holder->addComponent<RigAnimatorCatLastPartComponent>();
        // The last part starts disabled, so the first one plays the scene. A test that wants the
        // last part alone destroys the first and enables this one.
        last->setEnabled(false);
        // A braced list in a range-for needs one element type, hence the cast of the derived last
        // part to its base. Both parts must carry the same names, since either may have to
        // recognise the scene as recorded or solve its end.
        for (RigAnimatorCatFirstPartComponent* p : {first, static_cast<RigAnimatorCatFirstPartComponent*>(last)}) {
            p->EnigmaNameGo = "attic_E01";
            p->boolGoName = "go";
            p->AnimatorLastState = "end";
            p->EnigmaToTriggerAtTheEnd = "attic_E02";
            p->messageEnd = "03_06_grenier_cat_end";
            p->cutsceneName = "attic_cat";
            p->isCutscene = isCutscene;
            p->endAnim = "sleep";
            p->endPosition = {2, -1, 0};
            p->flipAtEnd = true;
        }
        last->controller = sceneController;
    }
    bool played() const {
        const auto& p = gs->GameDataManager()->CutScenes();
        return std::find(p.begin(), p.end(), "attic_cat") != p.end();
    }
    // Declared in the derived fixture, so it is constructed after the world it takes and destroyed
    // before it.
    eng::SkeletonSystem skeletons{t.world};
    std::shared_ptr<eng::SkeletonData> catData;
    std::shared_ptr<eng::AnimatorController> sceneController;
    EnigmaComponent* goEnigma = nullptr;
    EnigmaComponent* endEnigma = nullptr;
    eng::GameObject* holder = nullptr;
    RecordingBox* box = nullptr;
    eng::Animator* animator = nullptr;
    eng::SkeletonAnimation* catSkeleton = nullptr;
    eng::MeshRenderer* catMesh = nullptr;
    // Plain pointers are not cleared when a part destroys itself, so tests that look at a part
    // after the scene copy it into an eng::Ref first. A second build() overwrites them all.
    RigAnimatorCatFirstPartComponent* first = nullptr;
    RigAnimatorCatLastPartComponent* last = nullptr;
};

// Follows a locked scene from start to finish: a bubble holds the start back, then the locks,
// bands and ghost are checked in mid-scene, and all of it again once the end enigma is solved.
TEST_F(CatRoom, TheSceneWaitsForAClosedBoxHoldsTheGameAndEndsInTheCatsEndPose) {
    build();
    t.frames(2);
    eng::GameObject* bubble = t.world.createObject("bubble");
    bubble->setTag("MessageBox");
    goEnigma->activTrigg();
    t.frames(3);
    EXPECT_FALSE(first->go) << "a bubble holds the start";
    eng::destroy(bubble);
    t.frames(2);
    ASSERT_TRUE(first->go);
    EXPECT_TRUE(animator->getBool("go"));
    EXPECT_TRUE(bandsIn());
    // Each of these lists names the callers that hold a lock, so empty means free. The scene must
    // take its locks at the start and leave none of the four behind.
    EXPECT_FALSE(Utils::callersPlayer.empty());
    EXPECT_FALSE(Utils::callersPortal.empty());
    EXPECT_FALSE(ghostie->Astar);
    EXPECT_FALSE(played()) << "a locked scene is recorded at its end";
    // The event sits at 0.1 s of the "play" clip. The loop stops as soon as the cat changes, and
    // its limit makes a lost event fail the check below instead of hanging.
    for (int i = 0; i < 20 && catSkeleton->animationName() != "jump"; ++i) t.frames(1);
    EXPECT_EQ(catSkeleton->animationName(), "jump") << "the animation event reached the cat's rig";

    // Taken while both parts still live: the references turn false when the parts go, where the
    // plain pointers would dangle.
    eng::Ref<RigAnimatorCatFirstPartComponent> firstRef = first;
    eng::Ref<RigAnimatorCatLastPartComponent> lastRef = last;
    for (int i = 0; i < 100 && !endEnigma->trigger; ++i) t.frames(1);
    ASSERT_TRUE(endEnigma->trigger);
    // The end enigma is solved before the hand-over is complete, so a few more frames run before
    // the released locks, the end pose and the departed parts are checked.
    t.frames(3);
    EXPECT_TRUE(played());
    EXPECT_FALSE(bandsIn());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_TRUE(Utils::callersObject.empty());
    EXPECT_TRUE(Utils::callersPortal.empty());
    EXPECT_TRUE(Utils::callersScroll.empty());
    EXPECT_TRUE(ghostie->Astar);
    ASSERT_EQ(box->spoken.size(), 1u);
    EXPECT_EQ(box->spoken[0].key, "03_06_grenier_cat_end");
    EXPECT_FALSE(firstRef) << "the first part hands over and goes";
    EXPECT_FALSE(lastRef) << "the last part sets the end pose and goes";
    eng::Transform* cat = holder->transform()->find("cat");
    EXPECT_LT(dist(cat->localPosition(), {2, -1, 0}), 1e-4f);
    EXPECT_FLOAT_EQ(catMesh->color.a, 0.6f);
    EXPECT_EQ(catSkeleton->animationName(), "sleep");
    EXPECT_TRUE(catSkeleton->loop);
    EXPECT_LT(cat->localScale().x, 0) << "mirrored";
    EXPECT_FALSE(animator->hasController());
}

// With isCutscene false the scene takes no lock and brings in no bands, and its name is recorded
// at the start, not at the end as in the locked scene.
TEST_F(CatRoom, WithoutLocksTheSceneIsRecordedAsItStartsAndDoesNotStartAgain) {
    build(false);
    goEnigma->activTrigg();
    t.frames(2);
    ASSERT_TRUE(first->go);
    EXPECT_TRUE(played());
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_FALSE(bandsIn());

    // The room built again in mid-scene: recorded, so it does not play again.
    eng::destroy(holder);
    // The frame lets the old scene object go before another is built. goEnigma stays solved all
    // the while, so the record, not an unsolved enigma, is what stops the second start.
    t.frames(1);
    build(false);
    t.frames(3);
    EXPECT_FALSE(first->go) << "a recorded scene never starts again";
    EXPECT_FALSE(animator->getBool("go"));
}

// Covers the state between the two others: the scene is recorded, but attic_E02 is still unsolved.
// The last part then solves it and removes the whole scene object, not just itself.
TEST_F(CatRoom, ALastPartFindingItsSceneRecordedButUnfinishedSolvesItsEndAndTakesTheSceneAway) {
    gs->GameDataManager()->UpdateCutScene("attic_cat");
    build();
    // This destroys the component alone, before any frame has run, so the first part has no chance
    // to act on the record.
    eng::destroy(first);
    last->setEnabled(true);
    t.frames(2);
    EXPECT_TRUE(endEnigma->trigger);
    EXPECT_EQ(t.find("catScene"), nullptr);
}

// Here the end enigma is solved both on its component and in the game data, and the scene is
// recorded too. The parts then set the end pose without locks or a spoken line.
TEST_F(CatRoom, OnALaterVisitTheCatIsInItsEndPoseAtOnce) {
    endEnigma->trigger = true;  // restored
    gs->GameDataManager()->UpdateEnigma("attic_E02");
    gs->GameDataManager()->UpdateCutScene("attic_cat");
    build();
    eng::Ref<RigAnimatorCatFirstPartComponent> firstRef = first;
    eng::Ref<RigAnimatorCatLastPartComponent> lastRef = last;
    // Solving the start enigma now must not bring the scene back; the empty locks and the silent
    // box below show that it does not.
    goEnigma->activTrigg();
    t.frames(3);
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(lastRef);
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_FLOAT_EQ(catMesh->color.a, 0.6f);
    EXPECT_EQ(catSkeleton->animationName(), "sleep");
    // Both parts set the end pose; the cat is mirrored once, as after the scene.
    EXPECT_LT(holder->transform()->find("cat")->localScale().x, 0);
    EXPECT_TRUE(box->spoken.empty());
}

// The enigma is looked up by name and must be solved whether its component is enabled or not, with
// that flag unchanged afterwards. One enigma is made for each case, so neither finds an already
// solved one.
TEST_F(CatRoom, ActiveEnigmaSolvesAndPutsTheEnigmaBackAsItWas) {
    auto* f = t.world.createObject("functions")->addComponent<RigAnimatorFunctionController>();
    for (bool enabledBefore : {false, true}) {
        SCOPED_TRACE(enabledBefore);
        EnigmaComponent* e = enigma(enabledBefore ? "attic_E10" : "attic_E11");
        e->setEnabled(enabledBefore);
        t.frames(1);
        EXPECT_TRUE(f->call("ActiveEnigma", eng::Value(e->name())));
        EXPECT_TRUE(e->trigger);
        EXPECT_EQ(e->enabled(), enabledBefore);
    }
    // An unknown name still returns true, so the result does not tell whether an enigma was
    // solved.
    EXPECT_TRUE(f->call("ActiveEnigma", eng::Value("no_such_enigma")));
}

// Adds a free-standing crow whose RigController waits for attic_E01, and the audio system its
// sound needs. The cat scene itself is not built here.
struct RigRoom : CatRoom {
    RigController* rig(bool playSound) {
        eng::GameObject* o = t.world.createObject("crow");
        auto* sk = o->addComponent<eng::SkeletonAnimation>();
        sk->setSkeletonData(catData);
        sk->setAnimationName("sit");
        if (playSound) {
            sound = o->addComponent<eng::AudioSource>();
            // Without this the source could start by itself, and isPlaying() would no longer show
            // that the controller started it.
            sound->playOnAwake = false;
            sound->clip = eng::AudioClip::fromSamples(std::vector<int16_t>(44100 * 2), "caw");
        }
        auto* r = o->addComponent<RigController>();
        r->enigma = "attic_E01";
        r->animName = "jump";
        r->isLooping = true;
        r->playSound = playSound;
        return r;
    }
    void SetUp() override {
        CatRoom::SetUp();
        t.world.addSystem(&audio);
    }
    void TearDown() override {
        // The objects go while the audio system is still registered, then the system is taken out
        // of the world. It is a member of this fixture and dies before the base's world, which
        // must not keep a pointer to it.
        t.world.destroyAllObjects();
        t.world.removeSystem(&audio);
        CatRoom::TearDown();
    }
    eng::AudioSystem audio;
    eng::AudioSource* sound = nullptr;
};

TEST_F(RigRoom, TheSoundStartsAFrameBeforeTheAnimationWhichThenStays) {
    RigController* r = rig(true);
    t.frames(2);
    EXPECT_EQ(r->s->animationName(), "sit");
    goEnigma->activTrigg();
    t.frames(1);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(r->s->animationName(), "sit") << "the sound comes first";
    t.frames(1);
    EXPECT_EQ(r->s->animationName(), "jump");
    EXPECT_TRUE(r->s->loop);
    // The flag is cleared once the sound has had its frame, and the animation follows on the next
    // one.
    EXPECT_FALSE(r->playSound);
    t.frames(30);
    EXPECT_NE(t.find("crow"), nullptr) << "kept while its fresh animation plays";
    EXPECT_EQ(r->s->animationName(), "jump");
}

// The trigger is set directly instead of through activTrigg(), as after a load. The crow is then
// removed, not played late.
TEST_F(RigRoom, ASkeletonWhoseEnigmaWasSolvedBeforeGoesOnItsFirstFrame) {
    goEnigma->trigger = true;  // restored: firstActivation clear
    rig(false);
    t.frames(2);
    EXPECT_EQ(t.find("crow"), nullptr);
}

}  // namespace
