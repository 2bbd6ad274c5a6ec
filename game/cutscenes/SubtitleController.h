#pragma once
// The subtitle under a page of the document viewer. A page picture carries
// its language in its name ("05_lettre_01_English"); the subtitle is the text
// of that name without "_<language>". The box, made from the template
// "Assets/Prefabs/subtitles.prefab" of the bundle "common" under "Canvas_UI",
// is built once the page is fully shown and destroyed by a page without
// subtitle, by the viewer's close or with the page (however the viewer
// closed); it is not rebuilt afterwards.
#include <string>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class Text;
}

namespace Velmor {

class SubtitleController : public eng::Component {
public:
    eng::Ref<eng::GameObject> subtitles;
    eng::Ref<eng::SpriteRenderer> spriteRenderer;
    eng::Ref<eng::Text> subtitleText;
    bool displaySubtitles = false;

    void start() override;
    // The subtitles live on the canvas: they go with their page, however it closed.
    void onDestroy() override { DestroySubtitles(); }
    void InitSubtitles();
    void DestroySubtitles();
    eng::Routine displaySubtitle();

    // The text key of a page picture's name for `language`: every
    // "_<language>" removed; an empty language removes nothing.
    static std::string subtitleKey(const std::string& spriteName, const std::string& language);
};

}  // namespace Velmor
