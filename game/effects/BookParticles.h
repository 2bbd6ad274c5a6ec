#pragma once
// Glitter over a readable book until its document is in the codex: made when
// the room starts for a book not read yet, and faded out (no new particles,
// the effect gone 5 s later) once the book's first page enters the codex.
#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneLoader.h"

class ActionShowImageComponent;

class BookParticles : public eng::Component {
public:
    static constexpr float kFadeSeconds = 5;

    std::shared_ptr<eng::PrefabAsset> particlesPrefab;
    eng::Vec3 offset{0, 0.095f, 0};
    eng::Ref<ActionShowImageComponent> asic;
    eng::Ref<eng::GameObject> particles;
    bool fading = false;

    // True without a viewer; otherwise whether the codex lists the first page
    // of its document.
    bool BookRead() const;
    void CreateParticles();

    void onEnable() override;
    void update() override;

private:
    eng::Routine FadeOut();
    bool enabledOnce_ = false;
};
