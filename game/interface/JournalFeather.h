#pragma once
// The feather of a room's interface that tells the player the journal has a
// new step: hidden until a newly solved enigma brings journal data, then shown
// blinking three times. The first time in a saved game it also shows the
// journal tutorial. It does not open the journal.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"

namespace eng {
class Image;
}
class GameDataManager;
class GameSingleton;

class JournalFeather : public eng::Component {
public:
    static constexpr int kCycles = 3;
    static constexpr float kFadeDuration = 0.5f;

    std::string cutsceneTutoJournal = "cutsceneTutoJournal";
    eng::Vec3 positionTuto{-1500, 3000, 0};
    std::string idTutoJournal = "tuto_journal1";

    void NewEntry(const std::string& enigma);
    eng::Image* image() const;

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void listen();
    eng::Routine blink();
    GameDataManager* gameDataManager() const;
    eng::Ref<GameSingleton> gameSingleton;
};
