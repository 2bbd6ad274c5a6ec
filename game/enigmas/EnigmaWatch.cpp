/*
 * Answers from the saved list by a linear scan on each call and caches nothing, so a solve or a
 * removal shows in the very next question.
 */
#include "game/enigmas/EnigmaWatch.h"

#include <algorithm>

#include "engine/scene/World.h"

namespace Velmor {

// Null also when the object exists but carries no singleton.
GameSingleton* levelHelperSingleton() {
    eng::GameObject* helper = eng::find("LevelHelper");
    return helper ? helper->getComponent<GameSingleton>() : nullptr;
}

bool isSolved(const GameDataManager& gdm, const std::string& id) {
    const auto& solved = gdm.Enigmas();
    return std::find(solved.begin(), solved.end(), id) != solved.end();
}

bool allSolved(const GameDataManager& gdm, const std::vector<std::string>& ids) {
    return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return isSolved(gdm, id); });
}

}  // namespace Velmor
