#pragma once
// The completion percentage on a UI text, and the two totals of completion.
//
// The percentage is made of two halves: the rooms visited out of
// TotalRooms(), and the share of the milestone enigmas done
// (MilestoneEnigmas::RatioDone), each capped at 1, rounded to the nearest
// whole number with halves to the even one. The text shows it when the
// indicator starts and after each newly solved enigma; a room visited alone
// shows at the next of those.
#include <cstdint>

#include "engine/physics/Collider2D.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

class GameDataManager;

class ProgressIndicator : public eng::Component {
public:
    // Rooms that count towards completion.
    static constexpr int32_t TotalRooms() { return totalRooms; }
    // Codex entries of the whole game.
    static constexpr int32_t TotalCodexEntries() { return totalCodexEntries; }

    eng::Ref<eng::Text> text;
    // The running game's saved game, taken at start; null outside a game.
    GameDataManager* gameDataManager = nullptr;

    // Writes the percentage and "%" into the text (the enigma is not read).
    void UpdateProgress(const std::string& enigma);
    int32_t Progress() const;
    // The same for any saved game.
    static int32_t Progress(const GameDataManager& gdm);

    void start() override;
    void onDestroy() override;

private:
    const GameDataManager* liveData() const;
    static constexpr int32_t totalRooms = 114;
    static constexpr int32_t totalCodexEntries = 102;
};

// Unlocks the achievement Catacombs for as long as its box collider is off.
class RedSigil : public eng::Component {
public:
    eng::Ref<eng::BoxCollider2D> box;

    void start() override;
    void update() override;
};
