#pragma once
// The persistent holder of the player's settings (`gs`), read from and
// written to "settings.velmor".
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "game/core/GameSettings.h"

class SaveDataHandler : public eng::Component {
public:
    // The instance; made on a new object "_SaveDataHandler" when there is
    // none. The first access reads the settings file.
    static SaveDataHandler* Instance();
    // The instance when one exists (never makes one).
    static SaveDataHandler* existing() { return instance.get(); }

    GameSettings gs;
    std::vector<std::string> saveSlots;
    std::string mountName;
    std::string saveDataPath = "Velmor:/";
    bool isInitialized = false;

    void LoadGameSettings();
    void SaveGameSettings();
    bool IsInitialized() const { return isInitialized; }
    void initialize();

    // Save-slot operations kept for content bindings; the game has no slots.
    std::string GetSaveDataPath() const { return saveDataPath; }
    bool IsFileExists(const std::string& filename) const;
    void Save(const std::vector<uint8_t>& dataToSave, const std::string& filename);
    bool LoadGameSettings(std::vector<uint8_t>& out);
    bool Load(std::vector<uint8_t>& out, const std::string& filename);
    void UpdateExistingSaveFiles() {}
    bool DeleteSaveFile(const std::string&) { return false; }

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    static inline eng::Ref<SaveDataHandler> instance;
};
