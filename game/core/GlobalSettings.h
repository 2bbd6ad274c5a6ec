#pragma once
// The game-wide configuration the authors set: glow timing and the four
// speech box pictures, chosen by the speaker letter of each text.
#include <memory>
#include <string_view>

#include "engine/render/Sprite.h"
#include "engine/scene/FieldTraits.h"

struct GlobalSettings : eng::Asset {
    static constexpr const char* SettingsAssetName = "GlobalSettings";
    static constexpr const char* SettingsAssetPath = "";
    static constexpr const char* SettingsAssetExtension = ".asset";

    // Loaded from the built-in resources on first use; a fresh one (logged)
    // when the resource is missing. Never null.
    static GlobalSettings* Instance();

    int glowOnTopRaycastLayerMask = 0;
    float glowOnTopDelay = 0;
    std::shared_ptr<eng::Sprite> abigailTextBox;
    std::shared_ptr<eng::Sprite> malphasTextBox;
    std::shared_ptr<eng::Sprite> haborymTextBox;
    std::shared_ptr<eng::Sprite> elriasTextBox;
    bool forceAspectRatio = false;

    void DefaultInit() {
        glowOnTopDelay = 0.5f;
        forceAspectRatio = false;
    }

    // The box picture of a speaker letter ("A", "M", "H", "E"); null for another letter.
    std::shared_ptr<eng::Sprite> textBoxFor(std::string_view speaker) const;

    static void describe(eng::StructFields<GlobalSettings>& f);

    // Forgets the loaded asset (tests, a new content pack).
    static void reset();

private:
    static inline std::shared_ptr<GlobalSettings> instance;
};
