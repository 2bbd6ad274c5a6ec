/*
 * Checks how progress is recorded in memory, written to the save file and read back. A manager
 * keeps live lists beside the record that is saved, and the tests compare the two after each kind
 * of update. LoadGame() must come first, because it creates the record that the update methods
 * write into. Round trips use a second manager on the same file, so what it holds can only have
 * come from disk. Achievements are counted through the log.
 */
#include <gtest/gtest.h>

#include "game/core/GameDataManager.h"
#include "game/core/SaveFormat.h"
#include "tests/game/core/SaveDataFolder.h"
#include "tests/peers/nrbf/SampleTrees.h"

using Velmor::BaseObjectData;
using Velmor::Text;

namespace {

class GameDataManagerTest : public SaveDataFolder {
protected:
    // A manager with a new game loaded.
    std::unique_ptr<GameDataManager> fresh() {
        // With true as second argument a missing file is answered with the first room's name
        // instead of an empty string.
        auto m = std::make_unique<GameDataManager>(GameDataManager::kSaveFileName, true);
        m->LoadGame();
        return m;
    }

    // Counts log lines whose whole text matches, so a repeated unlock shows up as 2 and not just
    // as present.
    int unlocks(const char* achievement) const {
        int n = 0;
        for (auto& l : log.lines)
            if (l.text == std::string("Achievement done did it: ") + achievement) ++n;
        return n;
    }

    // Uses one id for both the object and its prefab, so a test can look a record up by the first
    // and list it by the second. The two flags are text, "1" and "0", not booleans. className is
    // left at its default, which the merge test relies on.
    static GameDataManager::ObjectRef record(const std::string& id, const std::string& origin,
                                             const std::string& current) {
        auto o = std::make_shared<BaseObjectData>();
        o->objectId = id;
        o->prefabName = id;
        o->originLevel = origin;
        o->currentLevel = current;
        o->isPossessible = "1";
        o->isKinematic = "0";
        return o;
    }
};

}  // namespace

// The flag changes what is answered, not what is set up: with false the answer is empty, yet the
// manager already stands in the first room with a usable record.
TEST_F(GameDataManagerTest, AMissingFileStartsANewGameAndAnswersEmpty) {
    GameDataManager m(GameDataManager::kSaveFileName, false);
    EXPECT_EQ(m.LoadGame(), "");
    EXPECT_EQ(m.LastLoadStatus(), GameDataManager::LoadStatus::Missing);
    EXPECT_EQ(m.currentLevel, "00_01_depart");
    EXPECT_EQ(m.GetSaveGameData()->curLevel, Text("00_01_depart"));
    EXPECT_TRUE(log.contains("File loading problem. Setting new game!"));
    EXPECT_TRUE(m.Enigmas().empty());

    GameDataManager n(GameDataManager::kSaveFileName, true);
    EXPECT_EQ(n.LoadGame(), "00_01_depart");
    EXPECT_TRUE(log.contains("Create NEW!"));
}

TEST_F(GameDataManagerTest, ASavedGameLoadsBackWhole) {
    auto m = fresh();
    m->UpdateRooms("02_07_SACRISTIE");
    m->UpdateEnigma("02_07_SACRISTIE_E1");
    m->UpdateCutScene("cutsceneTutoCodex");
    m->UpdateCodex(std::vector<std::string>{"02_page1", "02_page2"});
    m->JournalEntryRead("step_1");
    m->UpdateObjects({record("lamp", "02_07_SACRISTIE", "02_08_NEF")});
    ASSERT_TRUE(m->SaveGame(std::string("02_08_NEF")));
    EXPECT_TRUE(log.contains("WRITE ++++++++++++++++++++++++++++++++"));
    EXPECT_EQ(files(), std::vector<std::string>{"USER_saveFile.json"});  // no temporary file left

    GameDataManager back(GameDataManager::kSaveFileName, false);
    EXPECT_EQ(back.LoadGame(), "02_08_NEF");
    EXPECT_EQ(back.LastLoadStatus(), GameDataManager::LoadStatus::Loaded);
    EXPECT_EQ(back.rooms, m->rooms);
    EXPECT_EQ(back.Enigmas(), m->Enigmas());
    EXPECT_EQ(back.CutScenes(), m->CutScenes());
    EXPECT_EQ(back.Codex(), m->Codex());
    EXPECT_TRUE(back.IsJournalEntryRead("step_1"));
    auto lamp = back.getObject("lamp");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->currentLevel, Text("02_08_NEF"));
    // The lists above are compared one by one; this compares the two whole records, where an empty
    // string means no difference, so a field that no list shows is covered too.
    EXPECT_EQ(sample::difference(*m->GetSaveGameData(), *back.GetSaveGameData()), "");
}

