/*
 * Turns toggle presses into a four-slot tune and plays it back one note at a time. checkCode edits
 * the slots and sets minigameOk when they spell the code; PlayMusic raises musicGo, which lets
 * lateUpdate step through the slots and set musicOk at the end. The per-frame update needs both
 * flags together before it solves the enigma and quits. The buttons are disabled during playback,
 * so presses on them do not change the slots while they are being read.
 */
#include "game/minigames/MiniGameMusicBoxCOmponent.h"

#include <algorithm>
#include <functional>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/MusicSingleton.h"
#include "game/minigames/ButtonComponent.h"

VELMOR_COMPONENT(MiniGameMusicBoxCOmponent, "MiniGameMusicBoxCOmponent", "MiniGameCodeOrder") {
    c.field("musicPath", &MiniGameMusicBoxCOmponent::musicPath);
    c.field("musicOk", &MiniGameMusicBoxCOmponent::musicOk);
    c.field("musicGo", &MiniGameMusicBoxCOmponent::musicGo);
    c.field("minigameOk", &MiniGameMusicBoxCOmponent::minigameOk);
    c.field("c", &MiniGameMusicBoxCOmponent::c);
    c.field("idx", &MiniGameMusicBoxCOmponent::idx);
    c.field("timerBlank", &MiniGameMusicBoxCOmponent::timerBlank);
    c.field("timer", &MiniGameMusicBoxCOmponent::timer);
    c.field("wheel", &MiniGameMusicBoxCOmponent::wheel);
    c.method("checkCode", &MiniGameMusicBoxCOmponent::checkCode);
    c.method("PlayMusic", &MiniGameMusicBoxCOmponent::PlayMusic);
    c.method("resetCode", &MiniGameMusicBoxCOmponent::resetCode);
}

namespace {
bool isRest(const std::string& n) { return n == "07" || n == "15"; }
}  // namespace

float MiniGameMusicBoxCOmponent::Volume() { return Velmor::MusicSingleton::AmbiantVolume(); }

void MiniGameMusicBoxCOmponent::start() {
    musicStop = false;
    Audio = gameObject()->getComponent<eng::AudioSource>();
    if (eng::Canvas* canvas = c.get()) canvas->worldCamera = eng::Camera::main();
    MiniGameCodeOrder::start();
    // From here on the list keeps kSlots entries: notes are written and cleared in place, never
    // appended or erased.
    currentCodeTab.assign(kSlots, std::string());
}

// --- the slots

std::string MiniGameMusicBoxCOmponent::codeToString() const {
    std::string s;
    // Empty slots add nothing, so the slots "03", "", "05", "" give "0305". The length tells how
    // much is filled, not where the gaps are.
    for (const std::string& n : currentCodeTab) s += n;
    return s;
}

bool MiniGameMusicBoxCOmponent::contains(const std::string& code) const {
    return std::find(currentCodeTab.begin(), currentCodeTab.end(), code) != currentCodeTab.end();
}

bool MiniGameMusicBoxCOmponent::insertAtGoodIndex(const std::string& code) {
    for (size_t i = 0; i < currentCodeTab.size(); ++i) {
        // The first gap is taken, not the end: if slot 2 of three filled slots is cleared, the
        // next note goes to slot 2 and its label reads "2".
        if (!currentCodeTab[i].empty()) continue;
        currentCodeTab[i] = code;
        label(code, std::to_string(i + 1));
        return true;
    }
    return false;
}

bool MiniGameMusicBoxCOmponent::deleteCode(const std::string& code) {
    auto it = std::find(currentCodeTab.begin(), currentCodeTab.end(), code);
    if (it == currentCodeTab.end()) return false;
    // Clearing instead of erasing leaves the other notes in their slots, so their labels stay
    // right.
    it->clear();
    label(code, "");
    return true;
}

void MiniGameMusicBoxCOmponent::resetCode() { currentCodeTab.assign(kSlots, std::string()); }

eng::GameObject* MiniGameMusicBoxCOmponent::noteButton(const std::string& name) const {
    // Note names are short ("03"): the game's own objects come before any
    // namesake elsewhere in the room.
    std::function<eng::GameObject*(eng::Transform*)> below = [&](eng::Transform* t) -> eng::GameObject* {
        for (eng::Transform* ch : t->children()) {
            if (ch->gameObject()->name() == name) return ch->gameObject();
            if (eng::GameObject* g = below(ch)) return g;
        }
        return nullptr;
    };
    if (eng::GameObject* g = below(transform())) return g;
    return eng::find(name);
}

void MiniGameMusicBoxCOmponent::label(const std::string& name, const std::string& text) const {
    eng::GameObject* b = noteButton(name);
    eng::Text* t = b ? b->getComponentInChildren<eng::Text>(true) : nullptr;
    if (t) t->setText(text);
}

