// Particles around the ghost and the rooms: the push and drift of dust and
// water particles, the sorting and child effects, the emitters of scene
// events, and the glitter over a book until it is in the codex.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"
#include "game/effects/BookParticles.h"
#include "game/effects/ParticleComponent.h"
#include "game/effects/ParticleSplashController.h"
#include "game/effects/ParticlesMouvementComponent.h"
#include "game/core/GameManager.h"
#include "game/enigmas/ActionShowImageComponent.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/interface/MainMenuController.h"
#include "game/player/GhostieComponent.h"
#include "tests/game/interface/BoxTestSupport.h"
#include "tests/support/TestWorld.h"

namespace {

using Particle = eng::ParticleSystem::Particle;

// The long lifetime keeps a particle from running out while a test is looking at it. The velocity
// is zero unless given, which marks the particle as resting.
Particle at(float x, float y, eng::Vec3 velocity = {}) {
    Particle p;
    p.position = {x, y, 0};
    p.velocity = velocity;
    p.lifetime = 100;
    return p;
}

// The same check for each movement component, so dust and water are held to equal numbers. No
// frame is run: the particles are placed by hand and update is called once, and what is read back
// is the work of that single call.
template <typename Movement>
void checkPush() {
    eng::test::TestWorld tw;
    eng::GameObject* ghost = tw.world.createObject("ghostie");
    ghost->setTag("Player");
    auto* g = ghost->addComponent<GhostieComponent>();
    // The ghost's depth is 4 units away from the particles' depth of 0. They are still pushed, so
    // the distance is measured in x and y alone.
    ghost->transform()->setPosition({0, 0, -4});
    // The ghost is heading 2 units right and 1 up.
    g->setLastMove({2, 1, -4});
    eng::GameObject* dust = tw.world.createObject("dust");
    auto* ps = dust->addComponent<eng::ParticleSystem>();
    // In world space the particles' positions can be compared directly with the ghost's. The rate
    // of 0 keeps other particles from joining the five.
    ps->simulationSpace = eng::ParticleSystem::Space::World;
    ps->rateOverTime = 0;
    auto* stir = dust->addComponent<Movement>();
    // The order matters below, as the results are read back by index: two within reach, one moving
    // just outside it, one resting far away, and one right on the ghost.
    ps->setParticles({at(0.1f, 0), at(0, 0.25f), at(0.3f, 0, {1, 0.5f, 0}), at(0, 0.6f), at(0, 0, {0, 0, 0})}, 5);
    stir->update();
    std::vector<Particle> out;
    ASSERT_EQ(ps->getParticles(out), 5);
    // At 0.1: twice the push of 0.25 (f = 2 against 1), along the heading.
    EXPECT_NEAR(out[0].velocity.x, 2 * 0.5f * 2, 1e-5);
    EXPECT_NEAR(out[0].velocity.y, 1 * 0.5f * 2, 1e-5);
    EXPECT_NEAR(out[1].velocity.x, 2 * 0.5f, 1e-5);
    EXPECT_NEAR(out[1].velocity.y, 1 * 0.5f, 1e-5);
    // At 0.3: no push; a moving particle keeps 0.995 of its speed, and
    // sinks by up to twice particleGravity.
    EXPECT_NEAR(out[2].velocity.x, 0.995f, 1e-6);
    // Half a unit slowed to 0.995 of itself is 0.4975. With a random sink between 0 and 0.002, the
    // result lies from 0.4955 to 0.4975.
    EXPECT_LE(out[2].velocity.y, 0.5f * 0.995f + 1e-6f);
    EXPECT_GE(out[2].velocity.y, 0.5f * 0.995f - 0.002f - 1e-6f);
    // A resting particle far away starts drifting up; the one right on
    // the ghost is pushed three times as hard as at 0.25.
    EXPECT_EQ(out[3].velocity, (eng::Vec3{0, 0.001f, 0}));
    EXPECT_NEAR(out[4].velocity.x, 2 * 0.5f * 3, 1e-5);
}

TEST(ParticlesMouvement, DustAndWaterArePushedByTheGhostUpToAThirdOfAUnit) {
    {
        // The failing line would be the same for both types, so the trace names the one that
        // failed. It lasts until the end of its block, hence the braces.
        SCOPED_TRACE("dust");
        checkPush<DustParticlesMovement>();
    }
    {
        SCOPED_TRACE("water");
        checkPush<WaterParticlesMovement>();
    }
}

TEST(ParticlesMouvement, OnAverageAMovingParticleSinksByTheGravityEachFrame) {
    eng::test::TestWorld tw;
    eng::GameObject* ghost = tw.world.createObject("ghostie");
    ghost->setTag("Player");
    ghost->addComponent<GhostieComponent>()->setLastMove({});
    eng::GameObject* dust = tw.world.createObject("dust");
    auto* ps = dust->addComponent<eng::ParticleSystem>();
    ps->simulationSpace = eng::ParticleSystem::Space::World;
    auto* stir = dust->addComponent<DustParticlesMovement>();
    // At (5, 5) the particles are far out of the ghost's reach, so slowing and sinking are the
    // only effects left.
    std::vector<Particle> many(400, at(5, 5, {0, 1, 0}));
    ps->setParticles(many, int(many.size()));
    stir->update();
    std::vector<Particle> out;
    ps->getParticles(out);
    double sum = 0;
    for (const Particle& p : out) sum += p.velocity.y;
    // A single sink is random between 0 and 0.002, with 0.001 as the expected mean, so the average
    // speed should be 0.994. Averaging 400 particles evens out the chance enough for the narrow
    // tolerance, without a fixed seed.
    EXPECT_NEAR(sum / double(out.size()), 0.995 - 0.001, 2e-4);
}

TEST(ParticleEffects, SortingChildRateAndSceneEventEmitters) {
    eng::test::TestWorld tw;
    ASSERT_EQ(tw.load(R"({"objects": [
        {"name": "glow", "components": [{"type": "ParticleSystem", "startSize": 0.4, "rateOverTime": 12},
                                        {"type": "ParticleSystemComponent", "sortingLayerName": "Foreground", "order": 4}]},
        {"name": "feather", "components": [{"type": "ParticleSystem", "startSize": 0.1, "rateOverTime": 3},
                                           {"type": "ParticleFeatherSonComponent", "parent": "glow"},
                                           {"type": "ParticleComponent", "sortingLayerName": "Foreground", "order": 2,
                                            "DontDestroy": true}]},
        {"name": "button", "components": [{"type": "ParticlesButtonComponent", "particles": "glow"}]}]})"),
              0);
    auto* glow = tw.find("glow")->getComponent<eng::ParticleSystem>();
    auto* feather = tw.find("feather")->getComponent<eng::ParticleSystem>();
    EXPECT_EQ(glow->sortingLayerName(), "Foreground");
    EXPECT_EQ(glow->sortingOrder, 4);
    EXPECT_EQ(feather->sortingOrder, 2);
    // The size of 0.4 is taken over from glow as the scene loads, while the rate of 12 follows
    // during a frame. That is why a frame is run between the two checks.
    EXPECT_FLOAT_EQ(feather->startSize, 0.4f);
    tw.frames(1);
    EXPECT_FLOAT_EQ(feather->rateOverTime, 12);
    auto* button = tw.find("button")->getComponent<ParticlesButtonComponent>();
    button->hideParticles();
    tw.frames(1);
    EXPECT_FLOAT_EQ(glow->rateOverTime, 0);
    EXPECT_FLOAT_EQ(feather->rateOverTime, 0) << "the child follows";
    // Called by its name, the way a scene event would reach it. The rate becomes a fixed 5, not
    // the 12 that glow had before it was hidden.
    EXPECT_TRUE(button->call("revealParticles"));
    EXPECT_FLOAT_EQ(glow->rateOverTime, 5);
    // The feather outlives a scene load.
    tw.world.requestSceneChange(eng::SceneInfo{1, "next", ""}, [](eng::World&, const eng::SceneInfo&) { return true; });
    // The feather survives because of its DontDestroy flag. The glow goes with its scene, so the
    // pointers to it and to the button must not be used after this.
    tw.frames(2);
    EXPECT_TRUE(tw.find("feather"));
    EXPECT_FALSE(tw.find("glow"));
}

