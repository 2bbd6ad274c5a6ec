#include "game/interface/MainMenuController.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"

VELMOR_COMPONENT(MainMenuController, "MainMenuController", "Component") {}

const char* MainMenuController::menuName(CurrentMenu m) {
    switch (m) {
        case CurrentMenu::None: return "None";
        case CurrentMenu::Main: return "Main";
        case CurrentMenu::Journal: return "Journal";
        case CurrentMenu::Codex: return "Codex";
        case CurrentMenu::Map: return "Map";
        case CurrentMenu::Book: return "Book";
        case CurrentMenu::Controls: return "Controls";
    }
    return "None";
}

void MainMenuController::setCurMenu(CurrentMenu value) {
    CurMenu = value;
    eng::logInfo(menuName(value));
}
