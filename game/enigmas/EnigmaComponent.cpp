#include "game/enigmas/EnigmaComponent.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/PublishWrapperFactory.h"
#include "game/enigmas/ActionComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

namespace {

bool holds(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Prerequisites that go round in a circle among the room's enigmas: none of
// them can ever be solved. Enigmas of other rooms are taken as solvable
// (they may be solved there), and so is an enigma that needs any one of an
// empty list (it never solves, but not because of a circle). Logs the circle
// through `self` when there is one.
void reportPrerequisiteCycle(const EnigmaComponent& self) {
    if (self.nomsTriggerPrereq.empty()) return;
    eng::World* world = self.gameObject()->world();
    if (!world) return;
    std::unordered_map<std::string, const EnigmaComponent*> room;
    for (const EnigmaComponent* e : world->findObjectsOfType<EnigmaComponent>(true))
        if (!e->gameObject()->destroying()) room.emplace(e->name(), e);
    // Which of the room's enigmas could be solved some day, as a least fixed point.
    std::unordered_set<const EnigmaComponent*> solvable;
    auto canSolve = [&](const std::string& id) {
        auto it = room.find(id);
        return it == room.end() || solvable.count(it->second);
    };
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [id, e] : room) {
            if (solvable.count(e)) continue;
            const auto& pre = e->nomsTriggerPrereq;
            const bool ok = e->activeEnigmaIfOneTriggerOk
                                ? pre.empty() || std::any_of(pre.begin(), pre.end(), canSolve)
                                : std::all_of(pre.begin(), pre.end(), canSolve);
            if (ok) grew = solvable.insert(e).second || grew;
        }
    }
    if (solvable.count(&self)) return;
    // A path back to `self` through prerequisites that cannot be solved.
    std::vector<std::string> path{self.name()};
    std::unordered_set<const EnigmaComponent*> seen{&self};
    std::function<bool(const EnigmaComponent&)> back = [&](const EnigmaComponent& e) {
        for (const std::string& id : e.nomsTriggerPrereq) {
            auto it = room.find(id);
            if (it == room.end() || solvable.count(it->second)) continue;
            if (it->second == &self) {
                path.push_back(id);
                return true;
            }
            if (!seen.insert(it->second).second) continue;
            path.push_back(id);
            if (back(*it->second)) return true;
            path.pop_back();
        }
        return false;
    };
    // Not on a circle itself, only after one: the circle's own enigmas say so.
    if (!back(self)) return;
    std::string circle;
    for (const std::string& id : path) circle += (circle.empty() ? "" : " -> ") + id;
    eng::logContentFault(*self.gameObject(), "EnigmaComponent.nomsTriggerPrereq: the prerequisites go round in a "
                                             "circle, so none of them can be solved: " + circle);
}

}  // namespace

VELMOR_COMPONENT(EnigmaComponent, "EnigmaComponent", "Component") {
    c.field("nomsTriggerPrereq", &EnigmaComponent::nomsTriggerPrereq);
    c.field("nomsTriggerToDisable", &EnigmaComponent::nomsTriggerToDisable);
    c.field("trigger", &EnigmaComponent::trigger);
    c.field("firstActivation", &EnigmaComponent::firstActivation);
    c.field("disableEnigmaIfCompleted", &EnigmaComponent::disableEnigmaIfCompleted);
    c.field("disableEnigmaBeforePrereq", &EnigmaComponent::disableEnigmaBeforePrereq);
    c.field("objToPossessToTriggEnigma", &EnigmaComponent::objToPossessToTriggEnigma);
    c.field("triggEnigmaWhenPlayerCollide", &EnigmaComponent::triggEnigmaWhenPlayerCollide);
    c.field("tryToTriggEnigma", &EnigmaComponent::tryToTriggEnigma);
    c.field("objToCollideToTriggEnigma", &EnigmaComponent::objToCollideToTriggEnigma);
    c.field("activeEnigmaOnStart", &EnigmaComponent::activeEnigmaOnStart);
    c.field("activeEnigmaIfOneTriggerOk", &EnigmaComponent::activeEnigmaIfOneTriggerOk);
    c.field("dontSave", &EnigmaComponent::dontSave);
    c.method("activTrigg", &EnigmaComponent::activTrigg);
    c.method("SetCollider2DEnabled", &EnigmaComponent::SetCollider2DEnabled);
}

GameDataManager* EnigmaComponent::liveSave() {
    GameSingleton* gs = GameSingleton::Instance();
    return gs ? gs->GameDataManager() : nullptr;
}