TEST(ParticleSplash, GlidesOutAndBackAndIgnoresARepeatedCall) {
    // Frames of 0.1 s, so that the steps of the glide come out as round numbers.
    eng::test::TestWorld tw{0.1f};
    eng::GameObject* go = tw.world.createObject("splashParticles");
    go->transform()->setPosition({0, -2, 0});
    auto* fx = go->addComponent<ParticleSplashController>();
    fx->openPos = {4, 1, 0};
    fx->openParticle();
    tw.frames(3);
    // A recognisable value: a second openParticle that started the glide anew would overwrite it.
    fx->timer = 0.2f;
    fx->openParticle();
    EXPECT_FLOAT_EQ(fx->timer, 0.2f) << "already open: nothing reset";
    tw.frames(40);
    EXPECT_NEAR(fx->transform()->position().x, 4, 1e-3);
    fx->closeParticle();
    // The way back starts from the place held at the moment of closing. Calling closeParticle
    // again halfway must keep that place, or the glide would start over from the middle.
    const eng::Vec3 from = fx->lastOpenPos;
    tw.frames(10);
    fx->closeParticle();
    EXPECT_EQ(fx->lastOpenPos, from) << "closing keeps where it began";
    // Ten frames blend at 0, 0.05, ... 0.45: two seconds make the way back.
    EXPECT_NEAR(fx->transform()->position().y, from.y + (-2 - from.y) * 0.45f, 1e-4);
    // These frames carry the blend from 0.5 to 1 in steps of 0.05, the 21st frame since closing
    // being the last. The end must be the exact starting place.
    tw.frames(11);
    EXPECT_EQ(fx->transform()->position(), (eng::Vec3{0, -2, 0}));
}

