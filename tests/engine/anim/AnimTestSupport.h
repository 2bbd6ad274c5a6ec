#pragma once
// Small components the animation tests animate and call: a sprite-like
// component with a colour and a picture (bound the way the renderer binds
// its own), and a receiver that records the methods animation events call.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/PropertyBindings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "tests/support/TestWorld.h"

namespace animtest {

struct Picture : eng::Asset {};

struct FakeSprite : eng::Component {
    eng::Color color;
    std::shared_ptr<Picture> picture;
    float alphaScale = 1;
};

struct Probe : eng::Component {
    std::vector<std::string> calls;
    void ping() { calls.push_back("ping"); }
    void note(const std::string& s) { calls.push_back("note:" + s); }
    void count(int n) { calls.push_back("count:" + std::to_string(n)); }
    void scale(float f) { calls.push_back("scale:" + std::to_string(f)); }
    void halt() {
        calls.push_back("halt");
        gameObject()->getComponent<eng::Animator>()->setEnabled(false);
    }
    std::shared_ptr<eng::AnimatorController> swapTo;
    void swap() {
        calls.push_back("swap");
        gameObject()->getComponent<eng::Animator>()->setController(swapTo);
    }
    int countOf(const std::string& c) const { return int(std::count(calls.begin(), calls.end(), c)); }
};

// Pictures load by path from this table, as a picture decoder would.
inline std::map<std::string, std::shared_ptr<Picture>>& pictures() {
    static std::map<std::string, std::shared_ptr<Picture>> p;
    return p;
}

inline std::shared_ptr<eng::AnimatorController> controllerFrom(const std::string& text) {
    std::string err;
    auto c = eng::AnimatorController::fromText(text, "test.controller", err);
    EXPECT_TRUE(c) << err;
    return c;
}

// A world with the animation system and one object "Hero" carrying an
// animator, a probe and a child "Body" with a fake sprite.
class AnimWorld : public ::testing::Test {
protected:
    eng::test::TestWorld tw{0.1f};
    eng::AnimationSystem system{tw.world};
    eng::GameObject* hero = nullptr;
    eng::Animator* animator = nullptr;
    Probe* probe = nullptr;
    FakeSprite* sprite = nullptr;

    void SetUp() override {
        ASSERT_EQ(tw.load(R"({"objects": [{"name": "Hero", "components": [{"type": "Animator"}, {"type": "AnimProbe"}],
                               "children": [{"name": "Body", "components": [{"type": "FakeSprite"}]}]}]})"),
                  0);
        hero = tw.find("Hero");
        animator = hero->getComponent<eng::Animator>();
        probe = hero->getComponent<Probe>();
        sprite = tw.find("Hero/Body")->getComponent<FakeSprite>();
    }
    float x() const { return hero->transform()->localPosition().x; }
};

}  // namespace animtest
