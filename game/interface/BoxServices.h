#pragma once
// What the message and tutorial boxes ask of the rest of the game: the
// solved enigmas, whether an in-game screen is open, solving an enigma,
// running or re-enabling an object's action, whether a possessible object
// refuses possession, and the speaker's voice.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class EnigmaComponent;
class PosessibleComponent;

namespace boxes {

// The solved enigma ids of the running game; null before a game runs.
const std::vector<std::string>* solvedEnigmas();
// `id` is among the solved enigmas (never for an empty id or without a game).
bool isSolved(const std::string& id);
// The level singleton shows the map, the codex or the pause menu.
bool uiIsOn();

// Solves the enigma through its own activTrigg.
void solveEnigma(EnigmaComponent* enigma);
// Runs the action of `object` (its ActionComponent's doIt).
void runAction(eng::GameObject* object);
// Makes the action of `object` usable again (actionDisabled = false).
void enableAction(eng::GameObject* object);
// The possessible object refuses possession.
bool possessionDisabled(const PosessibleComponent& possessible);

// Plays the voice of the speaker `speaker` (its CharacterSoundComponent) of
// the given sound type and volume. Returns the component that speaks, or
// null for a silent speaker.
eng::Component* playVoice(eng::GameObject* speaker, int soundType, float volume);
// Stops a voice returned by playVoice (null: nothing).
void stopVoice(eng::Component* voice);

// The key of the caller-keyed locks that a component takes for itself: its
// object's identity as decimal text.
std::string lockKey(const eng::Component& owner);

}  // namespace boxes
