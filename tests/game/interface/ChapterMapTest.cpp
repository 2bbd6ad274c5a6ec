// The chapter map as the demo rooms carry it ("Maps" with the first
// chapter's map), and maps made by the tests for the turning, the fifth
// chapter and the reveals: the slot of a level, visited rooms shown and the
// current one glowing, the map keys' hold-off, turning with wrap and skip
// (and its end when no map has a visited room), the sigil's and the zone's
// timings, and the room spawner that waits for its bubble.
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/interface/DisplayTutoBox.h"
#include "tests/game/interface/CodexTestSupport.h"

namespace {

using codextest::CodexWorld;

// Turns scene JSON into a template held in memory, so a test needs no prefab file. The check is an
// EXPECT because gtest's ASSERT cannot be used in a function that returns a value; after a parse
// error the test is marked failed but goes on with whatever was read.
std::shared_ptr<eng::PrefabAsset> templateOf(const std::string& text) {
    auto a = std::make_shared<eng::PrefabAsset>();
    std::string err;
    EXPECT_TRUE(eng::parseSceneJson(text, "map.prefab", a->root, err, true)) << err;
    return a;
}

// A map whose one room is named `room`.
std::shared_ptr<eng::PrefabAsset> oneRoomMap(const std::string& title, const std::string& room,
                                            const std::string& manager = "MapManager") {
    // The room's path starts with the root's name, so "03_01_x" is listed as "M/03_01_x" and must
    // match the child of that name. The child starts inactive: if it is seen active later, the map
    // manager has shown it.
    return templateOf(R"({"name": "M", "components": [{"type": ")" + manager + R"(", "title": ")" + title +
                      R"(", "rooms": ["M/)" + room + R"("]}], "children": [{"name": ")" + room +
                      R"(", "active": false, "components": [{"type": "SpriteRenderer"}]}]})");
}

// The helpers look their objects up on each call, so they hold no pointer that could go stale when
// a map is replaced.
struct ChapterMapTest : CodexWorld {
    MapInstantiator* maps() { return t.find("Maps")->getComponent<MapInstantiator>(); }
    std::string title() { return t.find("mapTitle")->getComponent<eng::Text>()->text(); }
    void visit(const char* room) { level->GameDataManager()->UpdateRooms(room); }
    // The index is not checked, so this is only for a level that has a slot. It gives null while
    // that slot has no instance.
    eng::GameObject* shown() { return maps()->mapsInstanciate[maps()->currentLvlId].get(); }
};

// A slot is the chapter number less one, so "03_04_y" gives 2 and "05_01_z" gives 4; chapters 0
// and 6 are the exceptions that give 0. No world is needed, as the function is static and works on
// the name alone.
TEST(ChapterMapSlots, ChaptersZeroAndSixShareTheFirstMapAndOthersHaveNone) {
    eng::test::LogCapture log;
    const std::pair<const char*, int> cases[] = {
        {"00_01_depart", 0}, {"06_02_x", 0}, {"01_01_hall", 0}, {"03_04_y", 2}, {"05_01_z", 4},
        {"07_01_w", -1},     {"menu", -1},   {"_01", -1},       {"", -1},
    };
    for (auto [name, slot] : cases) EXPECT_EQ(MapInstantiator::SlotOfLevel(name), slot) << name;
    // Both failures return -1, so the log is what tells a chapter without a map from a name
    // without a number.
    EXPECT_TRUE(log.contains("chapter 7"));
    EXPECT_TRUE(log.contains("\"menu\" has no chapter number"));
}

