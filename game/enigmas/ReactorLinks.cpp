#include "game/enigmas/ReactorLinks.h"

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameSingleton.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

namespace Velmor {

namespace {

// A registered field of one class, looked up once per class rather than by
// name on every call.
class FieldOfClass {
public:
    explicit FieldOfClass(const char* name) : name_(name) {}
    const eng::FieldInfo* of(const eng::Component& c) {
        const eng::ClassInfo* cls = c.classInfo();
        if (cls != class_) {
            class_ = cls;
            field_ = cls ? cls->findField(name_) : nullptr;
        }
        return field_;
    }

private:
    const char* name_;
    const eng::ClassInfo* class_ = nullptr;
    const eng::FieldInfo* field_ = nullptr;
};

bool setField(eng::Component& c, const eng::FieldInfo* f, const nlohmann::json& value) {
    if (!f) return false;
    eng::LoadContext ctx{"", c.gameObject()->path(), {}, {}};
    if (f->read(c, value, ctx)) return true;
    eng::logError("ReactorLinks: ", c.className(), ".", f->name, " of \"", c.gameObject()->path(),
                  "\" cannot be set: ", ctx.error);
    return false;
}

// Calls the method when the component's class exposes it by name.
bool callRegistered(eng::Component& c, const char* method) {
    const eng::ClassInfo* cls = c.classInfo();
    const eng::MethodInfo* m = cls ? cls->findMethod(method) : nullptr;
    if (!m) return false;
    return m->invoke(c, {});
}

void possessionMissing(const char* what, eng::Component& c) {
    eng::logWarning("ReactorLinks: ", what, " is not available for \"", c.gameObject()->path(), "\"");
}

eng::GameObject* ghostObject() {
    if (GameSingleton* gs = GameSingleton::Instance())
        if (GhostieComponent* g = gs->Ghost()) return g->gameObject();
    return eng::findWithTag("Player");
}

FieldOfClass firstActivationField("firstActivation");
FieldOfClass messageBoxDisabledField("messageBoxDisabled");
FieldOfClass precTriggMessageField("idMessagePrecTriggOk");
FieldOfClass putGlowField("disablePutGlowInFront");

// The links, each made with its default on first use.
struct Links {
    std::function<bool(const EnigmaComponent&)> firstActivation;
    std::function<void(EnigmaComponent&)> activTrigg;
    std::function<bool(eng::Component&)> lookOpen;
    std::function<void(eng::Component&)> disableLook;
    std::function<bool(eng::Component&)> clearPrecTriggMessage;
    std::function<PossessorComponent*(PosessibleComponent&)> possessorOf;
    std::function<void(PosessibleComponent&)> removePossessor;
    std::function<void(PosessibleComponent&)> directUnpossess;
    std::function<void(PosessibleComponent&, PossessorComponent&)> directPossess;
    std::function<void(PosessibleComponent&)> runPosses;
    std::function<void(PosessibleComponent&, bool)> setDisablePutGlowInFront;
    std::function<eng::SpriteRenderer*(eng::GameObject&)> glowSprite;
    std::function<std::vector<ColourLink>(eng::GameObject&)> flameColours;
    std::function<std::optional<ColourLink>(eng::GameObject&)> lightColour;

    Links() { reset(); }

