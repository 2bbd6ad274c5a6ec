#pragma once
// The game-service button of the title menu: a tap signs in and unfolds two
// child buttons (the achievements screen and signing out) above it.
#include "engine/scene/Component.h"

class googleButton : public eng::Component {
public:
    bool hide = true;

    void Click();
    void achivClicked();
    void logOut();

    void update() override;
};