TEST_F(ChapterMapTest, VisitedRoomsShowAndTheCurrentOneGlowsOnATwoSecondCycle) {
    visit("00_01_depart");
    visit("01_01_hall");
    MapInstantiator* m = maps();
    m->showMap();
    // The frame lets the new map's manager start and show its visited rooms before they are
    // checked.
    t.frames(1);
    eng::GameObject* map = shown();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->transform()->parent(), m->transform());
    EXPECT_EQ(title(), "Map of the manor: the first floors");
    for (const char* o : {"Overlay", "Prev", "Next"}) EXPECT_TRUE(m->transform()->find(o)->gameObject()->activeSelf()) << o;
    MapManager* mm = map->getComponent<MapManager>();
    auto room = [&](const char* n) { return map->transform()->find(n)->gameObject(); };
    EXPECT_TRUE(room("00_01_depart")->activeSelf());
    EXPECT_TRUE(room("01_01_hall")->activeSelf());
    EXPECT_FALSE(room("01_09_remise")->activeSelf());
    EXPECT_FALSE(room("01_05_cage-escalier")->activeSelf());
    t.frames(1);
    auto color = [&](const char* n) { return room(n)->getComponent<eng::Image>()->color(); };
    // This room is visited but is not the current one, so it keeps the resting colour while the
    // hall glows.
    EXPECT_EQ(color("00_01_depart"), mm->inactiveRoomColor);
    // Half a cycle brings the glow to its active colour and the second half brings it back. The
    // tolerance of 0.05 absorbs the few frames by which the samples miss the exact turning points.
    t.runFor(1.0f);
    EXPECT_NEAR(color("01_01_hall").b, mm->activeRoomColor.b, 0.05f);
    t.runFor(1.0f);
    EXPECT_NEAR(color("01_01_hall").b, mm->inactiveRoomColor.b, 0.05f);

    // Hiding only deactivates the map, which is why the next opening can find the same instance.
    m->hideMap();
    EXPECT_FALSE(map->activeSelf());
    EXPECT_EQ(title(), "");
    EXPECT_FALSE(m->transform()->find("Overlay")->gameObject()->activeSelf());
    // Shown again in the same room: the same instance, its glow over.
    m->showMap();
    EXPECT_EQ(shown(), map);
    // Half a second is a quarter of the cycle, so a glow that was still running would have changed
    // the colour by then.
    const eng::Color frozen = color("01_01_hall");
    t.runFor(0.5f);
    EXPECT_EQ(color("01_01_hall"), frozen);
}

TEST_F(ChapterMapTest, MapKeysWaitAndTurnWithWrapAndSkip) {
    visit("01_01_hall");
    MapInstantiator* m = maps();
    auto far = oneRoomMap("far", "03_01_x");
    // Slots 0 and 2 hold the map with the visited hall, 1 and 4 a map whose room is never visited,
    // and 3 nothing. Slots sharing a template still get separate instances, as the checks on slots
    // 0 and 2 below rely on.
    m->maps = {m->maps[0], far, m->maps[0], nullptr, far};
    m->showMap();
    announce(InputManager::KeyName::DPad_Right);
    EXPECT_EQ(m->currentLvlId, 0);  // not before 0.2 s
    // 0.25 s is just past the hold-off, so the next press counts.
    t.runFor(0.25f);
    announce(InputManager::KeyName::DPad_Right);
    EXPECT_EQ(m->currentLvlId, 2);  // the unvisited second map skipped
    // The release and a second press inside 0.2 s do nothing.
    announce(InputManager::KeyName::DPad_Right, false);
    announce(InputManager::KeyName::DPad_Right);
    EXPECT_EQ(m->currentLvlId, 2);
    t.runFor(0.25f);
    announce(InputManager::KeyName::DPad_Right);
    // The empty fourth slot and the unvisited fifth map skipped, then the wrap.
    EXPECT_EQ(m->currentLvlId, 0);
    EXPECT_TRUE(shown()->activeSelf());
    EXPECT_FALSE(m->mapsInstanciate[2]->activeSelf());
    // A skipped map gets an instance too, but it must be left inactive.
    EXPECT_FALSE(m->mapsInstanciate[4]->activeSelf());
    EXPECT_TRUE(t.log.contains("no map for slot 3"));
    t.runFor(0.25f);
    // Going left from 0 wraps to 4 (unvisited), passes 3 (empty) and stops at 2.
    announce(InputManager::KeyName::DPad_Left);
    EXPECT_EQ(m->currentLvlId, 2);
    // Hidden, the map takes no keys.
    m->hideMap();
    // The wait rules out the hold-off as the reason why the next key is ignored.
    t.runFor(0.25f);
    announce(InputManager::KeyName::DPad_Left);
    EXPECT_EQ(m->currentLvlId, 2);
}

