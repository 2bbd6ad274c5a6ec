/*
 * Reads the milestone rows from a JSON resource and answers two questions from them: whether an
 * enigma counts now, and what share is done. Both questions go through EnsureInstance, so it does
 * not matter which is asked first. Solved enigmas are not kept here; each call takes them from the
 * GameDataManager.
 */
#include "game/core/MilestoneEnigmas.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"

namespace Velmor {

namespace {
bool holds(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}
}  // namespace

MilestoneEnigmas& MilestoneEnigmas::EnsureInstance() {
    if (!instance) instance = std::make_unique<MilestoneEnigmas>();
    if (!instance->enigmas) instance->InitEnigmas();
    return *instance;
}

void MilestoneEnigmas::Reset() { instance.reset(); }

void MilestoneEnigmas::InitEnigmas() {
    // Engaging the list before the first early return makes a failed read count as done;
    // EnsureInstance would otherwise read and log again at every question.
    enigmas.emplace();
    auto& assets = eng::Assets::instance();
    if (!assets.hasResource(pathFileEnigmasTriggerSound)) {
        eng::logWarning("fichier non existant");
        return;
    }
    auto text = assets.loadResource<eng::TextAsset>(pathFileEnigmasTriggerSound);
    if (!text) {
        eng::logWarning("fichier non existant");
        return;
    }
    // With exceptions off, malformed text gives a discarded value, which the next check catches.
    const nlohmann::json doc = nlohmann::json::parse(text->text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("enigmas")) {
        eng::logError("There is no enigmas node in this file!");
        return;
    }
    const nlohmann::json& rows = doc["enigmas"];
    if (!rows.is_array()) {
        eng::logError("There is no enigmas node in this file!");
        return;
    }
    for (const auto& row : rows) {
        if (!row.is_object() || !row.contains("id") || !row["id"].is_string()) continue;
        EnigmaMarkerSoundEvent e;
        e.enigma = row["id"].get<std::string>();
        if (row.contains("idToExclude")) {
            const auto& x = row["idToExclude"];
            // A member that is not text reads as the empty text: it names no enigma.
            e.enigmaToExclude = x.is_string() ? x.get<std::string>() : std::string();
        }
        enigmas->push_back(std::move(e));
    }
}

bool MilestoneEnigmas::IsMilestone(const std::string& enigma) {
    const auto& rows = *EnsureInstance().enigmas;
    auto row = std::find_if(rows.begin(), rows.end(), [&](const EnigmaMarkerSoundEvent& e) { return e.enigma == enigma; });
    if (row == rows.end()) return false;
    // A row excluding "" passes here, though RatioDone leaves it out.
    if (!row->enigmaToExclude || row->enigmaToExclude->empty()) return true;
    const GameSingleton* gs = GameSingleton::Instance();
    const GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    return !gdm || !holds(gdm->Enigmas(), *row->enigmaToExclude);
}

float MilestoneEnigmas::RatioDone(const GameDataManager& gdm) {
    const auto& rows = *EnsureInstance().enigmas;
    const int count = int(rows.size());
    std::vector<std::string> done;
    for (const auto& row : rows) {
        if (!holds(gdm.Enigmas(), row.enigma)) continue;
        if (row.enigmaToExclude && row.enigmaToExclude->empty()) continue;
        // The test is against the rows counted so far, not the solved enigmas: with A and B both
        // solved, A is counted and B skipped. Testing against the solved list would drop both.
        if (row.enigmaToExclude && holds(done, *row.enigmaToExclude)) continue;
        done.push_back(row.enigma);
    }
    // The game's lists have more than five rows; a shorter one has no share.
    if (count <= 5) return 0.0f;
    // With 45 rows and 20 counted, the share is 20 / 40 = 0.5.
    return float(done.size()) / float(count - 5);
}

}  // namespace Velmor
