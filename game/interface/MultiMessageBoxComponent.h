#pragma once
// Message boxes that speak a fixed list of texts one after the other, each
// bubble waiting for the player, while the player's control and the camera
// scrolling stay locked for the whole sequence.
//
// MultiMessageBoxComponent: the look (or anything that speaks through the
// object) starts the sequence; every bubble shows where the ghost was when
// it started. A release of a press, or the back key, first completes a text
// still fading in and then closes its bubble. The sequence waits while an
// in-game screen is open, and a text of it closed unread shows again.
//
// MultiMessageBoxHaborimComponent: the same sequence spoken by animated
// characters: they go from "idle_to_talk" to a looping "talk" before the
// first bubble, and through "talk_to_idle" to a frozen "idle" after the last.
// A press (not its release) closes its bubbles.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "game/interface/MessageBoxComponent.h"

namespace eng {
class SkeletonAnimation;
}

class MultiMessageBoxComponent : public MessageBoxComponent {
public:
    static constexpr float kSequenceFadeRate = 0.5f;

    // The texts of the sequence, in order.
    std::vector<std::string> idMess;
    // A sequence runs.
    bool goDisplay = false;
    // The index of the next text to show.
    int cpt = 0;
    eng::Ref<eng::GameObject> player;
    // Where every bubble of the sequence goes.
    eng::Vec3 position;

    using MessageBoxComponent::Display;
    // Starts the sequence from its first text.
    void Display() override;
    // Shows the one text `id` as a sequence of one bubble.
    void Display(const std::string& message, const std::string& id) override;

    void start() override;
    void update() override;
    void onDestroy() override;

protected:
    bool sequenceHoldsLock() const override { return goDisplay; }
    // The sequence's start: both locks under the box's key, then running.
    void startSequence();
    // The locks go back and the consequences of the whole sequence follow.
    void endSequence();
    // Shows the next text when no bubble of any box is up; false when the
    // sequence has no text left.
    bool showNext(const std::string& speakerTag, bool withSpeaker);
    void releaseAll();
    // The sequence may show its next text: no bubble of any box is up and no
    // in-game screen is open. A text of the sequence closed unread is then
    // taken back, to be shown again.
    bool readyForNext();
    // A release of a press (or the back key) over an open bubble.
    void onRelease();
    void onReleaseKey(Key& key);

    // The index of the sequence's text now shown; -1 for a single text.
    int shownIndex_ = -1;
};

class MultiMessageBoxHaborimComponent : public MultiMessageBoxComponent {
public:
    // The talking characters, each with a skeletal animation; the first one's
    // tag is the bubbles' speaker.
    std::vector<eng::Ref<eng::GameObject>> speakers;

    using MultiMessageBoxComponent::Display;
    // Starts the animated sequence.
    void Display() override;

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    eng::SkeletonAnimation* skeletonOf(size_t speaker) const;
    void playAll(const char* animation, bool loop, float timeScale);
    // The first speaker finished an animation.
    void onSpeakerComplete();
    // Subscribes once to the first speaker's animation ends.
    void listenToFirstSpeaker();

    eng::Ref<eng::SkeletonAnimation> listened_;
    bool waitTalk_ = false;  // "idle_to_talk" is playing before a sequence
    bool waitIdle_ = false;  // "talk_to_idle" is playing after one
};