// The search for a visited map has to stop after one round, or it would never end here. The turns
// are called directly, so the keys' hold-off plays no part, and the map that was open stays open.
TEST_F(ChapterMapTest, TurningWithNoVisitedMapEndsAfterOneTurn) {
    MapInstantiator* m = maps();
    m->showMap();
    m->nextMap();
    m->previousMap();
    EXPECT_EQ(m->currentLvlId, 0);
    EXPECT_TRUE(shown()->activeSelf());
    EXPECT_TRUE(t.log.contains("no map has a visited room"));
}

TEST_F(ChapterMapTest, AChapterWithoutAMapShowsAnEmptyMap) {
    // One name has a chapter number without a map, the other has no number at all; both must open
    // the overlay with an empty title.
    for (const char* room : {"08_01_far", "menu"}) {
        level->_currentLevelName = room;
        maps()->showMap();
        EXPECT_EQ(title(), "") << room;
        EXPECT_TRUE(maps()->transform()->find("Overlay")->gameObject()->activeSelf());
        maps()->hideMap();
    }
    // Falling back to the first chapter's map would have left an instance in this slot.
    EXPECT_EQ(maps()->mapsInstanciate[0].get(), nullptr);
}

TEST_F(ChapterMapTest, TheFifthMapShowsTheThirdCaveOnItsFourthRoomAndSurvivesAShortList) {
    visit("05_03_C3_bas");
    MapInstantiator* m = maps();
    m->maps = {nullptr, nullptr, nullptr, nullptr, oneRoomMap("silver", "05_01_x", "MapSilverManager")};
    // The argument is the chapter number, counted from one, so 5 opens slot 4.
    m->showMapSigil(5);
    t.frames(1);
    EXPECT_TRUE(t.log.contains("fewer than four room pictures"));
    // The visited room is "05_03_C3_bas" and the map lists only "05_01_x", so the short list must
    // not count as visited.
    EXPECT_FALSE(m->mapsInstanciate[4]->getComponent<MapManager>()->wasAlreadyVisited());

    m->hideMap();
    m->mapsInstanciate[4]->setActive(true);
    // Both the instance and its slot are cleared, so that the next opening builds from the new
    // template instead of reusing the old map.
    eng::destroy(m->mapsInstanciate[4].get());
    m->mapsInstanciate[4] = nullptr;
    m->maps[4] = templateOf(R"({"name": "S", "components": [{"type": "MapSilverManager", "title": "silver",
        "rooms": ["S/05_01", "S/05_02", "S/05_03", "S/caves"]}], "children": [
        {"name": "05_01", "active": false}, {"name": "05_02", "active": false},
        {"name": "05_03", "active": false}, {"name": "caves", "active": false}]})");
    t.frames(1);
    m->showMapSigil(5);
    t.frames(1);
    eng::Transform* s = m->mapsInstanciate[4]->transform();
    // "05_03_C3_bas" starts like the third picture's name, yet the fourth one must show and the
    // third stay hidden.
    EXPECT_TRUE(s->find("caves")->gameObject()->activeSelf());
    EXPECT_FALSE(s->find("05_03")->gameObject()->activeSelf());
}

// A map with a sigil reveal (or a zone reveal) on the hall's enigma E09.
std::shared_ptr<eng::PrefabAsset> revealMap(const std::string& animation, const std::string& extra) {
    // The controller on the root and the animation on the sigil carry the same enigma and cutscene
    // names. The sigil starts inactive and its glow fully transparent, so a test can see both
    // change. `extra` is pasted in after the animation's last field, so it must be empty or begin
    // with a comma, as in `, "zoneName": "01_02_new"`.
    return templateOf(R"({"name": "R", "components": [
        {"type": "MapManager", "title": "reveal", "rooms": []},
        {"type": "SigilMapController", "enigmaName": "01_01_hall_E09", "cutsceneName": "reveal09", "sigils": ["R/sigil"]}],
      "children": [{"name": "sigil", "active": false, "components": [
        {"type": "SpriteRenderer"},
        {"type": ")" + animation + R"(", "enigmaName": "01_01_hall_E09", "cutsceneName": "reveal09",
         "glow": "R/sigil/glow")" + extra + R"(}],
        "children": [{"name": "glow", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]}]}]}]})");
}

