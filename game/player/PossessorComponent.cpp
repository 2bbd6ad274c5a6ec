#include "game/player/PossessorComponent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/path/PathFinder.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/PortalComponent.h"
#include "game/interface/MainMenuController.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "game/player/TouchInput.h"

VELMOR_COMPONENT(PossessorComponent, "PossessorComponent", "Component") {
    c.field("isPossesing", &PossessorComponent::isPossesing);
    c.field("unpossessDisabled", &PossessorComponent::unpossessDisabled);
    c.method("AStarScan", &PossessorComponent::AStarScan);
    c.method("runPossesfromGhost", &PossessorComponent::runPossesfromGhost);
    c.method("runUnpossesfromGhost", &PossessorComponent::runUnpossesfromGhost);
}

namespace {

// The hint panel of "Canvas_UI" that tells how to let go of a carried object.
void showPossessionHint(bool shown) {
    if (eng::GameObject* canvas = eng::find("Canvas_UI")) canvas->sendMessage("ShowPossesibleUI", shown, false);
}

}  // namespace

void PossessorComponent::start() {
    CursorScript::OnPointerDownEvent.add([this] { OnPointerDown(); }, this);
    InputManager::OnInputEvent.add([this](Key& key) { OnKey(key); }, this);
}

void PossessorComponent::onDestroy() {
    CursorScript::OnPointerDownEvent.removeOwner(this);
    InputManager::OnInputEvent.removeOwner(this);
}

bool PossessorComponent::Possess(PosessibleComponent* component) {
    if (PosessibleComponent* current = possessed.get(); current && current != component) {
        // Taking a second object would start the first one's release, whose
        // end forgets whatever is carried then: the second would be lost
        // half-possessed.
        eng::logWarning("PossessorComponent: \"", component ? component->gameObject()->name() : std::string("none"),
                        "\" cannot be possessed while \"", current->gameObject()->name(), "\" is carried");
        return false;
    }
    showPossessionHint(true);
    if (possessed || !component || !component->gameObject()->getComponent<VelmorComponent>()) return false;

    portalToEnable.clear();
    for (eng::GameObject* portal : gameObject()->world()->findGameObjectsWithTag("Portal")) {
        auto* pc = portal->getComponent<PortalComponent>();
        auto* box = portal->getComponent<eng::BoxCollider2D>();
        if (!pc || pc->canIPassWithObject || !box || !box->enabled()) continue;
        box->setEnabled(false);
        portalToEnable.emplace_back(box);
    }

    possessed = component;
    isPossesing = true;
    AStarScan(true);
    setGhostSpriteShown(false);
    if (EnigmaComponent* enigma = component->journalEnigmaOnPossess.get()) enigma->activTrigg();
    return true;
}

bool PossessorComponent::Unpossess() {
    showPossessionHint(false);
    if (!possessed) return false;
    isPossesing = false;
    possessed.reset();
    for (auto& box : portalToEnable)
        if (eng::BoxCollider2D* b = box.get()) b->setEnabled(true);
    AStarScan(false);
    setGhostSpriteShown(true);
    return true;
}

void PossessorComponent::addPortalToEnabled(eng::BoxCollider2D* portal) {
    if (!portal) return;
    const bool known = std::any_of(portalToEnable.begin(), portalToEnable.end(),
                                   [portal](const eng::Ref<eng::BoxCollider2D>& r) { return r.get() == portal; });
    if (!known) portalToEnable.emplace_back(portal);
}

void PossessorComponent::AStarScan(bool enable) {
    eng::GameObject* astar = eng::find("AStar");
    if (auto* finder = astar ? astar->getComponent<eng::PathFinder>() : nullptr)
        finder->grid().obstacleMask = enable ? kCarryingObstacleMask : kFreeObstacleMask;

    eng::PathFinder* active = eng::PathFinder::active();
    if (!active) return;
    eng::GridGraph& grid = active->grid();
    PosessibleComponent* carried = possessed.get();
    auto* sprite = carried ? carried->gameObject()->getComponent<eng::SpriteRenderer>() : nullptr;
    const bool doNotErode = astar && astar->transform()->find("DoNotErode");
    if (!carried || doNotErode || !sprite) {
        grid.obstacleTest = eng::ObstacleTest::Point;
    } else {
        const eng::Vec3 size = sprite->bounds().size();
        grid.obstacleTest = eng::ObstacleTest::Circle;
        grid.diameter = std::max(size.x, size.y) * kCarryMargin * carried->transform()->localScale().x;
    }
    active->scan();
}

void PossessorComponent::runPossesfromGhost(const std::string& name) {
    eng::GameObject* go = eng::find(name);
    auto* pc = go ? go->getComponent<PosessibleComponent>() : nullptr;
    if (!pc) {
        eng::logWarning("PossessorComponent: no possessable object named \"", name, "\"");
        return;
    }
    // Possession without animation needs its possessor set beforehand.
    if (!pc->Possessor()) pc->setPossessor(this);
    pc->directPossess();
}

void PossessorComponent::runUnpossesfromGhost(const std::string& name) {
    eng::GameObject* go = eng::find(name);
    auto* pc = go ? go->getComponent<PosessibleComponent>() : nullptr;
    if (!pc) {
        eng::logWarning("PossessorComponent: no possessable object named \"", name, "\"");
        return;
    }
    pc->directUnpossess();
}

PosessibleComponent* PossessorComponent::releasable() const {
    PosessibleComponent* carried = possessed.get();
    if (unpossessDisabled || !carried || carried->animPossess || carried->animUnPossess) return nullptr;
    // While the action bar is open, its own buttons decide.
    if (eng::find("ActionBar(Clone)")) return nullptr;
    return carried;
}

void PossessorComponent::OnPointerDown() {
    if (InputManager::Instance()->inputDevice() == InputManager::InputDevice::Gamepad) return;
    const int n = TouchInput::touchCount();
    for (int i = 0; i < n; ++i) {
        if (TouchInput::getTouch(i).tapCount != 2) continue;
        if (PosessibleComponent* carried = releasable()) carried->RemovePossessor(false);
    }
}

// The carried object's collider is off and its glow leaves the pointer to the
// room, so it is never hovered: the pad's possess key, which acts on the
// hovered object, could take it but never give it back. With the pad that
// key lets go of what the ghost carries, as the double tap does by touch.
void PossessorComponent::OnKey(Key& key) {
    if (key.keyName != InputManager::KeyName::ActionLeft || key.curState != Key::KeyState::Pressed) return;
    if (InputManager::Instance()->inputDevice() != InputManager::InputDevice::Gamepad) return;
    // The E of a word typed into a field is the field's.
    if (InputManager::keyboardTyping()) return;
    // A menu screen (the pause menu, the journal, the codex, the map) holds the keys.
    if (eng::GameObject* canvas = eng::find("Canvas_UI"))
        if (auto* screens = canvas->getComponent<MainMenuController>();
            screens && screens->curMenu() != MainMenuController::CurrentMenu::None)
            return;
    if (PosessibleComponent* carried = releasable()) {
        eng::logInfo("REMOVE POSESSOR");
        carried->RemovePossessor(false);
    }
}

void PossessorComponent::setGhostSpriteShown(bool shown) {
    if (eng::Transform* normal = transform()->find("normal"))
        if (auto* r = normal->gameObject()->getComponent<eng::Renderer>()) r->setEnabled(shown);
}
