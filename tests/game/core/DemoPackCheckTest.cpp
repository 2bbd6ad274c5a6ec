// The check of the demo pack: every room of the pack, entered from a new
// game in English and in French, loads with nothing wrong in the log (no
// field, object, enigma, template, room or text key that it names and does
// not have); the two text tables hold the same keys; every text key the
// rooms' components name is in the table of the language; and every portal
// has its arrival point in the room it leads to. A broken copy of the pack
// shows that the check finds what it is for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/path/PathSystem.h"
#include "engine/scene/Registry.h"
#include "game/core/Localization.h"
#include "tests/game/core/LevelTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kDemo = std::string(VELMOR_SOURCE_DIR) + "/content/demo";

// The fields whose texts are keys of the text tables.
bool isTextKeyField(const eng::Component& c, const std::string& field) {
    static const char* const prefixes[] = {"idMess", "idsMessages", "idTitle", "idsLabels", "idWrongInput"};
    for (const char* p : prefixes)
        if (field.rfind(p, 0) == 0) return true;
    if (field == "gamepadTranslationKey" || field == "touchTranslationKey") return true;
    // A portal speaks its refusals only when it has objects to refuse.
    if (auto* portal = dynamic_cast<const PortalComponent*>(&c)) {
        if (field == "incorrectItemMessageId") return !portal->limitToObjects.empty();
        if (field == "excludedItemMessageId") return !portal->excludeObjects.empty();
    }
    return false;
}

struct Portal {
    std::string room, name, nextLevel;
};

struct DemoPackCheck : leveltest::LevelWorld {
    // Lines of what is wrong in the pack at `pack`, each naming the
    // language and room it was seen in; empty for a sound pack.
    std::vector<std::string> checkPack(const std::string& pack) {
        std::vector<std::string> problems;
        eng::Assets& assets = eng::Assets::instance();
        assets.close();
        std::string err;
        if (!assets.openPack(pack, err)) return {"the pack cannot be opened: " + err};

        std::vector<std::string> rooms = roomsOf(pack, assets);
        if (rooms.empty()) problems.push_back("the pack has no room");
        checkTables(assets, problems);

        std::vector<Portal> portals;
        std::map<std::string, std::set<std::string>> objectsByRoom;
        for (const char* language : {"English", "French"}) {
            Localization::setLanguage(language);
            GameSingleton* gs = startGame(true);
            for (const std::string& room : rooms) {
                t.log.clear();
                gs->setNextLevelName(room);
                const bool entered = loadScene("SceneLoader") && (t.runFor(0.55f), runUntilScene(room, 120));
                const std::string where = std::string("[") + language + "] " + room + ": ";
                if (!entered) {
                    problems.push_back(where + "the room was not reached");
                    continue;
                }
                t.runFor(2);
                checked.push_back(std::string(language) + " " + room);
                lookUpTextKeys();
                for (const auto& l : t.log.lines)
                    if (l.level >= eng::LogLevel::Warning) problems.push_back(where + l.text);
                for (eng::GameObject* root : t.world.rootObjects(false)) namesUnder(root, objectsByRoom[room]);
                if (std::string(language) == "English")
                    for (PortalComponent* p : t.world.findObjectsOfType<PortalComponent>(true))
                        portals.push_back({room, p->gameObject()->name(), p->nextLevel});
            }
            if (eng::GameObject* helper = gs->gameObject()) eng::destroy(helper);
            t.frames(1);
        }
        // The next room places the ghost at "<room left>-<portal>".
        for (const Portal& p : portals) {
            auto it = objectsByRoom.find(p.nextLevel);
            if (it != objectsByRoom.end() && !it->second.count(p.room + "-" + p.name))
                problems.push_back(p.nextLevel + ": no arrival point \"" + p.room + "-" + p.name + "\" for the portal \"" +
                                   p.name + "\" of " + p.room);
        }
        Localization::reset();
        return problems;
    }

    // The rooms: the scenes of the chapters' bundles ("scenes/00/...").
    static std::vector<std::string> roomsOf(const std::string& pack, const eng::Assets& assets) {
        static const std::regex chapterBundle("scenes/[0-9][0-9]/.+");
        std::vector<std::string> rooms;
        for (const std::string& bundle : assets.bundleNames()) {
            if (!std::regex_match(bundle, chapterBundle)) continue;
            std::error_code ec;
            for (const auto& f : fs::directory_iterator(pack + "/bundles/" + bundle, ec))
                if (f.path().extension() == ".scene") rooms.push_back(f.path().stem().string());
        }
        std::sort(rooms.begin(), rooms.end());
        return rooms;
    }

    static void checkTables(eng::Assets& assets, std::vector<std::string>& problems) {
        auto en = assets.loadResource<eng::TextAsset>("English");
        auto fr = assets.loadResource<eng::TextAsset>("French");
        if (!en || !fr) {
            problems.push_back("the pack lacks a text table");
            return;
        }
        const auto english = Localization::parseTable(en->text), french = Localization::parseTable(fr->text);
        auto compare = [&](const auto& from, const char* fromName, const auto& to, const char* toName) {
            std::set<std::string> missing;
            for (const auto& [key, entry] : from)
                if (!to.count(key)) missing.insert(key);
            for (const std::string& key : missing)
                problems.push_back(std::string("Text table \"") + toName + "\" has no key \"" + key + "\" (" + fromName +
                                   " has it)");
        };
        compare(english, "English", french, "French");
        compare(french, "French", english, "English");
    }

