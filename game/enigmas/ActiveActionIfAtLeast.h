#pragma once
// Keeps an action greyed until one of a set of enigmas is solved or the ghost
// carries one of a set of objects; decided again every frame.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

class ActionComponent;
class EnigmaComponent;
class PossessorComponent;

class ActiveActionIfAtLeast : public eng::Component {
public:
    eng::Ref<ActionComponent> action;
    // Any one of them solved makes the action available.
    std::vector<eng::Ref<EnigmaComponent>> enigmas;
    // Carrying an object of one of these names (exactly) makes it available.
    std::vector<std::string> possessedItems;
    // The ghost's possessor, looked up on first need and kept.
    eng::Ref<PossessorComponent> player;

    void update() override;

private:
    bool available();
};
