// Scene and template text as content authors write it, read and built into a
// world: any bytes must end as a parse error or as logged field errors, never
// a crash, an exception, a hang or a runaway recursion.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"

namespace {

enum class Kind { A = 0, B = 3 };

struct Entry {
    std::string state;
    int frames = 0;
    static void describe(eng::StructFields<Entry>& f) { f.field("state", &Entry::state).field("frames", &Entry::frames); }
};

// A component with a field of every kind scenes can set.
struct Everything : eng::Component {
    bool flag = false;
    int count = 0;
    int64_t big = 0;
    uint8_t small = 0;
    float speed = 0;
    double precise = 0;
    std::string text;
    Kind kind = Kind::A;
    eng::Vec2 v2;
    eng::Vec3 v3;
    eng::Quat q;
    eng::Color color;
    eng::Rect rect;
    std::vector<int> counts;
    std::vector<std::vector<std::string>> table;
    std::vector<Entry> entries;
    eng::Ref<eng::GameObject> object;
    eng::Ref<eng::Transform> transform;
    eng::Ref<Everything> other;
};

}  // namespace

VELMOR_COMPONENT(Everything, "Everything", "Component") {
    c.field("flag", &Everything::flag)
        .field("count", &Everything::count)
        .field("big", &Everything::big)
        .field("small", &Everything::small)
        .field("speed", &Everything::speed)
        .field("precise", &Everything::precise)
        .field("text", &Everything::text)
        .field("kind", &Everything::kind)
        .field("v2", &Everything::v2)
        .field("v3", &Everything::v3)
        .field("q", &Everything::q)
        .field("color", &Everything::color)
        .field("rect", &Everything::rect)
        .field("counts", &Everything::counts)
        .field("table", &Everything::table)
        .field("entries", &Everything::entries)
        .field("object", &Everything::object)
        .field("transform", &Everything::transform)
        .field("other", &Everything::other);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (eng::Log::setQuiet(true), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    eng::World world;
    nlohmann::json doc;
    std::string error;
    if (eng::parseSceneJson(text, "fuzz.scene", doc, error, false)) {
        eng::buildScene(world, doc, "fuzz.scene");
        world.frame(0.02f);
    }
    if (eng::parseSceneJson(text, "fuzz.prefab", doc, error, true)) {
        eng::PrefabAsset prefab;
        prefab.root = std::move(doc);
        eng::instantiate(prefab);
        world.frame(0.02f);
    }
    world.destroyAllObjects();
    return 0;
}
