/*
 * Turns skeleton JSON into a SkeletonData in one pass, checking it as it goes and giving up at the
 * first problem with a null result and a located message in `error`. The order of reading matters:
 * texture size and pixel scale come first because regions and meshes are converted with them, then
 * bones, then slots that name bones, then animations that name both. Names become vector indices
 * during the read, so later users of the timelines need no lookups. The texture is the one part
 * left for later: its reference is stored and loaded when texture() is first called.
 */
#include "engine/skeletal/SkeletonData.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/JsonRead.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace eng {

using namespace animjson;

// Scans in order and gives the first match. The index is good only within this slot: "flame" may
// be 1 here and 0 in the next slot, which is why attachment timelines are resolved against their
// own slot.
int SlotData::findAttachment(std::string_view n) const {
    for (size_t i = 0; i < attachments.size(); ++i)
        if (attachments[i].name == n) return int(i);
    return -1;
}

// While fromJson is still adding bones this sees only the ones read so far, and both the duplicate
// test and the parent lookup there depend on that.
int SkeletonData::findBone(std::string_view n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return int(i);
    return -1;
}

// An index from here goes into SlotTimeline::slot, so reordering `slots` after loading would point
// timelines at the wrong slot.
int SkeletonData::findSlot(std::string_view n) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == n) return int(i);
    return -1;
}

// The pointer leads into the `animations` vector, so it is valid only while this data is alive and
// that vector is not changed.
const SkeletonAnimationData* SkeletonData::findAnimation(std::string_view n) const {
    for (const auto& a : animations)
        if (a.name == n) return &a;
    return nullptr;
}

// Keeps one result, for the type asked for last. Asking for a second type replaces it, and going
// back to the first type runs the loader again.
std::shared_ptr<Asset> SkeletonData::texture(std::type_index type) const {
    if (textureRef.is_null()) return nullptr;
    if (textureType_ != type) {
        // Recorded before the load, so a failure is remembered as well: the next call with this
        // type returns the stored null without another attempt or another warning.
        textureType_ = type;
        std::string err;
        const AssetLoaders::Loader* loader = AssetLoaders::find(type);
        texture_ = loader ? (*loader)(textureRef, err) : nullptr;
        if (!texture_)
            logWarning("Skeleton ", bundle, ":", path, ": texture ", textureRef.dump(), " not loaded: ",
                       loader ? err : "no loader for the texture type");
    }
    return texture_;
}

