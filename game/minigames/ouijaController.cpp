/*
 * Moves a pointer over a board to spell a word. writeWord only stores the word; update then
 * repeats glide, pause and choice of the next target, with index counting the characters handled.
 * An index equal to the length sends the pointer home, and a later pass frees the controller for
 * another word.
 */
#include "game/minigames/ouijaController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"

VELMOR_COMPONENT(ouijaController, "ouijaController", "Component") {
    c.field("pause", &ouijaController::pause);
    c.field("positions", &ouijaController::positions);
    c.method("writeWord", &ouijaController::writeWord);
}

namespace {
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

int ouijaController::findIndexChar(char c) {
    if (c >= '1' && c <= '9') return 25 + (c - '0');
    if (c == '0') return 35;
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return c - 'a';
    return -1;
}

void ouijaController::start() {
    // With its own place as the target, the pointer counts as arrived until the first character is
    // chosen.
    targetedPosition = transform()->localPosition();
    audioSource = gameObject()->getComponent<eng::AudioSource>();
}

void ouijaController::writeWord(const std::string& word) {
    if (isWriting) return;
    isWriting = true;
    currentWord = word;
    index = 0;
}

void ouijaController::playSound() {
    if (eng::AudioSource* a = audioSource.get()) a->play();
}

void ouijaController::update() {
    if (!isWriting) return;
    eng::Transform* t = transform();
    const eng::Vec3 p = t->localPosition();
    // Each frame leaves 14/15 of the gap, so a gap of 1 unit falls below 0.05 after 44 steps. The
    // small remainder is not closed.
    if (eng::Vec3::distance(p, targetedPosition) > kArrived) {
        t->setLocalPosition(p + (targetedPosition - p) / kGlide);
        return;
    }
    if (timerPause < pause) {
        timerPause += eng::Time::deltaTime();
        return;
    }
    const int length = int(currentWord.size());
    if (index < length) {
        currentLetter = char16_t(static_cast<unsigned char>(currentWord[size_t(index)]));
        int place = -1;
        if (startsWith(currentWord, "yes")) place = kYes;
        else if (startsWith(currentWord, "no")) place = kNo;
        else if (startsWith(currentWord, "goodbye")) place = kGoodbye;
        else place = findIndexChar(currentWord[size_t(index)]);
        timerPause = 0;
        if (place >= 0) {
            if (place < int(positions.size())) {
                // A repeated target is silent: "yes" sounds on its first character and not on the
                // other two.
                if (positions[size_t(place)] != targetedPosition) playSound();
                targetedPosition = positions[size_t(place)];
            } else if (!warnedPositions_) {
                // A board with too few places keeps the planchette where it is.
                eng::logContentFault(*gameObject(), "ouijaController.positions: " + std::to_string(positions.size()) +
                                                        " places, " + std::to_string(kPlaces) + " needed");
                warnedPositions_ = true;
            }
        }
        ++index;
    } else if (index == length) {
        currentWord.clear();
        currentLetter = 0;
        playSound();
        targetedPosition = kRest;
        timerPause = 0;
        // The word is now empty, so its length is 0 and index must be above that to reach the last
        // branch: after "no" it goes from 2 to 3, after an empty word from 0 to 1.
        ++index;
    } else {
        index = 0;
        isWriting = false;
    }
}
