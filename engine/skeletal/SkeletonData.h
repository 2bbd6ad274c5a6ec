#pragma once
// Skeleton data: the bones, slots, attachments and named animations of a 2D
// skeleton, shared by every skeleton made from it. Skeletons are content
// (".skeleton" JSON files):
//
//   {
//     "texture": {"bundle": "anim-demo", "path": "Assets/rigs/lantern.png"},   optional
//     "textureSize": [64, 32],   pixels; needed when a texture is given
//     "pixelsPerUnit": 100,      optional, default 100
//     "bones": [                 parents before their children
//       {"name": "root"},
//       {"name": "arm", "parent": "root", "position": [0, 0.5], "angle": 15, "scale": [1, 1]}
//     ],
//     "slots": [                 in drawing order, back to front
//       {"name": "body", "bone": "root", "color": [1, 1, 1, 1], "attachment": "body",
//        "attachments": {
//          "body": {"region": [0, 0, 32, 32], "offset": [0, 0], "angle": 0, "scale": [1, 1],
//                   "pivot": [0.5, 0.5], "color": [1, 1, 1, 1]},
//          "flame": {"mesh": {"vertices": [[0, 0], [0.2, 0], [0, 0.2]],
//                             "uvs": [[32, 32], [64, 32], [32, 0]], "triangles": [0, 1, 2]}}
//        }}
//     ],
//     "animations": {
//       "idle": {
//         "length": 1,           optional: defaults to the last key or event
//         "bones": {"arm": {"angle": [{"t": 0, "v": 0}, {"t": 0.5, "v": 30}],
//                           "position": [{"t": 0, "v": [0, 0]}], "scale": [{"t": 0, "v": [1, 1], "step": true}]}},
//         "slots": {"body": {"color": [{"t": 0, "v": [1, 1, 1, 1]}],
//                            "attachment": [{"t": 0.5, "name": "flame"}, {"t": 0.8, "name": null}]}},
//         "events": [{"t": 0.5, "name": "step", "int": 1, "float": 0.5, "string": "left"}]
//       }
//     }
//   }
//
// Bone keys are relative to the bone's setup pose: angles (degrees) and
// positions add to it, scales multiply it. A region is a rectangle of the
// texture in pixels (x, y from the top-left corner, width, height), drawn
// pixelsPerUnit pixels to a unit around its pivot. Mesh vertices are in units
// in the bone's space, their uvs in texture pixels. Every count is bounded
// and every name is checked when the file is read.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/scene/FieldTraits.h"

namespace eng {

struct BoneData {
    std::string name;
    int parent = -1;
    Vec2 position;
    float angle = 0;  // degrees
    Vec2 scale{1, 1};
};

enum class AttachmentKind { Region, Mesh };

struct AttachmentData {
    std::string name;
    AttachmentKind kind = AttachmentKind::Region;
    Color color;
    // Ready to draw: vertices in the bone's space, uvs in [0, 1] from the
    // texture's top-left corner, triangles as vertex indices.
    std::vector<Vec2> vertices;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> triangles;
};

struct SlotData {
    std::string name;
    int bone = 0;
    Color color;
    int attachment = -1;  // shown in the setup pose; -1 for none
    std::vector<AttachmentData> attachments;
    int findAttachment(std::string_view name) const;
};

template <typename V>
struct SkeletonKey {
    float time = 0;
    V value{};
    bool step = false;
};

struct BoneTimeline {
    int bone = 0;
    std::vector<SkeletonKey<float>> angle;
    std::vector<SkeletonKey<Vec2>> position;
    std::vector<SkeletonKey<Vec2>> scale;
};

struct SlotTimeline {
    int slot = 0;
    std::vector<SkeletonKey<Color>> color;
    std::vector<SkeletonKey<int>> attachment;  // attachment index, -1 for none
};

struct SkeletonEventKey {
    float time = 0;
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct SkeletonAnimationData {
    std::string name;
    float length = 0;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
    std::vector<SkeletonEventKey> events;  // in time order
};

struct SkeletonData : Asset {
    nlohmann::json textureRef;  // null without a texture
    float pixelsPerUnit = 100;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<SkeletonAnimationData> animations;

    int findBone(std::string_view name) const;
    int findSlot(std::string_view name) const;
    const SkeletonAnimationData* findAnimation(std::string_view name) const;

    // The texture loaded as `type` on first use (null without a texture, or
    // when it does not load: logged once).
    std::shared_ptr<Asset> texture(std::type_index type) const;

    static std::shared_ptr<SkeletonData> fromJson(const nlohmann::json& j, std::string& error);
    static std::shared_ptr<SkeletonData> fromText(std::string_view text, const std::string& origin, std::string& error);

    static constexpr size_t kMaxBones = 256;
    static constexpr size_t kMaxSlots = 256;
    static constexpr size_t kMaxAttachmentsPerSlot = 64;
    static constexpr size_t kMaxMeshVertices = 4096;
    static constexpr size_t kMaxMeshTriangles = 8192;
    static constexpr size_t kMaxAnimations = 256;
    static constexpr size_t kMaxKeys = 10000;
    static constexpr size_t kMaxEvents = 1024;
    static constexpr size_t kMaxTextBytes = 8u << 20;

private:
    mutable std::type_index textureType_ = typeid(void);
    mutable std::shared_ptr<Asset> texture_;
};

}  // namespace eng
