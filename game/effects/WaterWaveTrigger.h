#pragma once
// A water line that throws a short wave where a collider enters or leaves
// its box, at most one wave every `wavesInterval` seconds.
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneLoader.h"

class WaterWaveTrigger : public eng::Component {
public:
    // A wave: a skeleton with its RigManager, which plays "wave_2" once.
    std::shared_ptr<eng::PrefabAsset> wavePrefab;
    float wavesInterval = 1;
    // Game time of the last wave; far in the past before the first.
    float lastWave = -1e9f;
    eng::Ref<eng::BoxCollider2D> box;

    // Spawns one wave on the top edge of the box at `position`'s x.
    void StartWave(eng::Vec3 position);

    void onEnable() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;
    void onTriggerExit2D(eng::Collider2D* other) override;
};
