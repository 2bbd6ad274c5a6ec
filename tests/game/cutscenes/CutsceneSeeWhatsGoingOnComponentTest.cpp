// The remote view: the visit's timeline (to the other room, the ghost out of
// sight, the enigma solved there after 2 s, back after 5 s), the copy that
// removes itself once the visit is done, and a room that cannot show what
// the view was sent for.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/cutscenes/CutsceneSeeWhatsGoingOnComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "tests/game/core/LevelTestSupport.h"

namespace {

using Velmor::CutsceneSeeWhatsGoingOnComponent;

constexpr const char* kHall = "01_01_hall";
constexpr const char* kSalon = "01_02_salon";

struct RemoteView : leveltest::LevelWorld {
    void SetUp() override {
        LevelWorld::SetUp();
        gs = startGame(true);
        enter();
    }
    void enter() {
        gs->setNextLevelName(kHall);
        ASSERT_TRUE(loadScene(kHall));
    }
    // The view as the hall's scene would hold it.
    CutsceneSeeWhatsGoingOnComponent* view(const std::string& toSolve) {
        auto* v = t.world.createObject("hall_remote_view")->addComponent<CutsceneSeeWhatsGoingOnComponent>();
        v->EnigmaName = "01_01_hall_E01";
        v->EnigmaToActivate = toSolve;
        v->levelToSee = kSalon;
        v->initialLevel = kHall;
        return v;
    }
    bool solved(const std::string& id) const {
        const auto& l = gs->GameDataManager()->Enigmas();
        return std::find(l.begin(), l.end(), id) != l.end();
    }
    int views() const {
        int n = 0;
        for (auto* v : t.world.findObjectsOfType<CutsceneSeeWhatsGoingOnComponent>())
            if (!v->gameObject()->destroying()) ++n;
        return n;
    }
    // Seconds of game time from now until `done`, or -1.
    template <class Done>
    float secondsUntil(Done done, float limit = 20) {
        for (float s = 0; s < limit; s += 0.02f) {
            if (done()) return s;
            t.frames(1);
        }
        return -1;
    }
    GameSingleton* gs = nullptr;
};

TEST_F(RemoteView, TheGameVisitsTheRoomSolvesItsEnigmaAndComesBack) {
    CutsceneSeeWhatsGoingOnComponent* v = view("01_02_salon_E01");
    t.frames(3);
    EXPECT_FALSE(v->isLaunch) << "its enigma is not solved yet";

    t.find("01_01_hall_E01")->getComponent<EnigmaComponent>()->activTrigg();
    ASSERT_GE(secondsUntil([&] { return gs->CurrentLevelName() == kSalon; }), 0);
    eng::Ref<CutsceneSeeWhatsGoingOnComponent> kept = v;
    ASSERT_TRUE(kept) << "the view goes along";
    t.frames(1);
    eng::GameObject* ghost = t.world.findWithTag("Player");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->transform()->position(), (eng::Vec3{99, 99, 99})) << "out of sight";
    EXPECT_FALSE(Utils::callersPlayer.empty());
    EXPECT_FALSE(Utils::callersScroll.empty());

    const float toSolve = secondsUntil([&] { return solved("01_02_salon_E01"); });
    EXPECT_NEAR(toSolve, 2.0f, 0.1f);
    EXPECT_TRUE(t.find("01_02_salon_E01")->getComponent<EnigmaComponent>()->trigger);
    const float toLeave = secondsUntil([&] { return !kept || kept->gameObject()->destroying(); });
    EXPECT_NEAR(toSolve + toLeave, 5.0f, 0.1f);

    ASSERT_GE(secondsUntil([&] { return gs->CurrentLevelName() == kHall; }), 0);
    t.frames(2);
    EXPECT_EQ(views(), 0);
    EXPECT_TRUE(Utils::callersPlayer.empty()) << "the level change gave the locks back";

    // The hall's own copy, entered again, removes itself.
    eng::Ref<CutsceneSeeWhatsGoingOnComponent> again = view("01_02_salon_E01");
    t.frames(2);
    EXPECT_FALSE(again);
    EXPECT_EQ(views(), 0);
    EXPECT_EQ(gs->CurrentLevelName(), kHall);
}

TEST_F(RemoteView, ARoomThatCannotSolveWhatTheViewWasSentForSendsItBackOnce) {
    view("01_02_salon_E99");
    t.find("01_01_hall_E01")->getComponent<EnigmaComponent>()->activTrigg();
    ASSERT_GE(secondsUntil([&] { return gs->CurrentLevelName() == kSalon; }), 0);
    ASSERT_GE(secondsUntil([&] { return gs->CurrentLevelName() == kHall; }), 0);
    t.frames(2);
    EXPECT_TRUE(t.log.contains("did not solve \"01_02_salon_E99\""));
    EXPECT_EQ(views(), 0);

    // Entering the hall again does not send the game away again.
    view("01_02_salon_E99");
    t.runFor(3);
    EXPECT_EQ(gs->CurrentLevelName(), kHall);
    EXPECT_EQ(views(), 0);
}

}  // namespace
