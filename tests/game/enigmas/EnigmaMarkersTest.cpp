// Hint markers that follow enigmas: on entry from the saved game, live as
// enigmas are solved, and the listeners' handlers gone with them.
#include <gtest/gtest.h>

#include "game/enigmas/EnigmaMarkers.h"
#include "tests/game/enigmas/ReactorTestSupport.h"

namespace {

constexpr const char* kFirst = "00_01_depart_E01";
constexpr const char* kSecond = "00_01_depart_E02";

struct EnigmaMarkersTest : reactortest::ReactorWorld {
    void SetUp() override {
        ReactorWorld::SetUp();
        startGame();
    }
    // An interactive object "portrait" whose marker the scene hides or not,
    // and the marker component on "marker".
    void enterWith(const std::string& component, bool hidden) {
        enter(std::string(R"({"name": "portrait", "components": [{"type": "MouseComponent", "disableMarker": )") +
              (hidden ? "true" : "false") + "}]},\n" + R"({"name": "marker", "components": [)" + component + "]}");
        ASSERT_EQ(loadErrors, 0);
    }
    bool hidden() { return get<MouseComponent>("portrait")->disableMarker; }
    size_t listeners() { return game().OnEnigmaUpdated.count(); }
};

TEST_F(EnigmaMarkersTest, TheMarkerAppearsWithItsEnigmaAndTheListenerGoes) {
    const std::string active =
        std::string(R"({"type": "ActiveMarkerWhenEnigmaTrigger", "mouse": "portrait", "enigmaName": ")") + kFirst + "\"}";

    // Unsolved on entry: the scene's hidden marker stays hidden, and the
    // component waits for the enigma.
    enterWith(active, true);
    const size_t before = listeners();
    t.frames(1);
    EXPECT_TRUE(hidden());
    EXPECT_EQ(listeners(), before + 1);
    solve(kSecond);
    EXPECT_TRUE(hidden()) << "another enigma changes nothing";
    solve(kFirst);
    EXPECT_FALSE(hidden()) << "shown inside the event";
    EXPECT_EQ(listeners(), before);
    t.frames(1);
    EXPECT_EQ(get<ActiveMarkerWhenEnigmaTrigger>("marker"), nullptr);

    // A room entered after the solve shows the marker from its first frame.
    enterWith(active, true);
    t.frames(1);
    EXPECT_FALSE(hidden());
    t.frames(1);
    EXPECT_EQ(get<ActiveMarkerWhenEnigmaTrigger>("marker"), nullptr);
    EXPECT_EQ(listeners(), before);
}

TEST_F(EnigmaMarkersTest, BetweenTwoEnigmasTheMarkerIsHidden) {
    const std::string between = std::string(R"({"type": "DisableMarkerBetweenTwoEnigmas", "mouse": "portrait", "enigmaName": ")") +
                                kFirst + R"(", "secondEnigma": ")" + kSecond + "\"}";
    enterWith(between, false);
    const size_t before = listeners();
    t.frames(1);
    EXPECT_FALSE(hidden()) << "before the first: as the scene set it";
    solve(kFirst);
    EXPECT_TRUE(hidden()) << "hidden as soon as the first is solved";

    // A room entered between the two shows no marker.
    enterWith(between, false);
    t.frames(1);
    EXPECT_TRUE(hidden());
    EXPECT_EQ(listeners(), before + 1);
    solve(kSecond);
    EXPECT_FALSE(hidden());
    EXPECT_EQ(listeners(), before);
    t.frames(1);
    EXPECT_EQ(get<DisableMarkerBetweenTwoEnigmas>("marker"), nullptr);

    // After both: shown, and the component removes itself at once.
    enterWith(between, true);
    t.frames(1);
    EXPECT_FALSE(hidden());
    EXPECT_EQ(listeners(), before);
    t.frames(1);
    EXPECT_EQ(get<DisableMarkerBetweenTwoEnigmas>("marker"), nullptr);
}

TEST_F(EnigmaMarkersTest, TheSecondEnigmaFirstLeavesTheMarkerAlone) {
    enterWith(std::string(R"({"type": "DisableMarkerBetweenTwoEnigmas", "mouse": "portrait", "enigmaName": ")") + kFirst +
                  R"(", "secondEnigma": ")" + kSecond + "\"}",
              false);
    t.frames(1);
    solve(kSecond);
    EXPECT_FALSE(hidden());
    solve(kFirst);
    EXPECT_FALSE(hidden()) << "the second is already solved: nothing to hide";
    EXPECT_NE(get<DisableMarkerBetweenTwoEnigmas>("marker"), nullptr) << "it waits for a second that came first";
}

TEST_F(EnigmaMarkersTest, AnAbsentEnigmaHidesTheMarkerForTheWholeVisit) {
    const std::string absent =
        std::string(R"({"type": "DisableMarkerIfEnigmaAbsent", "mouseComponent": "portrait", "enigma": ")") + kFirst + "\"}";
    enterWith(absent, false);
    t.frames(1);
    EXPECT_TRUE(hidden());
    solve(kFirst);
    t.frames(3);
    EXPECT_TRUE(hidden()) << "not before the room is loaded again";

    enterWith(absent, false);
    t.frames(2);
    EXPECT_FALSE(hidden());
}

using NoGameMarkersTest = reactortest::ReactorWorld;

TEST_F(NoGameMarkersTest, WithoutAGameTheMarkerStaysAsTheSceneSetIt) {
    enter(std::string(R"({"name": "portrait", "components": [{"type": "MouseComponent"}]},
        {"name": "marker", "components": [{"type": "DisableMarkerIfEnigmaAbsent", "mouseComponent": "portrait", "enigma": ")") +
          kFirst + "\"}]}");
    t.frames(2);
    EXPECT_FALSE(get<MouseComponent>("portrait")->disableMarker);
    EXPECT_TRUE(t.log.contains("no game is running"));
}

}  // namespace