// Books of the demo pack: the letter's two pages are real pictures.
class BookTest : public boxtest::BoxWorld {
protected:
    // The base has to run first, since it provides the canvas. The menu controller and the
    // tutorial box are added for the viewer that the tests open.
    void SetUp() override {
        BoxWorld::SetUp();
        canvas->gameObject()->addComponent<MainMenuController>();
        auto* tuto = canvas->gameObject()->addComponent<DisplayTutoBox>();
        tuto->tutoBox = GameManager::LoadCustomFile<eng::PrefabAsset>("common", "Assets/Prefabs/TutoBox.prefab");
    }
    // A book showing the letter, its glitter on once it is enabled.
    ActionShowImageComponent* book(bool dontAdd = false) {
        // The book is loaded inactive so that its glitter component does not start before its
        // particle template is assigned further down. Activating it and running a frame then
        // starts it complete.
        const std::string json = R"({"objects": [{"name": "book", "active": false, "components": [
            {"type": "AudioSource", "playOnAwake": false}, {"type": "MessageBoxComponent"},
            {"type": "ActionShowImageComponent", "noEnigma": true, "imgName": ["00_lettre_01", "00_lettre_02"],
             "dontAddThisToTheCodex": )" + std::string(dontAdd ? "true" : "false") +
                                 R"(}, {"type": "BookParticles", "offset": [0, 0.2, 0]}]}]})";
        EXPECT_EQ(t.load(json), 0) << json;
        // The book just loaded is the last root object.
        eng::GameObject* go = t.world.rootObjects().back();
        auto p = std::make_shared<eng::PrefabAsset>();
        std::string err;
        EXPECT_TRUE(eng::parseSceneJson(R"({"name": "glitter", "components": [{"type": "ParticleSystem", "rateOverTime": 20}]})",
                                        "glitter.prefab", p->root, err, true))
            << err;
        glitter = go->getComponent<BookParticles>();
        glitter->particlesPrefab = p;
        go->setActive(true);
        t.frames(1);
        return go->getComponent<ActionShowImageComponent>();
    }
    // Opens the viewer, runs until its page is shown, then closes it.
    void read(ActionShowImageComponent* v) {
        // Each wait has a limit of 200 frames and is followed by an assertion, so a viewer that
        // never opens or closes fails the test instead of hanging it.
        v->doIt();
        for (int i = 0; i < 200 && !v->textOn; ++i) t.frames(1);
        ASSERT_TRUE(v->textOn);
        v->Close();
        for (int i = 0; i < 200 && v->img; ++i) t.frames(1);
        ASSERT_FALSE(v->img);
    }
    // Gives null when the book has no glitter object, either because none was made or because it
    // is already gone. book() must have run before, as glitter is null until then.
    eng::ParticleSystem* effect() {
        eng::GameObject* p = glitter->particles.get();
        return p ? p->getComponent<eng::ParticleSystem>() : nullptr;
    }
    // Belongs to the book made last; each call of book() replaces it.
    BookParticles* glitter = nullptr;
};

