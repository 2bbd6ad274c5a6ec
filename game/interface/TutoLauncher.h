#pragma once
// A zone of a room that shows the map tutorial the first time the ghost
// enters it, and is gone on every later visit of the same saved game (the
// tutorial counts as shown as soon as it was asked for, read or not).
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class TutoLauncher : public eng::Component {
public:
    // The tutorial's name in the saved list of played scenes.
    std::string cutsceneTutoMap = "cutsceneTutoMap";
    // Where the box goes, in canvas coordinates (kept inside the canvas).
    eng::Vec3 positionTuto{-3000, 3000, 0};
    std::string idTutoMap = "tuto_map1";

    void start() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;

private:
    // The tutorial is in the saved list (by its exact name).
    bool played() const;
    bool done_ = false;
};
