#include "game/enigmas/DoorComponent.h"

#include "engine/core/Log.h"
#include "engine/path/PathFinder.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameManager.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/PortalComponent.h"

VELMOR_COMPONENT(DoorComponent, "DoorComponent", "Component") {
    c.field("enigmaName", &DoorComponent::enigmaName);
    c.field("enigmaCloseName", &DoorComponent::enigmaCloseName);
    c.field("portal", &DoorComponent::portal);
    c.field("spriteOpen", &DoorComponent::spriteOpen);
    c.field("spriteClose", &DoorComponent::spriteClose);
    c.field("soundDoorOpenPath", &DoorComponent::soundDoorOpenPath);
    c.field("soundDoorClosePath", &DoorComponent::soundDoorClosePath);
    c.field("animatorClose", &DoorComponent::animatorClose);
    c.field("animatorOpen", &DoorComponent::animatorOpen);
    c.field("setObjectToPositionIfEnigmaTrigg", &DoorComponent::setObjectToPositionIfEnigmaTrigg);
    c.field("endPosition", &DoorComponent::endPosition);
    c.field("endRotation", &DoorComponent::endRotation);
    c.field("dontChangeTagAndLayer", &DoorComponent::dontChangeTagAndLayer);
    c.field("open", &DoorComponent::open);
    c.method("playOpenSound", &DoorComponent::playOpenSound);
    c.method("startOpenSound", &DoorComponent::startOpenSound);
    c.method("stopSound", &DoorComponent::stopSound);
    c.method("playCloseSound", &DoorComponent::playCloseSound);
}

namespace {

// The door changed the ground under the ghost's paths.
void rescan() {
    if (eng::PathFinder* paths = eng::PathFinder::active()) paths->scan();
}

// What the door names and the room does not have. An enigma of another
// room is fine (the saved list tells), but an object of the room that goes
// by that name and is no enigma leaves the door shut for good.
void reportMissingNames(const DoorComponent& door) {
    const eng::GameObject& go = *door.gameObject();
    if (eng::GameObject* p = door.portal.get(); p && !p->getComponent<PortalComponent>())
        eng::logContentFault(go, "DoorComponent.portal: \"" + p->name() + "\" has no PortalComponent");
    const std::pair<const char*, const std::string*> names[] = {{"enigmaName", &door.enigmaName},
                                                                {"enigmaCloseName", &door.enigmaCloseName}};
    for (const auto& [field, name] : names)
        if (eng::GameObject* e = name->empty() ? nullptr : eng::find(*name); e && !e->getComponent<EnigmaComponent>())
            eng::logContentFault(go, std::string("DoorComponent.") + field + ": the object \"" + *name +
                                         "\" has no EnigmaComponent");
}

}  // namespace

void DoorComponent::lookUp(const std::string& name, eng::Ref<eng::GameObject>& object,
                           eng::Ref<EnigmaComponent>& component) {
    object = eng::find(name);
    component = object ? object->getComponent<EnigmaComponent>() : nullptr;
}

// --- entering the room

void DoorComponent::start() {
    reportMissingNames(*this);
    if (eng::GameObject* p = portal.get()) {
        portalComponent = p->getComponent<PortalComponent>();
        portalCollider = p->getComponent<eng::BoxCollider2D>();
    }
    eng::GameObject* go = gameObject();
    anim = go->getComponent<eng::Animator>();
    audioSource = go->getComponent<eng::AudioSource>();
    sprite = go->getComponent<eng::SpriteRenderer>();
    collider2d = go->getComponent<eng::Collider2D>();
    manager.takeLevelHelper();

    if (!enigmaName.empty()) {
        lookUp(enigmaName, enigma, enigmaComponent);
        checkDoorOpen();
    }
    // After the open check: a door whose two enigmas are solved starts closed.
    if (!enigmaCloseName.empty()) {
        lookUp(enigmaCloseName, enigmaClose, enigmaCloseComponent);
        checkDoorClose();
    }
}

void DoorComponent::checkDoorOpen() {
    if (EnigmaComponent* e = enigmaComponent.get()) {
        if (!e->trigger) return;
        open = true;
        startRoutine(ChangeSpriteDelayed(spriteOpen), "ChangeSpriteDelayed");
        if (setObjectToPositionIfEnigmaTrigg) startRoutine(LoadRotation(), "LoadRotation");
    } else {
        if (!manager.solved(enigmaName)) return;
        if (setObjectToPositionIfEnigmaTrigg) startRoutine(LoadRotation(), "LoadRotation");
        startRoutine(ChangeSpriteDelayed(spriteOpen), "ChangeSpriteDelayed");
        // `open` stays as it is: with its enigma in another room, the door
        // is open for this visit whatever else is solved in it.
    }
    // The sprite alone shows the restored state.
    if (eng::Animator* a = anim.get()) a->setController(nullptr);
    eng::GameObject* go = gameObject();
    if (!dontChangeTagAndLayer) {
        if (eng::Collider2D* c = collider2d.get()) c->setEnabled(false);
        go->setLayer(kOpenLayer);
        if (go->compareTag("Ground")) go->setTag("Untagged");
    }
    rescan();
    setPortalPassable(true);
}

