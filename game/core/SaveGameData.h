#pragma once
// The saved game: one tree of plain records rooted in SaveGameData, written
// whole to the save file and read back whole (see SaveFormat.h for the
// stream). The records have no behaviour beyond construction and conversion;
// GameDataManager owns the live copy and every operation on it.
//
// Texts may be without a value (a null in the stream), which is not the same
// as an empty text: a new SaveGameData has no curLevel, a new BaseObjectData
// has empty texts. Lists keep the capacity and change counter of the
// platform's list, so a list read back keeps what the file said.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/serial/SerialList.h"

namespace Velmor {

using Text = std::optional<std::string>;
using TextList = eng::SerialList<Text>;

class MyVector3 {
public:
    float x = 0, y = 0, z = 0;

    MyVector3() = default;
    MyVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    MyVector3(const eng::Vec3& v) : x(v.x), y(v.y), z(v.z) {}  // NOLINT: converts like the engine vector
    operator eng::Vec3() const { return {x, y, z}; }            // NOLINT
};

// Copied component by component: no normalisation, and the default is the
// all-zero quaternion, not the identity.
class MyQuaternion {
public:
    float x = 0, y = 0, z = 0, w = 0;

    MyQuaternion() = default;
    MyQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    MyQuaternion(const eng::Quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}  // NOLINT
    operator eng::Quat() const { return {x, y, z, w}; }                    // NOLINT
};

// The saved state of one moved object. The two flags are texts, "1" or
// "0"; only exactly "1" counts as true.
class BaseObjectData {
public:
    Text className = std::string();
    Text objectId = std::string();
    Text prefabName = std::string();
    Text originLevel = std::string();
    Text currentLevel = std::string();
    Text isPossessible = std::string();
    Text isKinematic = std::string();
    MyVector3 position;
    MyQuaternion rotation;

    static constexpr const char* kTypeName = "BaseObjectData";

    bool possessible() const { return isPossessible == "1"; }
    bool kinematic() const { return isKinematic == "1"; }
    // The record's text form: its objectId.
    std::string ToString() const { return objectId.value_or(std::string()); }
};

class BaseObjectDataWithId {
public:
    Text id;
    std::shared_ptr<BaseObjectData> obj;
};

using ObjectList = eng::SerialList<std::shared_ptr<BaseObjectDataWithId>>;

class SaveGameData {
public:
    Text curLevel;
    int32_t version = 0;
    std::optional<TextList> rooms = TextList();
    std::optional<TextList> codex = TextList();
    std::optional<TextList> enigmas = TextList();
    std::optional<TextList> readJournalEntries = TextList();
    std::optional<TextList> cutscenes = TextList();
    std::optional<ObjectList> objects = ObjectList();
};

}  // namespace Velmor
