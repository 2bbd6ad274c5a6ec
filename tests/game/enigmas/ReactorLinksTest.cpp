// The reactors' links to flame colours: the flames are the particle
// systems under an object, and a link set stays until the defaults come back.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"
#include "game/enigmas/ReactorLinks.h"
#include "tests/game/enigmas/ReactorTestSupport.h"

namespace {

using Velmor::ReactorLinks;
using ReactorLinksTest = reactortest::ReactorWorld;

// Exercises the replaceable function that turns an object into a list of colour links, each a
// getter and a setter. The function is shared state, reached by reference, so a test can assign a
// new one. The fixture restores the defaults before and after each test, which keeps a replacement
// from reaching the next.
TEST_F(ReactorLinksTest, WithoutAKeeperThereAreNoColours) {
    auto* jar = t.world.createObject("jar");
    EXPECT_TRUE(ReactorLinks::flameColours()(*jar).empty());
}

TEST_F(ReactorLinksTest, TheFlamesAreTheParticleSystemsUnderTheObject) {
    auto* candles = t.world.createObject("candles");
    auto* flame = t.world.createObject("flame");
    flame->transform()->setParent(candles->transform());
    auto* system = flame->addComponent<eng::ParticleSystem>();
    std::vector<Velmor::ColourLink> flames = ReactorLinks::flameColours()(*candles);
    ASSERT_EQ(flames.size(), 1u);
    flames[0].set({0.2f, 0.4f, 1, 1});
    EXPECT_EQ(system->startColor, (eng::Color{0.2f, 0.4f, 1, 1}));
    EXPECT_EQ(flames[0].get().g, 0.4f);
    eng::destroy(flame);
    // The frame lets the destroy finish while the link is still held, so the calls below meet a
    // flame that is gone.
    t.frames(1);
    flames[0].set({1, 0, 0, 1});  // a flame gone is left alone
    EXPECT_EQ(flames[0].get(), eng::Color::white());
}

TEST_F(ReactorLinksTest, ALinkSetByTheGameStaysUntilTheDefaultsComeBack) {
    eng::Color kept{1, 0, 0, 1};
    // The lambdas hold a reference to the local kept, so the defaults must be back before this
    // test's scope ends.
    ReactorLinks::flameColours() = [&](eng::GameObject&) {
        return std::vector<Velmor::ColourLink>{{[&] { return kept; }, [&](eng::Color c) { kept = c; }}};
    };
    auto* candles = t.world.createObject("candles");
    ASSERT_EQ(ReactorLinks::flameColours()(*candles).size(), 1u);
    ReactorLinks::flameColours()(*candles)[0].set({0, 0, 1, 1});
    EXPECT_EQ(kept.b, 1);
    ReactorLinks::useDefaults();
    EXPECT_TRUE(ReactorLinks::flameColours()(*candles).empty());
}

}  // namespace
