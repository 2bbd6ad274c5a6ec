// The demo's journal: its threads are revealed by the demo rooms' own enigmas
// and speak in both languages, and every demo room carries the journal panel
// with its screen, the feather and the tutorial box the feather needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/core/Localization.h"

namespace {

// Checks the demo pack's data as plain files, parsing scenes, journal and string tables without
// running a world. The first test gathers the enigma names from the room scenes, matches them with
// the journal's entries, then derives from those entries the keys that each language table must
// hold. The second walks each room's Canvas_UI for the objects and components the journal needs.
const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";

std::string read(const std::string& path) {
    // A file that cannot be opened gives an empty string, which the JSON parser then rejects by
    // throwing.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<nlohmann::json> rooms() {
    std::vector<nlohmann::json> out;
    // The directory order is unspecified, so nothing may depend on which room comes first.
    for (const auto& e : std::filesystem::recursive_directory_iterator(kDemo + "/bundles/scenes"))
        if (e.path().extension() == ".scene" && e.path().string().find("/scenes/main/") == std::string::npos)
            out.push_back(nlohmann::json::parse(read(e.path().string())));
    return out;
}

// Every enigma a room names: objects carrying an enigma and the enigmas that
// the room's components are told to watch or solve.
void collectEnigmas(const nlohmann::json& o, std::set<std::string>& out) {
    for (const auto& c : o.value("components", nlohmann::json::array())) {
        // The enigma goes by the name of the object that carries it, not by a field of the
        // component.
        if (c.value("type", "") == "EnigmaComponent") out.insert(o.value("name", ""));
        // These fields are read on components of any type; a missing or non-string one is passed
        // over.
        for (const char* field : {"enigmaName", "enigmaToTrigger"})
            if (c.contains(field) && c[field].is_string()) out.insert(c[field].get<std::string>());
    }
    for (const auto& k : o.value("children", nlohmann::json::array())) collectEnigmas(k, out);
}

// Looks at direct children only and gives the first match or null. The pointer leads into the
// given object, which must outlive it.
const nlohmann::json* child(const nlohmann::json& o, const std::string& name) {
    auto kids = o.find("children");
    if (kids == o.end()) return nullptr;
    for (const auto& k : *kids)
        if (k.value("name", "") == name) return &k;
    return nullptr;
}

bool has(const nlohmann::json& o, const std::string& type) {
    for (const auto& c : o.value("components", nlohmann::json::array()))
        if (c.value("type", "") == type) return true;
    return false;
}

TEST(DemoJournal, ItsThreadsFollowTheRoomsEnigmasAndSpeakBothLanguages) {
    // The match is checked both ways: the listed enigmas must have an entry, and each entry must
    // belong to an enigma found in a room.
    const auto doc = nlohmann::json::parse(read(kDemo + "/resources/Data/enigmas.json"));
    std::set<std::string> enigmas;
    for (const auto& room : rooms())
        for (const auto& o : room["objects"]) collectEnigmas(o, enigmas);

    // The departure door, the hall's keypad, barrier and notice, the shrine and the word lock.
    for (const char* id : {"00_01_depart_E01", "01_01_hall_E01", "01_01_hall_E02", "01_01_hall_E03",
                           "01_09_remise_E01-S-", "01_09_remise_E02"})
        EXPECT_TRUE(doc.contains(id)) << id << " reveals no journal step";

    std::map<std::string, int> maxSteps;
    for (const auto& [id, entries] : doc.items()) {
        EXPECT_TRUE(enigmas.count(id)) << id << " is no enigma of a demo room";
        // Several enigmas may feed one thread; the last entry read sets its number of steps.
        for (const auto& e : entries) maxSteps[e["enigma"].get<std::string>()] = e["maxStep"].get<int>();
    }
    for (const char* language : {"English", "French"}) {
        SCOPED_TRACE(language);
        const auto table = Localization::parseTable(read(kDemo + "/resources/" + language + ".txt"));
        EXPECT_TRUE(table.count("tuto_journal1"));
        for (const auto& [thread, max] : maxSteps) {
            EXPECT_TRUE(table.count("journal_" + thread + "-title")) << thread;
            // Steps count from 1 up to and including the maximum: a maxStep of 3 asks for _step1,
            // _step2 and _step3 besides the title.
            for (int n = 1; n <= max; ++n)
                EXPECT_TRUE(table.count("journal_" + thread + "_step" + std::to_string(n))) << thread << " " << n;
        }
    }
}

TEST(DemoJournal, EveryRoomHasTheJournalPanelItsFeatherAndTheTutorialBox) {
    int seen = 0;
    for (const auto& room : rooms()) {
        const nlohmann::json* canvas = nullptr;
        for (const auto& o : room["objects"])
            if (o.value("name", "") == "Canvas_UI") canvas = &o;
        // A scene without this canvas is skipped rather than failed; the count at the end catches
        // a room that lost it.
        if (!canvas) continue;
        ++seen;
        EXPECT_TRUE(has(*canvas, "MainMenuController"));
        EXPECT_TRUE(has(*canvas, "DisplayTutoBox"));
        const nlohmann::json* panel = child(*canvas, "Panel - journal");
        // Stops the test here, since the next checks dereference the panel.
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(has(*panel, "JournalController"));
        EXPECT_TRUE(has(*panel, "JournalMenuController"));
        const nlohmann::json* feather = child(*canvas, "JournalFeather");
        ASSERT_NE(feather, nullptr);
        EXPECT_TRUE(has(*feather, "JournalFeather"));
    }
    // Also keeps the test from passing when no room was found. Adding or removing a room with a
    // Canvas_UI means changing this number.
    EXPECT_EQ(seen, 14) << "the first act's four rooms and the second act's ten";
}

}  // namespace
