#pragma once
// The scenes of the manor's front and hall, each played once per saved game.
//
// CutSceneFacadeEntrance: one line of the ghost's, with the bands, when its
// sprite first enters the zone before the facade's door.
//
// CutSceneHall2Component: the ghost coming into the hall's zone with an
// object in hand is walked to `initPosition` while the camera glides to
// `initPositionCam`, says a line, and waits until it has let the object go;
// its last line then stays up as an ordinary bubble. Coming in empty-handed
// records the scene for good without playing it. The ghost's sprite enters
// the zone, or, since a carrying ghost shrinks into its object, the glow of
// the object it carries.
//
// CutSceneHallComponent: the hall's first arrival, marked with the bands for
// a moment and the room's title (see CutSceneTitleComponent).
#include "engine/core/Math.h"
#include "game/cutscenes/CutSceneComponent.h"

namespace eng {
class Text;
}

namespace Velmor {

class CutSceneFacadeEntrance : public CutSceneComponent {
public:
    static std::vector<CutSceneObject> EntranceTable();

    void start() override;
    void update() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;
    void onTriggerStay2D(eng::Collider2D* other) override;

private:
    void end();
};

class CutSceneHall2Component : public CutSceneComponent {
public:
    // The glide's divisor, and the distance at which the ghost is in place.
    static constexpr float kGlideDivisor = 40;
    static constexpr float kInPlace = 0.05f;

    // --- set in the scene (animCutScene is the base's)
    eng::Vec3 initPosition;
    eng::Vec3 initPositionCam;
    // --- run time
    bool isInitPosition = false;

    static std::vector<CutSceneObject> Hall2Table();

    void start() override;
    void update() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;
    void onTriggerStay2D(eng::Collider2D* other) override;

private:
    void end();
};

class CutSceneHallComponent : public CutSceneComponent {
public:
    eng::Ref<eng::Text> ZoneName;
    bool zoneNameFadeIn = false;
    bool zoneNameFadeOut = false;
    float timerZoneName = 0;

    static std::vector<CutSceneObject> HallTable();

    void start() override;
    void update() override;

private:
    void end();
    // The scene started at creation, so its title fades.
    bool titled_ = false;
};

}  // namespace Velmor