namespace {

// What the attachment readers share. `error` refers to the caller's string, so a message written
// at any depth reaches fromJson's caller. `textureSize` is filled only when `hasTexture` is true,
// so test that flag before using it.
struct Ctx {
    std::string& error;
    Vec2 textureSize;
    bool hasTexture = false;
    float ppu = 100;
};

// On failure `out` may already hold a new x. That does no harm here because each caller gives up
// and the half-built skeleton is dropped.
bool readVec2(const json& j, Vec2& out, const std::string& where, std::string& error) {
    if (!j.is_array() || j.size() != 2) return fail(error, where, "expected [x, y]");
    return readFloat(j[0], out.x, where, error) && readFloat(j[1], out.y, where, error);
}

// The pointers fix the order of the array: red, green, blue, alpha. All four numbers are required,
// so an opaque colour still has to state its alpha.
bool readColor(const json& j, Color& out, const std::string& where, std::string& error) {
    if (!j.is_array() || j.size() != 4) return fail(error, where, "expected [r, g, b, a]");
    float* c[] = {&out.r, &out.g, &out.b, &out.a};
    for (size_t i = 0; i < 4; ++i)
        if (!readFloat(j[i], *c[i], where, error)) return false;
    return true;
}

// The presence test comes first because reading a missing key through a const json object is
// undefined behaviour in nlohmann::json.
bool readName(const json& obj, const char* key, std::string& out, const std::string& where, std::string& error) {
    if (!obj.contains(key)) return fail(error, where, std::string("missing \"") + key + "\"");
    return readText(obj[key], out, member(where, key), error, false);
}

// Turns a pixel rectangle into a ready quad of four corners, four uvs and two triangles, so a
// region has the same form as a mesh afterwards. The caller must have checked that "region" is
// present, since it is read here without a test.
bool readRegion(const json& j, AttachmentData& a, const Ctx& ctx, const std::string& where) {
    std::string& error = ctx.error;
    if (!onlyMembers(j, {"region", "offset", "angle", "scale", "pivot", "color"}, where, error)) return false;
    const json& r = j["region"];
    const std::string rw = member(where, "region");
    if (!r.is_array() || r.size() != 4) return fail(error, rw, "expected [x, y, width, height] in pixels");
    float rect[4];
    for (size_t i = 0; i < 4; ++i)
        if (!readFloat(r[i], rect[i], rw, error)) return false;
    if (rect[2] <= 0 || rect[3] <= 0) return fail(error, rw, "a region has a positive width and height");
    // A rectangle may touch the edge but not cross it: in a texture 64 wide, x 32 with width 32
    // ends at 64 and passes, while x 40 ends at 72 and fails. Without a texture there is no size
    // to compare with, so the position is unchecked.
    if (ctx.hasTexture && (rect[0] < 0 || rect[1] < 0 || rect[0] + rect[2] > ctx.textureSize.x ||
                           rect[1] + rect[3] > ctx.textureSize.y))
        return fail(error, rw, "lies outside the texture");
    Vec2 offset, scale{1, 1}, pivot{0.5f, 0.5f};
    float angle = 0;
    if (j.contains("offset") && !readVec2(j["offset"], offset, member(where, "offset"), error)) return false;
    if (j.contains("scale") && !readVec2(j["scale"], scale, member(where, "scale"), error)) return false;
    if (j.contains("pivot") && !readVec2(j["pivot"], pivot, member(where, "pivot"), error)) return false;
    if (j.contains("angle") && !readFloat(j["angle"], angle, member(where, "angle"), error)) return false;
    if (j.contains("color") && !readColor(j["color"], a.color, member(where, "color"), error)) return false;

    a.kind = AttachmentKind::Region;
    // Pixels become units here: 32 pixels at 100 per unit and scale 1 give 0.32. A negative scale
    // makes the size negative, which swaps the sides and mirrors the picture; the positive check
    // above applies to the pixel rectangle only.
    const float w = rect[2] / ctx.ppu * scale.x, h = rect[3] / ctx.ppu * scale.y;
    // The pivot is a fraction of the size measured from the bottom-left, and it lands on the
    // origin: with width 0.32, pivot 0.5 gives -0.16 to 0.16 and pivot 0 gives 0 to 0.32.
    const float left = -pivot.x * w, right = (1 - pivot.x) * w;
    const float bottom = -pivot.y * h, top = (1 - pivot.y) * h;
    const float cs = std::cos(angle * kDeg2Rad), sn = std::sin(angle * kDeg2Rad);
    const Vec2 corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    // Scaling is already in the corners, so the order is scale, rotate about the pivot, then move
    // by `offset`. Positive angles turn counterclockwise: at 90 degrees the corner (-0.16, 0.16)
    // goes to (-0.16, -0.16) before the offset is added.
    for (Vec2 c : corners) a.vertices.push_back({offset.x + c.x * cs - c.y * sn, offset.y + c.x * sn + c.y * cs});
    // With no texture the divisor is 1, which leaves the uvs in pixels and avoids a division by an
    // unset size.
    const float tw = ctx.hasTexture ? ctx.textureSize.x : 1, th = ctx.hasTexture ? ctx.textureSize.y : 1;
    const float u0 = rect[0] / tw, v0 = rect[1] / th, u1 = (rect[0] + rect[2]) / tw, v1 = (rect[1] + rect[3]) / th;
    // Same corner order as the vertices, starting at the top-left. Pixel y grows downwards, so v0
    // belongs to the top edge. Region [0, 0, 32, 32] of a 64 by 32 texture gives u from 0 to 0.5
    // and v from 0 to 1.
    a.uvs = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    a.triangles = {0, 1, 2, 0, 2, 3};
    return true;
}

// Checks the shape and size of all three arrays before converting elements, so the loops below can
// index `vertices` and `uvs` with one counter. Vertices are kept as written: unlike a region, a
// mesh is not affected by pixelsPerUnit.
bool readMesh(const json& j, AttachmentData& a, const Ctx& ctx, const std::string& where) {
    std::string& error = ctx.error;
    if (!onlyMembers(j, {"mesh", "color"}, where, error)) return false;
    if (j.contains("color") && !readColor(j["color"], a.color, member(where, "color"), error)) return false;
    const json& m = j["mesh"];
    const std::string mw = member(where, "mesh");
    if (!onlyMembers(m, {"vertices", "uvs", "triangles"}, mw, error)) return false;
    for (const char* k : {"vertices", "uvs", "triangles"})
        if (!m.contains(k)) return fail(error, mw, std::string("missing \"") + k + "\"");
    const std::string vw = member(mw, "vertices"), uw = member(mw, "uvs"), tw = member(mw, "triangles");
    if (!readArray(m["vertices"], SkeletonData::kMaxMeshVertices, vw, error)) return false;
    if (!readArray(m["uvs"], SkeletonData::kMaxMeshVertices, uw, error)) return false;
    if (!readArray(m["triangles"], SkeletonData::kMaxMeshTriangles * 3, tw, error)) return false;
    const size_t n = m["vertices"].size();
    if (n < 3) return fail(error, vw, "a mesh has at least three vertices");
    if (m["uvs"].size() != n) return fail(error, uw, "one uv per vertex");
    if (m["triangles"].empty() || m["triangles"].size() % 3 != 0) return fail(error, tw, "whole triangles: three indices each");
    a.kind = AttachmentKind::Mesh;
    const float texW = ctx.hasTexture ? ctx.textureSize.x : 1, texH = ctx.hasTexture ? ctx.textureSize.y : 1;
    for (size_t i = 0; i < n; ++i) {
        Vec2 v, uv;
        if (!readVec2(m["vertices"][i], v, at(vw, i), error)) return false;
        if (!readVec2(m["uvs"][i], uv, at(uw, i), error)) return false;
        // The far edge is allowed, so a uv of 64 in a texture 64 wide is accepted and becomes
        // exactly 1.
        if (ctx.hasTexture && (uv.x < 0 || uv.y < 0 || uv.x > texW || uv.y > texH))
            return fail(error, at(uw, i), "lies outside the texture");
        a.vertices.push_back(v);
        a.uvs.push_back({uv.x / texW, uv.y / texH});
    }
    for (size_t i = 0; i < m["triangles"].size(); ++i) {
        int idx = 0;
        if (!readInt(m["triangles"][i], idx, at(tw, i), error)) return false;
        // Each index must name a vertex of this mesh, so code that draws it can use the indices
        // without a range check. With three vertices, 0 to 2 are accepted and 3 is refused.
        if (idx < 0 || size_t(idx) >= n) return fail(error, at(tw, i), "no vertex " + std::to_string(idx));
        a.triangles.push_back(uint32_t(idx));
    }
    return true;
}

// Needs the complete bone list in `d`, because the bone name is resolved at once. The slot is
// built in `s` and is not yet in `d`; fromJson adds it after checking that its name is free.
bool readSlot(const json& j, SkeletonData& d, SlotData& s, const Ctx& ctx, const std::string& where) {
    std::string& error = ctx.error;
    if (!onlyMembers(j, {"name", "bone", "color", "attachment", "attachments"}, where, error)) return false;
    if (!readName(j, "name", s.name, where, error)) return false;
    std::string bone;
    if (!readName(j, "bone", bone, where, error)) return false;
    s.bone = d.findBone(bone);
    if (s.bone < 0) return fail(error, member(where, "bone"), "no bone \"" + bone + "\"");
    if (j.contains("color") && !readColor(j["color"], s.color, member(where, "color"), error)) return false;
    if (j.contains("attachments")) {
        const json& as = j["attachments"];
        const std::string aw = member(where, "attachments");
        if (!as.is_object()) return fail(error, aw, "expected an object of attachments by name");
        if (as.size() > SkeletonData::kMaxAttachmentsPerSlot)
            return fail(error, aw, "more than " + std::to_string(SkeletonData::kMaxAttachmentsPerSlot) + " attachments");
        // nlohmann::json walks an object in key order, not file order, so attachment indices
        // follow the sorted names: "flame" written before "body" still gets index 1. Object keys
        // are unique, so no test for duplicates is needed.
        for (auto it = as.begin(); it != as.end(); ++it) {
            AttachmentData a;
            const std::string w = member(aw, it.key());
            // The key is wrapped in a json value so that it passes through the same text check as
            // names that stand as values.
            if (!readText(json(it.key()), a.name, w, error, false)) return false;
            const json& aj = it.value();
            if (!aj.is_object()) return fail(error, w, "expected an object");
            // Equal answers mean that both members are present or both are missing, and either
            // case is refused. After this, one test is enough to choose the reader.
            if (aj.contains("region") == aj.contains("mesh")) return fail(error, w, "an attachment is a \"region\" or a \"mesh\"");
            if (aj.contains("region") ? !readRegion(aj, a, ctx, w) : !readMesh(aj, a, ctx, w)) return false;
            s.attachments.push_back(std::move(a));
        }
    }
    // Comes after the attachments because the name is looked up among them. When it is absent or
    // null, `s.attachment` keeps its -1 and the slot starts empty.
    if (j.contains("attachment") && !j["attachment"].is_null()) {
        std::string name;
        if (!readText(j["attachment"], name, member(where, "attachment"), error, false)) return false;
        s.attachment = s.findAttachment(name);
        if (s.attachment < 0) return fail(error, member(where, "attachment"), "no attachment \"" + name + "\" in this slot");
    }
    return true;
}

// Keys of one timeline: {"t", "v", "step"} with `readValue` for "v".
template <typename V, typename F>
bool readKeys(const json& j, std::vector<SkeletonKey<V>>& out, float& last, const std::string& where, std::string& error,
              F readValue) {
    // `last` is shared by all timelines of an animation and only grows, so it ends as the latest
    // key time of them all. `readValue` is readFloat, readVec2 or readColor, whichever fits V.
    if (!readArray(j, SkeletonData::kMaxKeys, where, error)) return false;
    if (j.empty()) return fail(error, where, "a timeline needs at least one key");
    for (size_t i = 0; i < j.size(); ++i) {
        const json& k = j[i];
        const std::string w = at(where, i);
        if (!onlyMembers(k, {"t", "v", "step"}, w, error)) return false;
        SkeletonKey<V> key;
        // Two failures meet here. A missing "t" skips readFloat and leaves `error` empty, so the
        // message is written now; a bad number has its message already, which must not be
        // replaced. This relies on `error` being empty on entry.
        if (!k.contains("t") || !readFloat(k["t"], key.time, member(w, "t"), error))
            return error.empty() ? fail(error, w, "missing \"t\"") : false;
        if (key.time < 0) return fail(error, member(w, "t"), "a time is never negative");
        // Strictly increasing, so two keys at the same time are refused and the gap between
        // neighbours is above zero for anyone dividing by it. Written as a negated comparison, it
        // would refuse a NaN too.
        if (i > 0 && !(key.time > out.back().time)) return fail(error, member(w, "t"), "key times must increase");
        if (!k.contains("v")) return fail(error, w, "missing \"v\"");
        if (!readValue(k["v"], key.value, member(w, "v"), error)) return false;
        if (k.contains("step") && !readBool(k["step"], key.step, member(w, "step"), error)) return false;
        out.push_back(key);
        last = std::max(last, key.time);
    }
    return true;
}

// Runs after all bones and slots are in `d`, since each timeline is stored under the index of the
// one it names. A name that is not found fails the whole file instead of dropping the timeline.
bool readAnimation(const json& j, const SkeletonData& d, SkeletonAnimationData& a, const std::string& where,
                   std::string& error) {
    if (!onlyMembers(j, {"length", "bones", "slots", "events"}, where, error)) return false;
    float last = 0;
    if (j.contains("bones")) {
        const json& bs = j["bones"];
        const std::string bw = member(where, "bones");
        if (!bs.is_object()) return fail(error, bw, "expected an object of bones by name");
        if (bs.size() > SkeletonData::kMaxBones) return fail(error, bw, "too many bones");
        for (auto it = bs.begin(); it != bs.end(); ++it) {
            const std::string w = member(bw, it.key());
            // A bone may list only some of its three timelines; the others stay empty vectors, so
            // readers must expect empty ones. One that is present has at least one key.
            BoneTimeline t;
            t.bone = d.findBone(it.key());
            if (t.bone < 0) return fail(error, w, "no bone \"" + it.key() + "\"");
            if (!onlyMembers(it.value(), {"angle", "position", "scale"}, w, error)) return false;
            const json& v = it.value();
            if (v.contains("angle") && !readKeys(v["angle"], t.angle, last, member(w, "angle"), error, readFloat)) return false;
            if (v.contains("position") && !readKeys(v["position"], t.position, last, member(w, "position"), error, readVec2))
                return false;
            if (v.contains("scale") && !readKeys(v["scale"], t.scale, last, member(w, "scale"), error, readVec2)) return false;
            a.bones.push_back(std::move(t));
        }
    }
    if (j.contains("slots")) {
        const json& ss = j["slots"];
        const std::string sw = member(where, "slots");
        if (!ss.is_object()) return fail(error, sw, "expected an object of slots by name");
        if (ss.size() > SkeletonData::kMaxSlots) return fail(error, sw, "too many slots");
        for (auto it = ss.begin(); it != ss.end(); ++it) {
            const std::string w = member(sw, it.key());
            SlotTimeline t;
            t.slot = d.findSlot(it.key());
            if (t.slot < 0) return fail(error, w, "no slot \"" + it.key() + "\"");
            // Attachment names below are looked up in this slot alone, as the indices mean nothing
            // in another.
            const SlotData& slot = d.slots[size_t(t.slot)];
            if (!onlyMembers(it.value(), {"color", "attachment"}, w, error)) return false;
            const json& v = it.value();
            if (v.contains("color") && !readKeys(v["color"], t.color, last, member(w, "color"), error, readColor)) return false;
            if (v.contains("attachment")) {
                const json& ks = v["attachment"];
                const std::string kw = member(w, "attachment");
                if (!readArray(ks, SkeletonData::kMaxKeys, kw, error)) return false;
                if (ks.empty()) return fail(error, kw, "a timeline needs at least one key");
                for (size_t i = 0; i < ks.size(); ++i) {
                    const std::string k = at(kw, i);
                    if (!onlyMembers(ks[i], {"t", "name"}, k, error)) return false;
                    SkeletonKey<int> key;
                    // An attachment index cannot be blended, so each of these keys holds until the
                    // next. The file has no "step" here, and writing one is refused as an unknown
                    // member.
                    key.step = true;
                    if (!ks[i].contains("t") || !readFloat(ks[i]["t"], key.time, member(k, "t"), error))
                        return error.empty() ? fail(error, k, "missing \"t\"") : false;
                    if (key.time < 0) return fail(error, member(k, "t"), "a time is never negative");
                    if (i > 0 && !(key.time > t.attachment.back().time))
                        return fail(error, member(k, "t"), "key times must increase");
                    if (!ks[i].contains("name")) return fail(error, k, "missing \"name\" (null for none)");
                    // A null name is a real key that hides the attachment, stored as -1. The
                    // lookup also returns -1 when it finds nothing, so an unknown name has to be
                    // refused separately or a typing error would silently hide the slot.
                    key.value = -1;
                    if (!ks[i]["name"].is_null()) {
                        std::string n;
                        if (!readText(ks[i]["name"], n, member(k, "name"), error, false)) return false;
                        key.value = slot.findAttachment(n);
                        if (key.value < 0) return fail(error, member(k, "name"), "no attachment \"" + n + "\" in this slot");
                    }
                    t.attachment.push_back(key);
                    last = std::max(last, key.time);
                }
            }
            a.slots.push_back(std::move(t));
        }
    }
    if (j.contains("events")) {
        const json& es = j["events"];
        const std::string ew = member(where, "events");
        if (!readArray(es, SkeletonData::kMaxEvents, ew, error)) return false;
        for (size_t i = 0; i < es.size(); ++i) {
            const std::string w = at(ew, i);
            if (!onlyMembers(es[i], {"t", "name", "int", "float", "string"}, w, error)) return false;
            SkeletonEventKey e;
            if (!es[i].contains("t") || !readFloat(es[i]["t"], e.time, member(w, "t"), error))
                return error.empty() ? fail(error, w, "missing \"t\"") : false;
            if (e.time < 0) return fail(error, member(w, "t"), "a time is never negative");
            if (!readName(es[i], "name", e.name, w, error)) return false;
            if (es[i].contains("int") && !readInt(es[i]["int"], e.intValue, member(w, "int"), error)) return false;
            if (es[i].contains("float") && !readFloat(es[i]["float"], e.floatValue, member(w, "float"), error)) return false;
            if (es[i].contains("string") && !readText(es[i]["string"], e.stringValue, member(w, "string"), error)) return false;
            a.events.push_back(std::move(e));
            last = std::max(last, a.events.back().time);
        }
        // Unlike keys, events may be listed in any order and may share a time. The stable sort
        // keeps file order among equals: a at 0.5, b at 0.2, c at 0.5 become b, a, c.
        std::stable_sort(a.events.begin(), a.events.end(),
                         [](const SkeletonEventKey& x, const SkeletonEventKey& y) { return x.time < y.time; });
    }
    // The default ends the animation on its last key or event, or at 0 when it has none. A given
    // length may add time after that but not cut anything off: with the last key at 0.8, length 1
    // is accepted and 0.5 is refused. As `last` starts at 0, negative lengths fail too.
    a.length = last;
    if (j.contains("length")) {
        if (!readFloat(j["length"], a.length, member(where, "length"), error)) return false;
        if (a.length < last) return fail(error, member(where, "length"), "shorter than the animation's last key or event");
    }
    return true;
}

}  // namespace

