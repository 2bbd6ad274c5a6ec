/*
 * Takes one object through being possessed by the ghost and let go again. RunPosses starts a
 * possession and RemovePossessor a release; both prepare the object and set a flag, and update
 * then advances PlayAnimations while a possessor is set. The Play steps change echelle, the
 * ghost's scale, frame by frame, and the End steps settle body, collider, layers and locks.
 * directPossess and directUnpossess do the change in one call. Locks go under lockKey, so whatever
 * ends a transition must give back what its start took. Meanwhile update also limits speed,
 * returns strayed objects and switches the zone collider.
 */
#include "game/player/PosessibleComponent.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/GlobalSettings.h"
#include "game/core/LevelInfo.h"
#include "game/core/Utils.h"
#include "game/core/VelmorComponent.h"
#include "game/cutscenes/CutSceneComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/InputManager.h"
#include "game/player/MouseComponent.h"
#include "game/core/CharacterSoundComponent.h"
#include "game/core/SoundComponents.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/PossessorComponent.h"

VELMOR_COMPONENT(PosessibleComponent, "PosessibleComponent", "Component") {
    c.field("animPossess", &PosessibleComponent::animPossess);
    c.field("finAnimPossess", &PosessibleComponent::finAnimPossess);
    c.field("animUnPossess", &PosessibleComponent::animUnPossess);
    c.field("finAnimUnPossess", &PosessibleComponent::finAnimUnPossess);
    c.field("echelle", &PosessibleComponent::echelle);
    c.field("idMess", &PosessibleComponent::idMess);
    c.field("disableMessIfPossesUnblocked", &PosessibleComponent::disableMessIfPossesUnblocked);
    c.field("possesBlocked", &PosessibleComponent::possesBlocked);
    c.field("possesDisabled", &PosessibleComponent::possesDisabled);
    c.field("nomEnigmaPrereq", &PosessibleComponent::nomEnigmaPrereq);
    c.field("disablePutGlowInFront", &PosessibleComponent::disablePutGlowInFront);
    c.field("journalEnigmaOnPossess", &PosessibleComponent::journalEnigmaOnPossess);
    c.field("materialSound", &PosessibleComponent::materialSound);
    c.field("isVisionable", &PosessibleComponent::isVisionable);
    c.method("RunPosses", &PosessibleComponent::RunPosses);
    c.method("directUnpossess", &PosessibleComponent::directUnpossess);
    c.method("directPossess", &PosessibleComponent::directPossess);
    // RemovePossessor is overloaded; the cast picks the form without arguments as the one callable
    // by name.
    c.method("RemovePossessor", static_cast<void (PosessibleComponent::*)()>(&PosessibleComponent::RemovePossessor));
    c.method("enableDisable", &PosessibleComponent::enableDisable);
}

namespace {

// The sound-file prefix of each material below None.
constexpr std::array<const char*, 10> kMaterialNames = {"Book", "Metal", "Plastic", "Rock",  "Key",
                                                         "Amulet", "ScrewDriver", "Small", "Stick", "Tin"};
// The surface texts of a ground's materials, in the order of its values.

// The tilt: speeds up to this count as standing still, and the lean at full speed.
constexpr float kTiltDeadSpeed = 0.3f;
constexpr float kTiltMaxAngle = 45;
// Caps the turn per frame: at 60 frames per second it is 1.5 degrees.
constexpr float kTiltDegreesPerSecond = 90;
// The first-possession tutorial's place: far up and left, which the box's
// clamp brings to the canvas's upper-left corner.
constexpr eng::Vec3 kTutoPosition{-9000, 9000, 0};

// Turns by at most maxDegrees, without overshooting the target. The absolute value is needed
// because a quaternion and its negative are the same rotation, and the cap at 1 because rounding
// could push the dot product above it, where acos yields NaN. With 45 degrees between the two and
// a limit of 1.5, slerp gets 1.5 / 45, a thirtieth of the way.
eng::Quat rotateTowards(eng::Quat from, eng::Quat to, float maxDegrees) {
    float d = std::fabs(from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w);
    d = std::min(d, 1.0f);
    const float angle = 2 * std::acos(d) * 180 / float(M_PI);
    if (angle <= maxDegrees || angle == 0) return to;
    return eng::Quat::slerp(from, to, maxDegrees / angle);
}

eng::SpriteRenderer* spriteOf(const eng::Ref<eng::GameObject>& go) {
    eng::GameObject* g = go.get();
    return g ? g->getComponent<eng::SpriteRenderer>() : nullptr;
}

void addAlpha(eng::SpriteRenderer* r, float delta) {
    if (r) r->color.a += delta;
}

}  // namespace

