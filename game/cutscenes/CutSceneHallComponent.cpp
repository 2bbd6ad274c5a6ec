#include "game/cutscenes/CutSceneHallComponent.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/cutscenes/CutSceneTitleComponent.h"
#include "game/cutscenes/ReboundCameraTravelling.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PosessibleComponent.h"
#include "game/player/PossessorComponent.h"

namespace Velmor {

VELMOR_COMPONENT(CutSceneFacadeEntrance, "CutSceneFacadeEntrance", "CutSceneComponent") {}
VELMOR_COMPONENT(CutSceneHall2Component, "CutSceneHall2Component", "CutSceneComponent") {
    c.field("initPosition", &CutSceneHall2Component::initPosition);
    c.field("initPositionCam", &CutSceneHall2Component::initPositionCam);
}
VELMOR_COMPONENT(CutSceneHallComponent, "CutSceneHallComponent", "CutSceneComponent") {}

namespace {

using Lines = std::optional<std::vector<std::string>>;

eng::Animator* addGhostAnimator(eng::GameObject* ghost) {
    if (!ghost) return nullptr;
    if (auto* a = ghost->getComponent<eng::Animator>()) return a;
    return ghost->addComponent<eng::Animator>();
}

void destroyAnimator(eng::Ref<eng::Animator>& anim) {
    if (eng::Animator* a = anim.get()) {
        // Without a controller the removed animator writes nothing more.
        a->setController(nullptr);
        eng::destroy(a);
    }
    anim.reset();
}

PossessorComponent* possessorOf(const eng::Ref<eng::GameObject>& ghost) {
    eng::GameObject* g = ghost.get();
    return g ? g->getComponent<PossessorComponent>() : nullptr;
}

bool bySprite(eng::Collider2D* other) { return other && other->gameObject()->compareTag("PlayerSprite"); }

// The glow of the object the ghost carries: while carrying, the ghost has
// shrunk into its object, and the glow is where it is.
bool byCarriedGlow(eng::Collider2D* other, PossessorComponent* p) {
    PosessibleComponent* carried = p ? p->Possessed() : nullptr;
    if (!other || !carried || other->gameObject()->layer() != PosessibleComponent::kGlowLayerCarried) return false;
    eng::Transform* parent = other->gameObject()->transform()->parent();
    return parent && parent->gameObject() == carried->gameObject();
}

eng::Vec3 positionOf(const eng::Ref<eng::GameObject>& ghost) {
    eng::GameObject* g = ghost.get();
    return g ? g->transform()->position() : eng::Vec3{};
}

void placeAt(const eng::Ref<eng::GameObject>& ghost, eng::Vec3 at) {
    if (eng::GameObject* g = ghost.get()) g->transform()->setPosition(at);
}

}  // namespace

std::vector<CutSceneObject> CutSceneFacadeEntrance::EntranceTable() {
    return {{"Text", std::string("END"), Lines{{"00_03_facade_cutScene_entrance"}}}};
}

std::vector<CutSceneObject> CutSceneHall2Component::Hall2Table() {
    return {
        {"cutScene1", std::nullopt, std::nullopt},
        {"Text1", std::string("END"), Lines{{"01_01_hall_cutScene_entrance4"}}},
        {"Text2", std::string("END"), Lines{{"01_01_hall_cutScene_entrance5"}}},
    };
}

std::vector<CutSceneObject> CutSceneHallComponent::HallTable() { return {{"Waiting", std::nullopt, std::nullopt}}; }

// --- the facade's entrance

void CutSceneFacadeEntrance::start() {
    if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    if (playedTest()) return;
    states = EntranceTable();
    player = gameObject()->world()->findWithTag("Player");
}

// A ghost that comes through the door lands in the zone: the room's first
// physics step tells of it before the room's objects have started, so the
// sprite is heard as long as it stays, once the scene and the ghost are set up.
void CutSceneFacadeEntrance::onTriggerStay2D(eng::Collider2D* other) { onTriggerEnter2D(other); }

void CutSceneFacadeEntrance::onTriggerEnter2D(eng::Collider2D* other) {
    // A running scene ignores the sprite coming and going.
    if (!bySprite(other) || isTrigger || go || !started() || !ghostReady()) return;
    go = true;
    anim = addGhostAnimator(player.get());
    Utils::enableDisablePlayerControl(true, sceneKey());
    if (eng::Animator* a = anim.get()) a->setController(animCutScene);
    messBox = gameObject()->getComponent<MessageBoxComponent>();
    enableDisable(0);
    startBlackBar();
}

void CutSceneFacadeEntrance::update() {
    if (!go || isTrigger) return;
    CheckUiIsOn();
    if (stepLoop()) end();
}

void CutSceneFacadeEntrance::end() {
    const eng::Vec3 at = positionOf(player);
    isTrigger = true;
    recordPlayed();
    Utils::enableDisablePlayerControl(false, sceneKey());
    destroyAnimator(anim);
    enableDisable(1);
    stopBlackBar();
    placeAt(player, at);
}

// --- the hall, with an object in hand

void CutSceneHall2Component::start() {
    if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    playedTest();
    indiceEtatCour = -1;
    if (isTrigger) return;
    states = Hall2Table();
    player = gameObject()->world()->findWithTag("Player");
}

// The glow can be in the zone before the ghost has taken its object up
// again on arrival through a door: it is heard for as long as it stays.
void CutSceneHall2Component::onTriggerStay2D(eng::Collider2D* other) {
    if (!isTrigger && !go && byCarriedGlow(other, possessorOf(player))) onTriggerEnter2D(other);
}

void CutSceneHall2Component::onTriggerEnter2D(eng::Collider2D* other) {
    // Before its start the scene knows neither its ghost nor what it carries.
    if (isTrigger || go || !started()) return;
    PossessorComponent* p = possessorOf(player);
    if (!bySprite(other) && !byCarriedGlow(other, p)) return;
    if (!p || !p->Possessed()) {
        // Empty-handed, the arrival has nothing to stage: it never plays.
        isTrigger = true;
        if (manager) manager->UpdateCutScene(gameObject()->name());
        return;
    }
    // A ghost just through a door would take the cursor's place back from
    // the walk: the glow, still in the zone, starts the scene a moment later.
    if (!ghostReady()) return;
    // The ghost keeps its object until the scene asks for it: the component
    // off stops its own work, and the double tap, which it hears all the
    // same, is held back too.
    p->setEnabled(false);
    p->unpossessDisabled = true;
    go = true;
    anim = addGhostAnimator(player.get());
    DisabledPlayer(initPosition);
    Utils::enableDisableScrolling(true, sceneKey());
    messBox = gameObject()->getComponent<MessageBoxComponent>();
    enableDisable(0);
}

void CutSceneHall2Component::update() {
    if (!go || isTrigger) return;
    if (!isInitPosition) {
        const eng::Vec3 d = positionOf(player) - initPosition;
        ReboundCameraTravelling::GlideStep(initPositionCam, kGlideDivisor, false);
        if (d.length() < kInPlace) isInitPosition = true;
        return;
    }
    CheckUiIsOn();
    eng::GameObject* ghost = player.get();
    if (indiceEtatCour == -1) {
        Utils::enableDisablePlayerControl(true, sceneKey());
        if (GhostieComponent* g = ghost ? ghost->getComponent<GhostieComponent>() : nullptr) {
            g->Astar = true;
            g->isTargetLocked = false;
        }
        if (eng::Animator* a = anim.get()) a->setController(animCutScene);
        indiceEtatCour = 0;
        return;
    }
    if (indiceEtatCour < static_cast<int>(states.size()) - 1) {
        stepLoop();
        return;
    }
    PossessorComponent* p = possessorOf(player);
    if (p) {
        p->setEnabled(true);
        p->unpossessDisabled = false;
        if (p->Possessed()) return;
    }
    end();
}

void CutSceneHall2Component::end() {
    // The last line stays up after the scene, as an ordinary bubble.
    indiceEtatCour = static_cast<int>(states.size()) - 1;
    indiceMessCour = 0;
    afficheDial();
    const eng::Vec3 at = positionOf(player);
    isTrigger = true;
    recordPlayed();
    Utils::enableDisablePlayerControl(false, sceneKey());
    Utils::enableDisableScrolling(false, sceneKey());
    destroyAnimator(anim);
    enableDisable(1);
    placeAt(player, at);
}

// --- the hall's first arrival

void CutSceneHallComponent::start() {
    ZoneName = CutSceneTitleComponent::findZoneName(this);
    if (GameSingleton* gs = GameSingleton::Instance()) manager = gs->GameDataManager();
    if (playedTest()) return;
    titled_ = true;
    states = HallTable();
    indiceEtatCour = 0;
    player = gameObject()->world()->findWithTag("Player");
    zoneNameFadeIn = true;
    eng::GameObject* ghost = player.get();
    anim = addGhostAnimator(ghost);
    Utils::enableDisablePlayerControl(true, sceneKey());
    if (ghost) {
        if (auto* p = ghost->getComponent<PossessorComponent>()) p->unpossessDisabled = true;
        if (auto* g = ghost->getComponent<GhostieComponent>()) g->disableWandering = true;
    }
    Utils::enableDisableScrolling(true, sceneKey());
    if (eng::Animator* a = anim.get()) a->setController(animCutScene);
    messBox = gameObject()->getComponent<MessageBoxComponent>();
    enableDisable(0);
    startBlackBar();
}

void CutSceneHallComponent::update() {
    if (!isTrigger) {
        CheckUiIsOn();
        if (indiceEtatCour < static_cast<int>(states.size()) - 1)
            stepLoop();
        else
            end();
    }
    if (titled_)
        zoneTitleFadeStep(ZoneName.get(), zoneNameFadeIn, zoneNameFadeOut, timerZoneName, eng::Time::deltaTime());
}

void CutSceneHallComponent::end() {
    eng::GameObject* ghost = player.get();
    Utils::enableDisablePlayerControl(false, sceneKey());
    if (ghost) {
        if (auto* p = ghost->getComponent<PossessorComponent>()) p->unpossessDisabled = false;
        if (auto* g = ghost->getComponent<GhostieComponent>()) g->disableWandering = false;
    }
    destroyAnimator(anim);
    enableDisable(1);
    Utils::enableDisableScrolling(false, sceneKey());
    stopBlackBar();
    afficheDial();
    isTrigger = true;
    recordPlayed();
}

}  // namespace Velmor