// Failure at any step returns null, and the partly filled object goes away with its shared_ptr, so
// callers see a complete skeleton or none. `error` should come in empty, because the missing "t"
// checks test it.
std::shared_ptr<SkeletonData> SkeletonData::fromJson(const json& j, std::string& error) {
    if (!onlyMembers(j, {"texture", "textureSize", "pixelsPerUnit", "bones", "slots", "animations"}, "skeleton", error))
        return nullptr;
    auto d = std::make_shared<SkeletonData>();
    Ctx ctx{error};
    if (j.contains("texture") && !j["texture"].is_null()) {
        if (!j["texture"].is_object()) {
            fail(error, "texture", "expected {\"bundle\": ..., \"path\": ...} or {\"resource\": ...}");
            return nullptr;
        }
        // Only the reference is kept. The size has to be stated in the file so that regions and
        // uvs can be checked and scaled without opening the image.
        d->textureRef = j["texture"];
        if (!j.contains("textureSize")) {
            fail(error, "skeleton", "a texture needs its \"textureSize\" in pixels");
            return nullptr;
        }
        if (!readVec2(j["textureSize"], ctx.textureSize, "textureSize", error)) return nullptr;
        if (ctx.textureSize.x < 1 || ctx.textureSize.y < 1 || ctx.textureSize.x > 16384 || ctx.textureSize.y > 16384) {
            fail(error, "textureSize", "out of range");
            return nullptr;
        }
        ctx.hasTexture = true;
    }
    if (j.contains("pixelsPerUnit")) {
        if (!readFloat(j["pixelsPerUnit"], d->pixelsPerUnit, "pixelsPerUnit", error)) return nullptr;
        // Region sizes are divided by this number, so zero cannot be let through.
        if (!(d->pixelsPerUnit > 0)) {
            fail(error, "pixelsPerUnit", "must be positive");
            return nullptr;
        }
    }
    // Must happen before the slots are read, as readRegion takes the scale from `ctx`. Without it
    // a file's own value would be ignored in favour of the default 100.
    ctx.ppu = d->pixelsPerUnit;

    if (!j.contains("bones")) {
        fail(error, "skeleton", "missing \"bones\"");
        return nullptr;
    }
    if (!readArray(j["bones"], kMaxBones, "bones", error)) return nullptr;
    if (j["bones"].empty()) {
        fail(error, "bones", "a skeleton has at least one bone");
        return nullptr;
    }
    // A parent's index is lower than its child's: root is 0 and an arm below it is 1 with parent
    // 0. One forward walk over `bones` therefore meets each parent first. A bone naming itself as
    // parent fails, since it is not in the list yet.
    for (size_t i = 0; i < j["bones"].size(); ++i) {
        const json& bj = j["bones"][i];
        const std::string w = at("bones", i);
        BoneData b;
        if (!onlyMembers(bj, {"name", "parent", "position", "angle", "scale"}, w, error)) return nullptr;
        if (!readName(bj, "name", b.name, w, error)) return nullptr;
        // Lookups return the first match, so a second bone of the same name could not be reached
        // by slots, children or timelines.
        if (d->findBone(b.name) >= 0) {
            fail(error, member(w, "name"), "two bones named \"" + b.name + "\"");
            return nullptr;
        }
        if (bj.contains("parent") && !bj["parent"].is_null()) {
            std::string p;
            if (!readText(bj["parent"], p, member(w, "parent"), error, false)) return nullptr;
            // Parents come first, so the bones never form a loop.
            b.parent = d->findBone(p);
            if (b.parent < 0) {
                fail(error, member(w, "parent"), "no bone \"" + p + "\" before this one");
                return nullptr;
            }
        }
        if (bj.contains("position") && !readVec2(bj["position"], b.position, member(w, "position"), error)) return nullptr;
        if (bj.contains("angle") && !readFloat(bj["angle"], b.angle, member(w, "angle"), error)) return nullptr;
        if (bj.contains("scale") && !readVec2(bj["scale"], b.scale, member(w, "scale"), error)) return nullptr;
        d->bones.push_back(std::move(b));
    }

    if (j.contains("slots")) {
        if (!readArray(j["slots"], kMaxSlots, "slots", error)) return nullptr;
        for (size_t i = 0; i < j["slots"].size(); ++i) {
            SlotData s;
            if (!readSlot(j["slots"][i], *d, s, ctx, at("slots", i))) return nullptr;
            if (d->findSlot(s.name) >= 0) {
                fail(error, member(at("slots", i), "name"), "two slots named \"" + s.name + "\"");
                return nullptr;
            }
            d->slots.push_back(std::move(s));
        }
    }

    if (j.contains("animations")) {
        const json& as = j["animations"];
        if (!as.is_object()) {
            fail(error, "animations", "expected an object of animations by name");
            return nullptr;
        }
        if (as.size() > kMaxAnimations) {
            fail(error, "animations", "more than " + std::to_string(kMaxAnimations) + " animations");
            return nullptr;
        }
        // Stored in sorted name order, like the attachments. Reading them last lets their
        // timelines refer to any bone or slot, wherever "animations" stands in the file.
        for (auto it = as.begin(); it != as.end(); ++it) {
            SkeletonAnimationData a;
            const std::string w = member("animations", it.key());
            if (!readText(json(it.key()), a.name, w, error, false)) return nullptr;
            if (!readAnimation(it.value(), *d, a, w, error)) return nullptr;
            d->animations.push_back(std::move(a));
        }
    }
    return d;
}

// Passes the text on with fromJson as the converter and a size limit of 8u << 20, which is
// 8,388,608 bytes.
std::shared_ptr<SkeletonData> SkeletonData::fromText(std::string_view text, const std::string& origin,
                                                     std::string& error) {
    return animjson::readFile<SkeletonData>(text, origin, "a skeleton", kMaxTextBytes, &SkeletonData::fromJson, error);
}

namespace {
// The constant exists to run the registration during static initialization, which ties the
// ".skeleton" extension to this type without a call from elsewhere.
const bool registered = animjson::registerContentType<SkeletonData>(".skeleton");
}  // namespace

}  // namespace eng
