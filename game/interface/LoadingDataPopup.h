#pragma once
// The one persistent notice of the game: a short animated text telling the
// player that a scene is loading or data is read or written. Callers give a
// fixed English and French pair and test Instance() first. A notice shown
// before a scene change (other than to the loader scene, which holds it)
// goes as soon as the next scene arrives.
#include <string>

#include "engine/scene/Component.h"

namespace eng {
class Text;
class LegacyAnimation;
}  // namespace eng

class LoadingDataPopup : public eng::Component {
public:
    // The live popup, or null until its object exists.
    static LoadingDataPopup* Instance();

    eng::Ref<eng::Text> processText;
    float timer = 0;
    float maxTimer = 40;
    bool canCount = false;

    // Stays until Hide().
    void PlayHalf(const std::string& val, const std::string& frenchVal);
    // Hides itself 40 frames later.
    void ShowLoadingLevelText(const std::string& val, const std::string& frenchVal);
    // Hides itself 50 frames later.
    void ShowText(const std::string& val, const std::string& frenchVal);
    void Hide();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    enum class Mode { Half, Level, Data };
    void show(Mode mode, const std::string& val, const std::string& frenchVal);
    // Takes the text away now, with no hiding animation.
    void hideNow();

    // The scene the shown notice belongs to.
    std::string shownIn_;

    static inline eng::Ref<LoadingDataPopup> instance;
};
