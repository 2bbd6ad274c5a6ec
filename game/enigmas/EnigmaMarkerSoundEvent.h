#pragma once
// One row of the milestone list: a milestone enigma and the id of an
// alternative that cancels it when solved. The core fills one record per
// entry of the resource "Data/StepsEnigmas" and reads them for progress and
// milestone sounds (Velmor::MilestoneEnigmas).
#include <optional>
#include <string>

class EnigmaMarkerSoundEvent {
public:
    std::string enigma;
    // Three states that count apart: absent (the row names no alternative),
    // the empty text (a milestone for the sound only), or an id.
    std::optional<std::string> enigmaToExclude;
};
