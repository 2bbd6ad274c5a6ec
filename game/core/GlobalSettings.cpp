/*
 * Loads the settings asset on first request and keeps it in one static shared pointer, so callers
 * of Instance() work on the same object until reset(). When the load gives nothing, a
 * default-built object takes its place.
 */
#include "game/core/GlobalSettings.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace {
// The variable exists for its initialiser, which registers the type without a call from elsewhere.
const bool registered = [] {
    eng::Assets::registerConfig<GlobalSettings>({});
    return true;
}();
}  // namespace

void GlobalSettings::describe(eng::StructFields<GlobalSettings>& f) {
    f.field("glowOnTopRaycastLayerMask", &GlobalSettings::glowOnTopRaycastLayerMask)
        .field("glowOnTopDelay", &GlobalSettings::glowOnTopDelay)
        .field("abigailTextBox", &GlobalSettings::abigailTextBox)
        .field("malphasTextBox", &GlobalSettings::malphasTextBox)
        .field("haborymTextBox", &GlobalSettings::haborymTextBox)
        .field("elriasTextBox", &GlobalSettings::elriasTextBox)
        .field("forceAspectRatio", &GlobalSettings::forceAspectRatio);
}

GlobalSettings* GlobalSettings::Instance() {
    if (!instance) {
        instance = eng::Assets::instance().loadResource<GlobalSettings>(std::string(SettingsAssetPath) + SettingsAssetName);
        if (!instance) {
            eng::logInfo("Creating new GlobalSettings");
            // The fallback is stored too, so later calls neither retry the load nor log again.
            instance = std::make_shared<GlobalSettings>();
        }
    }
    return instance.get();
}

// Pointers obtained earlier from Instance() may dangle after this.
void GlobalSettings::reset() { instance.reset(); }

std::shared_ptr<eng::Sprite> GlobalSettings::textBoxFor(std::string_view speaker) const {
    if (speaker == "E") return elriasTextBox;
    if (speaker == "H") return haborymTextBox;
    if (speaker == "M") return malphasTextBox;
    if (speaker == "A") return abigailTextBox;
    return nullptr;
}
