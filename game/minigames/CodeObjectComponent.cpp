/*
 * Collects text fragments into currentCode and, when they make the code, solves an enigma through
 * its object in the room or through the saved game. In the timed class the first fragment of an
 * empty entry starts an attempt, update advances the timer, and a wrong entry moves the timer to
 * its end so that update runs the same time-out as a real expiry. A win only sets destroy; update
 * removes the object once its sound has finished. Two objects of one name can exist after a room
 * reload, and standsAside_ decides which of them holds the entry.
 */
#include "game/minigames/CodeObjectComponent.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"

namespace {
constexpr const char* kSoundBundle = "sounds";
// A countdown within this of its end has reached it: a timer set just short
// of the end by a wrong entry runs out at the next frame, float rounding or
// not.
constexpr float kEndTolerance = 1e-5f;

// Falls back on the LevelHelper object when no singleton is registered. The result may be null, so
// callers have to test it.
GameDataManager* liveSave() {
    GameSingleton* gs = GameSingleton::Instance();
    if (!gs)
        if (eng::GameObject* helper = eng::find("LevelHelper")) gs = helper->getComponent<GameSingleton>();
    return gs ? gs->GameDataManager() : nullptr;
}

// Without a save or an id the answer is false, so a code object with no enigmaName is not removed
// as solved.
bool isSolved(const std::string& id) {
    const GameDataManager* save = liveSave();
    if (!save || id.empty()) return false;
    const auto& e = save->Enigmas();
    return std::find(e.begin(), e.end(), id) != e.end();
}
}  // namespace

VELMOR_COMPONENT(CodeObjectRuinComponent, "CodeObjectRuinComponent", "Component") {
    c.field("finalCode", &CodeObjectRuinComponent::finalCode);
    c.field("enigmaName", &CodeObjectRuinComponent::enigmaName);
    c.field("currentCode", &CodeObjectRuinComponent::currentCode);
    c.method("updateCode", &CodeObjectRuinComponent::updateCode);
}

VELMOR_COMPONENT(CodeObjectComponent, "CodeObjectComponent", "CodeObjectRuinComponent") {
    c.field("isTimed", &CodeObjectComponent::isTimed);
    c.field("countdown", &CodeObjectComponent::countdown);
    c.field("pathSongWin", &CodeObjectComponent::pathSongWin);
    c.field("pathSongFail", &CodeObjectComponent::pathSongFail);
    c.field("pathSongTimer", &CodeObjectComponent::pathSongTimer);
    c.field("codeWithoutOrder", &CodeObjectComponent::codeWithoutOrder);
    c.field("displayMessIfWrong", &CodeObjectComponent::displayMessIfWrong);
    c.field("idMessageWrong", &CodeObjectComponent::idMessageWrong);
    c.field("dontdestroy", &CodeObjectComponent::dontdestroy);
    c.field("oneCodePerTry", &CodeObjectComponent::oneCodePerTry);
    c.field("enigmaToEnableIfWrong", &CodeObjectComponent::enigmaToEnableIfWrong);
    c.field("enigmaToEnableIfWrongName", &CodeObjectComponent::enigmaToEnableIfWrongName);
    c.method("updateCode", &CodeObjectComponent::updateCode);
    c.method("updateCodeWithoutOrder", &CodeObjectComponent::updateCodeWithoutOrder);
}

// --- switched fragments

void CodeObjectRuinComponent::solveEnigmaNamed(const std::string& name) {
    // An empty name means that there is nothing to solve; passed on, it would put an empty id into
    // the save.
    if (name.empty()) return;
    eng::GameObject* go = eng::find(name);
    if (EnigmaComponent* e = go ? go->getComponent<EnigmaComponent>() : nullptr) {
        e->activTrigg();
        return;
    }
    if (go) eng::logWarning(className(), " on \"", gameObject()->path(), "\": \"", name, "\" has no EnigmaComponent");
    // The enigma's room is not this one: the saved game takes the id.
    if (GameDataManager* save = liveSave()) save->UpdateEnigma(name);
}

