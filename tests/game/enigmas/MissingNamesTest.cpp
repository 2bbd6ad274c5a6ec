// Content that names what its room does not have says so when the room
// loads: one line with the scene's file and the object, and the game goes
// on. What may rightly be elsewhere (an enigma of another room, kept in the
// saved game) says nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/enigmas/EnigmaTestSupport.h"

namespace {

using enigmatest::EnigmaWorld;

struct MissingNamesTest : EnigmaWorld {
    // Enters a room of these objects and plays a few frames; returns the
    // warning and error lines.
    std::vector<std::string> enter(const std::string& objects) {
        t.log.clear();
        enterRoom("01_03_test", R"({"objects": [)" + objects + "]}");
        t.frames(5);
        std::vector<std::string> lines;
        for (const auto& l : t.log.lines)
            if (l.level >= eng::LogLevel::Warning) lines.push_back(l.text);
        return lines;
    }
};

TEST_F(MissingNamesTest, EachKindOfMissingNameIsLoggedOnceWithTheFileAndObject) {
    struct Case {
        const char* what;
        const char* objects;
        const char* line;  // the whole line expected
    };
    const Case cases[] = {
        {"a door's portal that is no portal",
         R"({"name": "Door", "components": [{"type": "DoorComponent", "portal": "Hole"}]}, {"name": "Hole"})",
         R"(01_03_test.scene: object "Door": DoorComponent.portal: "Hole" has no PortalComponent)"},
        {"a door's enigma that is an object of the room but no enigma",
         R"({"name": "Door", "components": [{"type": "DoorComponent", "enigmaCloseName": "Lamp"}]}, {"name": "Lamp"})",
         R"(01_03_test.scene: object "Door": DoorComponent.enigmaCloseName: the object "Lamp" has no EnigmaComponent)"},
        {"a barrier's enigma to solve that the room does not have",
         R"({"name": "Border", "components": [{"type": "BarrierComponent", "enigmaName": "01_03_E9",
             "enigmaToTrigger": "01_03_E2", "objectToPossesToTriggEnigma": "key"}]})",
         R"(01_03_test.scene: object "Border": BarrierComponent.enigmaToTrigger: the room has no enigma "01_03_E2")"},
        {"an enigma trigger's second enigma that the room does not have",
         R"({"name": "Lever", "components": [{"type": "EnigmaTriggerComponent", "enigmaID": "00_01_E1",
             "secondEnigmaID": "01_03_E2"}]})",
         R"(01_03_test.scene: object "Lever": EnigmaTriggerComponent.secondEnigmaID: the room has no enigma "01_03_E2")"},
        {"a portal that leads nowhere",
         R"({"name": "Left", "tag": "Portal", "components": [{"type": "PortalComponent"}]})",
         R"(01_03_test.scene: object "Left": PortalComponent.nextLevel: the portal names no room to lead to)"},
        {"a reactor waiting for a first solve of an enigma the room does not have",
         R"({"name": "Lights", "components": [{"type": "activeObjectComponent", "enigmaName": "01_03_E2",
             "onlyFirstActivation": true}]})",
         R"(01_03_test.scene: object "Lights": activeObjectComponent.enigmaName: the room has no enigma "01_03_E2" to see solved (onlyFirstActivation))"},
        {"a reactor solving an enigma the room does not have",
         R"({"name": "Vase", "components": [{"type": "DestroyObjectWhenEnigmaOK", "EnigmaName": "01_03_E1",
             "destroyObjectTriggEnigma": true, "EnigmaNameToTrigger": "01_03_E2"}]})",
         R"(01_03_test.scene: object "Vase": DestroyObjectWhenEnigmaOK.EnigmaNameToTrigger: the room has no enigma "01_03_E2")"},
        {"a spawner possessing a template it does not have",
         R"({"name": "Spawner", "components": [{"type": "SpawnObjectsWhenEnigmaTrigger", "enigmas": ["01_03_E1"],
             "launchPossesObjectAtIndex": 2}]})",
         R"(01_03_test.scene: object "Spawner": SpawnObjectsWhenEnigmaTrigger.launchPossesObjectAtIndex: there is no template 2 to possess)"},
        {"a room without a path finder",
         R"({"name": "_controller"})",
         R"(01_03_test.scene: object "_controller": the room has no path finder (PathFinder); the ghost's paths go straight through its obstacles)"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = enter(c.objects);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line), 1) << c.what << "\n" << ::testing::PrintToString(lines);
    }
}

// Two enigmas that wait for each other can never be solved: each says so,
// with the circle. An enigma waiting for one of them only waits.
TEST_F(MissingNamesTest, APrerequisiteCircleIsLoggedByEachOfItsEnigmas) {
    const std::vector<std::string> lines = enter(R"(
        {"name": "01_03_E1", "components": [{"type": "EnigmaComponent", "nomsTriggerPrereq": ["00_01_E5", "01_03_E2"]}]},
        {"name": "01_03_E2", "components": [{"type": "EnigmaComponent", "nomsTriggerPrereq": ["01_03_E1"]}]},
        {"name": "01_03_E3", "components": [{"type": "EnigmaComponent", "nomsTriggerPrereq": ["01_03_E2"]}]},
        {"name": "01_03_E4", "components": [{"type": "EnigmaComponent", "nomsTriggerPrereq": ["01_03_E4"]}]})");
    const std::vector<std::string> expected = {
        "01_03_test.scene: object \"01_03_E1\": EnigmaComponent.nomsTriggerPrereq: the prerequisites go round in a "
        "circle, so none of them can be solved: 01_03_E1 -> 01_03_E2 -> 01_03_E1",
        "01_03_test.scene: object \"01_03_E2\": EnigmaComponent.nomsTriggerPrereq: the prerequisites go round in a "
        "circle, so none of them can be solved: 01_03_E2 -> 01_03_E1 -> 01_03_E2",
        "01_03_test.scene: object \"01_03_E4\": EnigmaComponent.nomsTriggerPrereq: the prerequisites go round in a "
        "circle, so none of them can be solved: 01_03_E4 -> 01_03_E4",
    };
    EXPECT_EQ(lines, expected);
}

// Names that may rightly be of other rooms, and a circle with a way out
// through another room's enigma (any one of them will do): nothing is said.
TEST_F(MissingNamesTest, WhatMayBeInAnotherRoomIsNoFault) {
    const std::vector<std::string> lines = enter(R"(
        {"name": "Door", "components": [{"type": "DoorComponent", "enigmaName": "00_01_E1", "enigmaCloseName": "00_01_E2"}]},
        {"name": "Lever", "components": [{"type": "EnigmaTriggerComponent", "enigmaID": "00_01_E1", "secondEnigmaID": "01_03_E1"}]},
        {"name": "Border", "components": [{"type": "BarrierComponent", "enigmaName": "00_01_E3", "enigmaToTrigger": "00_01_E4"}]},
        {"name": "Lights", "components": [{"type": "activeObjectComponent", "enigmaName": "00_01_E1"}]},
        {"name": "01_03_E1", "components": [{"type": "EnigmaComponent", "activeEnigmaIfOneTriggerOk": true,
            "nomsTriggerPrereq": ["01_03_E2", "00_01_E5"]}]},
        {"name": "01_03_E2", "components": [{"type": "EnigmaComponent", "nomsTriggerPrereq": ["01_03_E1", "00_01_E6"]}]})");
    EXPECT_EQ(lines, std::vector<std::string>{});
}

}  // namespace
