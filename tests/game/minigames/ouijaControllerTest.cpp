// The planchette spelling words by itself: the board's places, the glide,
// the rests and the return to the rest place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Transform.h"
#include "game/minigames/ouijaController.h"
#include "tests/support/TestWorld.h"

namespace {

using eng::Vec3;

TEST(ouijaControllerTest, ThePlaceOfEachCharacter) {
    const std::vector<std::pair<char, int>> table = {
        {'a', 0}, {'A', 0}, {'m', 12}, {'z', 25}, {'Z', 25}, {'1', 26}, {'9', 34}, {'0', 35},
        {' ', -1}, {'-', -1}, {'!', -1}, {'\xc3', -1},
    };
    for (const auto& [c, place] : table) EXPECT_EQ(ouijaController::findIndexChar(c), place) << int(c);
}

struct PlanchetteTest : ::testing::Test {
    void SetUp() override {
        std::string places;
        // Place i lies at (i, 1): far enough apart that every move shows.
        for (int i = 0; i < ouijaController::kPlaces; ++i)
            places += (i ? ", [" : "[") + std::to_string(i) + ", 1, -1]";
        ASSERT_EQ(t.load(R"({"objects": [{"name": "ouija", "position": [0.62, -2.02, -1],
            "components": [{"type": "ouijaController", "pause": 0.2, "positions": [)" +
                         places + "]}]}]}"),
                  0);
        t.frames(1);
        board = t.find("ouija")->getComponent<ouijaController>();
    }
    Vec3 at() const { return board->transform()->localPosition(); }
    // Frames until the planchette stands within the arrival distance of
    // place `x` (at most `limit`); returns the frames it took.
    int reach(float x, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (Vec3::distance(at(), {x, 1, -1}) <= ouijaController::kArrived) return i;
            t.frames(1);
        }
        return -1;
    }
    // Frames while the planchette stays where it is.
    int restFrames(int limit = 400) {
        const Vec3 here = at();
        int n = 0;
        while (n < limit && Vec3::distance(at(), here) < 1e-6f && board->isWriting) {
            t.frames(1);
            ++n;
        }
        return n;
    }

    eng::test::TestWorld t;
    ouijaController* board = nullptr;
};

TEST_F(PlanchetteTest, AWordIsSpelledPlaceByPlaceWithARestOnEachAndEndsAtRest) {
    board->writeWord("ba");
    EXPECT_TRUE(board->isWriting);
    // From rest, a fifteenth of the remaining way each frame.
    ASSERT_GT(reach(1), 0) << "b";
    EXPECT_EQ(board->currentLetter, u'b');
    const int rest = restFrames();
    // One pause, and the frames that count it out and turn to the next place.
    EXPECT_GE(rest * t.dt(), 0.2f - 1e-4f) << "one pause on b";
    EXPECT_LE(rest * t.dt(), 0.28f);
    ASSERT_GE(reach(0), 0) << "a";
    // Then back to rest, where it rests once more before it stops.
    for (int i = 0; i < 400 && board->isWriting; ++i) t.frames(1);
    EXPECT_FALSE(board->isWriting);
    EXPECT_LE(Vec3::distance(at(), ouijaController::kRest), ouijaController::kArrived);
    EXPECT_TRUE(board->currentWord.empty());
    EXPECT_EQ(board->index, 0);
}

TEST_F(PlanchetteTest, YesRestsThreePausesOnItsAnswerAndAnUnknownCharacterRestsInPlace) {
    board->writeWord("yes");
    ASSERT_GE(reach(ouijaController::kYes), 0);
    // Arrived: three characters, each one pause, on the same place.
    int still = 0;
    while (board->index <= 3 && still < 400) {
        t.frames(1);
        ++still;
    }
    EXPECT_NEAR(still * t.dt(), 3 * 0.2f, 0.12f);
    for (int i = 0; i < 400 && board->isWriting; ++i) t.frames(1);

    board->writeWord("a b");
    ASSERT_GE(reach(0), 0);
    t.frames(1);
    // The blank: a pause where it is, then b.
    const int rest = restFrames();
    EXPECT_NEAR(rest * t.dt(), 0.4f, 0.08f) << "the pause on a, then one more for the blank";
    EXPECT_GE(reach(1), 0);
}

TEST_F(PlanchetteTest, AWordAskedForWhileSpellingIsIgnored) {
    board->writeWord("c");
    t.frames(3);
    board->writeWord("z");
    EXPECT_EQ(board->currentWord, "c");
    ASSERT_GE(reach(2), 0);
    for (int i = 0; i < 400 && board->isWriting; ++i) t.frames(1);
    board->writeWord("z");
    EXPECT_EQ(board->currentWord, "z") << "once at rest, it listens again";
}

}  // namespace