// A fragment already in the entry is taken out, another is appended. With "AB" entered, "A" leaves
// "B", and a second "A" gives "BA", so the order of entry counts. The empty fragment is excluded
// because find would report it at position 0. The comparison with the code follows an added
// fragment only.
void CodeObjectRuinComponent::updateCode(const std::string& code) {
    if (const size_t at = currentCode.find(code); !code.empty() && at != std::string::npos) {
        currentCode.erase(at, code.size());
        return;
    }
    currentCode += code;
    if (currentCode == finalCode) solveEnigmaNamed(enigmaName);
}

// --- ordered and unordered entries with a countdown

void CodeObjectComponent::onEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    // The solved test comes before the search for a kept copy, so in a finished room the new
    // object goes whatever else is alive.
    if (isSolved(enigmaName)) {
        eng::destroy(gameObject());
        return;
    }
    // The scene's calls still name this object: rather than go, it hands
    // what they give to the copy kept from an earlier attempt.
    if (keptCopy()) {
        standsAside_ = true;
        eng::logInfo("CodeObjectComponent \"", gameObject()->name(), "\": the copy kept from an earlier attempt goes on");
    }
    // Also fetched by a copy that stands aside, since it may take over later and then needs its
    // source.
    audioSource = gameObject()->getComponent<eng::AudioSource>();
}

CodeObjectComponent* CodeObjectComponent::keptCopy() const {
    // Copies that stand aside are skipped, so the object found holds the entry itself and two
    // copies cannot hand a fragment back and forth without end. One being destroyed is skipped
    // because it takes no more fragments.
    for (CodeObjectComponent* c : gameObject()->world()->findObjectsOfType<CodeObjectComponent>())
        if (c != this && !c->standsAside_ && !c->gameObject()->destroying() &&
            c->gameObject()->name() == gameObject()->name())
            return c;
    return nullptr;
}

std::shared_ptr<eng::AudioClip> CodeObjectComponent::sound(const std::string& name) {
    for (auto& [n, clip] : sounds_)
        if (n == name) return clip;
    std::shared_ptr<eng::AudioClip> clip;
    const std::string path = "Assets/sounds/" + name + ".wav";
    if (!name.empty() && eng::Assets::instance().hasAsset(kSoundBundle, path))
        clip = GameManager::LoadCustomFile<eng::AudioClip>(kSoundBundle, path);
    if (!clip && !name.empty())
        eng::logWarning("CodeObjectComponent on \"", gameObject()->path(), "\": no sound ", path, " in \"",
                        kSoundBundle, "\"");
    // A failed lookup is stored too, as a null clip, so the bundle is not searched again for it.
    sounds_.emplace_back(name, clip);
    return clip;
}

// Stops and replaces the current sound even when the new clip is missing. That also ends the
// looping tick, which would otherwise keep isPlaying true and hold back the removal after a win.
bool CodeObjectComponent::play(const std::string& name, bool loop) {
    eng::AudioSource* source = audioSource.get();
    if (!source) return false;
    source->stop();
    source->clip = sound(name);
    source->loop = loop;
    if (!source->clip) return false;
    source->play();
    return true;
}

void CodeObjectComponent::keepAcrossRooms() {
    if (!dontdestroy) return;
    // Only the code object is kept, not the room object it may hang under.
    if (gameObject()->transform()->parent()) gameObject()->transform()->setParent(nullptr, true);
    eng::dontDestroyOnLoad(gameObject());
}

// Does not reset the timer: win and timeOut leave it at 0, so a new attempt has the whole
// countdown.
void CodeObjectComponent::startAttempt() {
    keepAcrossRooms();
    if (isTimed) isCountdownStart = true;
}

void CodeObjectComponent::updateCode(const std::string& code) {
    if (standsAside_) {
        if (CodeObjectComponent* kept = keptCopy()) return kept->updateCode(code);
        standsAside_ = false;  // the kept copy is gone: this one takes over
    }
    if (destroy) return;
    // An empty entry marks the start of an attempt, so this must be tested before the fragment is
    // added.
    if (currentCode.empty()) startAttempt();
    currentCode += code;
    // rfind at position 0 tests whether the entry is a beginning of the code. For "ABC", the entry
    // "AB" followed by "A" gives "ABA", which is not, so the entry restarts as "A" while the
    // countdown runs on. With oneCodePerTry the wrong fragment stays in the entry.
    if (!oneCodePerTry && finalCode.rfind(currentCode, 0) != 0) {
        currentCode = code;
        if (EnigmaComponent* e = enigmaToEnableIfWrong.get()) e->activTrigg();
    }
    if (currentCode == finalCode) {
        win();
    } else if (currentCode.size() >= finalCode.size()) {
        wrongEntry();
    }
}

