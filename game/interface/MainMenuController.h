#pragma once
// The screen controller on "Canvas_UI". What is here so far is which screen
// is open, which the rest of the game reads to decide whether game input
// counts.
#include "engine/scene/Component.h"

class MainMenuController : public eng::Component {
public:
    enum class CurrentMenu : int { None = 0, Main = 1, Journal = 2, Codex = 3, Map = 4, Book = 5, Controls = 6 };
    static const char* menuName(CurrentMenu m);

    CurrentMenu CurMenu = CurrentMenu::None;

    CurrentMenu curMenu() const { return CurMenu; }
    // Stores the screen and logs its name.
    void setCurMenu(CurrentMenu value);
};