TEST_F(GameDataManagerTest, LiveListsLeaveOutEntriesWithoutValueAndAbsentListsStartEmpty) {
    Velmor::SaveGameData s;
    s.rooms->add("00_01_depart");
    s.rooms->add(std::nullopt);
    s.rooms->add("01_01_HALL");
    // Resetting the pointers makes the lists absent from the file, which is a different case from
    // lists that are there but empty.
    s.codex.reset();
    s.objects.reset();
    put(GameDataManager::kSaveFileName, Velmor::writeSaveGameData(s));

    GameDataManager m(GameDataManager::kSaveFileName, false);
    EXPECT_EQ(m.LoadGame(), "00_01_depart");  // no curLevel in the file
    EXPECT_EQ(m.rooms, (std::vector<std::string>{"00_01_depart", "01_01_HALL"}));
    EXPECT_TRUE(log.contains("aucune element dans le codex"));
    EXPECT_TRUE(log.contains("There is no objects in the savefile!"));
    // Recording into what the file lacked works, and reaches the record.
    m.UpdateCodex("01_page");
    m.UpdateObjects({record("box", "01_01_HALL", "01_01_HALL")});
    EXPECT_EQ(m.GetSaveGameData()->codex->items(), std::vector<Text>{"01_page"});
    EXPECT_TRUE(m.ObjectExist("box"));
}

// Recording an id that is already in the list changes nothing and announces nothing. Deleting
// takes it out of both lists, so solving it again counts as new: it goes behind "E2" and is heard
// a second time. Deleting an id that was never solved is harmless.
TEST_F(GameDataManagerTest, AnEnigmaIsRecordedOnceAndAnnouncedOnce) {
    auto m = fresh();
    std::vector<std::string> heard;
    m->OnEnigmaUpdated.add([&](const std::string& id) {
        // Both lists already hold the id when it is announced.
        EXPECT_EQ(m->Enigmas().back(), id);
        EXPECT_EQ(m->GetSaveGameData()->enigmas->items().back(), Text(id));
        heard.push_back(id);
    });
    m->UpdateEnigma("01_11_NEXUS_E15");
    m->UpdateEnigma("01_11_NEXUS_E15");
    EXPECT_EQ(heard, std::vector<std::string>{"01_11_NEXUS_E15"});
    EXPECT_EQ(m->Enigmas(), std::vector<std::string>{"01_11_NEXUS_E15"});
    EXPECT_EQ(m->GetSaveGameData()->enigmas->size(), 1u);

    // Deleted and solved again: at the end of both lists, announced again.
    m->UpdateEnigma("E2");
    m->DeleteEnigma("01_11_NEXUS_E15");
    m->DeleteEnigma("never solved");
    EXPECT_EQ(m->Enigmas(), std::vector<std::string>{"E2"});
    m->UpdateEnigma("01_11_NEXUS_E15");
    EXPECT_EQ(m->Enigmas(), (std::vector<std::string>{"E2", "01_11_NEXUS_E15"}));
    EXPECT_EQ(m->GetSaveGameData()->enigmas->items(), (std::vector<Text>{"E2", "01_11_NEXUS_E15"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"01_11_NEXUS_E15", "E2", "01_11_NEXUS_E15"}));
}

