/*
 * Gives four kinds of possessable object their own course of possession on top of the base cycle:
 * one that throws out a weak ghost, a branch that has to be torn from its place, an object that
 * makes another and hands the ghost to that, and a shrine that grants a power and fades away. They
 * override the steps of the base class and spread what takes time over routines and per-frame
 * checks on flags. Progress goes through enigmas, either an enigma object or the saved game. Locks
 * and ghost flags taken on the way in have to be given back on whichever way out is taken,
 * including early release and destruction.
 */
#include "game/player/PosessibleVariants.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Light2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/CharacterSoundComponent.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/PublishWrapperFactory.h"
#include "game/core/Utils.h"
#include "game/core/VelmorComponent.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/EnigmaWatch.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/GhostieComponent.h"
#include "game/player/PossessorComponent.h"

VELMOR_COMPONENT(BigPosessibleComponent, "BigPosessibleComponent", "PosessibleComponent") {
    c.field("idMessageSoulLess", &BigPosessibleComponent::idMessageSoulLess);
    c.field("idMessageSoul", &BigPosessibleComponent::idMessageSoul);
}

VELMOR_COMPONENT(PosessibleBranchComponent, "PosessibleBranchComponent", "BigPosessibleComponent") {
    c.field("removeBranchDistance", &PosessibleBranchComponent::removeBranchDistance);
    c.field("originPosition", &PosessibleBranchComponent::originPosition);
    c.field("enigmaBranchOut", &PosessibleBranchComponent::enigmaBranchOut);
}

VELMOR_COMPONENT(PosesCreateObjComponent, "PosesCreateObjComponent", "PosessibleComponent") {
    c.field("noEnigma", &PosesCreateObjComponent::noEnigma);
    c.field("objToInstantiate", &PosesCreateObjComponent::objToInstantiate);
    c.field("objPosition", &PosesCreateObjComponent::objPosition);
}

VELMOR_COMPONENT(PosessiblePowerComponent, "PosessiblePowerComponent", "PosessibleComponent") {
    c.field("triggerName", &PosessiblePowerComponent::triggerName);
    c.field("enigmaName", &PosessiblePowerComponent::enigmaName);
    c.field("idMessDescriptionPouvoir", &PosessiblePowerComponent::idMessDescriptionPouvoir);
    c.field("achievementUnlocked", &PosessiblePowerComponent::achievementUnlocked);
    // Registered by name because update() merely sets the trigger on an object with an animator;
    // the description then waits until the animation calls this.
    c.method("showDescPower", &PosessiblePowerComponent::showDescPower);
    c.method("FinAnim", &PosessiblePowerComponent::FinAnim);
}

namespace {

// Looked up by tag on each call and null while the scene has no player, so callers test the
// result.
GhostieComponent* playerGhost() {
    eng::GameObject* p = eng::findWithTag("Player");
    return p ? p->getComponent<GhostieComponent>() : nullptr;
}

::GameDataManager* runningGame() {
    // Null when no game is running. Readers then count an enigma as unsolved, and writers skip the
    // update.
    GameSingleton* gs = GameSingleton::Instance();
    return gs ? gs->GameDataManager() : nullptr;
}

void showOn(eng::GameObject* object, const std::string& id) {
    if (auto* box = object->getComponent<MessageBoxComponent>()) box->Display("", id);
}

}  // namespace

// --- BigPosessibleComponent

bool BigPosessibleComponent::GhostieIsStrong() const {
    // No player counts as a weak ghost.
    GhostieComponent* g = playerGhost();
    return g && g->strongSoul;
}

// The message is replaced and the block lifted on each call, before the base method reads them, so
// this object does not refuse a ghost up front: a weak one gets in and is thrown out afterwards.
void BigPosessibleComponent::RunPosses() {
    idMess = idMessageSoul;
    possesBlocked = false;
    PosessibleComponent::RunPosses();
    // Only an object the ghost now flies into throws a weak ghost out.
    if (GhostieIsStrong() || !animPossess) return;
    // Stays set through the whole stay and release; ejectWeakGhost() clears it.
    if (GhostieComponent* g = playerGhost()) g->blockTranslate = true;
    startRoutine(ejectWeakGhost(), "ejectWeakGhost");
}

