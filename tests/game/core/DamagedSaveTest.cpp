// A save or settings file that exists but cannot be read is reported, no
// game starts from it, and it is kept aside where the next save cannot
// overwrite it.
#include <gtest/gtest.h>

#include "game/core/GameDataManager.h"
#include "game/core/SaveFormat.h"
#include "tests/game/core/SaveDataFolder.h"
#include "tests/peers/nrbf/SampleTrees.h"

namespace {

// Changes the typical sample and encodes it with the same writer as an intact save, so what the
// loader objects to is the content and not the encoding.
std::vector<uint8_t> saveWith(void (*change)(Velmor::SaveGameData&)) {
    Velmor::SaveGameData s = sample::save("typical");
    change(s);
    return Velmor::writeSaveGameData(s);
}

}  // namespace

using DamagedSave = SaveDataFolder;

TEST_F(DamagedSave, AnUnreadableSaveIsMovedAsideAndReported) {
    const auto typical = Velmor::writeSaveGameData(sample::save("typical"));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The first three cases fail on the bytes themselves, the others on what a readable stream
    // holds: the wrong class, entry 1 carrying the id of entry 0, entry 2 with no record. The cut
    // at 3000 relies on the typical save being at least that long, as the iterator may not pass
    // the end.
    const std::vector<Case> cases = {
        {"not a stream", {'{', '"', 'a', '"', '}'}, "does not begin with a header"},
        {"empty file", {}, "empty"},
        {"truncated", std::vector<uint8_t>(typical.begin(), typical.begin() + 3000), "past the end"},
        {"settings in place of a save", Velmor::writeGameSettings(GameSettings()),
         "expected an instance of Velmor.SaveGameData"},
        {"two entries with one id", saveWith([](Velmor::SaveGameData& s) { (*s.objects)[1]->id = (*s.objects)[0]->id; }),
         "two entries of objects have the id \"obj_0\""},
        {"an entry without its record", saveWith([](Velmor::SaveGameData& s) { (*s.objects)[2]->obj.reset(); }),
         "has no object record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(GameDataManager::kSaveFileName, c.bytes);
        GameDataManager m(GameDataManager::kSaveFileName, false);
        // The return value names the level to continue in, here none; the error text carries both
        // the reason and the name the file was moved to.
        EXPECT_EQ(m.LoadGame(), "");
        EXPECT_EQ(m.LastLoadStatus(), GameDataManager::LoadStatus::Damaged);
        EXPECT_NE(m.LastLoadError().find(c.reason), std::string::npos) << m.LastLoadError();
        EXPECT_NE(m.LastLoadError().find("USER_saveFile.json.damaged"), std::string::npos) << m.LastLoadError();
        // Nothing from the file is played: a new game is in memory.
        EXPECT_EQ(m.currentLevel, "00_01_depart");
        EXPECT_TRUE(m.Enigmas().empty());
        // The file is kept, byte for byte, and no save is left to continue.
        EXPECT_FALSE(exists(GameDataManager::kSaveFileName));
        EXPECT_EQ(bytesOf("USER_saveFile.json.damaged"), c.bytes);

        // Playing on and saving does not touch the damaged copy.
        m.UpdateEnigma("E1");
        EXPECT_TRUE(m.SaveGame(std::string("01_01_HALL")));
        EXPECT_EQ(bytesOf("USER_saveFile.json.damaged"), c.bytes);
        // A second manager has only the file to go by, so the level name it returns was read from
        // disk.
        GameDataManager again(GameDataManager::kSaveFileName, false);
        EXPECT_EQ(again.LoadGame(), "01_01_HALL");
        // A leftover damaged copy would send the next case's file to a name ending in .2, and the
        // byte comparison would read the old one.
        std::filesystem::remove(path(GameDataManager::kSaveFileName));
        std::filesystem::remove(path("USER_saveFile.json.damaged"));
    }
}

TEST_F(DamagedSave, AnEarlierDamagedCopyIsNotReplaced) {
    put("USER_saveFile.json.damaged", {1, 2, 3});
    // Neither content is a readable save; the bytes differ so that the two copies can be told
    // apart.
    put(GameDataManager::kSaveFileName, {4, 5, 6});
    GameDataManager m(GameDataManager::kSaveFileName, false);
    m.LoadGame();
    EXPECT_EQ(bytesOf("USER_saveFile.json.damaged"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(bytesOf("USER_saveFile.json.damaged.2"), (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_TRUE(log.contains("USER_saveFile.json.damaged.2"));
}

TEST_F(DamagedSave, UnreadableSettingsKeepTheSettingsInMemoryAndAreMovedAside) {
    put(GameSettings::kFileName, {0, 1, 2});
    GameSettings gs;
    // Set before the load, so that a loader that reset the struct on failure would be noticed.
    gs.language = "French";
    std::string error;
    EXPECT_EQ(loadGameSettingsFile(gs, &error), SettingsFileStatus::Damaged);
    EXPECT_EQ(gs.language, std::optional<std::string>("French"));
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
    EXPECT_EQ(bytesOf("settings.velmor.damaged"), (std::vector<uint8_t>{0, 1, 2}));

    // The first load moved the file away, so this one finds none; gs still holds French and can be
    // written out afresh.
    EXPECT_EQ(loadGameSettingsFile(gs), SettingsFileStatus::Missing);
    ASSERT_TRUE(saveGameSettingsFile(gs));
    GameSettings back;
    EXPECT_EQ(loadGameSettingsFile(back), SettingsFileStatus::Loaded);
    EXPECT_EQ(back.language, std::optional<std::string>("French"));
}
