/*
 * Tests skeleton content at both ends: faulty texts must be refused with a message that names the
 * fault, and a complete skeleton from the demo pack must play under its controller. The refusals
 * go straight through SkeletonData::fromText. The demo test opens the pack, loads a scene with an
 * Animator and a script on the parent and a SkeletonAnimation on the child, then steps the world
 * and compares controller state, skeleton animation and script calls.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "engine/skeletal/SkeletonSystem.h"
#include "tests/support/TestWorld.h"

namespace {

// "text" is the whole skeleton source; "error" is only a fragment that must occur somewhere in the
// message.
struct BadCase {
    const char* text;
    const char* error;
};

class BadSkeleton : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSkeleton, IsRefusedWithThePlaceOfTheFault) {
    std::string err;
    EXPECT_FALSE(eng::SkeletonData::fromText(GetParam().text, "bad.skeleton", err));
    EXPECT_NE(err.find(GetParam().error), std::string::npos) << err;
}

// Both macros expand to string literals without the outer braces, so a case can join them to its
// own text by literal concatenation. A parameter of SLOT must therefore be a literal too; it
// becomes attachment "r" of slot "s".
#define BONES R"("bones": [{"name": "root"}])"
#define SLOT(att) R"("slots": [{"name": "s", "bone": "root", "attachments": {"r": )" att "}}]"

// Where a message gives an index, it counts from 0: two keys at 0.5 are reported at angle[1], the
// second one. The bounds cases step just past what is allowed. Region [4, 4, 8, 8] reaches 12 on
// an 8 x 8 texture, and triangle index 3 follows vertices 0 to 2.
INSTANTIATE_TEST_SUITE_P(
    Skeletons, BadSkeleton,
    ::testing::Values(
        BadCase{"{", "not valid JSON"},
        BadCase{R"({"bones": []})", "at least one bone"},
        BadCase{R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "bones[0].parent: no bone \"b\" before this one"},
        BadCase{R"({"bones": [{"name": "a"}, {"name": "a"}]})", "two bones named \"a\""},
        BadCase{R"({"bones": [{"name": "a", "colour": 1}]})", "bones[0]: unknown member \"colour\""},
        BadCase{R"({"bones": [{"name": "a", "position": [1]}]})", "expected [x, y]"},
        BadCase{"{" BONES R"(, "slots": [{"name": "s", "bone": "arm"}]})", "slots[0].bone: no bone \"arm\""},
        BadCase{"{" BONES R"(, "slots": [{"name": "s", "bone": "root", "attachment": "x"}]})", "no attachment \"x\" in this slot"},
        BadCase{"{" BONES ", " SLOT(R"({"region": [0, 0, 0, 5]})") "}", "positive width and height"},
        BadCase{R"({"texture": {"bundle": "b", "path": "t.png"}, "textureSize": [8, 8], )" BONES ", " SLOT(R"({"region": [4, 4, 8, 8]})") "}",
                "lies outside the texture"},
        BadCase{R"({"texture": {"bundle": "b", "path": "t.png"}, )" BONES "}", "needs its \"textureSize\""},
        BadCase{"{" BONES ", " SLOT(R"({"region": [0, 0, 1, 1], "mesh": {}})") "}", "a \"region\" or a \"mesh\""},
        BadCase{"{" BONES ", " SLOT(R"({"mesh": {"vertices": [[0, 0], [1, 0], [0, 1]], "uvs": [[0, 0], [1, 0], [0, 1]], "triangles": [0, 1, 3]}})") "}",
                "triangles[2]: no vertex 3"},
        BadCase{"{" BONES ", " SLOT(R"({"mesh": {"vertices": [[0, 0], [1, 0], [0, 1]], "uvs": [[0, 0]], "triangles": [0, 1, 2]}})") "}",
                "one uv per vertex"},
        BadCase{"{" BONES ", " SLOT(R"({"mesh": {"vertices": [[0, 0], [1, 0], [0, 1]], "uvs": [[0, 0], [1, 0], [0, 1]], "triangles": [0, 1]}})") "}",
                "whole triangles"},
        BadCase{"{" BONES R"(, "animations": {"a": {"bones": {"arm": {"angle": [{"t": 0, "v": 1}]}}}}})",
                "animations.a.bones.arm: no bone \"arm\""},
        BadCase{"{" BONES R"(, "animations": {"a": {"bones": {"root": {"angle": [{"t": 0.5, "v": 1}, {"t": 0.5, "v": 2}]}}}}})",
                "angle[1].t: key times must increase"},
        BadCase{"{" BONES R"(, "animations": {"a": {"bones": {"root": {"position": [{"t": 0, "v": 1}]}}}}})",
                "position[0].v: expected [x, y]"},
        BadCase{"{" BONES ", " SLOT(R"({"region": [0, 0, 1, 1]})") R"(, "animations": {"a": {"slots": {"s": {"attachment": [{"t": 0, "name": "q"}]}}}}})",
                "no attachment \"q\" in this slot"},
        BadCase{"{" BONES R"(, "animations": {"a": {"length": 0.1, "events": [{"t": 0.5, "name": "e"}]}}})",
                "shorter than the animation's last key or event"},
        BadCase{"{" BONES R"(, "animations": {"a": {"events": [{"t": -1, "name": "e"}]}}})", "never negative"},
        BadCase{"{" BONES R"(, "pixelsPerUnit": 0})", "must be positive"}));

TEST(SkeletonContent, OversizedListsAreRefused) {
    std::string bones = R"({"bones": [{"name": "b0"})";
    // With b0 above this makes 300 bones, past the limit of 256. Their names all differ, so the
    // duplicate-name check cannot be what refuses them.
    for (int i = 1; i < 300; ++i) bones += ", {\"name\": \"b" + std::to_string(i) + "\"}";
    bones += "]}";
    std::string err;
    EXPECT_FALSE(eng::SkeletonData::fromText(bones, "big.skeleton", err));
    EXPECT_NE(err.find("more than 256 entries"), std::string::npos) << err;
}

// The demo pack: its lantern skeleton and controller load, and the
// controller's animation event drives the skeleton as a scene script does.
struct LanternScript : eng::Component {
    // The child "Lantern" and its SkeletonAnimation are used without a check, so a scene with this
    // script must have both.
    void swingLantern(const std::string& name) {
        auto* sk = gameObject()->transform()->find("Lantern")->gameObject()->getComponent<eng::SkeletonAnimation>();
        // The scene starts the lantern looping. Clearing the flag before the name is set makes the
        // new animation a one-shot, which ends by itself and empties its track.
        sk->loop = false;
        sk->setAnimationName(name);
    }
    void playSound(const std::string& s) { sounds.push_back(s); }
    std::vector<std::string> sounds;
};
// Registers the type name that the scene text uses and the two methods under the names by which
// they can be called.
VELMOR_COMPONENT(LanternScript, "LanternScript", "Component") {
    c.method("swingLantern", &LanternScript::swingLantern);
    c.method("playSound", &LanternScript::playSound);
}

TEST(SkeletonContent, DemoLanternPlaysThroughItsController) {
    std::string err;
    // The scene below names its controller and skeleton by bundle, so the pack has to be open
    // before the load.
    ASSERT_TRUE(eng::Assets::instance().openPack(VELMOR_SOURCE_DIR "/content/demo", err)) << err;
    ASSERT_TRUE(eng::Assets::instance().hasBundle("anim-demo"));
    eng::test::TestWorld tw{0.05f};
    eng::AnimationSystem anims(tw.world);
    eng::SkeletonSystem skeletons(tw.world);
    ASSERT_EQ(tw.load(R"({"objects": [{"name": "Stand", "components": [
        {"type": "Animator", "controller": {"bundle": "anim-demo", "path": "Assets/anim/demo.controller"}},
        {"type": "LanternScript"}],
      "children": [{"name": "Lantern", "components": [{"type": "SkeletonAnimation",
        "skeletonData": {"bundle": "anim-demo", "path": "Assets/rigs/lantern.skeleton"},
        "startingAnimation": "idle", "loop": true}]}, {"name": "Halo"}]}]})"),
              0);
    auto* animator = tw.find("Stand")->getComponent<eng::Animator>();
    auto* sk = tw.find("Stand/Lantern")->getComponent<eng::SkeletonAnimation>();
    ASSERT_TRUE(animator->hasController());
    ASSERT_TRUE(sk->skeleton());
    // Two separate things share the name "idle": a state of the controller and the skeleton's own
    // starting animation.
    EXPECT_EQ(animator->currentStateName(), "idle");
    EXPECT_EQ(sk->animationName(), "idle");
    // Drawn by a mesh renderer on its object, with the bundle's picture;
    // uvs count up from the picture's bottom: the body region (0, 0, 32, 32
    // from the top-left) spans v 0.0 to 1.0 of the 32-pixel-high picture.
    eng::MeshRenderer* mr = sk->meshRenderer();
    ASSERT_TRUE(mr && mr->texture);
    EXPECT_EQ(mr->texture->width(), 64);
    // Four vertices for each of the three attachments, in drawing order, so index 4 below is the
    // body's first corner.
    EXPECT_EQ(mr->mesh.vertices.size(), 12u);  // glow mesh, body and flame regions
    EXPECT_FLOAT_EQ(mr->mesh.uv[4].x, 0);      // body, top-left corner
    EXPECT_FLOAT_EQ(mr->mesh.uv[4].y, 1);

    int ends = 0;
    // Only "swing" is counted, since the idle loop also raises an end when the swing replaces it.
    sk->state().end.add([&](const eng::TrackEntry& e) { ends += e.animationName == "swing"; });
    animator->setTrigger("swing");
    // Two frames of 0.05 s are enough for the controller to change state and for its event to
    // reach swingLantern.
    tw.frames(2);
    EXPECT_EQ(animator->currentStateName(), "swinging");
    EXPECT_EQ(sk->animationName(), "swing");
    tw.runFor(1.5f);
    EXPECT_EQ(animator->currentStateName(), "idle");
    // The controller's return to its idle state does not restart the skeleton's idle loop, so the
    // track stays empty after the one-shot.
    EXPECT_EQ(sk->animationName(), "");
    EXPECT_EQ(ends, 1);

    animator->setBool("open", true);
    tw.runFor(1.5f);
    EXPECT_EQ(animator->currentStateName(), "opened");
    // The list covers the whole run, so the single chime also shows that the swing played no
    // sound.
    EXPECT_EQ(tw.find("Stand")->getComponent<LanternScript>()->sounds, (std::vector<std::string>{"chime"}));
    // The controller animates the child's transform as well, apart from anything the skeleton does
    // to its bones.
    EXPECT_NEAR(tw.find("Stand/Lantern")->transform()->localScale().x, 1.25f, 1e-4);
    // Assets is one shared instance, so the pack is closed here rather than left open for the
    // tests that follow.
    eng::Assets::instance().close();
}

}  // namespace
