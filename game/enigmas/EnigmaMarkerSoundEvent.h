#pragma once
// One row of the milestone list: a milestone enigma and the id of an
// alternative that cancels it when solved (may be empty). The core fills one
// record per entry of the resource "Data/StepsEnigmas" and reads them for
// progress and milestone sounds.
#include <string>

class EnigmaMarkerSoundEvent {
public:
    std::string enigma;
    std::string enigmaToExclude;
};