// Waits for both possession flags to fall, because RemovePossessor() does nothing during the
// possession animation. The ghost then stays half a second, is released, and the soulless message
// follows half a second after the release has ended.
eng::Routine BigPosessibleComponent::ejectWeakGhost() {
    movementBlocked = true;
    while (animPossess || finAnimPossess) co_await eng::nextFrame();
    co_await eng::wait(0.5f);
    movementBlocked = false;
    RemovePossessor();
    while (animUnPossess || finAnimUnPossess) co_await eng::nextFrame();
    // The ghost is fetched again, since the player may have gone during the waits.
    if (GhostieComponent* g = playerGhost()) g->blockTranslate = false;
    if (!idMessageSoulLess.empty()) {
        co_await eng::wait(0.5f);
        showOn(gameObject(), idMessageSoulLess);
    }
}

// --- PosessibleBranchComponent

void PosessibleBranchComponent::start() {
    BigPosessibleComponent::start();
    disableStuffAround = false;
    velmor = gameObject()->getComponent<VelmorComponent>();
}

// Takes (true) or releases (false) the portal and object locks under the branch's own kLockKey,
// apart from those under lockKey(). The remembered state turns a repeated call into a no-op, so
// each way out can call it without knowing whether the locks are held.
void PosessibleBranchComponent::CheckDisableStuffAround(bool state) {
    if (state == disableStuffAround) return;
    Utils::enableDisablePortal(state ? 0 : 1, kLockKey);
    Utils::enableDisableObject(state ? 0 : 1, kLockKey);
    disableStuffAround = state;
}

bool PosessibleBranchComponent::branchOutSolved() const {
    ::GameDataManager* gdm = runningGame();
    return gdm && Velmor::isSolved(*gdm, enigmaBranchOut);
}

void PosessibleBranchComponent::update() {
    PosessibleComponent::update();
    // With a weak ghost the branch is pinned: after the base update its speed is cleared and its
    // position put back, undoing whatever moved it in that frame.
    if (GhostieIsStrong()) return;
    if (eng::Rigidbody2D* b = Body()) {
        b->setVelocity({});
        transform()->setPosition(kHeldPosition);
    }
}

// Undoes what EndAnimPossess() set for a rooted branch: the ghost can act and wander again and the
// branch is no longer held. Clearing goDistance also stops PreUpdateRoutine() from testing the
// distance again.
void PosessibleBranchComponent::freeGhost() {
    goDistance = false;
    if (GhostieComponent* g = Ghost()) {
        g->disabled = false;
        g->disableWandering = false;
    }
    if (VelmorComponent* v = velmor.get()) v->isKinematic = false;
}

