#include "game/interface/LoadingDataPopup.h"

#include "engine/anim/LegacyAnimation.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/core/Localization.h"

VELMOR_COMPONENT(LoadingDataPopup, "LoadingDataPopup", "Component") {
    c.field("processText", &LoadingDataPopup::processText);
    c.method("Hide", &LoadingDataPopup::Hide);
}

LoadingDataPopup* LoadingDataPopup::Instance() { return instance.get(); }

void LoadingDataPopup::awake() {
    if (instance && instance.get() != this) {
        eng::destroy(gameObject());
        return;
    }
    instance = this;
}

void LoadingDataPopup::start() {
    if (instance.get() == this) eng::dontDestroyOnLoad(gameObject());
}

void LoadingDataPopup::onDestroy() { eng::logInfo(gameObject()->name()); }

void LoadingDataPopup::PlayHalf(const std::string& val, const std::string& frenchVal) { show(Mode::Half, val, frenchVal); }
void LoadingDataPopup::ShowLoadingLevelText(const std::string& val, const std::string& frenchVal) {
    show(Mode::Level, val, frenchVal);
}
void LoadingDataPopup::ShowText(const std::string& val, const std::string& frenchVal) { show(Mode::Data, val, frenchVal); }

void LoadingDataPopup::show(Mode mode, const std::string& val, const std::string& frenchVal) {
    eng::Text* text = processText.get();
    const std::string& scene = eng::World::current()->activeScene().name;
    if (scene == "splash" || scene == "_bundleInitializator") {
        if (text) text->gameObject()->setActive(false);
        return;
    }
    if (text) text->gameObject()->setActive(true);
    shownIn_ = scene;
    eng::logInfo("SHOW LOADING POPUP ++++++++++++++++++");
    const std::string& shown = Localization::language() == "French" ? frenchVal : val;
    // A repeated request neither restarts the animation nor the count.
    if (mode != Mode::Data && text && text->text() == shown && canCount) return;

    if (auto* anim = gameObject()->getComponent<eng::LegacyAnimation>()) {
        anim->rewind();
        anim->play(mode == Mode::Half ? "loadingDataAnimHalf" : "loadingDataAnim");
    }
    if (text) {
        text->setFontSize(mode == Mode::Data ? 55 : 82);
        text->gameObject()->setActive(true);
        text->setText(shown);
    }
    timer = 0;
    switch (mode) {
        case Mode::Half: canCount = false; break;
        case Mode::Level:
            maxTimer = 40;
            canCount = true;
            break;
        case Mode::Data:
            maxTimer = 50;
            canCount = true;
            eng::logInfo("Showing text popup");
            break;
    }
}

void LoadingDataPopup::Hide() {
    if (auto* anim = gameObject()->getComponent<eng::LegacyAnimation>()) {
        anim->rewind();
        anim->play("loadingDataAnimOut");
    }
}

void LoadingDataPopup::hideNow() {
    canCount = false;
    if (auto* anim = gameObject()->getComponent<eng::LegacyAnimation>()) anim->stop();
    if (eng::Text* text = processText.get()) text->gameObject()->setActive(false);
}

void LoadingDataPopup::update() {
    if (eng::World::current()->activeScene().name.find("SceneLoader") != std::string::npos) {
        // The loader scene keeps the popup showing.
        eng::logInfo("ODPAL SCENE");
        if (auto* anim = gameObject()->getComponent<eng::LegacyAnimation>()) anim->play("loadingDataAnim");
        // Nobody else hides the notice once the loader hands over to a room
        // (Continue goes straight from the title's half show to the room):
        // it belongs to the loader, so the room's arrival takes it away.
        timer = 0;
        maxTimer = 40;
        canCount = true;
        shownIn_ = eng::World::current()->activeScene().name;
        return;
    }
    // The scene the notice announced has come: it fades in from its first
    // frame, so the notice goes at once instead of lying over it for the
    // rest of its count. A notice shown in this scene counts as usual.
    const std::string& scene = eng::World::current()->activeScene().name;
    eng::Text* text = processText.get();
    if (text && text->gameObject()->activeSelf() && shownIn_ != scene) {
        hideNow();
        return;
    }
    if (!canCount) return;
    timer += 1;
    if (timer > maxTimer) {
        canCount = false;
        Hide();
    }
}