TEST_F(GameDataManagerTest, AListenerMayRemoveItselfOrSolveAnotherEnigmaDuringTheAnnouncement) {
    auto m = fresh();
    std::vector<std::string> calls;
    eng::EventToken self = 0;
    // The token exists only once add() has returned, so the listener captures the variable by
    // reference and reads it when called. With "A" the first listener removes itself while the
    // event is being sent, and the second still runs; its nested "B" then reaches the second
    // listener alone, which gives once:A, chain:A, chain:B.
    self = m->OnEnigmaUpdated.add([&](const std::string& id) {
        calls.push_back("once:" + id);
        m->OnEnigmaUpdated.remove(self);
    });
    m->OnEnigmaUpdated.add([&](const std::string& id) {
        calls.push_back("chain:" + id);
        if (id == "A") m->UpdateEnigma("B");  // a listener that solves another
    });
    m->UpdateEnigma("A");
    EXPECT_EQ(calls, (std::vector<std::string>{"once:A", "chain:A", "chain:B"}));
    m->UpdateEnigma("C");
    EXPECT_EQ(calls.back(), "chain:C");
    EXPECT_EQ(m->Enigmas(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(GameDataManagerTest, TheWholeCodexUnlocksReader) {
    auto m = fresh();
    // Pages 0 to 100 make 101 entries, one short of the full codex. The pair added below holds the
    // 102nd and the 103rd, and each of them logs an unlock.
    for (int i = 0; i < 101; ++i) m->UpdateCodex("page_" + std::to_string(i));
    EXPECT_EQ(unlocks("Reader"), 0);
    m->UpdateCodex("page_0");  // already found: nothing
    EXPECT_EQ(unlocks("Reader"), 0);
    m->UpdateCodex(std::vector<std::string>{"page_101", "page_102"});
    EXPECT_EQ(unlocks("Reader"), 2);  // the 102nd, then every later new entry
    EXPECT_EQ(m->Codex().size(), 103u);
}

TEST_F(GameDataManagerTest, ExploringEveryRoomUnlocksExploratorLeavingOutTheEpilogueRooms) {
    auto m = fresh();
    for (const char* r : {"06_01_NEXUS2", "06_02_CLAIRIERE", "06_03_CRYPTE"}) m->UpdateRooms(r);
    for (int i = 0; i < 113; ++i) m->UpdateRooms(sample::room(i));
    m->UpdateRooms(sample::room(5));  // known: nothing
    // Three epilogue rooms and 113 others are 116 entries, but just the 113 count. Room 113 is the
    // 114th that counts and unlocks the achievement; room 114 logs it once more.
    EXPECT_EQ(m->rooms.size(), 116u);
    EXPECT_EQ(unlocks("Explorator"), 0);
    EXPECT_TRUE(log.contains("ADD ROOM: 06_01_NEXUS2"));
    m->UpdateRooms(sample::room(113));
    m->UpdateRooms(sample::room(114));
    EXPECT_EQ(unlocks("Explorator"), 2);
}

// "In" a level goes by the current level alone, so the book from the hall is listed in the nave.
// "From" a level needs that origin and another current level, which leaves out the candle. The
// null entry in the batch is skipped, and ids are compared with their case.
TEST_F(GameDataManagerTest, ObjectsByLevelAndByOrigin) {
    auto m = fresh();
    m->UpdateObjects({record("candle", "02_07_SACRISTIE", "02_07_SACRISTIE"),
                      record("key", "02_07_SACRISTIE", "02_08_NEF"), record("book", "01_01_HALL", "02_08_NEF"),
                      nullptr});
    auto names = [](const std::vector<GameDataManager::ObjectRef>& v) {
        std::vector<std::string> n;
        for (auto& o : v) n.push_back(*o->prefabName);
        return n;
    };
    EXPECT_EQ(names(m->GetObjectInLevel("02_08_NEF")), (std::vector<std::string>{"key", "book"}));
    EXPECT_EQ(names(m->GetObjectInLevel("02_07_SACRISTIE")), std::vector<std::string>{"candle"});
    // An object still in its own room is not "from" it.
    EXPECT_EQ(names(m->GetObjectFromLevel("02_07_SACRISTIE")), std::vector<std::string>{"key"});
    EXPECT_TRUE(m->ObjectExist("book"));
    EXPECT_FALSE(m->ObjectExist("Book"));
    EXPECT_EQ(m->getObject("nothing"), nullptr);
}

// Merging copies the new values into the entry already stored instead of replacing the pointer, so
// whoever holds the first record sees the change. The empty className is overwritten because the
// second record carries its default, and the key stays at index 1 behind the candle.
TEST_F(GameDataManagerTest, MergingAnObjectTwiceKeepsOneEntryInItsPlace) {
    auto m = fresh();
    auto first = record("key", "02_07_SACRISTIE", "02_07_SACRISTIE");
    first->className = "";
    m->UpdateObjects({record("candle", "a", "a"), first});
    EXPECT_EQ(m->getObject("key"), first);  // the caller's record itself is stored
    EXPECT_EQ(m->getObject("key")->className, Text(""));

    auto moved = record("key", "02_07_SACRISTIE", "02_08_NEF");
    moved->position = Velmor::MyVector3(1, 2, 3);
    m->UpdateObjects({moved});
    const auto& objects = *m->GetSaveGameData()->objects;
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1]->obj, first);  // updated in place, same entry
    EXPECT_EQ(first->className, Text("BaseObjectData"));
    EXPECT_EQ(first->currentLevel, Text("02_08_NEF"));
    EXPECT_EQ(eng::Vec3(first->position), eng::Vec3(1, 2, 3));

    // A record changed in place and passed back merges into itself.
    auto live = m->getObject("candle");
    live->currentLevel = "b";
    m->UpdateObjects({live});
    EXPECT_EQ(m->getObject("candle")->currentLevel, Text("b"));
    EXPECT_EQ(m->GetSaveGameData()->objects->size(), 2u);
}

TEST_F(GameDataManagerTest, NoFileIsWrittenWhileACutSceneRuns) {
    auto m = fresh();
    ASSERT_TRUE(m->SaveGame(std::string("01_01_HALL")));
    const auto before = bytesOf(GameDataManager::kSaveFileName);

    CutSceneComponent::inCutscene = true;
    m->UpdateEnigma("E1");
    // Saving answers true although the file is left alone: the level has gone into the record in
    // memory, and the Save() after the cut-scene writes it together with the enigma.
    EXPECT_TRUE(m->SaveGame(std::string("02_07_SACRISTIE")));
    EXPECT_EQ(bytesOf(GameDataManager::kSaveFileName), before);
    EXPECT_EQ(m->GetSaveGameData()->curLevel, Text("02_07_SACRISTIE"));

    CutSceneComponent::Reset();
    EXPECT_TRUE(m->Save());
    GameDataManager back(GameDataManager::kSaveFileName, false);
    EXPECT_EQ(back.LoadGame(), "02_07_SACRISTIE");
    EXPECT_EQ(back.Enigmas(), std::vector<std::string>{"E1"});
}

TEST_F(GameDataManagerTest, AFailedWriteIsReportedAndLeavesNoFile) {
    auto m = fresh();
    // A folder that does not exist makes the write fail. The real folder is put back before the
    // check that no file, temporary or final, was left in it.
    savefs::setDataFolder(dir + "/no/such/folder");
    EXPECT_FALSE(m->SaveGame(std::string("01_01_HALL")));
    EXPECT_GE(log.count(eng::LogLevel::Error), 1);
    savefs::setDataFolder(dir);
    EXPECT_TRUE(files().empty());
}

// LoadGame() is never called here, so there is no record. The update methods must then leave the
// live lists empty too and announce nothing; otherwise the lists would hold progress that no save
// could contain.
TEST_F(GameDataManagerTest, RecordingBeforeAnyRecordDoesNothing) {
    GameDataManager m(GameDataManager::kSaveFileName, true);
    int heard = 0;
    m.OnEnigmaUpdated.add([&](const std::string&) { ++heard; });
    m.UpdateEnigma("E1");
    m.UpdateRooms("01_01_HALL");
    m.UpdateCodex("page");
    m.JournalEntryRead("step");
    m.UpdateObjects({record("x", "a", "a")});
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(m.Enigmas().empty() && m.rooms.empty() && m.Codex().empty());
    EXPECT_FALSE(m.journalChanged);
    EXPECT_FALSE(m.ObjectExist("x"));
    EXPECT_FALSE(m.SaveGame(std::string("01_01_HALL")));
    EXPECT_TRUE(files().empty());
}

TEST_F(GameDataManagerTest, ReadingAJournalStepMarksTheJournalChanged) {
    auto m = fresh();
    m->JournalEntryRead("step_1");
    EXPECT_TRUE(m->journalChanged);
    // Cleared by hand to show that a second reading of the same step does not mark the journal
    // again.
    m->journalChanged = false;
    m->JournalEntryRead("step_1");
    EXPECT_FALSE(m->journalChanged);
    EXPECT_TRUE(m->IsJournalEntryRead("step_1"));
    EXPECT_FALSE(m->IsJournalEntryRead("step_2"));
}

TEST_F(GameDataManagerTest, UpdateVersionSetsTheRecordsVersionAndSaves) {
    auto m = fresh();
    m->UpdateVersion(10);
    // UpdateVersion() has to write the file by itself, since the test never calls a save method.
    GameDataManager back(GameDataManager::kSaveFileName, false);
    EXPECT_EQ(back.LoadGame(), "00_01_depart");
    EXPECT_EQ(back.GetSaveGameData()->version, 10);
}
