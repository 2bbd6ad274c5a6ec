#pragma once
// The player's settings: effects and music volume, brightness and language,
// stored in the file "settings.velmor" of the persistent data folder. A
// volume of -1 means "not set"; only the readers interpret it, so it is kept
// as it is through saving and loading.
#include <optional>
#include <string>

class GameSettings {
public:
    // Sets both volumes through their setters, so a new record logs them.
    GameSettings();

    float sound() const { return Sound; }
    void sound(float value);  // logs "SETTING SOUND TO:" and the value
    float music() const { return Music; }
    void music(float value);  // logs "SETTING MUSIC TO:" and the value

    float brightness = 0;
    std::optional<std::string> language = std::string("English");

    static constexpr const char* kFileName = "settings.velmor";

    // A record with these values as a stream holds them: no setter runs and
    // nothing is logged.
    static GameSettings fromStream(float Sound, float Music, float brightness, std::optional<std::string> language);

private:
    struct Raw {};
    explicit GameSettings(Raw) {}

    float Sound = 1;
    float Music = 1;
};

// The settings file. Loading leaves `gs` as it was when the file is missing
// or cannot be read; an unreadable file is moved aside (to
// "settings.velmor.damaged") so that the next save does not destroy it, and
// the reason is given in `error`.
enum class SettingsFileStatus { Loaded, Missing, Damaged };
SettingsFileStatus loadGameSettingsFile(GameSettings& gs, std::string* error = nullptr);
// Writes the whole file atomically; false with `error` when it could not.
bool saveGameSettingsFile(const GameSettings& gs, std::string* error = nullptr);