TEST_F(ChapterMapTest, ASigilRevealTakesFourSecondsAndIsOverForGood) {
    t.world.createObject("01_01_hall_E09");
    maps()->maps = {revealMap("MapSigilAnimation", "")};
    // The enigma is recorded as solved before the map opens, so the reveal can begin in the map's
    // first frame.
    level->GameDataManager()->UpdateEnigma("01_01_hall_E09");
    level->showMapAnimSigil(1);
    EXPECT_TRUE(level->isMapOn);
    t.frames(1);  // the controller starts the reveal
    eng::GameObject* sigil = shown()->transform()->find("sigil")->gameObject();
    ASSERT_TRUE(sigil->activeSelf());
    // The glow is sampled at 1.9 s, close to the middle of the four seconds, where it is nearly
    // opaque.
    t.runFor(1.9f);
    EXPECT_GT(sigil->transform()->find("glow")->gameObject()->getComponent<eng::SpriteRenderer>()->color.a, 0.8f);
    // This makes 3.8 s, just short of the end: the cutscene must not be recorded yet and the map
    // must still be open. The 0.3 s further down carries it to 4.1 s.
    t.runFor(1.9f);
    EXPECT_FALSE(level->GameDataManager()->CutScenes() == std::vector<std::string>{"reveal09"});
    EXPECT_TRUE(level->isMapOn);
    t.runFor(0.3f);
    EXPECT_EQ(level->GameDataManager()->CutScenes(), std::vector<std::string>{"reveal09"});
    EXPECT_FALSE(level->isMapOn);
    EXPECT_FALSE(shown()->activeSelf());
    EXPECT_EQ(shown()->transform()->find("sigil"), nullptr);

    // The next room's map has no sigil left.
    eng::destroy(shown());
    maps()->mapsInstanciate[0] = nullptr;
    t.frames(1);
    maps()->showMapSigil(1);
    t.frames(1);
    EXPECT_EQ(shown()->transform()->find("sigil"), nullptr);
}

// Both sigils belong to the same enigma and cutscene and finish together, so the end of the reveal
// is reached twice while the map may close only once.
TEST_F(ChapterMapTest, ARevealOfTwoSigilsClosesTheMapOnceAndLeavesTheScreensUsable) {
    t.world.createObject("01_01_hall_E09");
    // The first sigil carries the reveal's tutorial.
    const std::string sigil = R"({"name": "%", "active": false, "components": [{"type": "SpriteRenderer"},
        {"type": "MapSigilAnimation", "enigmaName": "01_01_hall_E09", "cutsceneName": "reveal09", "glow": "R/%/glow"$}],
        "children": [{"name": "glow", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 0]}]}]})";
    // Fills the pattern: each % becomes the name, so "s1" gives the glow path "R/s1/glow", and the
    // single $ becomes the extra fields. The search restarts from the beginning each time, so a
    // name containing % would never end the loop.
    auto sigilNamed = [&](const std::string& name, const std::string& extra) {
        std::string out = sigil;
        for (size_t at; (at = out.find('%')) != std::string::npos;) out.replace(at, 1, name);
        return out.replace(out.find('$'), 1, extra);
    };
    maps()->maps = {templateOf(R"({"name": "R", "components": [
        {"type": "MapManager", "title": "reveal", "rooms": []},
        {"type": "SigilMapController", "enigmaName": "01_01_hall_E09", "cutsceneName": "reveal09",
         "sigils": ["R/s1", "R/s2"]}], "children": [)" +
                               sigilNamed("s1", R"(, "cutsceneTutoName": "tutoSigil", "idMessage": "tuto_codex1")") +
                               ", " + sigilNamed("s2", "") + "]}")};
    level->GameDataManager()->UpdateEnigma("01_01_hall_E09");
    level->GameDataManager()->UpdateEnigma("00_03_facade_E01-T-");
    found({"00_lettre_01"});
    level->codexGameObject = panelObject();
    level->showMapAnimSigil(1);
    t.frames(1);
    t.runFor(4.3f);
    // No map flag, HUD block or player lock may outlast the reveal; the later part of the test
    // opens the map and then the codex by key and depends on it.
    EXPECT_FALSE(level->isMapOn);
    EXPECT_FALSE(level->disableHUD);
    EXPECT_TRUE(Utils::callersPlayer.empty());
    EXPECT_EQ(shown()->transform()->find("s1"), nullptr);
    EXPECT_EQ(shown()->transform()->find("s2"), nullptr) << "both sigils revealed";
    auto* tuto = t.find("Canvas_UI")->getComponent<DisplayTutoBox>();
    ASSERT_NE(tuto, nullptr);
    EXPECT_EQ(tuto->currentTutoBox, "tutoSigil") << "the first sigil's tutorial shows when the map closes";

    // The player's own map later stays open until the player closes it...
    t.runFor(5);  // the reveal's input block is over
    announce(InputManager::KeyName::DPad_Left);
    ASSERT_TRUE(level->isMapOn);
    // A second of waiting shows that nothing left over from the reveal closes a map the player
    // opened.
    t.runFor(1);
    EXPECT_TRUE(level->isMapOn);
    EXPECT_EQ(screens()->curMenu(), MainMenuController::CurrentMenu::Map);
    announce(InputManager::KeyName::Menu);
    // Gives the closing time to finish before the codex key is pressed.
    t.runFor(0.3f);
    EXPECT_FALSE(level->UiIsOn());
    // ...and the codex opens after it.
    announce(InputManager::KeyName::DPad_UP);
    EXPECT_TRUE(level->isCodexOn);
    EXPECT_EQ(screens()->curMenu(), MainMenuController::CurrentMenu::Codex);
}

