#pragma once
// The ghost's possession state: which object it carries. What is here so
// far is the carried object as its readers see it.
#include "engine/scene/Component.h"
#include "game/player/PosessibleComponent.h"

class PossessorComponent : public eng::Component {
public:
    // The carried object, or null.
    PosessibleComponent* Possessed() const { return possessed.get(); }

protected:
    eng::Ref<PosessibleComponent> possessed;
};