void CodeObjectComponent::wrongEntry() {
    // Leaves about one frame to run: with a countdown of 30 and a frame of 0.02 s the timer
    // becomes 29.98, and an update adding 0.02 reaches the end and calls timeOut, which empties
    // the entry.
    timer = countdown - eng::Time::deltaTime();
    // Without a countdown nothing else would empty the entry, and every
    // fragment after it would only make it longer.
    if (!isTimed) currentCode.clear();
    if (EnigmaComponent* e = enigmaToEnableIfWrong.get()) e->activTrigg();
}

void CodeObjectComponent::updateCodeWithoutOrder(const std::string& code) {
    if (standsAside_) {
        if (CodeObjectComponent* kept = keptCopy()) return kept->updateCodeWithoutOrder(code);
        standsAside_ = false;
    }
    if (destroy) return;
    if (currentCode.empty()) startAttempt();
    currentCode += code;
    // finalCode gives only the length here, counted in characters and not in fragments; its text
    // is not compared.
    if (currentCode.size() < finalCode.size()) return;
    // With the fragments A, B and C and a length of 3, "CAB" wins, while "AAB" fails for want of
    // C. An empty list is met by any entry that is long enough.
    const bool all = std::all_of(codeWithoutOrder.begin(), codeWithoutOrder.end(),
                                 [&](const std::string& f) { return currentCode.find(f) != std::string::npos; });
    if (all) {
        win();
        return;
    }
    // With a running countdown this makes the next update call timeOut. An untimed object does not
    // read the timer, so the entry is cleared below in either case.
    timer = countdown;
    if (displayMessIfWrong)
        if (auto* box = gameObject()->getComponent<MessageBoxComponent>()) box->Display("", idMessageWrong);
    currentCode.clear();
    if (EnigmaComponent* e = enigmaToEnableIfWrong.get()) e->activTrigg();
}

// The countdown is stopped so that update cannot time out a solved code while the win sound plays.
// From here on destroy makes both entry methods ignore fragments.
void CodeObjectComponent::win() {
    play(pathSongWin, false);
    timer = 0;
    isCountdownStart = false;
    solveEnigmaNamed(enigmaName);
    destroy = true;
}

// Stopping the countdown makes this run once per attempt, and the cleared entry lets the next
// fragment start a new one. The consequence enigma given as an object takes precedence over the
// one given by name.
void CodeObjectComponent::timeOut() {
    eng::logInfo("CodeObjectComponent \"", gameObject()->name(), "\": the time is up");
    timer = 0;
    isCountdownStart = false;
    currentCode.clear();
    play(pathSongFail, false);
    keepAcrossRooms();
    if (EnigmaComponent* e = enigmaToEnableIfWrong.get()) {
        e->activTrigg();
    } else if (!enigmaToEnableIfWrongName.empty()) {
        solveEnigmaNamed(enigmaToEnableIfWrongName);
    }
}

void CodeObjectComponent::update() {
    if (standsAside_) {
        // The copy that stands aside runs no countdown of its own. It leaves once the save lists
        // the enigma, which is how it learns that the kept copy has won.
        if (isSolved(enigmaName)) eng::destroy(gameObject());
        return;
    }
    if (isCountdownStart && isTimed) {
        if (timer < countdown) {
            timer += eng::Time::deltaTime();
            // The tick starts only while time is left, so it does not begin in the frame that
            // plays the fail sound. It also waits for a sound still playing, such as the fail
            // sound of the attempt before.
            if (timer + kEndTolerance < countdown) {
                eng::AudioSource* source = audioSource.get();
                if (source && !source->isPlaying()) play(pathSongTimer, true);
            }
        }
        // Reached at or past its end: a wrong entry sets the timer there.
        if (timer + kEndTolerance >= countdown) timeOut();
    }
    // The object outlives its win until the source is silent; destroyed earlier, it would cut off
    // the sound. Without a source it goes at once.
    if (destroy) {
        const eng::AudioSource* source = audioSource.get();
        if (!source || !source->isPlaying()) eng::destroy(gameObject());
    }
}
