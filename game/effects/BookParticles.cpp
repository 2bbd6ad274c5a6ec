/*
 * Puts a glitter effect on a book while its first page is missing from the codex, and takes it
 * away once the page is there. The first enable finds the viewer and makes the effect if needed.
 * From then on update polls BookRead and starts FadeOut when it turns true. The particles
 * reference links these steps: while it is empty, update does nothing.
 */
#include "game/effects/BookParticles.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/enigmas/ActionShowImageComponent.h"

VELMOR_COMPONENT(BookParticles, "BookParticles", "Component") {
    c.field("particlesPrefab", &BookParticles::particlesPrefab);
    c.field("offset", &BookParticles::offset);
}

bool BookParticles::BookRead() const {
    const ActionShowImageComponent* viewer = asic.get();
    if (!viewer) return true;
    // A document with no page can never be recorded.
    if (viewer->imgName.empty()) return false;
    // Without game data the book counts as unread, so the glitter is made or stays rather than
    // fading.
    GameSingleton* gs = GameSingleton::Instance();
    const GameDataManager* gdm = gs ? gs->GameDataManager() : nullptr;
    if (!gdm) return false;
    const std::vector<std::string>& codex = gdm->Codex();
    return std::find(codex.begin(), codex.end(), viewer->imgName.front()) != codex.end();
}

void BookParticles::CreateParticles() {
    if (!particlesPrefab) {
        eng::logContentFault(*gameObject(), "BookParticles.particlesPrefab: none is set");
        return;
    }
    eng::GameObject* copy = eng::instantiate(*particlesPrefab, transform());
    if (!copy) return;
    copy->transform()->setLocalPosition(offset);
    particles = copy;
}

void BookParticles::onEnable() {
    // Enabling the component again must not make a second copy of the effect.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    fading = false;
    asic = gameObject()->getComponent<ActionShowImageComponent>();
    if (!asic) {
        eng::logError("No ActionShowImageComponent found on this book: ", gameObject()->name());
        eng::destroy(this);
        return;
    }
    if (!BookRead()) CreateParticles();
}

void BookParticles::update() {
    // FadeOut sets fading before its wait, which keeps later frames from starting it again in the
    // meantime.
    if (particles && !fading && BookRead()) startRoutine(FadeOut(), "FadeOut");
}

eng::Routine BookParticles::FadeOut() {
    fading = true;
    if (eng::GameObject* p = particles.get())
        if (auto* ps = p->getComponent<eng::ParticleSystem>()) {
            // No new glitter from now on, whatever is left of the cycle; what
            // is out runs its life.
            ps->loop = false;
            ps->stop();
        }
    co_await eng::wait(kFadeSeconds);
    // Looked up again because the effect may have been destroyed during the wait.
    if (eng::GameObject* p = particles.get()) eng::destroy(p);
}
