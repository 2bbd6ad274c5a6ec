#pragma once
// The identity of a saveable scene object: the key of its record in the
// saved game, its template, the room it belongs to and the room it lies in,
// and what the save sweeps store of it.
#include <string>

#include "engine/scene/Component.h"

class VelmorComponent : public eng::Component {
public:
    // By the scenes' convention the same text as prefabName and the object's name.
    std::string objectId;
    // The template "Assets/Prefabs/graphic/stuff/" + prefabName + ".prefab" of "common".
    std::string prefabName;
    bool saveObject = true;
    bool saveTransform = true;
    bool savePhysics = true;
    bool ISPOS = false;
    // Empty: the room the object is saved in.
    std::string originLevel;
    std::string currentLevel;
    bool isKinematic = false;
    // The next save stores the world position instead of the local one.
    bool savePositionOnFirstSave = false;
    bool disableSecurityTwin = false;

    // The ghost may possess the object.
    bool isPossessible() const { return ISPOS; }
    void setIsPossessible(bool value);

    // A scene copy whose saved record lies in another room removes itself
    // (unless disableSecurityTwin): the object was carried away.
    void start() override;
};