TEST_F(BookTest, AReadBookStopsGlitteringAndLosesItsParticlesFiveSecondsLater) {
    ActionShowImageComponent* v = book();
    ASSERT_TRUE(effect());
    EXPECT_EQ(glitter->particles->transform()->parent(), v->transform());
    EXPECT_NEAR(glitter->particles->transform()->localPosition().y, 0.2f, 1e-6);
    t.runFor(1);
    EXPECT_GT(effect()->particleCount(), 0);
    // The viewer records the page in the codex as it opens.
    v->doIt();
    // The number of frames until the viewer has recorded the page is left open. Stopping as soon
    // as fading is set makes the five seconds below count from that moment.
    for (int i = 0; i < 50 && !glitter->fading; ++i) t.frames(1);
    ASSERT_TRUE(glitter->fading);
    eng::ParticleSystem* ps = effect();
    ASSERT_TRUE(ps);
    EXPECT_FALSE(ps->isEmitting()) << "no new glitter once read";
    // An own reference to the particles' object, which empties when the object is destroyed,
    // whatever the component does with its field.
    eng::Ref<eng::GameObject> particles = glitter->particles;
    // 4.8 s and then 0.3 s more set the removal between the two checks, at 5 s with a little room
    // on either side.
    t.runFor(4.8f);
    EXPECT_TRUE(particles);
    t.runFor(0.3f);
    EXPECT_FALSE(particles) << "gone 5 s after the book was read";
}

TEST_F(BookTest, ABookKeptOutOfTheCodexOrReadBeforeAndABookWithoutViewer) {
    ActionShowImageComponent* v = book(true);
    read(v);
    t.runFor(1);
    ASSERT_TRUE(effect());
    EXPECT_TRUE(effect()->isEmitting()) << "a page kept out of the codex never ends the glitter";
    // The first book is removed before the next one is loaded, as both have the same name.
    eng::destroy(t.find("book"));
    t.frames(1);

    // The codex gets the letter's first picture before the book exists, so the component finds it
    // already read when it starts and makes no particles at all.
    level->GameDataManager()->UpdateCodex("00_lettre_01");
    book();
    EXPECT_FALSE(glitter->particles) << "read before the room: no glitter";

    eng::GameObject* shelf = t.world.createObject("shelf");
    auto* orphan = shelf->addComponent<BookParticles>();
    // The component removes itself when it finds no viewer beside it, so its end can be seen
    // through this reference and not through the raw pointer.
    eng::Ref<BookParticles> ref = orphan;
    t.frames(1);
    EXPECT_TRUE(t.log.contains("No ActionShowImageComponent found on this book: shelf"));
    EXPECT_FALSE(ref);
}

}  // namespace
