/*
 * Keeps one replaceable function, shared by the whole program, that lists getter and setter pairs
 * for the colours under an object. Callers read or assign it through the reference from
 * flameColours(), and useDefaults() restores the particle system version.
 */
#include "game/enigmas/ReactorLinks.h"

#include "engine/render/ParticleSystem.h"

namespace Velmor {

namespace {

// The links, each made with its default on first use.
struct Links {
    std::function<std::vector<ColourLink>(eng::GameObject&)> flameColours;

    // Filling it here means the first caller already finds a usable function.
    Links() { reset(); }

    void reset() {
        flameColours = [](eng::GameObject& root) {
            std::vector<ColourLink> links;
            for (eng::ParticleSystem* p : root.getComponentsInChildren<eng::ParticleSystem>(true)) {
                // A system destroyed meanwhile keeps no colour.
                eng::Ref<eng::ParticleSystem> ref(p);
                links.push_back({[ref] { return ref ? ref->startColor : eng::Color::white(); },
                                 [ref](eng::Color c) {
                                     if (ref) ref->startColor = c;
                                 }});
            }
            return links;
        };
    }
};

Links& links() {
    static Links l;
    return l;
}

}  // namespace

std::function<std::vector<ColourLink>(eng::GameObject&)>& ReactorLinks::flameColours() { return links().flameColours; }

void ReactorLinks::useDefaults() { links().reset(); }

}  // namespace Velmor
