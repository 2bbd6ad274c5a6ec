#pragma once
// The event with one text argument that the game's services raise (the
// saved game's announcement of a newly solved enigma is one).
#include <string>

#include "engine/core/Event.h"

class SStringEvent : public eng::Event<const std::string&> {};
