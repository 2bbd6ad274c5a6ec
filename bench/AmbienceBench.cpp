// A room's ambience without drawing: 30 creatures on skeletons (owls, bugs,
// crows, a flock of birds), bats and falling leaves on
// animators, fireflies, and the scenery's animators (the ferryman, fog,
// glow, clouds, fades), against the same room without them. Arg(0) is the
// bare room; Arg(1) the room with its ambience.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/skeletal/SkeletonSystem.h"
#include "game/effects/AmbientCreatures.h"
#include "game/effects/SceneryAnimators.h"

namespace {

// A creature of five bones and five slots, each animation turning and
// moving them, as the demo's animals are drawn.
const char* kCreature = R"({
  "textureSize": [64, 64],
  "bones": [{"name": "root"}, {"name": "body", "parent": "root"}, {"name": "head", "parent": "body", "position": [0.3, 0.1]},
            {"name": "wingL", "parent": "body", "position": [-0.1, 0.1]}, {"name": "wingR", "parent": "body", "position": [0.1, 0.1]}],
  "slots": [
    {"name": "wingL", "bone": "wingL", "attachment": "w", "attachments": {"w": {"region": [0, 0, 32, 16]}}},
    {"name": "body", "bone": "body", "attachment": "b", "attachments": {"b": {"region": [0, 16, 32, 32]}}},
    {"name": "head", "bone": "head", "attachment": "h", "attachments": {"h": {"region": [32, 0, 16, 16]}}},
    {"name": "eye", "bone": "head", "attachment": "e", "attachments": {"e": {"region": [48, 0, 8, 8]}}},
    {"name": "wingR", "bone": "wingR", "attachment": "w", "attachments": {"w": {"region": [0, 0, 32, 16]}}}
  ],
  "animations": {}
})";

// Fills the empty "animations" of the parsed creature with one shared flap under eleven names, so
// whichever of them a behaviour plays turns the same four bones. A name missing here would be
// missing from the skeleton data too.
nlohmann::json creatureJson() {
    nlohmann::json j = nlohmann::json::parse(kCreature);
    // The nested braces matter: nlohmann turns a list of pairs that start with a string into an
    // object and other lists into arrays, so "angle" holds an array of key objects. Both wings go
    // out to 40 or -40 at 0.25 and are back at 0 by 0.5, while head and body end away from where
    // they began.
    const nlohmann::json flap = {
        {"wingL", {{"angle", {{{"t", 0}, {"v", 0}}, {{"t", 0.25}, {"v", 40}}, {{"t", 0.5}, {"v", 0}}}}}},
        {"wingR", {{"angle", {{{"t", 0}, {"v", 0}}, {{"t", 0.25}, {"v", -40}}, {{"t", 0.5}, {"v", 0}}}}}},
        {"head", {{"angle", {{{"t", 0}, {"v", 0}}, {{"t", 0.5}, {"v", 10}}}}}},
        {"body", {{"position", {{{"t", 0}, {"v", {0, 0}}}, {{"t", 0.5}, {"v", {0, 0.1}}}}}}}};
    // Just base_1 and fly_cycle have length 0.5, which ends on the last flap key. The other nine
    // are 3 long, so their keys cover only the first sixth.
    for (const char* name : {"fly", "path_1", "move_1", "turn_1", "base_1", "fly_cycle", "leave_1", "leave_2",
                             "leave_3", "leave_4", "leave_5"})
        j["animations"][name] = {{"length", std::string(name) == "base_1" || std::string(name) == "fly_cycle" ? 0.5 : 3},
                                 {"bones", flap}};
    return j;
}