// The pull on a rooted branch, tested once a strong ghost carries it and the first second has
// passed. It ends when the branch has left its place or when the cursor is far enough from it;
// until then the branch merely tilts towards the cursor.
void PosessibleBranchComponent::PreUpdateRoutine() {
    if (!GhostieIsStrong() || !possessor || movementBlocked) return;
    if (branchOutSolved() || !goDistance) return;
    const eng::Vec3 here = transform()->position();
    GameSingleton* gs = GameSingleton::Instance();
    // A position in another level cannot be compared with originPosition, so a change of level
    // counts as torn out whatever the distance.
    const bool elsewhere = velmor && gs && gs->CurrentLevelName() != velmor->originLevel;
    if (elsewhere || (here - originPosition).length() >= removeBranchDistance) {
        freeGhost();
        if (::GameDataManager* gdm = runningGame()) gdm->UpdateEnigma(enigmaBranchOut);
        CheckDisableStuffAround(false);
        return;
    }
    GhostieComponent* g = Ghost();
    if (!g) return;
    // This distance runs from the branch to the cursor, not from originPosition: a rooted branch
    // hardly moves, so the reach of the pull decides.
    const eng::Vec3 cursor = g->GetTarget();
    const eng::Vec2 d{cursor.x - here.x, cursor.y - here.y};
    if (d.length() > removeBranchDistance) {
        freeGhost();
        if (eng::GameObject* holder = eng::find(enigmaBranchOut))
            if (auto* e = holder->getComponent<EnigmaComponent>()) e->activTrigg();
        return;
    }
    if (d.x > 0) {
        // Degrees, turned by 45. A cursor at (2, -2) from the branch gives -45 + 45 = 0, no tilt;
        // one level with it gives 45, which is not below 32, so the former rotation stays.
        const float angle = std::atan2(d.y, d.x) * 57.2957795f + 45;
        if (angle < 32) transform()->setRotation(eng::Quat::euler(0, 0, angle));
    }
}

// Ends the possession in place of the base step. A branch already torn out is carried freely; a
// rooted one holds the ghost still and starts the pull.
void PosessibleBranchComponent::EndAnimPossess() {
    GhostieComponent* g = Ghost();
    if (g) g->transform()->setPosition(transform()->position());
    isFadeInPossesEffect = false;
    enableDisable(1);
    Utils::enableDisableScrolling(false, lockKey());
    if (g) g->Astar = true;
    if (eng::Rigidbody2D* b = Body()) b->setKinematic(true);
    if (branchOutSolved()) {
        if (VelmorComponent* v = velmor.get()) v->isKinematic = false;
    } else {
        if (VelmorComponent* v = velmor.get()) v->isKinematic = true;
        if (g) {
            g->disabled = true;
            g->disableWandering = true;
        }
        startRoutine(DelayGoDistance(), "DelayGoDistance");
        // The locks under lockKey() were released above; taking them again under kLockKey keeps
        // objects and portals shut during the pull.
        CheckDisableStuffAround(true);
    }
    setGlowLayer(kGlowLayerCarried);
    if (g) {
        g->isTargetLocked = false;
        g->Astar = true;
    }
    // ejectWeakGhost() waits for this flag, so it has to fall on each path through here.
    finAnimPossess = false;
    if (!idMess.empty()) showOn(gameObject(), idMess);
}

// During this second PreUpdateRoutine() returns early, so a cursor already far off at the moment
// of possession does not tear the branch out at once.
eng::Routine PosessibleBranchComponent::DelayGoDistance() {
    co_await eng::wait(1);
    goDistance = true;
}

// Gives back the locks and ghost flags first, then settles whether the branch is still rooted. The
// early return below therefore skips nothing but the body's release.
void PosessibleBranchComponent::EndAnimUnpossess() {
    CheckDisableStuffAround(false);
    enableDisable(1);
    GhostieComponent* g = Ghost();
    if (g) g->disableWandering = false;
    setSpriteLayers("Foreground");
    if (eng::GameObject* stuff = eng::find("Stuff")) transform()->setParent(stuff->transform());
    Utils::enableDisableScrolling(false, lockKey());
    setGlowLayer(kGlowLayerFree);
    if (g) g->disabled = false;
    finAnimUnPossess = false;
    // Unpossess() is called just when the possessor still holds this branch, so another object it
    // has taken meanwhile is not dropped.
    if (PossessorComponent* p = possessor.get(); p && p->Possessed() == this) p->Unpossess();
    possessor.reset();
    goDistance = false;
    // Player control has been held since RemovePossessor() and comes back here.
    Utils::enableDisablePlayerControl(false, lockKey());
    eng::Rigidbody2D* b = Body();
    if (!branchOutSolved()) {
        GameSingleton* gs = GameSingleton::Instance();
        // Without a VelmorComponent or a game singleton the level cannot be compared, and the
        // branch counts as being at home.
        const bool home = !velmor || !gs || gs->CurrentLevelName() == velmor->originLevel;
        // With removeBranchDistance at 3, a branch let go 2 away from its origin stays fixed and
        // unsolved; at 3 or more, or in another level, it is recorded as torn out and its body
        // freed.
        if (home && (transform()->position() - originPosition).length() < removeBranchDistance) {
            // Let go before it is torn out: it stays rooted.
            if (b) b->setKinematic(true);
            return;
        }
        if (::GameDataManager* gdm = runningGame()) gdm->UpdateEnigma(enigmaBranchOut);
    }
    if (b) b->setKinematic(false);
}

