#pragma once
// Looks of a room that follow its enigmas: sprites replaced, sprites moved
// between sorting layers, possessable objects tinted until an enigma is
// solved, candles and moonlight that change colour while a hidden drawing
// comes into view, and a zone that draws possessable objects behind the
// scenery. Each is configured by its fields in the scene; a room loaded
// again starts each afresh from the saved game.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Light2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTraits.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/EnigmaWatch.h"
#include "game/enigmas/ReactorLinks.h"

// Once `enigmaName` is solved: shows `spriteOk`, switches the object's
// collider off, puts the object on the default layer, turns a "Ground"
// object into an "Untagged" one and has the path grid scanned again, so the
// ghost's paths no longer go round it; then removes itself.
class ChangeSpriteComponent : public eng::Component {
public:
    std::string enigmaName;
    std::shared_ptr<eng::Sprite> spriteOk;
    Velmor::GameDataLink gdm;
    bool triggered = false;
    eng::Ref<eng::SpriteRenderer> sprite;
    eng::Ref<eng::Collider2D> collider2d;

    void ChangeSprite();

    void start() override;
    void update() override;
};

// Sorting layers and orders kept aside for a list of sprites, exchanged
// with the sprites' own on each SwapSortingLayer: a second call gives back
// the first state. What is kept aside lives only as long as the room.
class ChangeSpriteSortingLayer : public eng::Component {
public:
    struct Data {
        eng::Ref<eng::SpriteRenderer> sprite;
        std::string sortingLayer;
        int sortingOrder = 0;
        static void describe(eng::StructFields<Data>& f) {
            f.field("sprite", &Data::sprite).field("sortingLayer", &Data::sortingLayer).field("sortingOrder", &Data::sortingOrder);
        }
    };
    std::vector<Data> sprites;

    void SwapSortingLayer();
};

// The kept-aside layers from `firstEnigma` until `secondEnigma`, the
// scene's own before and after (also when both come in the same frame); a
// room entered after the second keeps the scene's layers.
class SwapLayerWithEnigma : public ChangeSpriteSortingLayer {
public:
    std::string firstEnigma;
    std::string secondEnigma;
    bool firstSwap = false;
    bool secondSwap = false;

    void start() override;
    void update() override;

private:
    Velmor::GameDataLink gdm_;
    bool removed_ = false;
};

// Tints the sprites of possessable objects ("ObjSprite" objects tagged
// "Posessible") with `newColor` while `enigmaChangeColor` is unsolved; once
// it is solved, gives white back to those still exactly in that tint and
// leaves any other colour alone.
class ChangeObjectColorComponent : public eng::Component {
public:
    eng::Color newColor = eng::Color::white();
    std::string enigmaChangeColor;
    Velmor::GameDataLink gdm;

    void start() override;
    void update() override;

private:
    void tint(bool solved);
};

// On the object of its enigma: while the enigma is solved, the candle
// flames under `lights` and the moonlight lose red towards `color` (0.5 a
// second), and the sprite of `Name` fades in over two seconds. A room
// entered after the solve sets the light at once; flames and sprite run
// again from the scene's values.
class CandleKitchenComponent : public eng::Component {
public:
    eng::Ref<eng::GameObject> lights;
    eng::Ref<eng::GameObject> Name;
    eng::Color color = eng::Color::white();
    eng::Ref<EnigmaComponent> enigma;
    // The light of the scene object "moonlight", when it has one.
    eng::Ref<eng::Light2D> ambiantLight;
    eng::Ref<eng::SpriteRenderer> rendererName;
    bool isRightColor = false;
    std::vector<Velmor::ColourLink> systems;

    void start() override;
    void update() override;
};

// A trigger zone: a possessable object inside it is drawn behind the
// scenery (its sprite and glow on "Background", its glow no longer brought
// to the front), and in front again ("Foreground") once it leaves.
class ColliderBoxComponent : public eng::Component {
public:
    void onTriggerStay2D(eng::Collider2D* other) override;
    void onTriggerExit2D(eng::Collider2D* other) override;

private:
    void place(eng::Collider2D* other, bool behind);
};
