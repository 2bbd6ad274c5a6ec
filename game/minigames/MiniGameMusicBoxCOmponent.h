#pragma once
// The music box: the player composes a tune of four notes with toggle
// buttons named after their notes (each with a UI text child that shows the
// slot it fills), then plays it with the play button. The game is won once
// the slots hold the code and the tune has been played to its end. The notes
// "07" and "15" are rests of timerBlank seconds. While the box is open the
// room's music is silenced, and it comes back once the box is gone.
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/minigames/MiniGameCodes.h"

class MiniGameMusicBoxCOmponent : public MiniGameCodeOrder {
public:
    static constexpr int kSlots = 4;

    // Where the note clips are, inside "Assets/" of the bundle "sounds".
    std::string musicPath;
    // The tune was played to its end.
    bool musicOk = false;
    // The tune is playing.
    bool musicGo = false;
    // The slots hold the code (and the prerequisites are solved).
    bool minigameOk = false;
    // The note names in the slots; an empty slot holds "".
    std::vector<std::string> currentCodeTab;
    // The canvas of the slot labels; it is seen through the main camera.
    eng::Ref<eng::Canvas> c;
    // The next slot to play.
    int idx = 0;
    // Length of a rest.
    float timerBlank = 3;
    // Time since the last rest began.
    float timer = 3;
    // Turns while the tune plays.
    eng::Ref<eng::GameObject> wheel;
    // The game root's own source, which plays the notes.
    eng::Ref<eng::AudioSource> Audio;
    // This box silenced the music player, and so owes it a resume.
    bool musicStop = false;

    // The ambience volume, at which the notes play.
    static float Volume();

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;
    void checkCode(const std::string& newButtonName) override;

    void PlayMusic(const std::string& newButtonName);
    void resetCode();
    bool contains(const std::string& code) const;
    bool insertAtGoodIndex(const std::string& code);
    bool deleteCode(const std::string& code);
    std::string codeToString() const;

private:
    // The note button of that name: first among the game's own objects.
    eng::GameObject* noteButton(const std::string& name) const;
    void label(const std::string& name, const std::string& text) const;
    void switchOff(const std::string& name) const;
    void playNote(const std::string& n);
    void enableButtons(bool on);
};