// If the branch goes while it is held, the ghost would stay disabled with nothing left to release
// it. It is freed here unless it has let go already or its own object is being destroyed too.
void PosessibleBranchComponent::onDestroy() {
    CheckDisableStuffAround(false);
    PossessorComponent* p = possessor.get();
    if (p && p->Possessed() == this && !p->gameObject()->destroying()) freeGhost();
    BigPosessibleComponent::onDestroy();
}

void PosessibleBranchComponent::directUnpossess() {
    // The base method does not know the locks under kLockKey, so they are released before it runs.
    CheckDisableStuffAround(false);
    BigPosessibleComponent::directUnpossess();
    // Set after the base call, which changes the body as well, so that the branch ends up fixed.
    if (eng::Rigidbody2D* b = Body()) b->setKinematic(true);
}

// --- PosesCreateObjComponent

void PosesCreateObjComponent::RunPosses() {
    // A blocked object does nothing here, not even show its message as the base class does.
    if (possesBlocked) return;
    if (PossessorComponent* p = possessor.get(); p && p->Possessed() == this) {
        // Let go wholly, as possession does: body, collider, layers and locks.
        directUnpossess();
        return;
    }
    if (noEnigma) return;
    // The check decides just whether the enigma fires; the new object is made either way.
    if (auto* e = gameObject()->getComponent<EnigmaComponent>(); e && e->verifTrigg()) e->activTrigg();
    if (!eng::findWithTag("Player")) return;
    // With objToInstantiate "Lamp" this gives "Assets/Prefabs/graphic/stuff/Lamp.prefab".
    const std::string path = "Assets/Prefabs/graphic/stuff/" + objToInstantiate + ".prefab";
    auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>("common", path);
    if (!prefab) {
        eng::logError("PosesCreateObjComponent on \"", gameObject()->path(), "\": no template \"", path, "\"");
        return;
    }
    eng::GameObject* made = eng::instantiate(*prefab);
    if (!made) return;
    // Placed and made kinematic before it is possessed, so the ghost flies to the final position
    // and the object does not fall meanwhile. The ghost enters the new object, not this one.
    made->transform()->setPosition(objPosition);
    if (auto* b = made->getComponent<eng::Rigidbody2D>()) b->setKinematic(true);
    if (auto* p = made->getComponent<PosessibleComponent>())
        p->RunPosses();
    else
        eng::logWarning("PosesCreateObjComponent: \"", made->name(), "\" is not possessable");
}

// --- PosessiblePowerComponent

bool PosessiblePowerComponent::grantPower(GhostieComponent& ghost, const std::string& id) {
    // The id must match exactly; an unknown one leaves the ghost unchanged and returns false.
    if (id == GhostieComponent::ENIGMA_NAME_VISION) ghost.vision = true;
    else if (id == GhostieComponent::ENIGMA_NAME_STRONGSOUL) ghost.strongSoul = true;
    else if (id == GhostieComponent::ENIGMA_NAME_PASSER) ghost.passer = true;
    else return false;
    return true;
}

