// Saves of older layouts sent through the migration steps when they load;
// current saves, and this game's own version-0 saves, left as they are.
#include "game/core/Migrations.h"

#include <gtest/gtest.h>

#include <map>

#include "game/core/GameDataManager.h"
#include "game/core/SaveFormat.h"
#include "tests/game/core/SaveDataFolder.h"

using Velmor::BaseObjectData;
using Velmor::BaseObjectDataWithId;
using Velmor::SaveGameData;

namespace {

// A null origin is saved as an absent field and an empty one as a text that is present but empty;
// the test of objects without an origin level uses both.
struct Placed {
    const char* prefab;
    const char* origin;  // nullptr: none recorded
    const char* room;
};

// Each call of load replaces the save file and the manager, so a test can load several saves in
// turn, and onDisk then shows the latest.
class MigrationsTest : public SaveDataFolder {
protected:
    // Writes a save of layout `version` holding one object per entry (its id
    // is its prefab name) and the solved `enigmas`, then loads it as the
    // game does.
    std::unique_ptr<GameDataManager> load(int32_t version, const std::vector<Placed>& objects,
                                          const std::vector<std::string>& enigmas = {}) {
        SaveGameData s;
        s.curLevel = "02_05_NEF-EGLISE";
        s.version = version;
        for (const std::string& e : enigmas) s.enigmas->add(e);
        for (const Placed& p : objects) {
            auto o = std::make_shared<BaseObjectData>();
            o->className = "BaseObjectData";
            o->objectId = p.prefab;
            o->prefabName = p.prefab;
            // Null has to be sorted out before a text is made of it, since a string cannot be
            // built from a null pointer.
            o->originLevel = p.origin ? Velmor::Text(p.origin) : std::nullopt;
            o->currentLevel = p.room;
            o->isPossessible = "1";
            o->isKinematic = "0";
            auto e = std::make_shared<BaseObjectDataWithId>();
            e->id = p.prefab;
            e->obj = o;
            s.objects->add(e);
        }
        // The exact bytes are kept, so a test can tell later whether loading changed the file.
        written = Velmor::writeSaveGameData(s);
        put(GameDataManager::kSaveFileName, written);
        auto m = std::make_unique<GameDataManager>(GameDataManager::kSaveFileName, false);
        // LoadGame runs the migration itself, so the tests need no further call to see its result.
        // This is an EXPECT because a fatal ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(m->LoadGame(), "02_05_NEF-EGLISE");
        return m;
    }
    // Where each object is now, by prefab name, in the manager and on disk.
    static std::map<std::string, std::string> rooms(const SaveGameData& s) {
        std::map<std::string, std::string> at;
        // A later object with the same prefab name would replace the earlier one, so the names in
        // one save have to differ. An object without a room shows as "(none)" and fails a
        // comparison in plain words.
        for (const auto& e : *s.objects) at[*e->obj->prefabName] = e->obj->currentLevel.value_or("(none)");
        return at;
    }
    // Parses the file afresh, so it shows what the migration stored and not what the manager holds
    // in memory.
    SaveGameData onDisk() const {
        auto bytes = bytesOf(GameDataManager::kSaveFileName);
        return Velmor::readSaveGameData(bytes);
    }

