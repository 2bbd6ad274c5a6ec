#include "game/core/ProgressIndicator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/MilestoneEnigmas.h"
#include "game/core/PublishWrapperFactory.h"

VELMOR_COMPONENT(ProgressIndicator, "ProgressIndicator", "Component") {
    c.method("UpdateProgress", static_cast<void (ProgressIndicator::*)(const std::string&)>(&ProgressIndicator::UpdateProgress));
}

VELMOR_COMPONENT(RedSigil, "RedSigil", "Component") {}

int32_t ProgressIndicator::Progress(const GameDataManager& gdm) {
    const float r = std::min(float(gdm.rooms.size()) / float(totalRooms), 1.0f);
    const float m = std::min(Velmor::MilestoneEnigmas::RatioDone(gdm), 1.0f);
    // nearbyint rounds halves to the even neighbour.
    return int32_t(std::nearbyint((r + m) * 0.5f * 100.0f));
}

const GameDataManager* ProgressIndicator::liveData() const {
    // A new game replaces the saved game the indicator started with.
    const GameSingleton* gs = GameSingleton::Instance();
    return gs && gameDataManager && gs->GameDataManager() == gameDataManager ? gameDataManager : nullptr;
}

int32_t ProgressIndicator::Progress() const {
    const GameDataManager* gdm = liveData();
    return gdm ? Progress(*gdm) : 0;
}

void ProgressIndicator::UpdateProgress(const std::string&) {
    eng::Text* t = text.get();
    if (!t) return;
    // Outside a running game there is nothing to count: the text stays as it is.
    if (!liveData()) return;
    t->setText(std::to_string(Progress()) + "%");
}

void ProgressIndicator::start() {
    text = gameObject()->getComponent<eng::Text>();
    if (eng::GameObject* helper = eng::find("LevelHelper"))
        if (auto* gs = helper->getComponent<GameSingleton>(); gs && gs->GameDataManager()) {
            gameDataManager = gs->GameDataManager();
            gameDataManager->OnEnigmaUpdated.add([this](const std::string& id) { UpdateProgress(id); }, this);
        }
    UpdateProgress({});
}

void ProgressIndicator::onDestroy() {
    // The saved game may have been replaced since start (a new game): only
    // the live one is asked, and removing by owner touches only our handler.
    GameSingleton* gs = GameSingleton::Instance();
    if (::GameDataManager* live = gs ? gs->GameDataManager() : nullptr) {
        live->OnEnigmaUpdated.removeOwner(this);
    } else {
        eng::logInfo("/////NullReferenceException found, seems harmless");
    }
    gameDataManager = nullptr;
}

void RedSigil::start() { box = gameObject()->getComponent<eng::BoxCollider2D>(); }

void RedSigil::update() {
    eng::BoxCollider2D* b = box.get();
    if (!b) {
        // A sigil without its collider is a scene fault, not a way in.
        eng::logWarning("RedSigil: \"", gameObject()->path(), "\" has no box collider");
        setEnabled(false);
        return;
    }
    if (!b->isActiveAndEnabled()) PublishWrapperFactory::Instance().UnlockAchievement(Achievement::Catacombs);
}