namespace {

// The object's own description box shows the text key `id`.
void showOwnMessage(eng::GameObject* object, const std::string& id) {
    if (auto* box = object->getComponent<MessageBoxComponent>()) box->Display("", id);
}

void playVoice(eng::GameObject* character, int soundType, float volume) {
    if (auto* voice = character ? character->getComponent<CharacterSoundComponent>() : nullptr)
        voice->playSound(soundType, volume);
}

// The surface a ground names ("WOOD"), or empty without a GroundSoundComponent.
// Read from its material so a ground not yet started answers too.
std::string groundSurface(eng::GameObject* ground) {
    auto* g = ground->getComponent<GroundSoundComponent>();
    return g ? GroundSoundComponent::SurfaceText(g->materialSound) : std::string();
}

}  // namespace

namespace {

::GameDataManager* savedGame() {
    GameSingleton* gs = GameSingleton::Instance();
    return gs ? gs->GameDataManager() : nullptr;
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

PossessorComponent* PosessibleComponent::Possessor() const { return possessor.get(); }
void PosessibleComponent::setPossessor(PossessorComponent* p) { possessor = p; }
eng::Rigidbody2D* PosessibleComponent::Body() const { return body.get(); }
eng::Component* PosessibleComponent::TutoBox() const { return tutoBox.get(); }

// The same key must be used to take and to give back a lock; being the object's own, it keeps
// these locks apart from those of other objects.
std::string PosessibleComponent::lockKey() const { return std::to_string(gameObject()->instanceId()); }

// --- creation and start

void PosessibleComponent::awake() {
    movementBlocked = false;
    lastGlowTest = 0;
    body = gameObject()->getComponent<eng::Rigidbody2D>();
    if (eng::Transform* t = transform()->find("ObjSprite")) {
        objSprite = t->gameObject();
        objSpriteRenderer = t->gameObject()->getComponent<eng::SpriteRenderer>();
    }
    if (eng::Transform* t = transform()->find("Glow")) glowObject = t->gameObject();
    if (eng::Transform* t = transform()->find("PossesEffect")) possesEffectObject = t->gameObject();
    eng::GameObject* room = eng::find("_controller");
    if (LevelInfo* info = room ? room->getComponent<LevelInfo>() : nullptr) {
        // The room's value replaces the one from the scene data; without a LevelInfo the object
        // keeps its own.
        echelle = info->echelleGhost;
        transform()->setLocalScale({echelle, echelle, echelle});
    }
    // Must come before TestIsInside, which does nothing until both corners are known.
    findRoomObjects();
    TestIsInside();
}

void PosessibleComponent::findRoomObjects() {
    topRight = eng::find("topRight");
    bottomLeft = eng::find("bottomLeft");
}

void PosessibleComponent::start() {
    gameSingleton = GameSingleton::Instance();
    if (eng::Rigidbody2D* b = body.get())
        if (auto* vc = gameObject()->getComponent<VelmorComponent>()) b->setKinematic(vc->isKinematic);
    TestEnigmaPrereq();
    TestIsVisionable();
    ghostie = eng::findWithTag("Player");
    // Both start at the present place, so that the first HandleRotation does not take the distance
    // from zero for a speed.
    lastX = lastXX = transform()->position().x;
    eng::GameObject* room = eng::find("_controller");
    controller = room ? room->getComponent<LevelInfo>() : nullptr;
    zoneBox_ = gameObject()->getComponent<eng::BoxCollider2D>();
    // Noted before a box is added below: an object with its own box is left alone by zoneCollider,
    // while the added one starts disabled and is switched by zone.
    hasABox = zoneBox_.get() != nullptr;
    if (!hasABox) {
        zoneBox_ = gameObject()->addComponent<eng::BoxCollider2D>();
        zoneBox_->setEnabled(false);
    }
    portal = {};
}

// --- every frame

void PosessibleComponent::update() {
    TestEnigmaPrereq();
    TestIsInside();
    eng::Rigidbody2D* b = body.get();
    if (b) {
        const eng::Vec2 v = b->velocity();
        // Each axis is limited by itself, so a diagonal speed may reach about 1.41 times
        // kMaxSpeed.
        const eng::Vec2 clamped{std::clamp(v.x, -kMaxSpeed, kMaxSpeed), std::clamp(v.y, -kMaxSpeed, kMaxSpeed)};
        if (clamped.x != v.x || clamped.y != v.y) b->setVelocity(clamped);
    }
    if (!possessor && !disablePutGlowInFront) PutGlowOnFront();
    PreUpdateRoutine();
    const float dt = eng::Time::deltaTime();
    // Fades out at 0.5 a second, so from the 0.5 that PlayAnimPossess builds up it is gone after
    // about a second. The flag keeps this from working against the fade-in.
    if (eng::SpriteRenderer* effect = possesEffectSprite(); effect && effect->color.a > 0 && !isFadeInPossesEffect)
        effect->color.a -= 0.5f * dt;
    timerSound += dt;
    if (possessor) {
        // While the object is carried, HandleRotation sets the angle; physics must not turn the
        // body as well.
        if (b) b->setFixedAngle(true);
        HandleRotation();
        PlayAnimations();
    } else if (b) {
        b->setFixedAngle(false);
    }
    if (!hasABox) zoneCollider();
}

// Switches the added box on inside one of the room's zones and off on leaving it. portal holds the
// zone the object is in, and an empty one means none. After leaving, the search for a next zone
// waits until the following frame; where zones overlap, the first in the list wins.
void PosessibleComponent::zoneCollider() {
    eng::BoxCollider2D* box = zoneBox_.get();
    if (!box) return;
    const eng::Vec3 local = transform()->localPosition();
    // A fixed depth of -1 keeps the object's own z out of the test against the zones.
    const eng::Vec3 p{local.x, local.y, -1};
    if (portal != eng::Bounds{}) {
        if (portal.contains(p)) return;
        box->setEnabled(false);
        portal = {};
        return;
    }
    LevelInfo* info = controller.get();
    if (!info) return;
    for (const eng::Bounds& zone : info->boundy) {
        if (!zone.contains(p)) continue;
        portal = zone;
        box->setSize({1, 1});
        box->setEnabled(true);
        return;
    }
}

// Once the enigma is in the save, both flags are cleared at each call, so for such an object a
// later possesBlocked or possesDisabled lasts no longer than the next update.
void PosessibleComponent::TestEnigmaPrereq() {
    if (nomEnigmaPrereq.empty()) return;
    ::GameDataManager* gdm = savedGame();
    if (!gdm || !contains(gdm->Enigmas(), nomEnigmaPrereq)) return;
    possesBlocked = false;
    possesDisabled = false;
    if (auto* mouse = gameObject()->getComponent<MouseComponent>()) mouse->pointerName = "cursor_action";
}

// Brings a free object that lies outside the room's corners back to the camera's centre, keeping
// its depth. Edges count as inside: with corners at x -10 and 10, an object at 10 stays and one at
// 10.5 is moved. Without both corners or a main camera it stays put.
void PosessibleComponent::TestIsInside() {
    if (possessor) return;
    eng::GameObject* bl = bottomLeft.get();
    eng::GameObject* tr = topRight.get();
    if (!bl || !tr) return;
    const eng::Vec3 p = transform()->position();
    const eng::Vec3 lo = bl->transform()->position();
    const eng::Vec3 hi = tr->transform()->position();
    if (p.x >= lo.x && p.y >= lo.y && p.x <= hi.x && p.y <= hi.y) return;
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    const eng::Vec3 c = cam->transform()->position();
    transform()->setPosition({c.x, c.y, p.z});
}

void PosessibleComponent::TestIsVisionable() {
    if (!isVisionable) return;
    eng::GameObject* vision = eng::find("Vision");
    visionSprite = vision ? vision->getComponent<eng::SpriteRenderer>() : nullptr;
    GhostieComponent* g = Ghost();
    if (possessor && g && g->vision)
        if (eng::SpriteRenderer* r = visionSprite.get()) r->color.a = visionAlpha;
}

void PosessibleComponent::PutGlowOnFront() {
    const float now = eng::Time::time();
    // Repeated at this interval, so the glow returns to the foreground some time after
    // EndAnimUnpossess has put it on the Character layer.
    if (now - lastGlowTest <= GlobalSettings::Instance()->glowOnTopDelay) return;
    lastGlowTest = now;
    if (eng::SpriteRenderer* glow = glowSprite()) {
        glow->setSortingLayerName("Foreground");
        glow->sortingOrder = 9;
    }
}

void PosessibleComponent::HandleRotation() {
    if (CutSceneComponent::InCutscene()) return;
    const float dt = eng::Time::deltaTime();
    // A paused frame has no speed: dividing by it would leave NaN in the
    // angle for good.
    if (!(dt > 0)) return;
    const float x = transform()->position().x;
    const float v = (velocityTMT + velocityTMO + ((x - lastX) + (lastX - lastXX)) * 0.5f / dt) / 3;
    // The history moves on after v is computed, older value first; in the other order both entries
    // would hold the same speed.
    velocityTMT = velocityTMO;
    eng::Rigidbody2D* b = body.get();
    velocityTMO = b ? b->velocity().x : 0;
    lastXX = lastX;
    lastX = x;

    float a = 0;
    if (std::fabs(v) > kTiltDeadSpeed) {
        const float sign = v > 0 ? 1.0f : -1.0f;
        // Adding 360 and taking the remainder keeps the angle from going negative: moving right
        // gives -45 + 360 = 315, moving left 45 + 360 = 405, which becomes 45.
        a = std::fmod(sign * -kTiltMaxAngle * std::min(std::fabs(v) / kTiltDeadSpeed, 1.0f) + 360, 360.0f);
    }
    targetAngle = (a + 2 * targetAngle) / 3;
    transform()->setRotation(
        rotateTowards(transform()->rotation(), eng::Quat::euler(0, 0, targetAngle), kTiltDegreesPerSecond * dt));
}

// --- possession

void PosessibleComponent::RunPosses() {
    // possesDisabled is not looked at here: MouseComponent tests it for the action bar's button
    // and for the gamepad key.
    if (possesBlocked) {
        if (!idMess.empty()) showOwnMessage(gameObject(), idMess);
        return;
    }
    if (PossessorComponent* p = possessor.get()) {
        // The Possess command on the object carried lets go of it, and
        // wholly: body, collider, layers and the ghost as they were.
        if (p->Possessed() == this) directUnpossess();
        return;
    }
    eng::GameObject* player = eng::findWithTag("Player");
    PossessorComponent* p = player ? player->getComponent<PossessorComponent>() : nullptr;
    if (!p) return;
    if (PosessibleComponent* carried = p->Possessed()) {
        eng::logWarning("PosessibleComponent: \"", gameObject()->name(), "\" cannot be possessed while \"",
                        carried->gameObject()->name(), "\" is carried");
        return;
    }
    if (!gameObject()->getComponent<VelmorComponent>()) {
        eng::logWarning("PosessibleComponent: \"", gameObject()->path(), "\" has no VelmorComponent and cannot be possessed");
        return;
    }

    animPossess = true;
    possessor = p;
    isFadeInPossesEffect = true;
    ghost = player->getComponent<GhostieComponent>();
    if (GhostieComponent* g = ghost.get()) {
        const eng::Vec3 pos = transform()->position();
        // Sends the ghost to the object and holds that target until EndAnimPossess clears
        // isTargetLocked and turns Astar on again.
        g->setTarget({pos.x, pos.y, -4});
        g->isTargetLocked = true;
        g->distArret = 0;
        g->Astar = false;
    }
    playVoice(player, CharacterSoundComponent::POSSES, 0.5f);
    if (eng::SpriteRenderer* r = objSpriteRenderer.get()) r->setSortingLayerName("Foreground");
    if (eng::SpriteRenderer* glow = glowSprite()) {
        glow->setSortingLayerName("Foreground");
        glow->sortingOrder = 0;
    }
    setGlowLayer(kGlowLayerCarried);
    p->Possess(this);
    // Mode 0 opens the pair that mode 1 closes in EndAnimPossess or directUnpossess; both calls go
    // under the same key.
    enableDisable(0);
}

// The else gives each End step a frame of its own: the Play step raises the fin flag, and the End
// step runs in the next update.
void PosessibleComponent::PlayAnimations() {
    if (animPossess)
        PlayAnimPossess();
    else if (finAnimPossess)
        EndAnimPossess();
    if (animUnPossess) {
        if (eng::Rigidbody2D* b = body.get()) b->setVelocity({});
        PlayAnimUnpossess();
    } else if (finAnimUnPossess) {
        if (eng::Rigidbody2D* b = body.get()) b->setVelocity({});
        EndAnimUnpossess();
    }
}

void PosessibleComponent::PlayAnimPossess() {
    Utils::enableDisableScrolling(true, lockKey());
    GhostieComponent* g = Ghost();
    if (g && g->disabled) g->ForceMovementToTarget();
    // Done once: the body leaves the simulation at the first step, and later steps find it
    // kinematic already.
    if (eng::Rigidbody2D* b = body.get(); b && !b->isKinematic()) {
        b->setKinematic(true);
        b->setSimulated(false);
    }
    const float dt = eng::Time::deltaTime();
    if (echelle > 0) {
        // echelle falls by 0.5 a second, so a ghost of scale 1 vanishes in two seconds, while the
        // glow and the effect reach their 0.5 after one second when they start at 0.
        echelle -= 0.5f * dt;
        if (eng::SpriteRenderer* glow = glowSprite(); glow && glow->color.a < 0.5f) addAlpha(glow, 0.5f * dt);
        if (isFadeInPossesEffect) {
            eng::SpriteRenderer* effect = possesEffectSprite();
            if (effect && effect->color.a < 0.5f) addAlpha(effect, 0.5f * dt);
            if (!effect || effect->color.a >= 0.5f) isFadeInPossesEffect = false;
        }
        if (g && g->vision && isVisionable)
            if (eng::SpriteRenderer* v = visionSprite.get(); v && v->color.a < visionAlpha) v->color.a += 0.005f;
    }
    // Tested apart from the block above, so an echelle that is 0 from the start also finishes, and
    // an overshoot such as -0.004 is set to 0 before the ghost is resized.
    if (echelle <= 0) {
        echelle = 0;
        animPossess = false;
        finAnimPossess = true;
    }
    if (g) g->resizeGhost(echelle);
}

void PosessibleComponent::EndAnimPossess() {
    isFadeInPossesEffect = false;
    enableDisable(1);
    // Comes after enableDisable(1), so the collider ends up off whatever that call did to it.
    setOwnColliderEnabled(false);
    Utils::enableDisableScrolling(false, lockKey());
    if (eng::Rigidbody2D* b = body.get()) {
        // Set again because PlayAnimPossess skips a body that was kinematic from the beginning.
        b->setKinematic(true);
        b->setSimulated(false);
        b->setCollisionDetection(eng::CollisionDetectionMode2D::Continuous);
    }
    if (auto* vc = gameObject()->getComponent<VelmorComponent>()) vc->isKinematic = false;
    if (GhostieComponent* g = Ghost()) {
        g->transform()->setPosition(transform()->position());
        g->isTargetLocked = false;
        g->Astar = true;
    }
    finAnimPossess = false;

    ::GameDataManager* gdm = savedGame();
    // Shown once per save: the name is recorded when the box is displayed, so without a canvas or
    // box the tutorial is tried again at the next possession.
    if (gdm && !contains(gdm->CutScenes(), kTutoName))
        if (eng::GameObject* canvas = eng::find("Canvas_UI"))
            if (auto* box = canvas->getComponent<DisplayTutoBox>()) {
                InputManager* input = InputManager::Instance();
                const bool pad = input && input->inputDevice() == InputManager::InputDevice::Gamepad;
                box->Display("", pad ? idMessDescriptionPosessiblePad : idMessDescriptionPosessible, kTutoPosition,
                             kTutoName, false, true);
                tutoBox = box;
                gdm->UpdateCutScene(kTutoName);
            }
    if (!idMess.empty() && !disableMessIfPossesUnblocked) showOwnMessage(gameObject(), idMess);
}

// Possession without the animation. The possessor must have been set before the call; body,
// layers, glow and ghost scale then go straight to the values the animation ends with. No locks
// are taken here, so none have to be given back.
void PosessibleComponent::directPossess() {
    PossessorComponent* p = possessor.get();
    if (!p) {
        eng::logWarning("PosessibleComponent: \"", gameObject()->name(), "\" has no possessor to be carried by");
        return;
    }
    if (PosessibleComponent* carried = p->Possessed(); carried && carried != this) {
        eng::logWarning("PosessibleComponent: \"", gameObject()->name(), "\" cannot be possessed while \"",
                        carried->gameObject()->name(), "\" is carried");
        return;
    }
    if (eng::Rigidbody2D* b = body.get()) {
        b->setKinematic(true);
        b->setSimulated(false);
        b->setCollisionDetection(eng::CollisionDetectionMode2D::Continuous);
    }
    if (eng::Transform* t = transform()->find("Glow")) glowObject = t->gameObject();
    if (eng::Transform* t = transform()->find("ObjSprite")) {
        objSprite = t->gameObject();
        objSpriteRenderer = t->gameObject()->getComponent<eng::SpriteRenderer>();
    }
    setGlowLayer(kGlowLayerCarried);
    if (eng::SpriteRenderer* glow = glowSprite()) {
        glow->setSortingLayerName("Foreground");
        glow->sortingOrder = 0;
    }
    if (eng::SpriteRenderer* r = objSpriteRenderer.get()) r->setSortingLayerName("Foreground");
    startRoutine(delayVelmorKinematic(), "delayVelmorKinematic");
    echelle = 0;
    ghost = p->gameObject()->getComponent<GhostieComponent>();
    if (GhostieComponent* g = ghost.get()) g->resizeGhost(0);
    if (eng::SpriteRenderer* glow = glowSprite()) glow->color.a = 0.5f;
    p->Possess(this);
    setOwnColliderEnabled(false);
}

// start copies isKinematic from the VelmorComponent to the body. If start is still to come,
// clearing the flag at once would make it undo the kinematic state directPossess has just set; a
// start within the 0.3 seconds still reads the old value.
eng::Routine PosessibleComponent::delayVelmorKinematic() {
    co_await eng::wait(0.3f);
    if (auto* vc = gameObject()->getComponent<VelmorComponent>()) vc->isKinematic = false;
}

// --- release

void PosessibleComponent::RemovePossessor(bool isKinematic) {
    // A release asked for while the possession is still playing is dropped, not queued.
    if (animPossess) return;
    // A free object has nothing to let go of: a release begun on it would
    // never end and would run alongside its next possession.
    if (!possessor) return;
    // Stays set until EndAnimUnpossess or directUnpossess passes false under the same key.
    Utils::enableDisablePlayerControl(true, lockKey());
    animUnPossess = true;
    if (eng::GameObject* stuff = eng::find("Stuff")) transform()->setParent(stuff->transform());
    if (eng::Rigidbody2D* b = body.get()) {
        b->setKinematic(isKinematic);
        b->setSimulated(!isKinematic);
    }
}

void PosessibleComponent::PlayAnimUnpossess() {
    if (eng::Rigidbody2D* b = body.get()) {
        b->setKinematic(true);
        b->setSimulated(true);
    }
    Utils::enableDisableScrolling(true, lockKey());
    const float full = roomScale();
    if (echelle < full) {
        // Zero marks the first step of a release, so the voice and the locks come once. The exact
        // comparison works because PlayAnimPossess and directPossess set echelle to exactly 0.
        if (echelle == 0) {
            if (GhostieComponent* g = Ghost()) playVoice(g->gameObject(), CharacterSoundComponent::UNPOSSES, 0.05f);
            enableDisable(0);
        }
        // A fixed step per frame: up to a room scale of 1 it takes about 50 frames.
        echelle += 0.02f;
        if (eng::SpriteRenderer* glow = glowSprite(); glow && glow->color.a >= 0) glow->color.a -= 0.02f;
        GhostieComponent* g = Ghost();
        if (g && g->vision && isVisionable)
            if (eng::SpriteRenderer* v = visionSprite.get(); v && v->color.a > 0) v->color.a -= 0.005f;
    }
    if (echelle >= full) {
        echelle = full;
        animUnPossess = false;
        finAnimUnPossess = true;
    }
    if (GhostieComponent* g = Ghost()) g->resizeGhost(echelle);
}

void PosessibleComponent::EndAnimUnpossess() {
    enableDisable(1);
    setOwnColliderEnabled(true);
    // A running mini-game takes its locks again over the room as it is now,
    // so that they cover the object just dropped.
    if (eng::GameObject* miniGame = eng::findWithTag("MiniGame")) {
        miniGame->sendMessage("enableDisable", 1);
        miniGame->sendMessage("enableDisable", 2);
    }
    setSpriteLayers("Character");
    if (eng::GameObject* stuff = eng::find("Stuff")) transform()->setParent(stuff->transform());
    Utils::enableDisableScrolling(false, lockKey());
    setGlowLayer(kGlowLayerFree);
    if (eng::Rigidbody2D* b = body.get()) {
        b->setKinematic(false);
        b->setSimulated(true);
        b->setCollisionDetection(eng::CollisionDetectionMode2D::Discrete);
    }
    Utils::enableDisablePlayerControl(false, lockKey());
    if (PossessorComponent* p = possessor.get(); p && p->Possessed() == this) p->Unpossess();
    // With no possessor, update stops calling PlayAnimations and lets the body turn freely again.
    possessor.reset();
    finAnimUnPossess = false;
    // tutoBox is held as a plain component, so the cast recovers its type; when it is empty the
    // cast yields null and nothing is closed.
    if (auto* box = dynamic_cast<DisplayTutoBox*>(tutoBox.get())) box->CloseTuto(kTutoName);
}

// Lets go in one call and may interrupt either animation, so it passes mode 1 or false to each
// switch that a possession or a release may have set.
void PosessibleComponent::directUnpossess() {
    if (eng::Rigidbody2D* b = body.get()) b->setVelocity({});
    enableDisable(1);
    setOwnColliderEnabled(true);
    setSpriteLayers("Character");
    if (eng::GameObject* stuff = eng::find("Stuff")) transform()->setParent(stuff->transform());
    Utils::enableDisableScrolling(false, lockKey());
    setGlowLayer(kGlowLayerFree);
    if (eng::Rigidbody2D* b = body.get()) {
        b->setKinematic(false);
        b->setSimulated(true);
        b->setCollisionDetection(eng::CollisionDetectionMode2D::Discrete);
    }
    Utils::enableDisablePlayerControl(false, lockKey());
    // No animation is left running: one would go on without a possessor.
    animPossess = finAnimPossess = animUnPossess = finAnimUnPossess = false;
    // Fetched before the possessor is dropped, since Ghost asks it first.
    GhostieComponent* g = Ghost();
    if (PossessorComponent* p = possessor.get(); p && p->Possessed() == this) p->Unpossess();
    possessor.reset();
    echelle = roomScale();
    if (g) g->resizeGhost(echelle);
}

void PosessibleComponent::enableDisable(int mode) {
    Utils::enableDisableObject(mode, lockKey());
    Utils::enableDisablePortal(mode, lockKey());
}

// --- sounds

eng::AudioSource* PosessibleComponent::Audio() {
    if (!_audio) _audio = gameObject()->getComponent<eng::AudioSource>();
    return _audio.get();
}

void PosessibleComponent::onTriggerEnter2D(eng::Collider2D* other) {
    if (!other || !other->gameObject()->compareTag("SoundDetection")) return;
    // A carried object makes no sound, and kSoundInterval keeps a bouncing one from sounding at
    // each touch.
    if (possessor || timerSound <= kSoundInterval) return;
    PlayCollisionSound(groundSurface(other->gameObject()));
}

// Builds the clip's path, or an empty one when there is nothing to play. Material 1 on "WOOD"
// gives "Metal_WOOD.wav" after the sound folder; on "GRASS" the same object gets "GRASS.wav".
std::string PosessibleComponent::collisionClipPath(const std::string& surface) const {
    if (surface.empty() || materialSound == ObjectMaterialSound::None) return {};
    const int m = int(materialSound);
    if (m < 0 || m >= int(kMaterialNames.size())) return {};
    // Grass and gravel sound the same under every material.
    const std::string name = surface == "GRASS" || surface == "GRAVEL"
                                 ? surface
                                 : std::string(kMaterialNames[size_t(m)]) + "_" + surface;
    return "Assets/" + objectSoundPath + name + ".wav";
}

void PosessibleComponent::PlayCollisionSound(const std::string& surface) {
    const std::string path = collisionClipPath(surface);
    if (path.empty()) {
        // Silence is normal for a nameless ground or the material None, so the warning is kept for
        // a number outside the table.
        if (!surface.empty() && materialSound != ObjectMaterialSound::None)
            eng::logWarning("PosessibleComponent: \"", gameObject()->name(), "\" has no material number ",
                            int(materialSound));
        return;
    }
    // Reset before the clip is known, so a missing source or file is not tried again until
    // kSoundInterval has passed.
    timerSound = 0;
    eng::AudioSource* source = Audio();
    if (!source) return;
    auto clip = GameManager::LoadCustomFile<eng::AudioClip>("sounds", path);
    if (!clip) return;
    source->clip = clip;
    source->play();
}

// --- helpers

void PosessibleComponent::setOwnColliderEnabled(bool on) {
    if (auto* c = gameObject()->getComponent<eng::Collider2D>()) c->setEnabled(on);
}

void PosessibleComponent::setSpriteLayers(const char* layer) {
    if (eng::SpriteRenderer* r = objSpriteRenderer.get()) r->setSortingLayerName(layer);
    if (eng::SpriteRenderer* glow = glowSprite()) glow->setSortingLayerName(layer);
}

void PosessibleComponent::setGlowLayer(int layer) {
    if (eng::GameObject* g = glowObject.get()) g->setLayer(layer);
}

float PosessibleComponent::roomScale() const {
    LevelInfo* info = controller.get();
    // controller is filled in start; the search covers calls made before it. Without a LevelInfo
    // the scale is 1.
    if (!info)
        if (eng::GameObject* room = eng::find("_controller")) info = room->getComponent<LevelInfo>();
    return info ? info->echelleGhost : 1.0f;
}

GhostieComponent* PosessibleComponent::Ghost() const {
    // The possessor's ghost comes first; the stored one still answers after the possessor is
    // dropped, and the result is null if neither is there.
    if (PossessorComponent* p = possessor.get())
        if (auto* g = p->gameObject()->getComponent<GhostieComponent>()) return g;
    return ghost.get();
}

eng::SpriteRenderer* PosessibleComponent::glowSprite() const { return spriteOf(glowObject); }
eng::SpriteRenderer* PosessibleComponent::possesEffectSprite() const { return spriteOf(possesEffectObject); }
