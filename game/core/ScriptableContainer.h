#pragma once
// A configuration asset holding a list of assets (the cursor pictures are one).
#include <memory>
#include <vector>

#include "engine/scene/FieldTraits.h"

struct ScriptableContainer : eng::Asset {
    std::vector<std::shared_ptr<eng::Asset>> container;

    static void describe(eng::StructFields<ScriptableContainer>& f) { f.field("container", &ScriptableContainer::container); }
};
