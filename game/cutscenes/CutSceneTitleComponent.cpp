/*
 * Decides at the start whether the room's title is due, records the visit, and then fades the
 * title one frame at a time. The fade function keeps its progress in the caller's two flags and
 * timer.
 */
#include "game/cutscenes/CutSceneTitleComponent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"

namespace Velmor {

VELMOR_COMPONENT(CutSceneTitleComponent, "CutSceneTitleComponent", "Component") {}

void zoneTitleFadeStep(eng::Text* text, bool& fadeIn, bool& fadeOut, float& timer, float dt) {
    if (!text) return;
    eng::Color c = text->color();
    if (fadeIn) {
        c.a = std::min(1.0f, c.a + dt);
        if (c.a >= 1) {
            // Tested before the frame's time is added. With dt 0.5 the timer reads 0, 0.5, 1, 1.5,
            // 2 and 2.5, so the sixth frame at full opacity ends the hold, and the alpha first
            // drops on the frame after.
            if (timer > CutSceneTitleComponent::kHold) {
                fadeIn = false;
                fadeOut = true;
            }
            timer += dt;
        }
    } else if (fadeOut) {
        c.a = std::max(0.0f, c.a - dt);
        if (c.a <= 0) fadeOut = false;
    }
    text->setColor(c);
}

eng::Text* CutSceneTitleComponent::findZoneName(eng::Component* owner) {
    eng::GameObject* go = owner->gameObject()->world()->find(kZoneName);
    eng::Text* text = go ? go->getComponent<eng::Text>() : nullptr;
    if (!text)
        eng::logWarning("\"", owner->gameObject()->path(), "\": no text \"", kZoneName,
                        "\" in the room; its title is not shown");
    return text;
}

void CutSceneTitleComponent::start() {
    ZoneName = findZoneName(this);
    if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    if (!manager) return;
    const std::string& me = gameObject()->name();
    // A recorded name that merely contains this one counts too: "RoomA2" in the list keeps the
    // title of "RoomA" from showing.
    for (const std::string& played : manager->CutScenes())
        if (played.find(me) != std::string::npos) isTrigger = true;
    if (isTrigger) return;
    zoneNameFadeIn = true;
    manager->UpdateCutScene(me);
}

void CutSceneTitleComponent::update() {
    if (isTrigger) return;
    zoneTitleFadeStep(ZoneName.get(), zoneNameFadeIn, zoneNameFadeOut, timerZoneName, eng::Time::deltaTime());
}

}  // namespace Velmor
