// The reactors' default links: they reach the fields and methods that the
// enigma, possession and description classes expose to the registry, and
// do the least (with a log where something is skipped) when a class
// exposes nothing of the kind.
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/ReactorLinks.h"
#include "game/player/PosessibleComponent.h"
#include "tests/game/enigmas/ReactorTestSupport.h"

namespace {

using Velmor::ReactorLinks;

// An enigma and a possessable object that expose what the links look for.
struct ExposingEnigma : EnigmaComponent {
    bool firstActivation = false;
    int solves = 0;
    void activTrigg() { ++solves; }
};
struct ExposingPosessible : PosessibleComponent {
    bool disablePutGlowInFront = false;
    std::vector<std::string> calls;
    void RemovePossessor() { calls.push_back("RemovePossessor"); }
    void directUnpossess() { calls.push_back("directUnpossess"); }
    void RunPosses() { calls.push_back("RunPosses"); }
};
struct TestGlow : eng::Component {};

}  // namespace

VELMOR_COMPONENT(ExposingEnigma, "ExposingEnigma", "EnigmaComponent") {
    c.field("firstActivation", &ExposingEnigma::firstActivation);
    c.method("activTrigg", &ExposingEnigma::activTrigg);
}
VELMOR_COMPONENT(ExposingPosessible, "ExposingPosessible", "PosessibleComponent") {
    c.field("disablePutGlowInFront", &ExposingPosessible::disablePutGlowInFront);
    c.method("RemovePossessor", &ExposingPosessible::RemovePossessor);
    c.method("directUnpossess", &ExposingPosessible::directUnpossess);
    c.method("RunPosses", &ExposingPosessible::RunPosses);
}
VELMOR_COMPONENT(TestGlow, "TestGlow", "glowEffectComponent") {}

namespace {

using ReactorLinksTest = reactortest::ReactorWorld;

TEST_F(ReactorLinksTest, RegisteredMembersAreReached) {
    startGame();
    enter(R"({"name": "00_01_depart_E01", "components": [{"type": "ExposingEnigma"}]},
             {"name": "vase", "components": [{"type": "ExposingPosessible"}],
              "children": [{"name": "halo", "components": [{"type": "TestGlow"}, {"type": "SpriteRenderer"}]},
                           {"name": "Glow", "components": [{"type": "SpriteRenderer"}]}]})");
    ASSERT_EQ(loadErrors, 0);
    auto* enigma = get<ExposingEnigma>("00_01_depart_E01");
    EXPECT_FALSE(ReactorLinks::firstActivation()(*enigma));
    enigma->firstActivation = true;
    EXPECT_TRUE(ReactorLinks::firstActivation()(*enigma));
    ReactorLinks::activTrigg()(*enigma);
    EXPECT_EQ(enigma->solves, 1);
    EXPECT_TRUE(game().Enigmas().empty()) << "the enigma's own solve decides";

    auto* vase = get<ExposingPosessible>("vase");
    ReactorLinks::removePossessor()(*vase);
    ReactorLinks::directUnpossess()(*vase);
    ReactorLinks::runPosses()(*vase);
    EXPECT_EQ(vase->calls, (std::vector<std::string>{"RemovePossessor", "directUnpossess", "RunPosses"}));
    ReactorLinks::setDisablePutGlowInFront()(*vase, true);
    EXPECT_TRUE(vase->disablePutGlowInFront);
    EXPECT_EQ(ReactorLinks::glowSprite()(*t.find("vase")), t.find("vase/halo")->getComponent<eng::SpriteRenderer>())
        << "the glow component's sprite comes first";
}

TEST_F(ReactorLinksTest, WithoutRegisteredMembersTheLeastIsDone) {
    startGame();
    enter(R"({"name": "00_01_depart_E01", "components": [{"type": "EnigmaComponent"}]},
             {"name": "vase", "components": [{"type": "PosessibleComponent"}],
              "children": [{"name": "Glow", "components": [{"type": "SpriteRenderer"}]}]},
             {"name": "jar", "components": [{"type": "PosessibleComponent"}]})");
    auto* enigma = get<EnigmaComponent>("00_01_depart_E01");
    EXPECT_FALSE(ReactorLinks::firstActivation()(*enigma));
    ReactorLinks::activTrigg()(*enigma);
    EXPECT_TRUE(enigma->trigger);
    EXPECT_EQ(game().Enigmas(), (std::vector<std::string>{"00_01_depart_E01"}));

    auto* vase = get<PosessibleComponent>("vase");
    EXPECT_EQ(ReactorLinks::possessorOf()(*vase), nullptr) << "the ghost carries nothing";
    // Possession registers its own operation and flag: they are reached.
    ReactorLinks::runPosses()(*vase);
    EXPECT_FALSE(t.log.contains("possession is not available for \"vase\""));
    EXPECT_FALSE(vase->animPossess) << "no ghost to fly into it";
    ReactorLinks::setDisablePutGlowInFront()(*vase, true);
    EXPECT_TRUE(vase->disablePutGlowInFront);
    EXPECT_EQ(ReactorLinks::glowSprite()(*t.find("vase")), t.find("vase/Glow")->getComponent<eng::SpriteRenderer>());
    EXPECT_EQ(ReactorLinks::glowSprite()(*t.find("jar")), nullptr);
    EXPECT_TRUE(ReactorLinks::flameColours()(*t.find("jar")).empty());
    EXPECT_FALSE(ReactorLinks::lightColour()(*t.find("jar")));
}

TEST_F(ReactorLinksTest, TheCarriedObjectsPossessorIsTheGhosts) {
    startGame();
    reactortest::CarryingPossessor* possessor = nullptr;
    enter(R"({"name": "vase", "components": [{"type": "PosessibleComponent"}]},
             {"name": "jar", "components": [{"type": "PosessibleComponent"}]})",
          [&] { possessor = t.find("ghostie")->addComponent<reactortest::CarryingPossessor>(); });
    possessor->carry(get<PosessibleComponent>("vase"));
    EXPECT_EQ(ReactorLinks::possessorOf()(*get<PosessibleComponent>("vase")), possessor);
    EXPECT_EQ(ReactorLinks::possessorOf()(*get<PosessibleComponent>("jar")), nullptr);
}

TEST_F(ReactorLinksTest, ALinkSetByTheGameStaysUntilTheDefaultsComeBack) {
    ReactorLinks::lookOpen() = [](eng::Component&) { return true; };
    auto* go = t.world.createObject("box");
    auto* c = go->addComponent<TestGlow>();
    EXPECT_TRUE(ReactorLinks::lookOpen()(*c));
    ReactorLinks::useDefaults();
    EXPECT_FALSE(ReactorLinks::lookOpen()(*c));
}

}  // namespace