// One cycle of a leaf or bat: idle waits for the "go" trigger, then leave takes position.y from 4
// to -4 in 3 s. The way back to idle has an exit time and no condition, so no second trigger is
// needed for it.
const char* kFallController = R"({
  "parameters": [{"name": "go", "type": "trigger"}],
  "layers": [{"name": "Base", "defaultState": "idle", "states": [
    {"name": "idle", "transitions": [{"to": "leave", "conditions": [{"param": "go", "op": "trigger"}]}]},
    {"name": "leave", "clip": {"length": 3, "curves": [{"path": "", "component": "Transform", "property": "position.y",
      "keys": [{"t": 0, "v": 4}, {"t": 3, "v": -4}]}]}, "transitions": [{"to": "idle", "exitTime": 1}]}
  ]}]
})";

// The library may call this several times for one argument, so each call builds a new world and
// sets the static values it depends on. Only the frames in the loop over state are timed; building
// the room and warming it up are not.
void BM_RoomAmbience(benchmark::State& state) {
    eng::Log::setMinLevel(eng::LogLevel::Error);
    // The same seed on each call starts the random numbers from the same point, so calls with one
    // argument can be compared.
    eng::Random::seed(1);
    eng::World world;
    world.setHeadless(true);
    eng::SkeletonSystem skeletons(world);
    eng::AnimationSystem animation(world);
    // Two corners of an area 24 wide and 10 high, made before the argument is looked at so that
    // the bare room has them as well.
    world.createObject("bottomLeft")->transform()->setPosition({-12, -5, 0});
    world.createObject("topRight")->transform()->setPosition({12, 5, 0});
    // The room itself: a background and a few props, the same in both.
    for (int i = 0; i < 20; ++i) world.createObject("prop")->addComponent<eng::SpriteRenderer>();

    std::string error;
    auto data = eng::SkeletonData::fromJson(creatureJson(), error);
    auto fall = eng::AnimatorController::fromText(kFallController, "fall.controller", error);
    // Both loads share one error string, and this check comes before the timed loop, as a skipped
    // benchmark has to return without running it. The bare room loads the data too, so bad data
    // stops both arguments.
    if (!data || !fall) {
        state.SkipWithError(error.c_str());
        return;
    }
    int creatures = 0;
    // Puts the skeleton on the object before returning it, so the behaviour the caller adds finds
    // one already there. All creatures made here are given the same skeleton data.
    auto skeletal = [&](const char* name, eng::Vec3 at) {
        eng::GameObject* o = world.createObject(name);
        o->transform()->setPosition(at);
        o->addComponent<eng::SkeletonAnimation>()->setSkeletonData(data);
        ++creatures;
        return o;
    };
    if (state.range(0) > 0) {
        OwlAnimator::globalDelay = 0.5f;
        for (int i = 0; i < 2; ++i) skeletal("owl", {0, 2, 0})->addComponent<OwlAnimator>();
        // Static, and not reset at the end of the function, so it is set on each call instead of
        // keeping what an earlier call left.
        BugAnimator::first = true;
        for (int i = 0; i < 4; ++i) skeletal("bug", {float(i), -3, 0})->addComponent<BugAnimator>();
        // The crows stand 2 apart, at x -5, -3, -1, 1 and 3.
        for (int i = 0; i < 5; ++i) skeletal("crow", {float(i * 2 - 5), 3, 0})->addComponent<CrowAnimator>();
        eng::GameObject* flock = world.createObject("flock");
        flock->transform()->setPosition({6, 4, 0});
        for (int i = 0; i < 8; ++i) {
            eng::GameObject* b = skeletal("bird", {6 + i * 0.4f, 4, 0});
            b->transform()->setParent(flock->transform());
            b->addComponent<RigManager>();
        }
        // Added after the loop, when all eight birds are already children of the flock object.
        flock->addComponent<BirdFlockAnimator>();
        for (int i = 0; i < 5; ++i) {
            eng::GameObject* o = world.createObject(i < 3 ? "leaf" : "bat");
            o->addComponent<eng::Animator>()->setController(fall);
            // The first three are leaves and the last two bats. One pointer type serves both
            // because a BatController is a LeavesController, and the cast below picks out the bats
            // for the range that only they are given.
            LeavesController* c = i < 3 ? o->addComponent<LeavesController>() : o->addComponent<BatController>();
            c->zoneSpawn = {{-8, 8}};
            c->timerMin = 0.2f;
            c->timerMax = 0.5f;
            if (auto* bat = dynamic_cast<BatController*>(c)) bat->YRange = {1, 4};
            ++creatures;
        }
        for (int i = 0; i < 6; ++i) {
            eng::GameObject* o = world.createObject("firefly");
            o->transform()->setPosition({float(i), 0, 0});
            o->addComponent<eng::SpriteRenderer>();
            auto* f = o->addComponent<FireflyAnimation>();
            f->speed = 0.5f;
            ++creatures;
        }
        // The scenery's own animators.
        eng::GameObject* ferryman = world.createObject("ferryman");
        auto* fm = ferryman->addComponent<FerrymanAnimation>();
        // Pointers to the component's own five references, so that the loop can make a layer for
        // each and store it in the matching field. Each layer starts fully transparent.
        eng::Ref<eng::SpriteRenderer>* layers[5] = {&fm->z0, &fm->z1, &fm->z2, &fm->z3, &fm->z4};
        for (auto* l : layers) {
            eng::GameObject* o = world.createObject("layer");
            o->transform()->setParent(ferryman->transform());
            auto* s = o->addComponent<eng::SpriteRenderer>();
            s->color.a = 0;
            *l = s;
        }
        fm->rotationSpeedZ0 = 0.2f;
        eng::GameObject* fog = world.createObject("fog");
        for (int i = 0; i < 4; ++i) {
            eng::GameObject* o = world.createObject("fogPart");
            o->transform()->setParent(fog->transform());
            o->addComponent<eng::SpriteRenderer>()->color.a = 0;
        }
        auto* demon = world.createObject("demonFog")->addComponent<FogMalphasBehaviour>();
        // The fog object, with its four transparent parts already under it, is handed over before
        // the alpha is set.
        demon->fog = fog;
        demon->setAlphaFog(0.6f);
        for (int i = 0; i < 3; ++i) {
            eng::GameObject* o = world.createObject("glow");
            o->addComponent<eng::SpriteRenderer>();
            auto* g = o->addComponent<GlowScaleEffect>();
            g->RandRange = 0.1f;
            g->timeDeform = 1.5f;
        }
        for (int i = 0; i < 3; ++i) {
            eng::GameObject* o = world.createObject("cloud");
            o->addComponent<eng::SpriteRenderer>();
            o->addComponent<Velmor::CloudMoveComponent>();
        }
        eng::GameObject* title = world.createObject("title");
        // In an assignment the right side is evaluated first, so the renderer joins the object
        // before the FadeInSprite that refers to it.
        title->addComponent<FadeInSprite>()->sprite = title->addComponent<eng::SpriteRenderer>();
    }
    // Long enough that every creature has started, and owls, bugs and
    // crows take their turns while timed.
    for (int i = 0; i < 300; ++i) world.frame(0.02f);
    // The 300 frames above are 6 s of game time at 0.02 s each. The timed frames go on from there
    // with the same step, so the creatures keep moving through their cycles instead of repeating
    // one moment.
    for (auto _ : state) world.frame(0.02f);
    // 0 for the bare room. With ambience it is 30: 19 on skeletons, 5 leaves and bats, and 6
    // fireflies; the scenery's animators are not counted.
    state.counters["creatures"] = creatures;
    // These static values outlive the world, so they are set to -1 here for whatever runs next in
    // the same process.
    OwlAnimator::globalDelay = -1;
    LeavesController::globalDelay = -1;
}

// Each argument is repeated five times and only the statistics over the repetitions are reported.
// The cost of the ambience is the difference between the two arguments.
BENCHMARK(BM_RoomAmbience)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
