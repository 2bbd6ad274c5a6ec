#pragma once
// The base of every mini-game, on the root of the game's template (tagged
// "MiniGame"). What is here so far is what the rest of the game asks of a
// running mini-game: the enigma object it belongs to, and the message
// "enableDisable" by which the possession code has it release and take again
// the locks of its starting action.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class MiniGameComponent : public eng::Component {
public:
    // Name of the room's enigma object that carries the starting action.
    std::string enigmaName;
    // The object named enigmaName, found at start.
    eng::Ref<eng::GameObject> enigma;

    // The object and portal locks of the starting action: 0 and 2 take
    // them, 1 releases them. Nothing without a starting action.
    void enableDisable(int mode);

    void start() override;
};
