#pragma once
// The milestones of the game: the list of enigmas, read from the resource
// "Data/StepsEnigmas", whose solving the music player marks with a short
// sound and which make up half of the completion percentage.
//
// The resource is JSON:
//   {"enigmas": [{"id": "00_01_depart_E01"},
//                {"id": "01_04_A", "idToExclude": "01_04_B"},   alternatives:
//                {"id": "01_04_B", "idToExclude": "01_04_A"},   one counts
//                {"id": "01_06_E02", "idToExclude": ""}]}       sound only
// A row's exclusion has three states that behave differently: absent, the
// empty text, or an id (see IsMilestone and RatioDone).
//
// The rows are read once per run, at the first question, and never again; a
// read that found nothing leaves an empty list.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/enigmas/EnigmaMarkerSoundEvent.h"

class GameDataManager;

namespace Velmor {

class MilestoneEnigmas {
public:
    static inline const char* pathFileEnigmasTriggerSound = "Data/StepsEnigmas";

    // Makes the instance on first use and reads the rows when it has none.
    static MilestoneEnigmas& EnsureInstance();
    // Reads the rows from the resource, logging what is wrong with it.
    void InitEnigmas();

    // Whether a newly solved enigma is a milestone now: the first row of
    // that id, unless its exclusion names an enigma already solved.
    static bool IsMilestone(const std::string& enigma);
    // The share of the milestones done: rows whose enigma is solved, each
    // pair of alternatives counted once and rows excluding "" never, over
    // the row count less 5 (0 when there are 5 rows or fewer).
    static float RatioDone(const GameDataManager& gdm);

    const std::optional<std::vector<EnigmaMarkerSoundEvent>>& Rows() const { return enigmas; }
    // Forgets the rows, so that the next question reads them again (tests,
    // and a new content pack).
    static void Reset();

private:
    std::optional<std::vector<EnigmaMarkerSoundEvent>> enigmas;
    static inline std::unique_ptr<MilestoneEnigmas> instance;
};

}  // namespace Velmor