void PosessiblePowerComponent::start() {
    PosessibleComponent::start();
    messageBox = gameObject()->getComponent<MessageBoxComponent>();
    for (eng::GameObject* o : gameObject()->world()->findGameObjectsWithTag("Enigma"))
        if (!enigmaName.empty() && o->name().find(enigmaName) != std::string::npos)
            enigma = o->getComponent<EnigmaComponent>();
    // An enigma already triggered means the power was granted before, so the shrine removes
    // itself.
    if (EnigmaComponent* e = enigma.get(); e && e->trigger) eng::destroy(gameObject());
}

void PosessiblePowerComponent::RunPosses() {
    // Possessed again while it fades, it would hide the ghost and hold its
    // locks with no animation left to give them back.
    if (finished_) return;
    PosessibleComponent::RunPosses();
}

// Walks the possessed shrine through its stages over many frames: the words, the animation once
// the ghost has arrived, the description, then FinAnim(). An open screen holds back the stages
// that show text.
void PosessiblePowerComponent::update() {
    if (!possessor || finished_) return;
    // Repeated each frame, so a bar opened during the sequence goes as well.
    for (eng::GameObject* bar : gameObject()->world()->findGameObjectsWithTag("ActionBar")) eng::destroy(bar);
    GhostieComponent* g = Ghost();
    CharacterSoundComponent* voice = g ? g->gameObject()->getComponent<CharacterSoundComponent>() : nullptr;
    GameSingleton* gs = GameSingleton::Instance();
    const bool screen = gs && gs->UiIsOn();
    MessageBoxComponent* box = messageBox.get();
    if (showMessageOnce) {
        if (screen) return;
        showMessageOnce = false;
        if (voice) voice->Mute();
        if (box && !idMess.empty()) {
            box->Display("", idMess);
            wordsShown_ = true;
        }
    }
    boxOn = eng::findWithTag("MessageBox") != nullptr;
    if (!boxOn && !isEndingText && !animStarted_ && wordsShown_ && box && box->takeClosedUnread()) {
        // A screen closed the words before they were read: they come again.
        showMessageOnce = true;
        return;
    }
    if (!boxOn && !isEndingText && !screen) {
        if (voice) voice->ForcePlayAfterMute(CharacterSoundComponent::POSSES, 1);
        // Just the horizontal gap counts: a ghost at x 3.2 and a shrine at 3.6 are 0.4 apart, and
        // the animation starts. animStarted_ keeps it from starting twice.
        if (g && std::fabs(g->transform()->position().x - transform()->position().x) < 0.5f && !animStarted_) {
            animStarted_ = true;
            if (auto* anim = gameObject()->getComponent<eng::Animator>(); anim && !triggerName.empty()) {
                anim->setBool(triggerName, true);
            } else {
                // Without an animation to reach the description, it comes at once.
                showDescPower();
            }
        }
    }
    if (isEndingText) {
        if (boxOnPower && !descPending_) {
            // Either kind of box keeps the sequence waiting. Once both are gone, the power is
            // granted unless the description was closed unread.
            boxOnPower = eng::findWithTag("MessageBox") != nullptr || descriptionOpen();
            eng::GameObject* canvas = boxOnPower ? nullptr : eng::find("Canvas_UI");
            auto* tuto = canvas ? canvas->getComponent<DisplayTutoBox>() : nullptr;
            // Closed by a screen rather than by the player: shown again.
            if (tuto && tuto->currentTutoBox == kTutoPower && tuto->takeClosedUnread()) boxOnPower = descPending_ = true;
        }
        if (descPending_) {
            if (!screen) displayDescription();
            return;
        }
        if (!boxOnPower) FinAnim();
    }
}

bool PosessiblePowerComponent::descriptionOpen() const {
    // A tutorial bubble need not carry the "MessageBox" tag: the box says whether it shows the power.
    eng::GameObject* canvas = eng::find("Canvas_UI");
    auto* box = canvas ? canvas->getComponent<DisplayTutoBox>() : nullptr;
    return box && box->BoxOn() && box->currentTutoBox == kTutoPower;
}

