/*
 * Brings an older saved game up to the current version by returning objects to the rooms they
 * started in. RunOnLoad() reads the saved version and, if needed, Migrate() runs the steps in
 * table order and then writes the new version. Each step picks rooms and prefab names, lets
 * sendBack() change the matching records, and passes those records to UpdateObjects() in one go.
 * Some steps do nothing once certain enigmas are solved.
 */
#include "game/core/Migrations.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

VELMOR_COMPONENT(Velmor::SavefileMigration, "SavefileMigration", "Component") {
    c.method("migrate", &Velmor::SavefileMigration::migrate);
}

namespace Velmor {

namespace {

// The step of each layout version, in version order.
struct Step {
    int32_t version;
    void (Migrations::*run)();
};
// Migrate() walks this array as it stands, so entries must stay in ascending order and a new step
// must be added here to run.
constexpr std::array<Step, 4> kSteps = {{{6, &Migrations::Migration6},
                                         {7, &Migrations::Migration7},
                                         {8, &Migrations::Migration8},
                                         {9, &Migrations::Migration9}}};

// The size must match the list: a larger number would leave null room names at the end.
constexpr std::array<const char*, 16> kCaveAndUndergroundRooms = {
    "01_17_CAVE-A-VIN",        "01_18_ESCALIER-CAVE",    "01_19_CAVE-AUTEL",
    "04_01_DESCENTE1",         "04_02_ARCHIVES",         "04_03_COULOIR-BUNKER",
    "04_04_ECHELLE",           "04_05_ATELIER-ALCHIMIE", "04_06_CIMETIERE-SOUTERRAIN",
    "04_07_SANCTUAIRE",        "04_08_DESCENTE2",        "04_09_CAVERNE",
    "04_10_RUINE",             "04_11_CAVERNE-CACHEE",   "04_12_SALLE-DES-STATUES",
    "04_13_CATACOMBES"};
// What may stay where the player left it in those rooms.
constexpr std::array<std::string_view, 12> kStayUnderground = {
    "01_17_cave-a-vin_OBJETS.bidon",
    "04_02_archives_OBJETS.medaillon",
    "04_12_salle-des-statues_OBJETS.amulette",
    "04_11_cave-cachee_OBJETS.stone-worm",
    "04_11_cave-cachee_OBJETS.stone",
    "04_11_cave-cachee_OBJETS.glowworm_E01",
    "04_10_ruine_OBJETS.ring",
    "04_10_ruine_OBJETS.calque",
    "04_10_ruine_OBJETS.boite-magnesium",
    "04_07_sanctuaire_OBJETS.fusible",
    "04_05_atelier-alchimie_OBJETS.flask",
    "04_05_atelier-alchimie_OBJETS.book"};

// Migration8 pairs these rooms with kTowerTools, and kChurchRooms with kCaveFinds.
constexpr std::array<const char*, 6> kTowerCaves = {"02_09_SS-SOL-TOUR",        "02_10_TUNNEL-INONDE",
                                                     "02_11_CAVERNE-CACHEE",     "02_12_SALLE-DES-COFFRES",
                                                     "02_13_PUITS",              "02_17_CAVERNE-VEGETALE"};
constexpr std::array<std::string_view, 3> kTowerTools = {"02_06_sacristie_OBJETS.gaffe", "02_08_tour_OBJETS.chiffon_E01",
                                                          "02_08_tour_OBJETS.drapeau-torche"};
constexpr std::array<const char*, 5> kChurchRooms = {"02_15_TOMBEAU", "02_14_TOUR-SOMMET", "02_08_TOUR",
                                                      "02_07_SACRISTIE", "02_05_NEF-EGLISE"};
constexpr std::array<std::string_view, 4> kCaveFinds = {"02_12_salle-des-coffres_OBJETS.chandelier",
                                                         "02_13_puits-de-lumiere_z1_branche", "02_feuille-symbole_WW",
                                                         "01_feuille-symbole"};
constexpr std::array<std::string_view, 2> kTombTools = {"02_06_sacristie_OBJETS.gaffe",
                                                         "02_08_tour_OBJETS.drapeau-torche"};

// Exact, case-sensitive match. An object without a prefab name is in no list.
template <size_t N>
bool among(const std::array<std::string_view, N>& names, const Text& prefab) {
    return prefab && std::find(names.begin(), names.end(), std::string_view(*prefab)) != names.end();
}

}  // namespace

Migrations::Migrations(GameDataManager& data) : data_(data) {}

void Migrations::LoadData() {
    const SaveGameData* save = data_.GetSaveGameData();
    // No saved game counts as version 0.
    SaveVersion = save ? save->version : 0;
}

bool Migrations::RunOnLoad(GameDataManager& data) {
    Migrations m(data);
    m.LoadData();
    if (!m.NeedMigration()) return false;
    m.Migrate();
    return true;
}

void Migrations::Migrate() {
    if (!NeedMigration()) return;
    eng::logInfo("Migrating the saved game from version ", SaveVersion, " to ", kCurrentVersion);
    // The step of the saved version itself runs too: a save at 8 runs steps 8 and 9, one at 7 runs
    // 7, 8 and 9.
    for (const Step& step : kSteps)
        if (step.version >= SaveVersion) (this->*step.run)();
    // Written only after the steps, so the new version is never recorded ahead of their changes.
    data_.UpdateVersion(kCurrentVersion);
    SaveVersion = kCurrentVersion;
}

bool Migrations::solved(const char* enigma) const {
    const auto& enigmas = data_.Enigmas();
    return std::find(enigmas.begin(), enigmas.end(), enigma) != enigmas.end();
}

// Changes the chosen records and collects them in `moved`; the caller must still hand that list to
// UpdateObjects(). `moved` is appended to, so one list can serve several rooms.
template <typename Chosen>
void Migrations::sendBack(const char* room, Chosen chosen, std::vector<GameDataManager::ObjectRef>& moved) {
    for (const GameDataManager::ObjectRef& obj : data_.GetObjectInLevel(room)) {
        if (!chosen(obj->prefabName)) continue;
        // An object that does not say where it started has nowhere to go
        // back to: sending it to no room at all would lose it.
        if (!obj->originLevel || obj->originLevel->empty()) {
            eng::logWarning("Migration: ", obj->ToString(), " in ", room, " has no origin level; it stays");
            continue;
        }
        // An object already in its origin room is not logged, yet still joins `moved`.
        if (obj->currentLevel != obj->originLevel)
            eng::logInfo("Migration: ", obj->ToString(), " goes back from ", room, " to ", *obj->originLevel);
        obj->currentLevel = obj->originLevel;
        moved.push_back(obj);
    }
}

// Changes no object; a save at version 6 goes on to the later steps.
void Migrations::Migration6() {}

void Migrations::Migration7() {
    std::vector<GameDataManager::ObjectRef> moved;
    for (const char* room : kCaveAndUndergroundRooms)
        sendBack(room, [](const Text& prefab) { return !among(kStayUnderground, prefab); }, moved);
    data_.UpdateObjects(moved);
}

void Migrations::Migration8() {
    // One of the two solved is enough to leave the objects where they are.
    if (solved("02_14_TOUR-SOMMET_E04") || solved("02_13_PUITS_E01")) return;
    std::vector<GameDataManager::ObjectRef> moved;
    // Works in both directions: tower tools leave the caves, then cave finds leave the church
    // rooms. A gaffe lying in 02_13_PUITS returns to its origin level, while a chandelier there is
    // not touched.
    for (const char* room : kTowerCaves)
        sendBack(room, [](const Text& prefab) { return among(kTowerTools, prefab); }, moved);
    for (const char* room : kChurchRooms)
        sendBack(room, [](const Text& prefab) { return among(kCaveFinds, prefab); }, moved);
    data_.UpdateObjects(moved);
}

void Migrations::Migration9() {
    if (solved("02_05_NEF-EGLISE_E01")) return;
    std::vector<GameDataManager::ObjectRef> moved;
    // Migration8 looks in this room for cave finds only, so these two tools are still there when
    // this step runs.
    sendBack("02_15_TOMBEAU", [](const Text& prefab) { return among(kTombTools, prefab); }, moved);
    data_.UpdateObjects(moved);
}

// Callable from scenes but without effect; the work is done through Migrations::RunOnLoad().
void SavefileMigration::migrate(std::string) {}

}  // namespace Velmor
