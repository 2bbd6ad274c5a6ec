/*
 * Folds and unfolds the child buttons by moving them a little each frame. The click methods change
 * only `hide` and the session; update() reads both and does the moving and the switching on and
 * off.
 */
#include "game/core/GoogleButton.h"

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "game/core/GameManager.h"

VELMOR_COMPONENT(googleButton, "googleButton", "Component") {
    c.field("hide", &googleButton::hide);
    c.method("Click", &googleButton::Click);
    c.method("achivClicked", &googleButton::achivClicked);
    c.method("logOut", &googleButton::logOut);
}

void googleButton::Click() {
    hide = !hide;
    GameManager::SignIn();
}

void googleButton::achivClicked() { GameManager::ShowAchievementsUI(); }

void googleButton::logOut() {
    GameManager::LogOut();
    hide = true;
}

void googleButton::update() {
    constexpr float kSpeed = 10.0f;  // units a second
    const bool signedIn = GameManager::IsLoggedIn();
    // Being signed out forces the folded state every frame, however the session ended.
    if (!signedIn) hide = true;
    const eng::Vec3 home = transform()->position();
    // At 0.02 s a frame the step is 0.2, so a lift of 0.6 takes about three frames.
    const float step = kSpeed * eng::Time::deltaTime();
    for (eng::Transform* child : transform()->children()) {
        eng::GameObject* go = child->gameObject();
        if (signedIn && !hide) {
            float lift = go->name() == "achiv" ? 0.25f : 0.6f;
            eng::Vec3 target = home + eng::Vec3{0, 1, 0} * lift;
            child->setPosition(eng::Vec3::moveTowards(child->position(), target, step));
            go->setActive(true);
        } else {
            child->setPosition(eng::Vec3::moveTowards(child->position(), home, step));
            // Switched off at once, so the way back is not seen.
            go->setActive(false);
        }
    }
}