void PosessiblePowerComponent::showDescPower() {
    // Set ahead of the display: were it false once nothing is pending, update() would go straight
    // to FinAnim().
    boxOnPower = true;
    isEndingText = true;
    // Behind an open screen it would be closed unread: it waits for it to go.
    descPending_ = true;
    GameSingleton* gs = GameSingleton::Instance();
    if (!gs || !gs->UiIsOn()) displayDescription();
}

void PosessiblePowerComponent::displayDescription() {
    // Cleared even if no box can be found. The next update() then sees nothing open and ends the
    // sequence, so the power is still granted.
    descPending_ = false;
    if (eng::GameObject* canvas = eng::find("Canvas_UI"))
        if (auto* box = canvas->getComponent<DisplayTutoBox>())
            box->Display("", idMessDescriptionPouvoir, eng::Vec3{0, 0, 0}, kTutoPower, true, true);
}

void PosessiblePowerComponent::FinAnim() {
    if (finished_) return;
    // Set before anything else, since both update() and a call by name can arrive here; the power,
    // the enigma and the achievement are handled once.
    finished_ = true;
    // The action bar offers no Possess on the fading shrine.
    possesDisabled = true;
    GhostieComponent* g = Ghost();
    if (g) {
        if (!grantPower(*g, enigmaName))
            eng::logWarning("PosessiblePowerComponent on \"", gameObject()->path(), "\": \"", enigmaName,
                            "\" grants no power");
        g->disableWandering = false;
        g->isTargetLocked = false;
        g->Astar = true;
    }
    if (PossessorComponent* p = possessor.get(); p && p->Possessed() == this) p->Unpossess();
    possessor.reset();
    if (EnigmaComponent* e = enigma.get()) {
        e->activTrigg();
    } else if (::GameDataManager* gdm = runningGame(); gdm && !enigmaName.empty()) {
        // No enigma object in the room: the saved game still learns of it.
        gdm->UpdateEnigma(enigmaName);
    }
    PublishWrapperFactory::Instance().UnlockAchievement(achievementUnlocked);
    // The shrine ends without a release animation, so the object and portal locks are given back
    // here.
    enableDisable(1);
    startRoutine(FinishAnim(), "FinishAnim");
}

eng::Routine PosessiblePowerComponent::FinishAnim() {
    co_await eng::nextFrame();
    auto* particles = gameObject()->getComponentInChildren<eng::ParticleSystem>(true);
    // No new cycle starts, and the particles already out can die away during the fade.
    if (particles) particles->loop = false;
    // The shrine's light, and the halo its child "Light" draws around it.
    // Held by reference: a part destroyed during the fade is left out.
    eng::Ref<eng::Light2D> light = gameObject()->getComponentInChildren<eng::Light2D>(true);
    eng::Transform* haloChild = transform()->find("Light");
    eng::Ref<eng::SpriteRenderer> halo =
        haloChild ? haloChild->gameObject()->getComponent<eng::SpriteRenderer>() : nullptr;
    eng::Ref<eng::AudioSource> audio = gameObject()->getComponent<eng::AudioSource>();
    // The starting values are kept because each step scales them, not the current value: an
    // intensity of 0.8 is 0.6 at t = 0.25, a straight line down.
    const float lightFrom = light ? light->intensity : 0;
    const float haloFrom = halo ? halo->color.a : 0;
    const float volumeFrom = audio ? audio->volume : 0;
    // t runs from 0 to 1 in about kFadeSeconds whatever the frame rate. The last step may fall
    // short of 1 and leave a faint rest, which goes with the object.
    for (float t = 0; t <= 1; t += eng::Time::deltaTime() / kFadeSeconds) {
        if (light) light->intensity = lightFrom * (1 - t);
        if (halo) halo->color.a = haloFrom * (1 - t);
        if (audio) audio->volume = volumeFrom * (1 - t);
        co_await eng::nextFrame();
    }
    eng::destroy(gameObject());
}
