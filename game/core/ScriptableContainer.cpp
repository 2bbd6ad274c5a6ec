#include "game/core/ScriptableContainer.h"

#include "engine/assets/Assets.h"

namespace {
// Loaded only by type (".asset" files are also plain JSON), so it claims no
// extension of its own.
const bool registered = [] {
    eng::Assets::registerConfig<ScriptableContainer>({});
    return true;
}();
}  // namespace
