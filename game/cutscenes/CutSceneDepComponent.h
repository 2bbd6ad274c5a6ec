#pragma once
// The opening scene of a new game, in the first room: the ghost is carried
// through the intro by the scene's controller while eight lines of narration
// are read, and since the ghost circles a cross of the scenery, the cross
// (and the background) are sorted in front of or behind the ghost by where
// the ghost is during two of the states.
#include "game/cutscenes/CutSceneComponent.h"

namespace eng {
class SpriteRenderer;
}

namespace Velmor {

class CutSceneDepComponent : public CutSceneComponent {
public:
    static constexpr const char* kCross = "00_01_depart_z5_cross";
    static constexpr const char* kBackground = "background";

    void start() override;
    void update() override;

    // The sorting of the cross and the background for a ghost at (x, y) in
    // the animator state `state`; nothing changes outside the two states or
    // between their boundaries.
    static void swapLayers(const std::string& state, float x, float y, eng::SpriteRenderer* cross,
                           eng::SpriteRenderer* background);

private:
    void finish();
    eng::Ref<eng::SpriteRenderer> cross_, background_;
};

}  // namespace Velmor
