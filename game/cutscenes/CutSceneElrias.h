#pragma once
// The hidden cave's two scenes with Elrias, built on the tower's scene.
//
// CutSceneElriasStart, the meeting: the ghost's sprite entering the zone
// starts it; the ghost rides the cave's animation object "elrimator" while it
// walks to `initPosition` and the camera glides (clamped to the room) toward
// `initPositionCam`. The glide ends as soon as the ghost is in place, with
// the control lock. A row whose state holds "Elrias" speaks at
// `elriasPosition` under the speaker "Elrias"; the others are the ghost's.
// Played, it leaves Elrias drawn opaque (the "elriasRender" child of the
// animation object).
//
// CutSceneElriasEnd, the short second scene: it starts when the enigma
// named exactly `enigmaPrereq` is solved and no bubble is open (the zone
// works as well); at its end it drops its controller and the cave's
// animation object goes. Played, it removes that object at creation.
#include "game/cutscenes/CutSceneMalphas.h"

namespace Velmor {

class CutSceneElriasStart : public CutsceneMalphasChurchComponent {
public:
    static constexpr const char* kCarrier = "elrimator";
    static constexpr const char* kRender = "elriasRender";
    static constexpr const char* kSpeaker = "Elrias";

    eng::Vec3 elriasPosition;

    static std::vector<CutSceneObject> MeetingTable();

    void start() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;
    void doCutscene() override;

protected:
    std::vector<CutSceneObject> buildTable() const override { return MeetingTable(); }
    void onPlayedAtCreation() override;
    bool hasDemon() const override { return false; }
    void speak(const CutSceneObject& row) override;
    // The start shared by the zone and the enigma.
    void begin();
    // Whether this is the end scene (its lock order and its end differ).
    virtual bool isEndScene() const { return false; }
};

class CutSceneElriasEnd : public CutSceneElriasStart {
public:
    static std::vector<CutSceneObject> EndTable();

    void start() override;
    void update() override;

protected:
    std::vector<CutSceneObject> buildTable() const override { return EndTable(); }
    void onPlayedAtCreation() override;
    bool isEndScene() const override { return true; }
};

}  // namespace Velmor
