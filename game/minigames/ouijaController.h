#pragma once
// The ouija board's planchette spelling a word by itself: it glides to each
// character's place on the board (a fifteenth of the remaining way each
// frame), rests there `pause` seconds, and once the word is spelled goes
// back to its rest place and rests once more. A word beginning with "yes",
// "no" or "goodbye" points at that answer once per character. A character
// the board does not carry (a blank, a mark) rests one pause in place.
// A word asked for while another is being spelled is ignored.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class AudioSource;
}

class ouijaController : public eng::Component {
public:
    // Board places: a-z 0..25, 1-9 26..34, 0 35, then the answers.
    static constexpr int kYes = 36, kNo = 37, kGoodbye = 38;
    static constexpr int kPlaces = 39;
    // Closer than this, the planchette has arrived.
    static constexpr float kArrived = 0.05f;
    static constexpr float kGlide = 15;
    // Where the planchette rests between words, in local coordinates.
    static constexpr eng::Vec3 kRest{0.62f, -2.02f, -1};

    // Seconds of rest on each character.
    float pause = 0;
    // One local position per board place.
    std::vector<eng::Vec3> positions;
    std::string currentWord;
    char16_t currentLetter = 0;
    bool isWriting = false;
    int index = 0;
    eng::Vec3 targetedPosition{};
    float timerPause = 0;
    eng::Ref<eng::AudioSource> audioSource;

    // Spells `word`, unless a word is being spelled.
    void writeWord(const std::string& word);
    // The board place of a character, or -1.
    static int findIndexChar(char currentLetter);

    void start() override;
    void update() override;

private:
    void playSound();
    bool warnedPositions_ = false;
};