TEST_F(ChapterMapTest, AZoneRevealTakesThreeSecondsAndRecordsItsRoom) {
    t.world.createObject("01_01_hall_E09");
    maps()->maps = {revealMap("MapZoneAnimation", R"(, "zoneName": "01_02_new")")};
    level->GameDataManager()->UpdateEnigma("01_01_hall_E09");
    level->showMapAnimSigil(1);
    t.frames(1);
    // A reference to the live list, so both counts below see its state at that moment.
    const auto& rooms = level->GameDataManager()->rooms;
    t.runFor(2.9f);
    EXPECT_EQ(std::count(rooms.begin(), rooms.end(), "01_02_new"), 0);
    // The total is now 3.1 s. A count of exactly 1 also rules out the room being recorded twice.
    t.runFor(0.2f);
    EXPECT_EQ(std::count(rooms.begin(), rooms.end(), "01_02_new"), 1);
    EXPECT_EQ(level->GameDataManager()->CutScenes(), std::vector<std::string>{"reveal09"});
    EXPECT_FALSE(level->isMapOn);
}

TEST_F(ChapterMapTest, ARoomsSpawnerOpensTheRevealAfterItsBubbleIsGone) {
    eng::GameObject* e = t.world.createObject("01_01_hall_E10");
    auto* enigma = e->addComponent<EnigmaComponent>();
    auto* spawner = t.world.createObject("spawner")->addComponent<EnigmaSpawnMapSigil>();
    // The fields are set before the frame in which the spawner starts, and the enigma is solved
    // only after it, so the spawner sees the change happen.
    spawner->enigma = enigma;
    spawner->zoneId = 1;
    spawner->CutsceneName = "reveal10";
    t.frames(1);
    level->GameDataManager()->UpdateEnigma("01_01_hall_E10");
    t.frames(1);
    // The HUD is blocked as soon as the enigma is solved, well before the map opens.
    EXPECT_TRUE(level->disableHUD);
    // A bare object with the tag is enough to hold the reveal back; it needs no message box
    // component.
    eng::GameObject* bubble = t.world.createObject("bubble");
    bubble->setTag("MessageBox");
    // This is longer than the delay that follows the bubble, so only the bubble can be keeping the
    // map shut.
    t.runFor(0.6f);
    EXPECT_FALSE(level->isMapOn);
    eng::destroy(bubble);
    // The map opens between 0.35 s and 0.45 s after the bubble is destroyed, so the delay is
    // counted from the bubble's end and not from the solving.
    t.runFor(0.35f);
    EXPECT_FALSE(level->isMapOn);
    t.runFor(0.1f);
    EXPECT_TRUE(level->isMapOn);
}

}  // namespace
