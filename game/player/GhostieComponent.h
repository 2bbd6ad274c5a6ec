#pragma once
// The player's ghost, on the object tagged "Player" that every room makes
// from the ghost template. Other parts steer it through its public fields.
// What is here so far: the switch that stops it following its target and
// the three powers that solved enigmas grant.
#include "engine/scene/Component.h"

class GhostieComponent : public eng::Component {
public:
    // The enigmas whose solution grants each power.
    static constexpr const char* ENIGMA_NAME_VISION = "01_09_remise_E01-S-";
    static constexpr const char* ENIGMA_NAME_STRONGSOUL = "02_17_CAVERNE-VEGETALE_E01-S-";
    static constexpr const char* ENIGMA_NAME_PASSER = "03_17_CAVE_MAISON_E02-S-";

    // The ghost does not move after its target.
    bool disabled = false;
    bool strongSoul = false;
    bool vision = false;
    bool passer = false;
};