    void reset() {
        firstActivation = [](const EnigmaComponent& e) {
            const eng::FieldInfo* f = firstActivationField.of(e);
            if (!f) return false;
            const nlohmann::json v = f->write(e);
            return v.is_boolean() && v.get<bool>();
        };
        activTrigg = [](EnigmaComponent& e) {
            if (callRegistered(e, "activTrigg")) return;
            e.trigger = true;
            if (GameSingleton* gs = GameSingleton::Instance())
                if (::GameDataManager* gdm = gs->GameDataManager()) gdm->UpdateEnigma(e.gameObject()->name());
        };
        lookOpen = [](eng::Component&) { return false; };
        disableLook = [](eng::Component& box) { setField(box, messageBoxDisabledField.of(box), true); };
        clearPrecTriggMessage = [](eng::Component& action) {
            const eng::FieldInfo* f = precTriggMessageField.of(action);
            if (!f) return false;
            const nlohmann::json v = f->write(action);
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) return false;
            return setField(action, f, "");
        };
        possessorOf = [](PosessibleComponent& p) -> PossessorComponent* {
            eng::GameObject* ghost = ghostObject();
            PossessorComponent* possessor = ghost ? ghost->getComponent<PossessorComponent>() : nullptr;
            return possessor && possessor->Possessed() == &p ? possessor : nullptr;
        };
        removePossessor = [](PosessibleComponent& p) {
            if (!callRegistered(p, "RemovePossessor")) possessionMissing("letting go", p);
        };
        directUnpossess = [](PosessibleComponent& p) {
            if (!callRegistered(p, "directUnpossess")) possessionMissing("letting go at once", p);
        };
        directPossess = [](PosessibleComponent& p, PossessorComponent&) { possessionMissing("possession at once", p); };
        runPosses = [](PosessibleComponent& p) {
            if (!callRegistered(p, "RunPosses")) possessionMissing("possession", p);
        };
        setDisablePutGlowInFront = [](PosessibleComponent& p, bool disabled) {
            setField(p, putGlowField.of(p), disabled);
        };
        glowSprite = [](eng::GameObject& possessable) -> eng::SpriteRenderer* {
            if (eng::Component* glow = possessable.getComponentInChildren("glowEffectComponent", true))
                if (auto* sprite = glow->gameObject()->getComponent<eng::SpriteRenderer>()) return sprite;
            eng::Transform* child = possessable.transform()->find("Glow");
            return child ? child->gameObject()->getComponent<eng::SpriteRenderer>() : nullptr;
        };
        flameColours = [](eng::GameObject&) { return std::vector<ColourLink>{}; };
        lightColour = [](eng::GameObject&) { return std::optional<ColourLink>{}; };
    }
};

Links& links() {
    static Links l;
    return l;
}

}  // namespace

std::function<bool(const EnigmaComponent&)>& ReactorLinks::firstActivation() { return links().firstActivation; }
std::function<void(EnigmaComponent&)>& ReactorLinks::activTrigg() { return links().activTrigg; }
std::function<bool(eng::Component&)>& ReactorLinks::lookOpen() { return links().lookOpen; }
std::function<void(eng::Component&)>& ReactorLinks::disableLook() { return links().disableLook; }
std::function<bool(eng::Component&)>& ReactorLinks::clearPrecTriggMessage() { return links().clearPrecTriggMessage; }
std::function<PossessorComponent*(PosessibleComponent&)>& ReactorLinks::possessorOf() { return links().possessorOf; }
std::function<void(PosessibleComponent&)>& ReactorLinks::removePossessor() { return links().removePossessor; }
std::function<void(PosessibleComponent&)>& ReactorLinks::directUnpossess() { return links().directUnpossess; }
std::function<void(PosessibleComponent&, PossessorComponent&)>& ReactorLinks::directPossess() {
    return links().directPossess;
}
std::function<void(PosessibleComponent&)>& ReactorLinks::runPosses() { return links().runPosses; }
std::function<void(PosessibleComponent&, bool)>& ReactorLinks::setDisablePutGlowInFront() {
    return links().setDisablePutGlowInFront;
}
std::function<eng::SpriteRenderer*(eng::GameObject&)>& ReactorLinks::glowSprite() { return links().glowSprite; }
std::function<std::vector<ColourLink>(eng::GameObject&)>& ReactorLinks::flameColours() { return links().flameColours; }
std::function<std::optional<ColourLink>(eng::GameObject&)>& ReactorLinks::lightColour() { return links().lightColour; }

void ReactorLinks::useDefaults() { links().reset(); }

}  // namespace Velmor
