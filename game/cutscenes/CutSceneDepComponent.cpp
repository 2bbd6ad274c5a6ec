/*
 * Plays a scene with the ghost itself as the animated object: start() puts an animator on the
 * ghost, takes the locks and sets go, update() runs the rows and sorts the scenery, and finish()
 * removes the animator and releases the locks. In start() the early returns come before the first
 * lock and leave go false, so a scene that does not play holds nothing. finish() runs on the
 * update after the last row is passed, and sets isTrigger so that it runs once.
 */
#include "game/cutscenes/CutSceneDepComponent.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/Utils.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/GhostieComponent.h"

namespace Velmor {

VELMOR_COMPONENT(CutSceneDepComponent, "CutSceneDepComponent", "CutSceneComponent") {}

namespace {

using Lines = std::optional<std::vector<std::string>>;

// The intr rows have neither lines nor a bool, so the scene waits there for the animator to move
// on. A text row sets its bool only after its last line: okText4 follows the third of its lines.
// END sets no bool and just passes the last row.
std::vector<CutSceneObject> departureTable() {
    const std::optional<std::string> none;
    return {
        {"Waiting", none, std::nullopt},
        {"intr1", none, std::nullopt},
        {"text1", "okText1", Lines{{"00_01_depart_intro1"}}},
        {"intr2", none, std::nullopt},
        {"text2", "okText2", Lines{{"00_01_depart_intro2"}}},
        {"intr3", none, std::nullopt},
        {"text3", "okText3", Lines{{"00_01_depart_intro3", "00_01_depart_intro4"}}},
        {"intr4", none, std::nullopt},
        {"text4", "okText4", Lines{{"00_01_depart_intro5", "00_01_depart_intro6", "00_01_depart_intro7"}}},
        {"intr5", none, std::nullopt},
        {"text5", "END", Lines{{"00_01_depart_intro8"}}},
    };
}

void sortOn(eng::SpriteRenderer* r, const char* layer, int order) {
    if (!r) return;
    r->setSortingLayerName(layer);
    r->sortingOrder = order;
}

eng::SpriteRenderer* spriteOf(eng::World* world, const char* name) {
    eng::GameObject* go = world->find(name);
    return go ? go->getComponent<eng::SpriteRenderer>() : nullptr;
}

}  // namespace

// The ghost only exists once the room's set-up has run (after the scene's
// creation callbacks), so the scene starts in its first start step.
void CutSceneDepComponent::start() {
    if (playedTest()) return;
    states = departureTable();
    indiceEtatCour = 0;
    indiceMessCour = 0;
    boxOn = false;
    player = gameObject()->world()->findWithTag("Player");
    cross_ = spriteOf(gameObject()->world(), kCross);
    background_ = spriteOf(gameObject()->world(), kBackground);
    if (!cross_ || !background_)
        eng::logWarning("CutSceneDepComponent on \"", gameObject()->path(), "\": no sprite on \"", kCross, "\" or \"",
                        kBackground, "\"; the cross keeps its sorting");
    eng::GameObject* ghost = player.get();
    if (!ghost) {
        eng::logWarning("CutSceneDepComponent on \"", gameObject()->path(), "\": no ghost; the scene does not play");
        return;
    }
    const eng::Vec3 p = ghost->transform()->position();
    ghost->transform()->setPosition({-4, -4, p.z});
    anim = ghost->addComponent<eng::Animator>();
    Utils::enableDisablePlayerControl(true, sceneKey());
    if (auto* g = ghost->getComponent<GhostieComponent>()) g->disableWandering = true;
    if (eng::Animator* a = anim.get()) a->setController(animCutScene);
    // Asked only now that the controller is set; before that, the scene would be marked as unable
    // to play.
    animatorMissing();
    messBox = gameObject()->getComponent<MessageBoxComponent>();
    enableDisable(0);
    startBlackBar();
    go = true;
}

void CutSceneDepComponent::update() {
    if (isTrigger || !go) return;
    CheckUiIsOn();
    if (indiceEtatCour >= static_cast<int>(states.size())) {
        finish();
        return;
    }
    eng::Animator* a = anim.get();
    const CutSceneObject* row = currentRow();
    // Taken before stepLoop(), which may move on to the next row. row still points to the one that
    // matched, so the sorting follows the state the ghost was in.
    const bool inRow = row && a && a->currentState(0).is(row->NomEtat());
    stepLoop();
    if (!inRow) return;
    if (eng::GameObject* ghost = player.get()) {
        const eng::Vec3 p = ghost->transform()->position();
        swapLayers(row->NomEtat(), p.x, p.y, cross_.get(), background_.get());
    }
}

void CutSceneDepComponent::swapLayers(const std::string& state, float x, float y, eng::SpriteRenderer* cross,
                                      eng::SpriteRenderer* background) {
    // Goes by x alone: at -0.5 the cross goes to Background, at -3.5 to Character, and from -3.4
    // to -0.6 it keeps its last layer, so it does not flicker around a single boundary.
    if (state == "intr2") {
        if (x > -0.6f)
            sortOn(cross, "Background", 7);
        else if (x < -3.4f)
            sortOn(cross, "Character", 7);
    } else if (state == "intr4") {
        // Here both axes must agree: (-4.5, -1) puts both sprites on Character, (-3, 0.5) both on
        // Background. Orders 7 and 6 keep the cross one step above the background on either layer.
        if (x < -4 && y < -0.7f) {
            sortOn(cross, "Character", 7);
            sortOn(background, "Character", 6);
        } else if (x > -3.2f && y > 0.4f) {
            sortOn(cross, "Background", 7);
            sortOn(background, "Background", 6);
        }
    }
}

void CutSceneDepComponent::finish() {
    eng::GameObject* ghost = player.get();
    // Read while the animator is still on the ghost and written back after its removal, so the
    // ghost ends where the scene left it.
    const eng::Vec3 p = ghost ? ghost->transform()->position() : eng::Vec3{};
    isTrigger = true;
    go = false;
    recordPlayed();
    Utils::enableDisablePlayerControl(false, sceneKey());
    if (ghost)
        if (auto* g = ghost->getComponent<GhostieComponent>()) g->disableWandering = false;
    if (eng::Animator* a = anim.get()) {
        // Without a controller the removed animator writes nothing more.
        a->setController(nullptr);
        eng::destroy(a);
    }
    anim.reset();
    enableDisable(1);
    stopBlackBar();
    if (ghost) ghost->transform()->setPosition(p);
    // The player takes the ghost over where the scene left it, in view; the
    // ghost would float back to the cursor's old place otherwise.
    if (CursorScript* cursor = CursorScript::Instance(); cursor && ghost) cursor->PlaceWithGhost(p);
}

}  // namespace Velmor
