#pragma once
// In-memory preferences and game service, made current and run by a world
// for as long as the object lives.
#include "engine/platform/GameService.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/World.h"

namespace eng::test {

struct LocalServices {
    Preferences prefs;
    GameService service;

    explicit LocalServices(World& world) {
        Preferences::setCurrent(&prefs);
        GameService::setCurrent(&service);
        world.addSystem(&prefs);
        world.addSystem(&service);
    }
    ~LocalServices() {
        Preferences::setCurrent(nullptr);
        GameService::setCurrent(nullptr);
    }
    LocalServices(const LocalServices&) = delete;
    LocalServices& operator=(const LocalServices&) = delete;
};

}  // namespace eng::test
