#pragma once
// An object the ghost can possess and carry. Nothing of its behaviour is
// here yet; the ghost's possession state refers to it.
#include "engine/scene/Component.h"

class PosessibleComponent : public eng::Component {};