    std::vector<uint8_t> written;
};

// Each object lies away from its origin, so one that stays put cannot be mistaken for one that was
// sent home.
const std::vector<Placed> kTomb = {
    {"02_06_sacristie_OBJETS.gaffe", "02_06_SACRISTIE", "02_15_TOMBEAU"},
    {"02_08_tour_OBJETS.drapeau-torche", "02_08_TOUR", "02_15_TOMBEAU"},
    {"02_12_salle-des-coffres_OBJETS.chandelier", "02_12_SALLE-DES-COFFRES", "02_15_TOMBEAU"},
    {"04_10_ruine_OBJETS.calice", "04_10_RUINE", "04_13_CATACOMBES"},
};

TEST_F(MigrationsTest, FromVersionNineOnlyTheTombToolsGoBackAndTheSaveIsRaisedToTen) {
    auto m = load(9, kTomb);
    const std::map<std::string, std::string> expected = {
        {"02_06_sacristie_OBJETS.gaffe", "02_06_SACRISTIE"},
        {"02_08_tour_OBJETS.drapeau-torche", "02_08_TOUR"},
        {"02_12_salle-des-coffres_OBJETS.chandelier", "02_15_TOMBEAU"},  // a step-8 object
        {"04_10_ruine_OBJETS.calice", "04_13_CATACOMBES"},               // a step-7 room
    };
    // The whole map is compared, so an object moved by mistake fails the test as surely as one
    // left behind.
    EXPECT_EQ(rooms(*m->GetSaveGameData()), expected);
    EXPECT_EQ(m->GetSaveGameData()->version, 10);
    const SaveGameData disk = onDisk();
    EXPECT_EQ(disk.version, 10);
    EXPECT_EQ(rooms(disk), expected);
    EXPECT_EQ(disk.curLevel, Velmor::Text("02_05_NEF-EGLISE"));

    // With the nave's enigma solved the tools stay in the tomb.
    auto solved = load(9, kTomb, {"02_05_NEF-EGLISE_E01"});
    EXPECT_EQ(rooms(*solved->GetSaveGameData()).at("02_06_sacristie_OBJETS.gaffe"), "02_15_TOMBEAU");
    EXPECT_EQ(onDisk().version, 10);
}

TEST_F(MigrationsTest, FromVersionSixEveryStepRunsInOrder) {
    const std::vector<Placed> objects = {
        {"04_10_ruine_OBJETS.ring", "04_09_CAVERNE", "04_10_RUINE"},      // may stay underground
        {"04_10_ruine_OBJETS.calice", "04_09_CAVERNE", "04_10_RUINE"},    // goes back
        {"01_17_cave-a-vin_OBJETS.pioche", "01_17_CAVE-A-VIN", "01_17_CAVE-A-VIN"},  // already home
        {"02_08_tour_OBJETS.chiffon_E01", "02_08_TOUR", "02_13_PUITS"},   // step 8, a cave
        {"01_feuille-symbole", "01_05_CAGE-ESCALIER", "02_07_SACRISTIE"},  // step 8, the church
        {"02_08_tour_OBJETS.drapeau-torche", "02_08_TOUR", "02_15_TOMBEAU"},  // step 9
        {"02_13_puits-de-lumiere_z1_branche", "02_13_PUITS", "02_11_CAVERNE-CACHEE"},  // not a cave find
    };
    // Either enigma alone holds the tower step back, and that decides the fate of two objects, the
    // chiffon and the feuille-symbole. The others end in the same rooms in each case.
    struct Case {
        std::vector<std::string> enigmas;
        bool towerStepRuns;
    } cases[] = {{{}, true}, {{"02_13_PUITS_E01"}, false}, {{"02_14_TOUR-SOMMET_E04"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enigmas.empty() ? "no enigma" : c.enigmas[0]);
        auto m = load(6, objects, c.enigmas);
        const auto at = rooms(*m->GetSaveGameData());
        EXPECT_EQ(at.at("04_10_ruine_OBJETS.ring"), "04_10_RUINE");
        EXPECT_EQ(at.at("04_10_ruine_OBJETS.calice"), "04_09_CAVERNE");
        EXPECT_EQ(at.at("01_17_cave-a-vin_OBJETS.pioche"), "01_17_CAVE-A-VIN");
        // With 02_13_PUITS_E01 solved, for example, the chiffon stays in 02_13_PUITS; with no
        // enigma it returns to 02_08_TOUR.
        EXPECT_EQ(at.at("02_08_tour_OBJETS.chiffon_E01"), c.towerStepRuns ? "02_08_TOUR" : "02_13_PUITS");
        EXPECT_EQ(at.at("01_feuille-symbole"), c.towerStepRuns ? "01_05_CAGE-ESCALIER" : "02_07_SACRISTIE");
        // The torch goes home in each case, because the enigma that would hold it in the tomb,
        // 02_05_NEF-EGLISE_E01, is in none of them.
        EXPECT_EQ(at.at("02_08_tour_OBJETS.drapeau-torche"), "02_08_TOUR");
        EXPECT_EQ(at.at("02_13_puits-de-lumiere_z1_branche"), "02_11_CAVERNE-CACHEE");
        EXPECT_EQ(onDisk().version, 10);
        // The merge keeps each object's other fields.
        auto calice = m->getObject("04_10_ruine_OBJETS.calice");
        ASSERT_TRUE(calice);
        EXPECT_EQ(calice->originLevel, Velmor::Text("04_09_CAVERNE"));
        // True because load stored isPossessible as the text "1" and the move left that field
        // alone.
        EXPECT_TRUE(calice->possessible());
    }
}

TEST_F(MigrationsTest, CurrentSavesAndThisGamesOwnSavesAreLeftAlone) {
    // 10 is the current layout and 11 a newer one; 0 is this game's own; 5 and -7 lie below 6, the
    // lowest version seen to migrate in these tests.
    for (int32_t version : {10, 11, 0, 5, -7}) {
        SCOPED_TRACE(version);
        auto m = load(version, kTomb);
        EXPECT_EQ(m->GetSaveGameData()->version, version);
        EXPECT_EQ(rooms(*m->GetSaveGameData()).at("02_06_sacristie_OBJETS.gaffe"), "02_15_TOMBEAU");
        EXPECT_EQ(bytesOf(GameDataManager::kSaveFileName), written) << "the file is not written again";
    }
}

TEST_F(MigrationsTest, AnObjectWithNoOriginLevelStaysWhereItIs) {
    auto m = load(9, {{"02_06_sacristie_OBJETS.gaffe", nullptr, "02_15_TOMBEAU"},
                      {"02_08_tour_OBJETS.drapeau-torche", "", "02_15_TOMBEAU"}});
    const auto at = rooms(*m->GetSaveGameData());
    // Null and empty origins end alike: there is no room to send the object to, so it keeps its
    // place, the log says so, and the save still rises to 10.
    EXPECT_EQ(at.at("02_06_sacristie_OBJETS.gaffe"), "02_15_TOMBEAU");
    EXPECT_EQ(at.at("02_08_tour_OBJETS.drapeau-torche"), "02_15_TOMBEAU");
    EXPECT_TRUE(log.contains("has no origin level"));
    EXPECT_EQ(onDisk().version, 10);
}

TEST_F(MigrationsTest, MigrateOnItsOwnDoesNothingForASaveThatNeedsNone) {
    auto m = load(10, kTomb);
    Velmor::Migrations migrations(*m);
    // LoadData comes before the questions, as SaveVersion and NeedMigration speak of the save it
    // has read.
    migrations.LoadData();
    EXPECT_EQ(migrations.SaveVersion, 10);
    EXPECT_FALSE(migrations.NeedMigration());
    // Called although NeedMigration said no: Migrate has to leave the file alone by itself,
    // without relying on its caller to ask first.
    migrations.Migrate();
    EXPECT_EQ(bytesOf(GameDataManager::kSaveFileName), written);
}

}  // namespace