void MiniGameMusicBoxCOmponent::switchOff(const std::string& name) const {
    eng::GameObject* b = noteButton(name);
    if (auto* button = b ? b->getComponent<ButtonComponent>() : nullptr) button->unCheck();
}

// The button has toggled already; the slots decide whether it stays on.
void MiniGameMusicBoxCOmponent::checkCode(const std::string& name) {
    // With the code in place, pressing one of its notes takes that note out and withdraws the
    // match; a further note is refused by switching its button off again.
    if (minigameOk) {
        if (contains(name)) {
            deleteCode(name);
            minigameOk = false;
        } else {
            switchOff(name);
        }
        return;
    }
    // Lengths are counted in characters. With a code of 8 and two-character names, three notes
    // make 6 and a fourth is accepted; at 8 only removals are possible.
    if (codeToString().size() < code.size()) {
        // A second press on a held note removes it, so a note can fill only one slot at a time.
        if (contains(name)) {
            deleteCode(name);
        } else if (!insertAtGoodIndex(name)) {
            switchOff(name);
        }
        const std::string now = codeToString();
        // The prerequisites are read only at this moment, when a press completes the code.
        if (now.size() == code.size() && now == code) minigameOk = minigame::prerequisitesMet(enigmasPrerec);
        return;
    }
    if (contains(name)) {
        deleteCode(name);
    } else {
        switchOff(name);
    }
}

// --- the tune

void MiniGameMusicBoxCOmponent::enableButtons(bool on) {
    for (const auto& ref : buttons)
        if (eng::GameObject* go = ref.get())
            if (auto* b = go->getComponent<ButtonComponent>()) b->disableButton = !on;
}

void MiniGameMusicBoxCOmponent::PlayMusic(const std::string&) {
    // Index 0 makes the next lateUpdate start from the first slot. The name passed in is not used.
    idx = 0;
    musicGo = true;
    enableButtons(false);
}

void MiniGameMusicBoxCOmponent::playNote(const std::string& n) {
    if (isRest(n)) {
        // A rest plays no clip; resetting the timer makes lateUpdate wait until it has counted up
        // to timerBlank again.
        timer = 0;
        return;
    }
    eng::AudioSource* a = Audio.get();
    if (!a || n.empty()) return;
    a->clip = GameManager::LoadCustomFile<eng::AudioClip>("sounds", "Assets/" + musicPath + n + ".mp3");
    a->play();
    a->volume = Volume();
}

void MiniGameMusicBoxCOmponent::lateUpdate() {
    if (!musicGo) return;
    const float dt = eng::Time::deltaTime();
    eng::AudioSource* a = Audio.get();
    const int slots = static_cast<int>(currentCodeTab.size());
    // One branch runs per frame: first note, clip still sounding, rest still running, next note,
    // end. For "03", "07", "05", "" the clip of "03" plays out, "07" waits timerBlank seconds,
    // "05" plays, and the empty fourth slot ends the tune. A gap therefore ends it early, even if
    // later slots are filled.
    if (idx == 0) {
        playNote(slots > 0 ? currentCodeTab[0] : std::string());
        idx = 1;
    } else if (a && a->isPlaying()) {
        timer += dt;
    } else if (timer < timerBlank) {
        timer += dt;
    } else if (idx < slots && !currentCodeTab[idx].empty()) {
        playNote(currentCodeTab[idx]);
        ++idx;
    } else {
        musicOk = true;
        musicGo = false;
        enableButtons(true);
    }
    // Counter-clockwise as the camera sees it.
    if (eng::GameObject* w = wheel.get()) w->transform()->rotate({0, 0, 2 * dt});
}

void MiniGameMusicBoxCOmponent::update() {
    MiniGameComponent::update();
    eng::GameObject* w = wheel.get();
    // musicStop makes this happen once, on the first frame on which the wheel is active.
    if (w && w->activeInHierarchy() && !musicStop) {
        musicStop = true;
        // The player's stop only carries out its mute state: the box mutes
        // it first, so that the music fades out and stops, as the lasting
        // tunes of the rooms do.
        if (Velmor::MusicSingleton* m = Velmor::MusicSingleton::Instance()) {
            m->setMute(true);
            m->Stop();
        }
    }
    if (minigameOk && musicOk) {
        minigame::solve(enigma.get());
        quit();
    }
    // lateUpdate sets musicOk for a wrong tune too. Dropping it here means that a code completed
    // later still has to be played.
    if (!minigameOk && musicOk) musicOk = false;
}

void MiniGameMusicBoxCOmponent::onDestroy() {
    MiniGameCodeOrder::onDestroy();
    // A box whose wheel was never active has not touched the music and leaves it alone.
    if (musicStop)
        if (Velmor::MusicSingleton* m = Velmor::MusicSingleton::Instance()) m->Resume();
}
