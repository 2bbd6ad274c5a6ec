#pragma once
// The photo game: an old photograph of a room, with one of the room's
// objects on it that the player moves. The photo is a scaled picture of the
// room (`ratio` photo units per room unit, offset so that the object's scene
// place falls on the photo object's place in the template), and whatever way
// the player leaves the game, the photo object's place is written back into
// the saved record of the room's object, which the next load of the room
// places from it. Opened again, the photo object stands where the record says.
//
// The closing message is `idMessageEnigmaOk` once `enigmaMessageAltern` is
// solved, else `idMessageEnigmaNOk`, shown by the game's own message box.
#include <string>

#include "engine/core/Math.h"
#include "game/core/GameDataManager.h"
#include "game/enigmas/EnigmaWatch.h"
#include "game/minigames/MiniGameComponent.h"

class MiniGameCaveBehaviour : public MiniGameComponent {
public:
    // The record written when the room object has none yet: its template.
    static constexpr const char* kDefaultObject = "05_13_R-ruines_z3-pilier-amovible";
    // The room such a record lies in.
    static constexpr const char* kObjectLevel = "05_13_R-ruines";
    // Depths: of the photo object placed from a record, of the room object.
    static constexpr float kPhotoZ = -6;
    static constexpr float kRoomZ = -0.5f;

    eng::Ref<eng::GameObject> objInPhoto;
    // The room object's position as the room's scene places it.
    eng::Vec3 initialObjectPos{};
    // The template name of the room object's saved record.
    std::string objectName;
    std::string enigmaMessageAltern;
    std::string idMessageEnigmaOk;
    std::string idMessageEnigmaNOk;
    float ratio = 0.81625f;
    float bx = 0, by = 0;
    Velmor::GameDataLink gdm;
    GameDataManager::ObjectRef obj;

    void start() override;
    void update() override;
    void quit() override;

    // A room position shown on the photo, and back.
    eng::Vec2 toPhoto(eng::Vec2 room) const { return {room.x * ratio + bx, room.y * ratio + by}; }
    eng::Vec2 toRoom(eng::Vec2 photo) const { return {(photo.x - bx) / ratio, (photo.y - by) / ratio}; }

private:
    // The room position of the photo object, at the room object's depth.
    eng::Vec3 roomPlace() const;
    void writeBack();
    void closingMessage();
};

// On the sheet of the layer game, beside its VelmorComponent (whose origin
// level is the pseudo-level "miniGameCalque"): the sheet comes back where and
// as turned as it was left, from its one saved record, replaced at every close.
class VelmorComponent;

class LayerComponent : public eng::Component {
public:
    static constexpr const char* kLevel = "miniGameCalque";

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    // Taken at creation: by the time the sheet is destroyed its other
    // components may no longer be found on it.
    eng::Ref<VelmorComponent> identity_;
};
