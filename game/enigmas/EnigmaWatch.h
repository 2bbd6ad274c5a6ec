#pragma once
// What the components that follow enigmas share: finding the saved game of
// the running game (through the level singleton, or through the object
// "LevelHelper" as some rooms' components reach it), and asking whether
// enigmas are solved. Membership is exact and case-sensitive.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"

namespace Velmor {

// The level singleton of the object named "LevelHelper", or null.
GameSingleton* levelHelperSingleton();

bool isSolved(const GameDataManager& gdm, const std::string& id);
// Every id is solved; an empty list counts as solved.
bool allSolved(const GameDataManager& gdm, const std::vector<std::string>& ids);

// The saved game as a component keeps it: a handle on the singleton that
// owns it, so that it reads null once the game has gone rather than
// pointing at a saved game that was replaced or freed.
class GameDataLink {
public:
    // The running game's (GameSingleton::Instance()).
    void takeRunningGame() { singleton_ = GameSingleton::Instance(); }
    // The game of the singleton on "LevelHelper".
    void takeLevelHelper() { singleton_ = levelHelperSingleton(); }

    GameDataManager* get() const {
        GameSingleton* gs = singleton_.get();
        return gs ? gs->GameDataManager() : nullptr;
    }
    GameDataManager* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Solved in this game; false without one.
    bool solved(const std::string& id) const {
        GameDataManager* g = get();
        return g && isSolved(*g, id);
    }

private:
    eng::Ref<GameSingleton> singleton_;
};

}  // namespace Velmor