void DoorComponent::checkDoorClose() {
    const bool solved = enigmaCloseComponent ? enigmaCloseComponent->trigger : manager.solved(enigmaCloseName);
    if (solved) Close();
}

void DoorComponent::Close() {
    open = false;
    // The open look and place restored a moment ago give way to this one.
    stopRoutine("ChangeSpriteDelayed");
    stopRoutine("LoadRotation");
    startRoutine(ChangeSpriteDelayed(spriteClose), "ChangeSpriteDelayed");
    if (eng::Animator* a = anim.get()) a->setController(nullptr);
    if (!dontChangeTagAndLayer) {
        if (eng::Collider2D* c = collider2d.get()) c->setEnabled(true);
        // The tag stays: a ground that the door stopped being is not one again.
        gameObject()->setLayer(kClosedLayer);
    }
    rescan();
    setPortalPassable(false);
}

void DoorComponent::setPortalPassable(bool passable) {
    if (PortalComponent* p = portalComponent.get()) p->canIPassWithObject = passable;
    if (eng::BoxCollider2D* box = portalCollider.get()) box->setEnabled(true);
}

// --- during the visit

void DoorComponent::update() {
    // An enigma object made after the door started is picked up.
    if (!enigmaComponent && !enigmaName.empty()) lookUp(enigmaName, enigma, enigmaComponent);

    const EnigmaComponent* o = enigmaComponent.get();
    const EnigmaComponent* c = enigmaCloseComponent.get();
    const bool openSolved = o && o->firstActivation;
    const bool closeSolved = c && c->firstActivation;
    // Only a change of state is played, and the close enigma wins.
    if (openSolved && !closeSolved && !open)
        openDuringVisit();
    else if (closeSolved && open)
        closeDuringVisit();
}

void DoorComponent::openDuringVisit() {
    open = true;
    if (eng::Animator* a = anim.get()) {
        if (animatorOpen) a->setController(animatorOpen);
        if (a->hasController()) a->setBool("open", true);
    }
    // The door's own collider and tag are left to its animation.
    if (!dontChangeTagAndLayer) gameObject()->setLayer(kOpenLayer);
    rescan();
    setPortalPassable(true);
}

void DoorComponent::closeDuringVisit() {
    open = false;
    if (eng::Animator* a = anim.get()) {
        if (animatorClose) a->setController(animatorClose);
        if (a->hasController()) a->setBool("close", true);
    }
    if (!dontChangeTagAndLayer) gameObject()->setLayer(kClosedLayer);
    rescan();
    setPortalPassable(false);
}

// --- looks

eng::Routine DoorComponent::ChangeSpriteDelayed(std::shared_ptr<eng::Sprite> s) {
    if (eng::Animator* a = anim.get()) a->setEnabled(false);
    co_await eng::wait(kRestoreDelay);
    if (eng::SpriteRenderer* r = sprite.get()) r->sprite = std::move(s);
    if (eng::Animator* a = anim.get()) a->setEnabled(true);
}

eng::Routine DoorComponent::LoadRotation() {
    co_await eng::wait(kRestoreDelay);
    transform()->setLocalPosition(endPosition);
    transform()->setLocalRotation(eng::Quat::euler(endRotation));
}

// --- sounds

void DoorComponent::playSound(const std::string& name) {
    eng::AudioSource* source = audioSource.get();
    if (!source) {
        eng::logWarning("DoorComponent on \"", gameObject()->path(), "\": no AudioSource to play \"", name, "\" on");
        return;
    }
    source->clip = GameManager::LoadCustomFile<eng::AudioClip>("sounds", "Assets/sounds/" + name + ".wav");
    source->play();
}

void DoorComponent::playOpenSound() { playSound(soundDoorOpenPath); }
void DoorComponent::playCloseSound() { playSound(soundDoorClosePath); }

void DoorComponent::startOpenSound() {
    playOpenSound();
    if (eng::AudioSource* source = audioSource.get()) source->loop = true;
}

void DoorComponent::stopSound() {
    if (eng::AudioSource* source = audioSource.get()) {
        source->stop();
        source->loop = false;
    }
}
