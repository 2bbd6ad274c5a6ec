/*
 * Holds the player's settings in gs and moves them between memory and the settings file. Access
 * goes through Instance(), which finds or makes the component and loads the file on first use;
 * start() does that load for a component not yet asked for, and keeps its object across scene
 * loads. The static instance is claimed in awake(), where a duplicate removes itself. Changes to
 * gs reach the file when SaveGameSettings() is called.
 */
#include "game/core/SaveDataHandler.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/SaveFiles.h"

VELMOR_COMPONENT(SaveDataHandler, "SaveDataHandler", "Component") {
    // LoadGameSettings is overloaded, so the lambda picks the form without arguments; its bare
    // address would be ambiguous.
    c.method("LoadGameSettings", eng::ValueKind::None, [](SaveDataHandler& h, const eng::Value&) { h.LoadGameSettings(); });
    c.method("SaveGameSettings", &SaveDataHandler::SaveGameSettings);
}

SaveDataHandler* SaveDataHandler::Instance() {
    SaveDataHandler* h = instance.get();
    if (!h) {
        eng::World* w = eng::World::current();
        // Without a world there is nowhere to make the object, so callers must be ready for null.
        if (!w) return nullptr;
        h = w->createObject("_SaveDataHandler")->addComponent<SaveDataHandler>();
    }
    if (!h->isInitialized) h->initialize();
    return h;
}

void SaveDataHandler::awake() {
    if (instance && instance.get() != this) {
        eng::logInfo("SaveDataHandler duplicates found!");
        eng::destroy(gameObject());
        return;
    }
    instance = this;
}

void SaveDataHandler::start() {
    if (instance.get() != this) return;
    if (!isInitialized) initialize();
    eng::dontDestroyOnLoad(gameObject());
}

void SaveDataHandler::onDestroy() {
    if (instance.get() != this) return;
    eng::logInfo("THAT DATA PATH ", savefs::dataFolder());
    eng::logInfo("SAVE DATA HANDLER WAS DESTROYED!!!");
}

void SaveDataHandler::initialize() {
    // Set before the load and whatever its outcome, so a missing or damaged file is not tried
    // again at each Instance() call.
    isInitialized = true;
    LoadGameSettings();
}

void SaveDataHandler::LoadGameSettings() {
    eng::logInfo("Trying to LOAD game-settings...");
    // Reading goes into a copy, and gs is replaced in the Loaded case alone, so a read that fails
    // halfway cannot leave it half changed.
    GameSettings read = gs;
    std::string error;
    switch (loadGameSettingsFile(read, &error)) {
        case SettingsFileStatus::Loaded:
            // Only the two languages the game has name a text table.
            if (read.language != "English" && read.language != "French") {
                eng::logWarning("Settings name the language \"", read.language.value_or("(none)"),
                                "\"; English is used");
                read.language = "English";
            }
            gs = read;
            break;
        case SettingsFileStatus::Missing:
            eng::logInfo("No game-settings data!");
            break;
        case SettingsFileStatus::Damaged:
            // The damaged file was moved aside; the settings in memory stay.
            eng::logError("Game settings not loaded: ", error);
            break;
    }
}

void SaveDataHandler::SaveGameSettings() {
    eng::logInfo("SAVING GAME SETTINGS! ++++++++++++++++++++++++");
    std::string error;
    if (!saveGameSettingsFile(gs, &error)) eng::logError("Game settings not saved: ", error);
}

bool SaveDataHandler::IsFileExists(const std::string& filename) const {
    for (const std::string& slot : saveSlots) {
        eng::logInfo("EXISTING FILE IS: ", slot);
        if (slot == filename) return true;
    }
    eng::logInfo("FILE IS NOT EXISTS!: ", filename);
    return false;
}

void SaveDataHandler::Save(const std::vector<uint8_t>&, const std::string&) {
    eng::logInfo("Write +++++++++++++++++++++++++++++++++++");
}

bool SaveDataHandler::LoadGameSettings(std::vector<uint8_t>& out) {
    out.clear();
    return true;
}

bool SaveDataHandler::Load(std::vector<uint8_t>& out, const std::string&) {
    out.clear();
    return true;
}
