/*
 * Drives the achievement service as a system of a test world. Requests are answered through
 * callbacks while the world runs frames, and a frame's end writes the record to a file. The tests
 * make further services on the fixture's file, so loading one acts as a restart of the game and
 * shows what was really stored.
 */
#include "engine/platform/GameService.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace eng {
namespace {

// The order of the members matters: file is built from dir, and service is built from file. The
// service is also destroyed before the world, so TearDown takes it out of the world's systems
// first.
class GameServiceTest : public ::testing::Test {
protected:
    test::TempFolder dir;
    std::string file = dir / GameService::kFileName;
    test::TestWorld tw;
    GameService service{file};

    void SetUp() override {
        service.load();
        tw.world.addSystem(&service);
    }
    void TearDown() override { tw.world.removeSystem(&service); }
};

// A component that asks the service during its update, as game code does.
struct Asker : Component {
    std::function<void()> ask;
    void update() override {
        // The exchange empties ask before the call, so the function runs once although update
        // comes again in later frames, and it may set a new ask while it runs.
        if (ask) std::exchange(ask, nullptr)();
    }
};

TEST_F(GameServiceTest, AnswersOnALaterFrameNeverInsideTheCall) {
    tw.frames(1);
    std::vector<std::pair<std::string, int64_t>> answers;  // what, frame answered
    auto* asker = tw.world.createObject("GameManager")->addComponent<Asker>();
    asker->ask = [&] {
        service.signIn([&](bool ok) { answers.push_back({ok ? "signed in" : "failed", Time::frameCount()}); });
        // Sign-in has not been answered yet at this point, but the report that follows it is still
        // accepted.
        service.reportProgress("CgkI-family", 100, [&](bool ok) {
            answers.push_back({ok ? "reported" : "refused", Time::frameCount()});
        });
        EXPECT_TRUE(answers.empty());
    };
    tw.frames(1);  // the asking frame
    // This is the number of the frame that asked. If it is 2, both answers must carry 3.
    const int64_t asked = Time::frameCount();
    EXPECT_TRUE(answers.empty()) << "not within the frame that asked";
    tw.frames(1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], std::make_pair(std::string("signed in"), asked + 1));
    EXPECT_EQ(answers[1], std::make_pair(std::string("reported"), asked + 1));
    EXPECT_TRUE(service.isSignedIn());
}

TEST_F(GameServiceTest, ReportsCountOnlyWhileSignedInAndNeverGoDown) {
    std::vector<bool> answers;
    auto record = [&](bool ok) { answers.push_back(ok); };
    service.reportProgress("CgkI-reader", 100, record);  // signed out
    service.signIn();
    service.reportProgress("", 100, record);  // no identifier (an unknown achievement)
    service.reportProgress("CgkI-\xff", 100, record);  // the record could not hold it
    service.reportProgress("CgkI-reader", 40, record);
    // A lower value is answered with true, since the report itself is valid, but the progress
    // stays at 40.
    service.reportProgress("CgkI-reader", 20, record);
    // Progress is capped, so 250 is held as 100.
    service.reportProgress("CgkI-epilogue", 250, record);
    tw.frames(2);
    // Answers come in the order of the requests: three refusals, then three accepted reports.
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, true, true, true}));
    EXPECT_EQ(service.progress("CgkI-reader"), 40);
    EXPECT_EQ(service.progress("CgkI-epilogue"), 100);
    // Refused reports leave no entry, so only the reader and the epilogue are held.
    EXPECT_EQ(service.allProgress().size(), 2u);
    service.signOut();
    service.reportProgress("CgkI-other", 100, record);
    tw.frames(2);
    EXPECT_FALSE(answers.back());
    EXPECT_EQ(service.progress("CgkI-other"), 0);
}

TEST_F(GameServiceTest, UnavailableSignInAnswersFalseAndStaysSignedOut) {
    service.setSignInAvailable(false);
    // The result starts as true so that the false checked below can only come from the callback.
    bool answered = false, result = true;
    service.signIn([&](bool ok) {
        answered = true;
        result = ok;
    });
    tw.frames(2);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(result);
    EXPECT_FALSE(service.isSignedIn());
}

TEST_F(GameServiceTest, WhatItWasToldSurvivesARestart) {
    service.signIn();
    service.reportProgress("CgkI-family", 100);
    service.reportProgress("CgkI-reader", 50);
    service.showAchievementsScreen();
    service.showAchievementsScreen();
    tw.frames(1);  // the frame end writes the record
    GameService again(file);
    ASSERT_TRUE(again.load());
    EXPECT_TRUE(again.isSignedIn());
    // Loading restores the signed-in state without counting as another sign-in.
    EXPECT_EQ(again.signInCount(), 1);
    EXPECT_EQ(again.progress("CgkI-family"), 100);
    EXPECT_EQ(again.progress("CgkI-reader"), 50);
    EXPECT_EQ(again.achievementsScreenRequests(), 2);

    service.signOut();
    tw.frames(1);
    GameService third(file);
    third.load();
    EXPECT_FALSE(third.isSignedIn());
    EXPECT_EQ(third.progress("CgkI-family"), 100) << "signing out keeps the progress";
}

TEST_F(GameServiceTest, ADamagedRecordIsSetAsideAndTheServiceStartsFresh) {
    // The first text is cut off before its closing brace. The other two are valid JSON with one
    // value of the wrong type, a number for signedIn and text for a progress. One such value
    // discards the whole record, its valid fields included.
    for (const char* bytes : {"{\"signedIn\": true", "{\"signedIn\": 1, \"signIns\": 1, "
                              "\"achievementsScreenRequests\": 0, \"progress\": {}}",
                              "{\"signedIn\": true, \"signIns\": 1, \"achievementsScreenRequests\": 0, "
                              "\"progress\": {\"a\": \"x\"}}"}) {
        SCOPED_TRACE(bytes);
        dir.write(GameService::kFileName, bytes);
        GameService s(file);
        EXPECT_FALSE(s.load());
        EXPECT_FALSE(s.isSignedIn());
        EXPECT_TRUE(s.allProgress().empty());
        EXPECT_TRUE(tw.log.contains(file));
        EXPECT_FALSE(std::filesystem::exists(file));
        // Removing the copy keeps the next case from meeting a name already taken.
        std::filesystem::remove(file + ".damaged");
    }
}

}  // namespace
}  // namespace eng
