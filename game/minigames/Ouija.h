#pragma once
// The ouija game. The planchette ("ouija") is a drag piece that the player
// may move once the attic's ouija scene has been played and while the board
// is not spelling; each time it is let go on a letter (a trigger whose
// parent is named "abraham"), the letter flashes and its name joins a
// rolling buffer. The father's name in that buffer makes the board answer
// "yes", and once the answer is spelled the game closes and solves its
// enigma; the easter word, without the name, solves the easter enigma.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/minigames/DragNDropComponent.h"
#include "game/minigames/MiniGameComponent.h"

namespace eng {
class Light2D;
}
class ouijaController;

// A flash of light on a letter: it rises to 6 at 6 a second, then falls at
// 7 a second to nothing.
class OuijaLightCursor : public eng::Component {
public:
    static constexpr float kPeak = 6, kRise = 6, kFall = 7;
    // The light's reach for a spot angle of one degree.
    static constexpr float kRadiusPerDegree = 0.05f;

    eng::Ref<eng::Light2D> lightCursor;
    bool isPlaying = false;
    // The spot angle of the flash playing, in degrees.
    float spotAngle = 0;

    void playAnimation(eng::Vec3 position, float scale);
    void reset();

private:
    eng::Routine AnimLight();
};

// Reads the letter the planchette is let go on (a child of the planchette).
class OuiJaDetectLetter : public eng::Component {
public:
    static constexpr const char* kLetters = "abraham";
    static constexpr float kAngleWide = 26, kAngle = 13;

    eng::Ref<OuijaLightCursor> lightCursor;
    // Letters are not read (the ouija scene sets it while it runs).
    bool disable = false;
    std::vector<eng::Ref<OuijaLightCursor>> lightCursors;
    // The next letter may be read.
    bool takeInput = true;
    eng::Ref<class MiniGameDragNDropOuiJa> drag;

    void start() override;
    void update() override;
    void onTriggerStay2D(eng::Collider2D* other) override;

private:
    OuijaLightCursor* freeFlash();
};

class MiniGameDragNDropOuiJa : public DragNDropComponent {
public:
    static inline const std::string WORD = "ABRAHAM";
    static inline const std::string WORD_EASTER = "RUVENT";
    static inline const std::string ID_WORD = "oui_ja_father";

    // The scene that must have been played before the planchette moves.
    std::string cutSceneDisableDragNDrop;
    std::string currentWord;
    std::string wordFather;
    bool okWord = false;
    bool okWordEaster = false;
    int maxLength = 0;

    void updateCurrentWord(const std::string& l);

    void start() override;
    void update() override;
    void CursorScript_OnObjectPointerDragEvent(eng::GameObject* go) override;

private:
    ouijaController* board() const;
    void refreshWords();
    bool ended_ = false;
};

class miniGameOuiJa : public MiniGameComponent {
public:
    // The objects whose enigmas the game solves.
    std::string enigmaToTrigger;
    std::string easterToTrigger;
    bool EnigmaOk = false;
    bool EasterOk = false;

    void validateEnigma();
    void validateEaster();

    void FadeOutFinished() override;

private:
    bool solved_ = false;
};
