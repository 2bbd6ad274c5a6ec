#include "game/core/PublishWrapperFactory.h"

#include <array>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "game/core/GameManager.h"

namespace {

// The identifiers the achievements are registered under with the game
// service. The real ones come with the game's registration; these stand in
// for them (same length and shared beginning) until it is made.
constexpr std::array<std::pair<std::string_view, std::string_view>, kAchievementCount> kIdentifiers = {{
    {"Malphas", "PLACEHOLDER_ACH_00"},
    {"Banish", "PLACEHOLDER_ACH_01"},
    {"Freed", "PLACEHOLDER_ACH_02"},
    {"Eldwitch", "PLACEHOLDER_ACH_03"},
    {"Catacombs", "PLACEHOLDER_ACH_04"},
    {"Oakmarsh", "PLACEHOLDER_ACH_05"},
    {"Labyrinth", "PLACEHOLDER_ACH_06"},
    {"Family", "PLACEHOLDER_ACH_07"},
    {"Vision", "PLACEHOLDER_ACH_08"},
    {"Force", "PLACEHOLDER_ACH_09"},
    {"Ferryman", "PLACEHOLDER_ACH_10"},
    {"Explorator", "PLACEHOLDER_ACH_11"},
    {"FallOfBlackwood", "PLACEHOLDER_ACH_12"},
    {"Epilogue", "PLACEHOLDER_ACH_13"},
    {"Reader", "PLACEHOLDER_ACH_14"},
    {"Curiosity", "PLACEHOLDER_ACH_15"},
}};

}  // namespace

std::string SteamWrapper::identifierOf(std::string_view name) {
    for (auto& [n, id] : kIdentifiers)
        if (n == name) return std::string(id);
    return {};
}

void SteamWrapper::UnlockAchievement(Achievement a) {
    std::string name(achievementName(a));
    eng::logInfo("Achievement done did it: ", name);
    std::string id = identifierOf(name);
    // Remembered so that an unlock made while signed out reaches the
    // service at the next sign-in.
    if (auto* prefs = eng::Preferences::current()) prefs->setString(name, id);
    GameManager::UnlockAchievement(id);
}

PublishWrapper& PublishWrapperFactory::Instance() {
    static std::unique_ptr<PublishWrapper> instance;
    if (!instance) instance = std::make_unique<SteamWrapper>();
    return *instance;
}
