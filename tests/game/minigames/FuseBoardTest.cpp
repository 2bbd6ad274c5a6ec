// The fuse board, played with the real devices through the pointer hub: the
// fuses are drag-and-drop pieces that snap onto the sockets, and the board
// keeps each socket's pair of enigmas in step, restores the fuses from the
// saved enigmas, and reaches the room's enigmas while the object lock has
// switched them off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/Transform.h"
#include "game/core/Utils.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/minigames/DragNDropComponent.h"
#include "game/minigames/MiniGameActiveTriggerComponent.h"
#include "game/player/CursorScript.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

using eng::InputDevices;
using eng::Vec2;
using eng::Vec3;
using playertest::screenOf;

// Socket i switches kOn[i] (a fuse in it) and kOff[i] (empty).
const std::vector<std::string> kOn = {"00_01_depart_E41", "00_01_depart_E42", "00_01_depart_E43"};
const std::vector<std::string> kOff = {"00_01_depart_E51", "00_01_depart_E52", "00_01_depart_E53"};
// Sockets along y = 1; the fuses' tray along y = -2.
const std::vector<Vec2> kSockets = {{-2, 1}, {0, 1}, {2, 1}};

struct FuseBoardTest : minigametest::MiniGameWorld {
    void SetUp() override {
        MiniGameWorld::SetUp();
        std::string room = R"({"name": "Cursor", "position": [0, 4, -1],
            "components": [{"type": "SpriteRenderer"}, {"type": "CursorScript"}]})";
        for (const auto& ids : {kOn, kOff})
            for (const auto& id : ids)
                if (id != missing)
                    room += R"(, {"name": ")" + id + R"(", "tag": "Enigma", "components": [
                        {"type": "BoxCollider2D", "isTrigger": true}, {"type": "MouseComponent"},
                        {"type": "EnigmaComponent"}]})";
        ASSERT_EQ(t.load(R"({"objects": [)" + room + "]}"), 0);
        game().OnEnigmaUpdated.add([this](const std::string& id) { news.push_back(id); }, ear);
        t.frames(1);
    }
    GameDataManager& game() { return *level->GameDataManager(); }

    // The board: `fuses` fuses in the tray, the three sockets.
    MiniGameActiveTriggerComponent* board(int fuses = 1) {
        std::string children, fuseList, movables;
        for (int f = 0; f < fuses; ++f) {
            const std::string name = "fuse" + std::to_string(f);
            fuseList += std::string(f ? ", " : "") + "\"board/area/" + name + "\"";
            movables += std::string(f ? ", " : "") + "\"board/area/" + name + "\"";
        }
        for (int f = 0; f < fuses; ++f) {
            const std::string name = "fuse" + std::to_string(f);
            children += R"({"name": ")" + name + R"(", "position": [)" + std::to_string(-3 + 1.5f * f) +
                        R"(, -2, -0.3], "components": [{"type": "SpriteRenderer", "sortingOrder": 10},
                  {"type": "Rigidbody2D", "bodyType": 1}, {"type": "BoxCollider2D", "isTrigger": true, "size": [0.6, 0.6]},
                  {"type": "DragNDropComponent", "dontDisableDrapNDrop": true, "disableTooObjectInTheSameSpot": true,
                   "movables": [)" + movables + "]}]},";
        }
        std::string sockets;
        for (size_t s = 0; s < kSockets.size(); ++s) {
            // Every fuse fits every socket: the name holds all of theirs.
            std::string name = "socket" + std::to_string(s);
            for (int f = 0; f < fuses; ++f) name += "-fuse" + std::to_string(f);
            sockets += std::string(s ? ", " : "") + "\"board/area/" + name + "\"";
            children += std::string(s ? ", " : "") + R"({"name": ")" + name + R"(", "tag": "MiniGameLocation",
                "position": [)" + std::to_string(kSockets[s].x) + ", " + std::to_string(kSockets[s].y) +
                        R"(, -0.1], "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [0.6, 0.6]}]})";
        }
        auto list = [](const std::vector<std::string>& ids) {
            std::string s;
            for (const auto& id : ids) s += std::string(s.empty() ? "" : ", ") + "\"" + id + "\"";
            return s;
        };
        const std::string json = R"({"objects": [{"name": "board", "tag": "MiniGame", "position": [0, 0, -6],
            "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 1]},
              {"type": "MiniGameActiveTriggerComponent", "elements": ["board/exit"], "fusibles": [)" +
                                 fuseList + R"(], "positions": [)" + sockets + R"(], "triggers": [)" + list(kOn) +
                                 R"(], "triggersOff": [)" + list(kOff) + R"(]}],
            "children": [{"name": "exit", "position": [4, 3, -0.2], "components": [{"type": "SpriteRenderer"}]},
                         {"name": "area", "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [8, 6]}],
                          "children": [)" + children +
                                 "]}]}]}";
        EXPECT_EQ(t.load(json), 0) << json;
        t.frames(1);
        return t.find("board")->getComponent<MiniGameActiveTriggerComponent>();
    }
    eng::Transform* fuse(int f) { return t.find("board")->transform()->find("area/fuse" + std::to_string(f)); }
    Vec3 at(int f) { return fuse(f)->position(); }
    EnigmaComponent* enigma(const std::string& id) { return t.find(id)->getComponent<EnigmaComponent>(); }
    // Socket i's pair as the room and the save see it: 1 filled, 0 empty,
    // -1 when the two disagree or the pair is half solved.
    int pair(size_t i) {
        const bool on = solved(kOn[i]) && enigma(kOn[i])->trigger;
        const bool off = solved(kOff[i]) && enigma(kOff[i])->trigger;
        const bool anyOn = solved(kOn[i]) || enigma(kOn[i])->trigger;
        const bool anyOff = solved(kOff[i]) || enigma(kOff[i])->trigger;
        if (on && !anyOff) return 1;
        if (off && !anyOn) return 0;
        return -1;
    }
    // A finger's drag from `from` to `to`, held while the fuse catches up.
    void touchDrag(Vec2 from, Vec2 to) {
        frameWith([=](InputDevices& d) { d.touchDown(1, screenOf(from.x, from.y)); });
        for (int i = 1; i <= 10; ++i) {
            const Vec2 p = Vec2::lerp(from, to, float(i) / 10);
            frameWith([=](InputDevices& d) { d.touchMove(1, screenOf(p.x, p.y)); });
        }
        t.frames(40);
        frameWith([=](InputDevices& d) { d.touchUp(1, screenOf(to.x, to.y)); });
    }

    std::string missing;
    std::vector<std::string> news;
    eng::GameObject* ear = [this] {
        auto* e = t.world.createObject("ear");
        eng::dontDestroyOnLoad(e);
        return e;
    }();
};

TEST_F(FuseBoardTest, AFuseCountsOnlyExactlyOnItsSocket) {
    board();
    // Opened with every socket empty: each pair shows empty.
    for (size_t i = 0; i < kSockets.size(); ++i) EXPECT_EQ(pair(i), 0) << i;
    struct Case {
        const char* what;
        Vec2 offset;
        int expected;
    };
    for (const Case& c : {Case{"exactly on", {0, 0}, 1}, Case{"a hair right", {0.001f, 0}, 0},
                          Case{"a hair low", {0, -0.001f}, 0}, Case{"back on", {0, 0}, 1}}) {
        fuse(0)->setPosition({kSockets[1].x + c.offset.x, kSockets[1].y + c.offset.y, -6.3f});
        t.frames(1);
        EXPECT_EQ(pair(1), c.expected) << c.what;
        EXPECT_EQ(pair(0), 0) << c.what;
    }
}

TEST_F(FuseBoardTest, DraggedFusesSnapAndAMoveFlipsBothPairsTheFrameAfterTheDrop) {
    board();
    // Let go a little off the socket, outside its reach: the fuse stays where
    // it was dropped and the socket stays empty.
    touchDrag(Vec2(at(0).x, at(0).y), {kSockets[0].x + 1, kSockets[0].y - 0.5f});
    t.frames(3);
    EXPECT_NE(Vec2(at(0).x, at(0).y), kSockets[0]);
    EXPECT_EQ(pair(0), 0);
    // Onto socket 0: it snaps there.
    touchDrag(Vec2(at(0).x, at(0).y), {kSockets[0].x + 0.2f, kSockets[0].y});
    for (int i = 0; i < 5 && pair(0) != 1; ++i) t.frames(1);
    ASSERT_EQ(pair(0), 1);
    EXPECT_EQ(at(0), Vec3(kSockets[0].x, kSockets[0].y, -6.3f));
    news.clear();

    // From socket 0 to socket 1 in one drag: socket 0 is empty once the fuse
    // left it, and socket 1 counts it from the frame after the drop, when it
    // has snapped there.
    touchDrag(kSockets[0], {kSockets[1].x - 0.2f, kSockets[1].y});
    EXPECT_EQ(pair(0), 0);
    EXPECT_EQ(pair(1), 0);
    t.frames(1);
    EXPECT_EQ(at(0), Vec3(kSockets[1].x, kSockets[1].y, -6.3f));
    EXPECT_EQ(pair(1), 1);
    EXPECT_EQ(pair(0), 0);
    // Each fresh solve told once; unsolving tells nothing.
    std::sort(news.begin(), news.end());
    EXPECT_EQ(news, (std::vector<std::string>{kOn[1], kOff[0]}));
    t.frames(5);
    EXPECT_EQ(news.size(), 2u);
}

TEST_F(FuseBoardTest, ReopeningPutsTheFusesIntoTheSolvedSocketsInSocketOrder) {
    struct Case {
        const char* what;
        std::vector<size_t> solvedSockets;
        int fuses;
        std::vector<int> fuseInSocket;  // per fuse, its socket, or -1 (left in the tray)
        std::vector<int> pairs;         // each socket's pair after a frame
    };
    for (const Case& c : {
             Case{"two solved, two fuses", {1, 2}, 2, {1, 2}, {0, 1, 1}},
             Case{"one solved, two fuses", {2}, 2, {2, -1}, {0, 0, 1}},
             Case{"more solved than fuses", {0, 1, 2}, 2, {0, 1}, {1, 1, 0}},
         }) {
        if (eng::GameObject* old = t.find("board")) {
            eng::destroy(old);
            t.frames(1);
        }
        for (const auto& id : kOn) game().DeleteEnigma(id);
        for (const auto& id : kOff) game().DeleteEnigma(id);
        for (const auto& id : kOn) enigma(id)->trigger = false;
        for (const auto& id : kOff) enigma(id)->trigger = false;
        for (size_t s : c.solvedSockets) {
            solve(kOn[s]);
            enigma(kOn[s])->trigger = true;
        }
        t.frames(1);
        board(c.fuses);
        for (int f = 0; f < c.fuses; ++f) {
            const int s = c.fuseInSocket[size_t(f)];
            if (s < 0) {
                EXPECT_EQ(at(f), Vec3(-3 + 1.5f * f, -2, -6.3f)) << c.what << " fuse " << f;
            } else {
                // The fuse keeps its own depth.
                EXPECT_EQ(at(f), Vec3(kSockets[size_t(s)].x, kSockets[size_t(s)].y, -6.3f)) << c.what << " fuse " << f;
            }
        }
        t.frames(1);
        for (size_t s = 0; s < kSockets.size(); ++s) EXPECT_EQ(pair(s), c.pairs[s]) << c.what << " socket " << s;
    }
}

TEST_F(FuseBoardTest, TheBoardReachesEnigmasTheObjectLockSwitchedOff) {
    ASSERT_TRUE(Utils::enableDisableObject(0, "launcher"));
    ASSERT_FALSE(enigma(kOn[0])->enabled());
    board();
    fuse(0)->setPosition({kSockets[0].x, kSockets[0].y, -6.3f});
    t.frames(1);
    EXPECT_EQ(pair(0), 1);
    EXPECT_EQ(pair(1), 0);
    Utils::enableDisableObject(1, "launcher");
}

struct FuseBoardMissingTest : FuseBoardTest {
    void SetUp() override {
        missing = kOff[1];
        FuseBoardTest::SetUp();
    }
};

TEST_F(FuseBoardMissingTest, ASocketWithoutItsEnigmaObjectIsPassedOverAndSaidOnce) {
    board();
    fuse(0)->setPosition({kSockets[2].x, kSockets[2].y, -6.3f});
    t.frames(3);
    // The sockets either side still switch.
    EXPECT_EQ(pair(0), 0);
    EXPECT_EQ(pair(2), 1);
    // Socket 1 switches neither half of its pair.
    EXPECT_FALSE(solved(kOn[1]));
    EXPECT_FALSE(solved(kOff[1]));
    int said = 0;
    for (const auto& l : t.log.lines) said += l.text.find(kOff[1]) != std::string::npos;
    EXPECT_EQ(said, 1);
}

}  // namespace
