#pragma once
// Small components that choose the sorting layer and order a renderer is
// drawn with, or give a renderer its look: set-ups made once when they
// start, changes made by animation events, a renderer that keeps one step in
// front of a sprite, a statue whose order follows where its parent stands in
// two rooms, a tint for a whole skeleton, a pair of falling stones, and an
// object that opens while its action bar is open.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class MessageBoxComponent;
class MouseComponent;

// Puts the mesh renderer of its object on a sorting layer and order when it starts.
class MeshRendererLayerController : public eng::Component {
public:
    std::string sortingLayerName;
    int sortingOrder = 0;

    void start() override;
};

// The same for the renderer that draws the skeleton of its object.
class RigRenderer : public eng::Component {
public:
    std::string sortingLayerName;
    int sortingOrder = 0;

    void start() override;
};

// Animation events that move a mesh renderer to another layer or order.
class AnimatorChangeLayerMesh : public eng::Component {
public:
    eng::Ref<eng::MeshRenderer> mesh;

    void changeLayerMesh(const std::string& layer);
    void changeLayerOrderMesh(int order);
};

// Data only: the hint marker of an object that carries one is drawn on this
// layer and order instead of the markers' own.
class MarkerRenderer : public eng::Component {
public:
    std::string layerName;
    int layerOrder = 0;
};

namespace Velmor {

// Keeps the renderer of its object on the sorting layer of `sprite`, at its
// order plus sortingOrderOffset: in every frame's update and again after it,
// so that it follows changes made by others in the same frame.
class UpdateSortingLayer : public eng::Component {
public:
    eng::Ref<eng::SpriteRenderer> sprite;
    // The renderer on this object, taken when it starts.
    eng::Ref<eng::Renderer> _renderer;
    int sortingOrderOffset = 1;

    void start() override;
    void update() override;
    void lateUpdate() override;

private:
    void follow();
};

}  // namespace Velmor

// On the sprite of a statue whose parent can be moved: in the rooms "01_06"
// and "01_07" the sprite is drawn behind (order 0) while its parent stands
// inside that room's window, and in front (order 6) elsewhere.
class forStatue : public eng::Component {
public:
    void start() override;
    void update() override;

private:
    enum class Room { Other, Room0106, Room0107 };
    Room room_ = Room::Other;
    eng::Ref<eng::SpriteRenderer> sprite_;
};

namespace Velmor {

// Tints every slot of the skeleton on its object when it starts.
class ChangeRigTint : public eng::Component {
public:
    eng::Color color = eng::Color::white();

    void start() override;
};

}  // namespace Velmor

// Animation events of the stones that fall and are thrown out.
class MalphasStonesController : public eng::Component {
public:
    eng::Ref<eng::GameObject> stones;
    eng::Ref<eng::GameObject> littleStones;

    // Shows both stone objects.
    void fall();
    // Sets the trigger "eject" of the stones' animator.
    void eject();
};

namespace Velmor {

// An interactive object that opens (animator bool "open") while its action
// bar is open, stays as it is while its description box is shown, and
// closes ("close") otherwise; its animation events play its two sounds.
class OpenStuffLookComponent : public eng::Component {
public:
    static constexpr const char* kSoundBundle = "sounds";

    // Sound names: "Assets/sounds/" + name + ".wav" of "sounds".
    std::string openSoundPath;
    std::string closeSoundPath;
    // Taken when it starts.
    eng::Ref<eng::Animator> anim;
    eng::Ref<MouseComponent> mouseClick;
    eng::Ref<MessageBoxComponent> messBox;

    void playOpenSound();
    void playCloseSound();

    void start() override;
    void update() override;

private:
    void playSound(const std::string& name);
};

}  // namespace Velmor
