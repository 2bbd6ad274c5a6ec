/*
 * Registers FakeMessageBox as a component so that scene JSON can create it.
 */
#include "tests/game/enigmas/EnigmaTestSupport.h"

#include "engine/scene/Registry.h"

using enigmatest::FakeMessageBox;

VELMOR_COMPONENT(FakeMessageBox, "FakeMessageBox", "Component") {}