    // Every text key a component of the room names, looked up in the
    // current table: a missing one is logged by the lookup.
    void lookUpTextKeys() {
        for (eng::Component* c : t.world.findObjectsOfType<eng::Component>(true)) {
            const eng::ClassInfo* info = c->classInfo();
            if (!info) continue;
            for (const eng::FieldInfo* f : info->allFields()) {
                if (!f->write || !isTextKeyField(*c, f->name)) continue;
                const nlohmann::json v = f->write(*c);
                std::vector<std::string> keys;
                if (v.is_string()) keys.push_back(v.get<std::string>());
                if (v.is_array())
                    for (const auto& e : v)
                        if (e.is_string()) keys.push_back(e.get<std::string>());
                for (const std::string& key : keys)
                    if (!key.empty()) Localization::GetTextFromKey(key);
            }
        }
    }

    static void namesUnder(eng::GameObject* go, std::set<std::string>& names) {
        names.insert(go->name());
        for (eng::Transform* child : go->transform()->children()) namesUnder(child->gameObject(), names);
    }

    eng::PathSystem paths{t.world};
    // "<language> <room>" of each room entered.
    std::vector<std::string> checked;
};

std::string joined(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const auto& l : lines) out << "\n  " << l;
    return out.str();
}

TEST_F(DemoPackCheck, EveryRoomLoadsCleanlyInEnglishAndFrench) {
    const std::vector<std::string> problems = checkPack(kDemo);
    EXPECT_TRUE(problems.empty()) << "the demo pack:" << joined(problems);
    const std::vector<std::string> rooms = {"00_01_depart",    "00_03_facade",
                                            "01_01_hall",      "01_05_cage-escalier",
                                            "01_09_remise",    "01_11_NEXUS",
                                            "01_38_cabinet-of-curiosities", "02_07_SACRISTIE",
                                            "02_08_tour",      "02_11_caverne-cachee",
                                            "02_12_cellier",   "02_14_generateur",
                                            "03_06_grenier",   "05_13_R-ruines"};
    std::vector<std::string> expected;
    for (const char* language : {"English", "French"})
        for (const auto& room : rooms) expected.push_back(std::string(language) + " " + room);
    EXPECT_EQ(checked, expected);
}

// The room reached through a portal it has no arrival point for says so as
// it loads, and the ghost comes in all the same.
TEST_F(DemoPackCheck, ARoomWithoutTheArrivalPointOfThePortalCrossedSaysSo) {
    eng::Assets::instance().close();
    std::string err;
    ASSERT_TRUE(eng::Assets::instance().openPack(kDemo, err)) << err;
    GameSingleton* gs = startGame(true);
    gs->setNextLevelName("01_09_remise");
    ASSERT_TRUE(loadScene("SceneLoader"));
    t.runFor(0.55f);
    ASSERT_TRUE(runUntilScene("01_09_remise", 120));
    t.log.clear();
    gs->_currentLevelName = "01_01_hall";
    const int before = t.world.activeScene().handle;
    gs->OnPortalClick("Nowhere", "01_09_remise");
    for (int i = 0; i < 120 && t.world.activeScene().handle == before; ++i) t.frames(1);
    ASSERT_NE(t.world.activeScene().handle, before);
    EXPECT_EQ(logCount("scenes/01/01_09_remise:01_09_remise: object \"_controller\": the room has no arrival point "
                       "\"01_01_hall-Nowhere\" for the portal \"Nowhere\" of \"01_01_hall\""),
              1);
    EXPECT_NE(t.world.findWithTag("Player"), nullptr);
}

// A copy of the pack with a key gone from the French table, a door naming a
// room object that is no enigma and a portal leading to a room the pack
// does not have: each is found, with its language and room.
TEST_F(DemoPackCheck, ABrokenCopyOfThePackIsFoundOut) {
    const std::string copy = dir + "/pack";
    fs::copy(kDemo, copy, fs::copy_options::recursive);
    auto edit = [](const std::string& file, const std::string& from, const std::string& to) {
        std::ifstream in(file);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << file << ": " << from;
        text.replace(at, from.size(), to);
        std::ofstream(file, std::ios::trunc) << text;
    };
    const std::string hall = copy + "/bundles/scenes/01/01_01_hall/01_01_hall.scene";
    edit(hall, "\"nextLevel\": \"01_09_remise\"", "\"nextLevel\": \"01_99_nowhere\"");
    // One of the hall's descriptions.
    std::string key;
    {
        std::ifstream in(hall);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, std::regex("\"idMessage\": \"([^\"]+)\"")));
        key = m[1];
    }
    std::ifstream in(copy + "/resources/French.txt");
    std::string french, line;
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) != 0) french += line + "\n";
    in.close();
    std::ofstream(copy + "/resources/French.txt", std::ios::trunc) << french;

    const std::vector<std::string> problems = checkPack(copy);
    auto has = [&](const std::string& text) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("Text table \"French\" has no key \"" + key + "\" (English has it)")) << joined(problems);
    EXPECT_TRUE(has("[French] 01_01_hall: Text table \"French\" has no key \"" + key + "\"")) << joined(problems);
    EXPECT_FALSE(has("[English] 01_01_hall: Text table")) << joined(problems);
    EXPECT_TRUE(has("[English] 01_01_hall: scenes/01/01_01_hall:01_01_hall: object \"")) << joined(problems);
    EXPECT_TRUE(has("PortalComponent.nextLevel: the pack has no room \"01_99_nowhere\"")) << joined(problems);
}

}  // namespace