bool EnigmaComponent::verifTrigg() const {
    const GameDataManager* gdm = liveSave();
    if (!gdm) return false;
    // The saved list decides, not the objects' flags: an enigma solved
    // without being saved never counts.
    const std::vector<std::string>& solved = gdm->Enigmas();
    const bool anyMode = activeEnigmaIfOneTriggerOk;
    bool met = !anyMode;
    for (const std::string& id : nomsTriggerPrereq) {
        const bool s = holds(solved, id);
        met = anyMode ? (met || s) : (met && s);
    }
    return met;
}

void EnigmaComponent::activTrigg() {
    if (trigger) return;
    if (!verifTrigg()) return;
    trigger = true;
    if (name() == kFamilyEnigma) PublishWrapperFactory::Instance().UnlockAchievement(Achievement::Family);
    firstActivation = true;
    // Listeners run inside this call; they may destroy this object (which
    // only takes effect at the frame's end) or solve other enigmas.
    if (!dontSave)
        if (GameDataManager* gdm = liveSave()) gdm->UpdateEnigma(name());

    // Copied: a listener of the enigmas cleared here may change the list.
    const std::vector<std::string> toDisable = nomsTriggerToDisable;
    for (const std::string& id : toDisable) {
        if (eng::GameObject* go = id.empty() ? nullptr : eng::find(id)) {
            if (auto* other = go->getComponent<EnigmaComponent>()) {
                other->trigger = false;
                other->firstActivation = false;
                other->SetCollider2DEnabled(true);
            } else {
                eng::logWarning("EnigmaComponent \"", name(), "\": the object \"", id, "\" it unsolves has no EnigmaComponent");
            }
        }
        if (GameDataManager* gdm = liveSave()) gdm->DeleteEnigma(id);
    }
    if (disableEnigmaIfCompleted) SetCollider2DEnabled(false);
}

void EnigmaComponent::SetCollider2DEnabled(bool state) {
    if (eng::Collider2D* c = collider2d.get()) c->setEnabled(state);
}

void EnigmaComponent::awake() {
    collider2d = gameObject()->getComponent<eng::Collider2D>();
    if (const GameDataManager* gdm = liveSave())
        if (holds(gdm->Enigmas(), name())) trigger = true;
    if (trigger) {
        if (auto* action = gameObject()->getComponent<ActionComponent>()) {
            action->actionBlocked = false;
            firstActivation = false;
        }
        if (disableEnigmaIfCompleted) SetCollider2DEnabled(false);
    } else if (disableEnigmaBeforePrereq) {
        SetCollider2DEnabled(false);
    }
    if (activeEnigmaOnStart) activTrigg();
}

void EnigmaComponent::start() {
    reportPrerequisiteCycle(*this);
    player = eng::findWithTag("Player");
    if (eng::GameObject* ghost = player.get()) playerPossessor = ghost->getComponent<PossessorComponent>();
}

void EnigmaComponent::update() {
    if (!trigger && disableEnigmaBeforePrereq && verifTrigg()) SetCollider2DEnabled(true);

    if (!trigger) {
        const bool byPossession = !objToPossessToTriggEnigma.empty();
        if (byPossession || tryToTriggEnigma) {
            // The ghost may come into the room after this enigma started.
            if (byPossession && !playerPossessor)
                if (eng::GameObject* ghost = eng::findWithTag("Player")) {
                    player = ghost;
                    playerPossessor = ghost->getComponent<PossessorComponent>();
                }
            const PossessorComponent* possessor = playerPossessor.get();
            const PosessibleComponent* carried = possessor ? possessor->Possessed() : nullptr;
            const bool carriesIt = byPossession && carried && carried->name() == objToPossessToTriggEnigma;
            if (carriesIt) activTrigg();
            if (tryToTriggEnigma) {
                if (!byPossession) activTrigg();
                else if (carriesIt) activTrigg();
            }
        }
    }

    if (trigger && disableEnigmaIfCompleted) SetCollider2DEnabled(false);
}

void EnigmaComponent::onTriggerEnter2D(eng::Collider2D* other) {
    if (!other || !verifTrigg()) return;
    eng::GameObject* go = other->gameObject();
    if (go->layer() == kGlowLayer && !objToCollideToTriggEnigma.empty())
        if (eng::Transform* parent = go->transform()->parent())
            if (parent->gameObject()->name() == objToCollideToTriggEnigma) activTrigg();
    if (triggEnigmaWhenPlayerCollide && go->compareTag("PlayerSprite")) activTrigg();
}
