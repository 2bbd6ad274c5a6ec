#pragma once
// The speech and description box of any scene object that can speak: when
// asked, it puts a bubble with one localized text on the level's UI canvas
// (from the template "Assets/Prefabs/MessageBox.prefab" of "common"), in the
// skin of the text's speaker, sized to the text and kept inside the canvas;
// it plays the speaker's voice, holds the player's control while the bubble
// is open (cut-scene bubbles excepted), fades the text in, and closes the
// bubble when the player taps or presses the back key after one second.
//
// Display() is the look of the object: it picks the text from the state of
// the game (solved enigmas, the carried object) and may solve an enigma or
// run the object's action instead. The other Display forms each forward to
// the next longer one as a virtual call, so a subclass that overrides a
// longer form also receives the calls made to the shorter ones.
//
// Closing runs its consequences (the lock released, the object's action made
// usable, the object made possessable) only for a bubble this box had open;
// closing a box that shows nothing changes nothing.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/interface/MessageBoxSpeaker.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

class EnigmaComponent;
class Key;

class MessageBoxComponent : public eng::Component, public MessageBoxSpeaker {
public:
    static constexpr const char* kTemplateBundle = "common";
    static constexpr const char* kTemplatePath = "Assets/Prefabs/MessageBox.prefab";
    // The text size of a box until the player chooses one in the options
    // (FontController::chosenFontSize).
    static constexpr int DEFAULT_FONT_SIZE = 22;
    static constexpr float kVoiceVolume = 0.025f;
    // Seconds before the player may close a bubble, and before its text shows.
    static constexpr float kCloseDelay = 1;
    static constexpr float kLabelDelay = 0.0125f;
    // Alpha per second of the text's fade-in.
    static constexpr float kFadeRate = 2;
    // A bubble grows with its text up to this width, in canvas units.
    static constexpr float kMaxWidth = 300;
    // Room for the text: 10 % more than its width, 26 units more than its height.
    static constexpr float kWidthSlack = 1.1f;
    static constexpr float kHeightSlack = 26;

    // --- set in the scenes and templates
    bool noEnigmaInScene = false;
    bool findEnigmaNameGO = false;
    // Passed along with the look's text key; the bubble shows the key's text.
    std::string message;
    std::string idMessage;
    std::string idMessageAfterEnigma;
    // Parallel: when enigmas[i] is solved the look shows idMessAlternatif[i].
    std::vector<std::string> enigmas;
    std::vector<std::string> idMessAlternatif;
    // Parallel: when the ghost carries objectsToPosses[i] the look shows idMessAlternatifObjects[i].
    std::vector<std::string> objectsToPosses;
    std::vector<std::string> idMessAlternatifObjects;
    bool isLookingToObjEnableAction = false;
    bool isLookingToObjEnablePossession = false;
    // Read by the action bar (its Look button); the box itself ignores it.
    bool messageBoxDisabled = false;
    eng::Ref<eng::GameObject> enigmaGameObj;
    std::string enigmaName;
    bool isLookingTriggEnigma = false;
    // A fixed place for the bubble, in world coordinates (with fixTextPlace).
    eng::Vec3 positionPlaceText;
    bool fixTextPlace = false;
    bool TextPlaceAtParentPosition = false;
    bool messageBoxLaunchAction = false;
    bool boxOn = false;
    eng::Ref<EnigmaComponent> journalEnigma;
    std::string dontTriggerEnigmaIfOtherIsTriggered;
    std::string enigmaBlockPossession;
    std::string textBeforePossesEnabled;
    // The smallest bubble, in canvas units.
    int xMess = 250;
    int yMess = 80;

