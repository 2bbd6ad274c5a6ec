/*
 * Decides what is drawn in front of what, by setting the sorting layer and order of renderers, and
 * adds a few small scene helpers. Some components apply fixed values once in start, others change
 * them when called by name, and the sprite follower and the statue recompute theirs every frame.
 * The remaining ones tint a skeleton, release a set of stones, and keep an animator's open and
 * close flags in step with an object's menu and message box.
 */
#include "game/effects/SortingComponents.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/skeletal/SkeletonAnimation.h"
#include "game/core/GameManager.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/MouseComponent.h"

VELMOR_COMPONENT(MeshRendererLayerController, "MeshRendererLayerController", "Component") {
    c.field("sortingLayerName", &MeshRendererLayerController::sortingLayerName);
    c.field("sortingOrder", &MeshRendererLayerController::sortingOrder);
}

VELMOR_COMPONENT(RigRenderer, "RigRenderer", "Component") {
    c.field("sortingLayerName", &RigRenderer::sortingLayerName);
    c.field("sortingOrder", &RigRenderer::sortingOrder);
}

VELMOR_COMPONENT(AnimatorChangeLayerMesh, "AnimatorChangeLayerMesh", "Component") {
    c.field("mesh", &AnimatorChangeLayerMesh::mesh);
    // Registered by name so that callers such as animation events can reach them, each with a
    // single argument; layer and order are therefore separate methods.
    c.method("changeLayerMesh", &AnimatorChangeLayerMesh::changeLayerMesh);
    c.method("changeLayerOrderMesh", &AnimatorChangeLayerMesh::changeLayerOrderMesh);
}

VELMOR_COMPONENT(MarkerRenderer, "MarkerRenderer", "Component") {
    c.field("layerName", &MarkerRenderer::layerName);
    c.field("layerOrder", &MarkerRenderer::layerOrder);
}

VELMOR_COMPONENT(Velmor::UpdateSortingLayer, "UpdateSortingLayer", "Component") {
    c.field("sprite", &Velmor::UpdateSortingLayer::sprite);
    c.field("sortingOrderOffset", &Velmor::UpdateSortingLayer::sortingOrderOffset);
}

VELMOR_COMPONENT(forStatue, "forStatue", "Component") {}

VELMOR_COMPONENT(Velmor::ChangeRigTint, "ChangeRigTint", "Component") {
    c.field("color", &Velmor::ChangeRigTint::color);
}

VELMOR_COMPONENT(MalphasStonesController, "MalphasStonesController", "Component") {
    c.field("stones", &MalphasStonesController::stones);
    c.field("littleStones", &MalphasStonesController::littleStones);
    c.method("fall", &MalphasStonesController::fall);
    c.method("eject", &MalphasStonesController::eject);
}

VELMOR_COMPONENT(Velmor::OpenStuffLookComponent, "OpenStuffLookComponent", "Component") {
    c.field("openSoundPath", &Velmor::OpenStuffLookComponent::openSoundPath);
    c.field("closeSoundPath", &Velmor::OpenStuffLookComponent::closeSoundPath);
    c.method("playOpenSound", &Velmor::OpenStuffLookComponent::playOpenSound);
    c.method("playCloseSound", &Velmor::OpenStuffLookComponent::playCloseSound);
}

namespace {

// Shared by the components that set layer and order together. The calling component is passed in
// only to name its class and object in the warning.
void setSorting(eng::Renderer* r, const std::string& layer, int order, const eng::Component& who) {
    if (!r) {
        eng::logWarning(who.className(), ": no renderer on \"", who.gameObject()->path(), "\"");
        return;
    }
    r->setSortingLayerName(layer);
    r->sortingOrder = order;
}

}  // namespace

// --- fixed set-ups

void MeshRendererLayerController::start() {
    setSorting(gameObject()->getComponent<eng::MeshRenderer>(), sortingLayerName, sortingOrder, *this);
}

void RigRenderer::start() {
    eng::Renderer* r = nullptr;
    // The skeleton's own mesh renderer is preferred; the object's mesh renderer is used only when
    // there is no skeleton or the skeleton gives none.
    if (auto* sk = gameObject()->getComponent<eng::SkeletonAnimation>()) r = sk->meshRenderer();
    if (!r) r = gameObject()->getComponent<eng::MeshRenderer>();
    setSorting(r, sortingLayerName, sortingOrder, *this);
}

void AnimatorChangeLayerMesh::changeLayerMesh(const std::string& layer) {
    // A missing mesh is passed over silently, unlike in setSorting.
    if (eng::MeshRenderer* m = mesh.get()) m->setSortingLayerName(layer);
}

void AnimatorChangeLayerMesh::changeLayerOrderMesh(int order) {
    if (eng::MeshRenderer* m = mesh.get()) m->sortingOrder = order;
}

// --- following a sprite

