#include "game/enigmas/scriptDetectObjectBalance.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/player/PosessibleComponent.h"

VELMOR_COMPONENT(WeightObject, "WeightObject", "Component") { c.field("weight", &WeightObject::weight); }

VELMOR_COMPONENT(scriptDetectObjectBalance, "scriptDetectObjectBalance", "Component") {
    c.field("enigma", &scriptDetectObjectBalance::enigma);
    c.field("weightToPut", &scriptDetectObjectBalance::weightToPut);
    c.field("aiguille", &scriptDetectObjectBalance::aiguille);
    c.field("currentWeight", &scriptDetectObjectBalance::currentWeight);
    c.field("weightEmpty", &scriptDetectObjectBalance::weightEmpty);
    c.field("initialNiddleRotation", &scriptDetectObjectBalance::initialNiddleRotation);
    c.field("maxWeight", &scriptDetectObjectBalance::maxWeight);
    c.field("step", &scriptDetectObjectBalance::step);
}

namespace {
// An object lying free: possessable, with its glow on the layer of objects
// the ghost does not hold.
bool lyingFree(const eng::GameObject& go) {
    if (!go.compareTag("Posessible")) return false;
    eng::Transform* glow = go.transform()->find("Glow");
    return glow && glow->gameObject()->layer() == PosessibleComponent::kGlowLayerFree;
}
int weightOf(const eng::GameObject& go) {
    const auto* w = go.getComponent<WeightObject>();
    return w ? w->weight : 0;
}
}  // namespace

void scriptDetectObjectBalance::start() {
    currentWeight = std::floor(weightEmpty);
    step = kStep;
    listObject.clear();
}

bool scriptDetectObjectBalance::contains(const eng::GameObject* go) const {
    return std::any_of(listObject.begin(), listObject.end(), [go](const auto& r) { return r.get() == go; });
}

void scriptDetectObjectBalance::remove(const eng::GameObject* go) {
    std::erase_if(listObject, [go](const auto& r) { return r.get() == go; });
}

void scriptDetectObjectBalance::onTriggerStay2D(eng::Collider2D* other) {
    if (!other) return;
    eng::GameObject* go = other->gameObject();
    if (!lyingFree(*go) || contains(go)) return;
    if (!go->getComponent<WeightObject>())
        eng::logContentFault(*go, "WeightObject: an object laid on the scale has no weight; it counts as 0");
    listObject.emplace_back(go);
}

void scriptDetectObjectBalance::onTriggerExit2D(eng::Collider2D* other) {
    if (!other) return;
    eng::Transform* parent = other->transform()->parent();
    if (parent && parent->gameObject()->compareTag("Posessible") && contains(parent->gameObject())) {
        remove(parent->gameObject());
    } else if (other->gameObject()->compareTag("Posessible") && contains(other->gameObject())) {
        remove(other->gameObject());
    }
}

// A possessed object's own collider is switched off, and a collider that is
// switched off reports no exit: without this, an object taken up from the
// pan would weigh on it for good. An object the ghost takes up, or one that
// is gone, leaves the pan at once.
void scriptDetectObjectBalance::forgetTakenObjects() {
    std::erase_if(listObject, [](const auto& r) { return !r || !lyingFree(*r.get()); });
}

int scriptDetectObjectBalance::sumSteps() const {
    int sum = 0;
    for (const auto& r : listObject)
        if (const eng::GameObject* go = r.get()) sum += int(std::floor(float(weightOf(*go)) * step));
    return sum;
}

int scriptDetectObjectBalance::totalWeight() const {
    int total = 0;
    for (const auto& r : listObject)
        if (const eng::GameObject* go = r.get()) total += weightOf(*go);
    return total;
}

void scriptDetectObjectBalance::update() {
    forgetTakenObjects();
    // The needle rests on whole degrees: toward a fractional empty reading
    // it would step over and back every frame.
    const float target = std::floor(weightEmpty) + float(sumSteps());
    const float before = currentWeight;
    if (currentWeight < target) {
        currentWeight += 1;
    } else if (currentWeight > target && currentWeight < maxWeight) {
        currentWeight -= 1;
    }
    if (currentWeight != before)
        if (eng::Transform* needle = aiguille.get())
            needle->setRotation(eng::Quat::euler(0, 0, initialNiddleRotation - currentWeight));
    if (listObject.empty() || float(totalWeight()) != weightToPut) return;
    eng::GameObject* target_ = enigma.empty() ? nullptr : eng::find(enigma);
    EnigmaComponent* e = target_ ? target_->getComponent<EnigmaComponent>() : nullptr;
    if (!e) {
        if (!warnedNoEnigma_) eng::logContentFault(*gameObject(), "scriptDetectObjectBalance.enigma: no enigma \"" + enigma + "\" to solve");
        warnedNoEnigma_ = true;
        return;
    }
    if (!e->trigger) e->activTrigg();
}