    // --- run-time state
    // Seconds since the bubble opened.
    float mNextAction = 0;
    float timer = 0;
    // The bubble on the canvas, or none.
    eng::Ref<eng::GameObject> newCamBox;
    // The voice of the bubble's speaker, or none.
    eng::Ref<eng::Component> lastSpeaker;
    // The bubble belongs to a cut-scene: it holds no player lock.
    bool cutscn = false;
    eng::Ref<eng::Text> pDialogMessage;
    bool isTooFar = false;

    bool BoxOn() const { return boxOn; }
    // The ghost went too far: closing does not make the action usable or the object possessable.
    void setIsTooFar(bool value) { isTooFar = value; }

    // The look.
    virtual void Display();
    virtual void Display(const std::string& mess, const std::string& id);
    virtual void Display(const std::string& mess, const std::string& id, std::optional<eng::Vec3> position);
    virtual void Display(const std::string& mess, const std::string& id, std::optional<eng::Vec3> position,
                         const std::string& speakerTag);
    virtual void Display(const std::string& mess, const std::string& id, std::optional<eng::Vec3> position,
                         const std::string& speakerTag, int emotion);
    // Builds and shows the bubble.
    virtual void Display(const std::string& mess, const std::string& id, std::optional<eng::Vec3> position,
                         const std::string& speakerTag, int emotion, bool cutscene);

    // What the object's actions say goes through the two-text form.
    void speak(const std::string& mess, const std::string& id) override { Display(mess, id); }
    void setMessageBoxDisabled(bool disabled) override { messageBoxDisabled = disabled; }

    // Closes the bubble with its consequences.
    void destroyMessageBox();
    // Closes the bubble without making the object possessable.
    void DestroyMessageBoxQuiet();

    // The key of this box's locks.
    std::string lockKey() const;
    // This box holds the player-control lock for its open bubble.
    bool holdsPlayerLock() const { return holdsLock_; }

    void start() override;
    void update() override;
    void onDestroy() override;

    // The bubble's size for a text of preferred size (w, h), at least
    // (minWidth, minHeight) and at most maxWidth wide.
    static eng::Vec2 bubbleSize(float preferredWidth, float preferredHeight, float minWidth, float minHeight,
                                float maxWidth);
    // Keeps a box whose lower-left corner is at `corner` inside a canvas of
    // `canvas` size centred on the origin.
    static eng::Vec2 clampInCanvas(eng::Vec2 corner, eng::Vec2 size, eng::Vec2 canvas);

protected:
    // Shows a look text by the placement rule (own position, fixed place or the ghost).
    void showLookText(const std::string& id);
    // Text, skin, size and place of a bubble (the full display's common
    // steps): `label` gets the text of `id`; `anchor` is a world point.
    void layoutBubble(eng::GameObject* bubble, eng::Text* label, const std::string& id, eng::Vec2 anchor,
                      float maxWidth);
    // The text of `id` on `label` (kept when the table has none); returns its speaker letter.
    static char applyText(eng::Text* label, const std::string& id);
    // Sizes the bubble to its text (see bubbleSize) and returns the size.
    eng::Vec2 fitToText(eng::GameObject* bubble, eng::Text* label, float maxWidth) const;
    // Brings the bubble's local position inside its canvas.
    static void keepInCanvas(eng::GameObject* bubble);
    // The anchor of a bubble: the given position, the fixed place, or the ghost.
    eng::Vec2 anchorFor(std::optional<eng::Vec3> position) const;
    // Destroys the bubble object, if any, and forgets it.
    void dropBubble();
    // A sequence holds the player's lock across its bubbles: closing one of
    // them leaves the lock to the sequence.
    virtual bool sequenceHoldsLock() const { return false; }
    void takePlayerLock();
    void releasePlayerLock();
    // The text of the bubble now shown, or null.
    eng::Text* label() const;
    void raiseLabelAlpha(float amount);
    float labelAlpha() const;
    // The object the ghost carries, or null.
    static eng::GameObject* possessedObject();
    // Press and back-key handlers.
    void onPress();
    void onKey(Key& key);

    bool holdsLock_ = false;
};
