/*
 * Connects the game data's enigma event to an animated image. listen finds the GameSingleton on
 * "LevelHelper", subscribes NewEntry to OnEnigmaUpdated and hides the object; awake tries this
 * first, and start repeats it if no manager was reached. NewEntry drops ids that are not journal
 * enigmas, asks for the tutorial box if its cutscene id is not yet recorded, then reactivates the
 * object and starts blink.
 */
#include "game/interface/JournalFeather.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "game/core/GameSingleton.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/interface/JournalController.h"

VELMOR_COMPONENT(JournalFeather, "JournalFeather", "Component") {
    c.field("cutsceneTutoJournal", &JournalFeather::cutsceneTutoJournal);
    c.field("positionTuto", &JournalFeather::positionTuto);
    c.field("idTutoJournal", &JournalFeather::idTutoJournal);
    c.method("NewEntry", &JournalFeather::NewEntry);
}

eng::Image* JournalFeather::image() const { return gameObject()->getComponent<eng::Image>(); }

GameDataManager* JournalFeather::gameDataManager() const {
    GameSingleton* gs = gameSingleton.get();
    return gs ? gs->GameDataManager() : nullptr;
}

void JournalFeather::listen() {
    eng::GameObject* helper = eng::find("LevelHelper");
    if (!helper) {
        eng::logError("No level helper in the current scene");
        return;
    }
    GameSingleton* gs = helper->getComponent<GameSingleton>();
    if (!gs || !GameSingleton::Instance()) {
        eng::logError("No game singleton in the current scene");
        return;
    }
    GameDataManager* gdm = gs->GameDataManager();
    if (!gdm) {
        eng::logError("No game data manager");
        return;
    }
    // Assigned after the last check, so a failed attempt leaves gameDataManager() null and start
    // tries again, while a successful one is not subscribed twice.
    gameSingleton = gs;
    // The lambda holds a raw this; passing the owner lets onDestroy remove it.
    gdm->OnEnigmaUpdated.add([this](const std::string& id) { NewEntry(id); }, this);
    gameObject()->setActive(false);
}

void JournalFeather::awake() { listen(); }

void JournalFeather::start() {
    if (!gameDataManager()) listen();
}

void JournalFeather::onDestroy() {
    if (GameDataManager* gdm = gameDataManager()) gdm->OnEnigmaUpdated.removeOwner(this);
}

void JournalFeather::NewEntry(const std::string& enigma) {
    if (!JournalController::IsJournalEnigma(enigma)) return;
    GameDataManager* gdm = gameDataManager();
    if (gdm) {
        const auto& seen = gdm->CutScenes();
        if (std::find(seen.begin(), seen.end(), cutsceneTutoJournal) == seen.end()) {
            eng::logInfo("Tutorial Boxe Journal");
            float x = transform()->localPosition().x;
            if (eng::Transform* marker = transform()->find("positionTuto")) x += marker->localPosition().x;
            // With the feather at local x 100 and the marker at 40, x becomes 140; y and z keep
            // their field values.
            positionTuto.x = x;
            eng::GameObject* canvas = eng::find("Canvas_UI");
            if (DisplayTutoBox* box = canvas ? canvas->getComponent<DisplayTutoBox>() : nullptr)
                box->Display("", idTutoJournal, positionTuto, cutsceneTutoJournal);
            else
                eng::logWarning("JournalFeather: no DisplayTutoBox on \"Canvas_UI\" for \"", cutsceneTutoJournal, "\"");
            gdm->UpdateCutScene(cutsceneTutoJournal);
        }
    }
    gameObject()->setActive(true);
    startRoutine(blink());
}

eng::Routine JournalFeather::blink() {
    const eng::Color clear{1, 1, 1, 0}, dim{1, 1, 1, 0.3f}, white{1, 1, 1, 1};
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        // Fade in, then out; the first frame past the end goes on to the next fade.
        const eng::Color inFrom = cycle == 1 ? clear : dim;
        const eng::Color outTo = cycle == kCycles ? clear : dim;
        for (int fade = 0; fade < 2; ++fade) {
            const eng::Color a = fade == 0 ? inFrom : white, b = fade == 0 ? white : outTo;
            float t = 0;
            // With frames of 0.125 s, t takes 0, 0.25, 0.5, 0.75 and 1, then 1.25 ends the loop
            // unused. Uneven frames can stop just short of b.
            while (t <= 1) {
                if (eng::Image* img = image()) img->setColor(eng::Color::lerp(a, b, t));
                t += eng::Time::deltaTime() / kFadeDuration;
                co_await eng::nextFrame();
            }
        }
        // The frame that ends the fade-out passes unchanged.
        co_await eng::nextFrame();
        // After cycles 1 and 2 the next fade writes dim in this same frame, so clear lasts only
        // after the third. The object stays active but transparent.
        if (eng::Image* img = image()) img->setColor(clear);
    }
}
