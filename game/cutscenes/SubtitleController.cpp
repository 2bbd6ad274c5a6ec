/*
 * Builds a text box for a picture once it is fully opaque and fills it with the localized text
 * found under the picture's name. start() launches a routine that waits for the fade, creates the
 * box on the canvas and hands over to InitSubtitles(), which fills and sizes it or removes it. The
 * stored reference to the box is what the later steps go by: until it is set, and after it is
 * cleared, filling does nothing.
 */
#include "game/cutscenes/SubtitleController.h"

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/core/Localization.h"

namespace Velmor {

VELMOR_COMPONENT(SubtitleController, "SubtitleController", "Component") {
    c.field("displaySubtitles", &SubtitleController::displaySubtitles);
    c.method("InitSubtitles", &SubtitleController::InitSubtitles);
    c.method("DestroySubtitles", &SubtitleController::DestroySubtitles);
}

namespace {
constexpr const char* kTemplateBundle = "common";
constexpr const char* kTemplatePath = "Assets/Prefabs/subtitles.prefab";
constexpr float kTextMargin = 26;
}  // namespace

std::string SubtitleController::subtitleKey(const std::string& spriteName, const std::string& language) {
    // Without a language there is no suffix: "_" alone must not be stripped.
    if (language.empty()) return spriteName;
    const std::string suffix = "_" + language;
    std::string key = spriteName;
    // The search resumes at the erased position because the rest has moved down into it: for
    // "a_English_English" both cuts happen at index 1 and leave "a".
    for (size_t at = key.find(suffix); at != std::string::npos; at = key.find(suffix, at)) key.erase(at, suffix.size());
    return key;
}

void SubtitleController::start() {
    spriteRenderer = gameObject()->getComponent<eng::SpriteRenderer>();
    if (displaySubtitles) startRoutine(displaySubtitle(), "displaySubtitle");
}

eng::Routine SubtitleController::displaySubtitle() {
    while (true) {
        // Fetched again on each pass, since the renderer can go away while the routine is
        // suspended between frames.
        eng::SpriteRenderer* r = spriteRenderer.get();
        if (!r) co_return;
        if (r->color.a >= 1.f) break;
        co_await eng::nextFrame();
    }
    auto prefab = GameManager::LoadCustomFile<eng::PrefabAsset>(kTemplateBundle, kTemplatePath);
    eng::GameObject* canvas = eng::find("Canvas_UI");
    if (!prefab || !canvas) {
        eng::logWarning("SubtitleController on \"", gameObject()->path(), "\": ",
                        prefab ? "no \"Canvas_UI\"" : "the subtitle template is missing");
        co_return;
    }
    eng::GameObject* box = eng::instantiate(*prefab, canvas->transform());
    subtitles = box;
    box->transform()->setLocalScale({1, 1, 1});
    box->transform()->setLocalPosition({0, 0, 0});
    // Zero size and offsets remove what the template carried, leaving the anchors alone to decide
    // the box's extent on this canvas.
    if (auto* rt = box->getComponent<eng::RectTransform>()) {
        rt->setSizeDelta({0, 0});
        rt->setOffsetMax({0, 0});
        rt->setOffsetMin({0, 0});
    }
    subtitleText = box->getComponentInChildren<eng::Text>(true);
    InitSubtitles();
}

// Can be called again to refill an existing box, for instance with another language. Before the
// box exists it returns at once.
void SubtitleController::InitSubtitles() {
    if (!displaySubtitles || !subtitles) return;
    eng::SpriteRenderer* r = spriteRenderer.get();
    const std::string name = r && r->sprite ? r->sprite->name : std::string();
    // Before a language is chosen the English table and pictures are shown,
    // so the pictures carry "_English".
    const std::string& language = Localization::language();
    const std::string key = subtitleKey(name, language.empty() ? std::string("English") : language);
    std::string text;
    char speaker = 'A';
    TextUtils::GetLocalizationData(key, text, speaker);
    eng::Text* label = subtitleText.get();
    // A text equal to its key is taken as having no entry in the table, so the box is removed
    // rather than showing the raw key.
    if (key.empty() || text == key || !label) {
        DestroySubtitles();
        return;
    }
    // The text must be set before the height is read below, because the parent is sized from it: a
    // preferred height of 74 gives 74 + 26 = 100.
    label->setText(text);
    if (eng::Transform* parent = label->gameObject()->transform()->parent())
        if (auto* rt = parent->gameObject()->getComponent<eng::RectTransform>())
            rt->setSizeDelta({0, label->preferredHeight() + kTextMargin});
}

// Clearing both references makes a second call harmless, so closing the viewer and then destroying
// the page is fine.
void SubtitleController::DestroySubtitles() {
    if (!displaySubtitles) return;
    if (eng::GameObject* box = subtitles.get()) eng::destroy(box);
    subtitles = nullptr;
    subtitleText = nullptr;
}

}  // namespace Velmor
