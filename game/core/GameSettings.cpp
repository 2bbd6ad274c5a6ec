/*
 * Keeps the settings values and moves them between memory and one file. Velmor's reader and writer
 * turn them into bytes and back, savefs touches the disk, and the two file functions turn
 * exceptions and failed reads into a status or false with a message.
 */
#include "game/core/GameSettings.h"

#include <span>

#include "engine/core/Log.h"
#include "game/core/SaveFiles.h"
#include "game/core/SaveFormat.h"

GameSettings::GameSettings() {
    sound(1);
    music(1);
}

void GameSettings::sound(float value) {
    eng::logInfo("SETTING SOUND TO:", value);
    Sound = value;
}

void GameSettings::music(float value) {
    eng::logInfo("SETTING MUSIC TO:", value);
    Music = value;
}

GameSettings GameSettings::fromStream(float sound, float music, float brightness, std::optional<std::string> language) {
    // The Raw constructor avoids the public one, whose setters would log.
    GameSettings gs{Raw{}};
    gs.Sound = sound;
    gs.Music = music;
    gs.brightness = brightness;
    gs.language = std::move(language);
    return gs;
}

SettingsFileStatus loadGameSettingsFile(GameSettings& gs, std::string* error) {
    const std::string path = savefs::file(GameSettings::kFileName);
    if (!savefs::fileExists(path)) return SettingsFileStatus::Missing;
    std::string why;
    if (auto bytes = savefs::readFile(path, &why)) {
        try {
            // The assignment happens only once the whole record was read; an exception leaves `gs`
            // untouched.
            gs = Velmor::readGameSettings(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
            return SettingsFileStatus::Loaded;
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    // Kept apart from `why`, so the message can give both the reading error and the moving error.
    std::string moveError;
    auto aside = savefs::moveAside(path, &moveError);
    std::string message = "the settings file " + path + " cannot be read (" + why + ")";
    message += aside ? "; it was moved to " + *aside : "; it could not be moved aside: " + moveError;
    eng::logError(message);
    if (error) *error = message;
    return SettingsFileStatus::Damaged;
}

bool saveGameSettingsFile(const GameSettings& gs, std::string* error) {
    std::vector<uint8_t> bytes;
    try {
        // Serialised completely before the file is touched, so a failure here leaves the old file
        // in place.
        bytes = Velmor::writeGameSettings(gs);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    return savefs::writeFileAtomic(savefs::file(GameSettings::kFileName),
                                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}
