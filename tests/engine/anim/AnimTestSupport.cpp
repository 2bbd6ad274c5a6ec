/*
 * Registers the two test components under the names the scene text uses, and binds the sprite's
 * colour and picture so that clips can animate them. The bindings are installed by a static
 * object's constructor, before any test runs.
 */
#include "tests/engine/anim/AnimTestSupport.h"

namespace animtest {

VELMOR_COMPONENT(FakeSprite, "FakeSprite", "Component") { c.field("color", &FakeSprite::color); }

VELMOR_COMPONENT(Probe, "AnimProbe", "Component") {
    c.method("ping", &Probe::ping);
    c.method("note", &Probe::note);
    c.method("count", &Probe::count);
    c.method("scale", &Probe::scale);
    c.method("halt", &Probe::halt);
    c.method("swap", &Probe::swap);
}

namespace {
struct Bindings {
    Bindings() {
        eng::PropertyBindings::addColor<FakeSprite>(
            "FakeSprite", "color", [](FakeSprite& s) { return s.color; }, [](FakeSprite& s, eng::Color c) { s.color = c; });
        eng::PropertyBindings::addAsset<FakeSprite, Picture>(
            "FakeSprite", "sprite", [](FakeSprite& s, std::shared_ptr<Picture> p) { s.picture = std::move(p); });
        // The table is searched when a picture is loaded, so a test must fill pictures() before it
        // parses a controller that names one.
        eng::AssetLoaders::add(typeid(Picture), [](const nlohmann::json& ref, std::string& err) -> std::shared_ptr<eng::Asset> {
            auto it = pictures().find(ref.value("path", ""));
            if (it == pictures().end()) {
                err = "no such picture";
                return nullptr;
            }
            return it->second;
        });
    }
} bindings;
}  // namespace

}  // namespace animtest
