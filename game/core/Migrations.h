#pragma once
// Upgrades a saved game of an older release (save layout versions 6 to 9) to
// layout 10: objects left in rooms that those releases laid out differently
// go back to the rooms they started in. Runs on the live saved game right
// after it was read; the steps run once each, in version order, and the
// game is then saved with version 10.
//
// Saves written by this game carry version 0 (raised to 10 only by a
// migration) and are never migrated: there is no step for versions below 6,
// and moving a current save's objects would undo the player's own moves.
// Saves at version 10 or above are current.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "game/core/GameDataManager.h"

namespace Velmor {

class Migrations {
public:
    static constexpr int32_t kCurrentVersion = 10;
    // The oldest layout a step exists for.
    static constexpr int32_t kOldestMigrated = 6;

    // Not read.
    int32_t GameVersion = 0;
    // The layout version of the save being migrated (LoadData reads it).
    int32_t SaveVersion = 0;

    explicit Migrations(GameDataManager& data);

    // The save is of a layout that a step upgrades.
    bool NeedMigration() const { return SaveVersion >= kOldestMigrated && SaveVersion < kCurrentVersion; }
    // Reads the version of the live saved game.
    void LoadData();
    // Runs the step of each version from SaveVersion to 9, in order, then
    // records version 10 and saves. Does nothing for a save that needs none.
    void Migrate();

    void Migration6();
    void Migration7();
    void Migration8();
    void Migration9();

    // Migrates the live saved game when it needs it; true when it did.
    static bool RunOnLoad(GameDataManager& data);

private:
    // Sends every object of `room` for which `chosen(prefabName)` holds back
    // to its origin level; collects them in `moved` for one merge.
    template <typename Chosen>
    void sendBack(const char* room, Chosen chosen, std::vector<GameDataManager::ObjectRef>& moved);
    bool solved(const char* enigma) const;

    GameDataManager& data_;
};

// The scene hook of the migration; the game never calls it.
class SavefileMigration : public eng::Component {
public:
    void migrate(std::string steamName);
};

}  // namespace Velmor