namespace Velmor {

// Asks for the base renderer type, so the follower is not tied to one kind of renderer.
void UpdateSortingLayer::start() { _renderer = gameObject()->getComponent<eng::Renderer>(); }

void UpdateSortingLayer::update() { follow(); }

// Following again in the late pass picks up changes made to the sprite by components that update
// after this one, so the two do not drift apart for a frame.
void UpdateSortingLayer::lateUpdate() { follow(); }

void UpdateSortingLayer::follow() {
    eng::SpriteRenderer* s = sprite.get();
    eng::Renderer* r = _renderer.get();
    if (!s || !r) return;
    r->setSortingLayerID(s->sortingLayerID());
    // The offset keeps a fixed distance within the same layer: a sprite at order 5 with an offset
    // of -1 puts this renderer at 4. Both values are overwritten on each pass, so setting them
    // elsewhere does not last.
    r->sortingOrder = s->sortingOrder + sortingOrderOffset;
}

}  // namespace Velmor

// --- the statue

void forStatue::start() {
    const std::string& scene = gameObject()->world()->activeScene().name;
    // The room is recognised by a part of the scene's name, so renaming a scene changes which
    // window applies, if any.
    if (scene.find("01_06") != std::string::npos)
        room_ = Room::Room0106;
    else if (scene.find("01_07") != std::string::npos)
        room_ = Room::Room0107;
    sprite_ = gameObject()->getComponent<eng::SpriteRenderer>();
    // The starting order depends on the layer. In the two recognised rooms update replaces it on
    // each frame that finds a sprite and a parent; elsewhere it stays.
    if (eng::SpriteRenderer* s = sprite_.get()) s->sortingOrder = s->sortingLayerName() == "Background" ? 6 : 0;
}

void forStatue::update() {
    if (room_ == Room::Other) return;
    eng::SpriteRenderer* s = sprite_.get();
    eng::Transform* parent = transform()->parent();
    if (!s || !parent) return;
    // The parent's world position is tested, not the statue's own, so moving the statue within its
    // parent has no influence.
    const eng::Vec3 p = parent->position();
    // All bounds are exclusive. In room 01_06 a parent at (-4, -0.5) is inside and gives order 0,
    // while one at x = -5 is outside and gives 6.
    bool inWindow = p.y > -1 && p.y < 0;
    if (room_ == Room::Room0106)
        inWindow = inWindow && p.x > -5 && p.x < -3.5f;
    else
        inWindow = inWindow && p.x > 0.5f && p.x < 2.5f;
    s->sortingOrder = inWindow ? 0 : 6;
}

// --- a tinted skeleton

namespace Velmor {

void ChangeRigTint::start() {
    auto* sk = gameObject()->getComponent<eng::SkeletonAnimation>();
    eng::Skeleton* skeleton = sk ? sk->skeleton() : nullptr;
    if (!skeleton) {
        eng::logWarning("ChangeRigTint: no skeleton on \"", gameObject()->path(), "\"");
        return;
    }
    // Applied once at start, so slot colours set later by other code are not tinted again.
    for (eng::Slot& slot : skeleton->slots()) slot.setColor(color);
}

}  // namespace Velmor

// --- the stones

void MalphasStonesController::fall() {
    // Each group is optional and checked by itself, so one missing reference does not keep the
    // other from appearing.
    if (eng::GameObject* s = stones.get()) s->setActive(true);
    if (eng::GameObject* s = littleStones.get()) s->setActive(true);
}

void MalphasStonesController::eject() {
    eng::GameObject* s = stones.get();
    eng::Animator* a = s ? s->getComponent<eng::Animator>() : nullptr;
    // Only the animator on the stones object receives the trigger; littleStones is left as it is.
    if (a) a->setTrigger("eject");
}

// --- an object that opens with its action bar

namespace Velmor {

void OpenStuffLookComponent::start() {
    // All three are optional: without an animator update does nothing, and without a mouse
    // component or message box the matching test counts as not open.
    anim = gameObject()->getComponent<eng::Animator>();
    mouseClick = gameObject()->getComponent<MouseComponent>();
    messBox = gameObject()->getComponent<MessageBoxComponent>();
}

void OpenStuffLookComponent::update() {
    eng::Animator* a = anim.get();
    if (!a) return;
    // The menu is tested before the box, so an open menu opens the object even while a box is
    // shown.
    if (MouseComponent* m = mouseClick.get(); m && m->MenuOpen()) {
        // Both flags are written together, here and below, so that the animator never keeps open
        // and close true at once.
        a->setBool("open", true);
        a->setBool("close", false);
        return;
    }
    // While the box is shown the object stays as it is: open stays open.
    if (MessageBoxComponent* box = messBox.get(); box && box->BoxOn()) return;
    // Reached when neither menu nor box is showing, which includes the frames before any first
    // use, so the object is told to close from the beginning.
    a->setBool("open", false);
    a->setBool("close", true);
}

void OpenStuffLookComponent::playOpenSound() { playSound(openSoundPath); }

void OpenStuffLookComponent::playCloseSound() { playSound(closeSoundPath); }

void OpenStuffLookComponent::playSound(const std::string& name) {
    auto* source = gameObject()->getComponent<eng::AudioSource>();
    if (!source) {
        eng::logWarning("OpenStuffLookComponent: no audio source on \"", gameObject()->path(), "\"");
        return;
    }
    // A sound missing from the bundle leaves the source without a clip: silent.
    source->clip = GameManager::LoadCustomFile<eng::AudioClip>(kSoundBundle, "Assets/sounds/" + name + ".wav");
    source->play();
}

}  // namespace Velmor
