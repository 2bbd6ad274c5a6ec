#pragma once
// The stele reader: a document viewer whose pages are text keys shown two at
// a time (left and right page) over its background picture, with a title
// that only fades. indiceCour holds, while shown, the index of the right
// page's key. With monoPage every turn steps forward.
#include <string>
#include <vector>

#include "game/enigmas/ActionShowImageComponent.h"

namespace eng {
class Text;
}

class ActionSteleComponent : public ActionShowImageComponent {
public:
    eng::Ref<eng::Text> uiTextL;
    eng::Ref<eng::Text> uiTextR;
    eng::Ref<eng::Text> uiTextTitle;
    std::vector<std::string> namesToDisplay;

    void start() override;
    void update() override;
    void onDestroy() override;
    void doIt() override;
    bool IsFirstPage() const override { return indiceCour == 0 || indiceCour == 1; }
    bool IsLastPage() const override {
        const int n = static_cast<int>(namesToDisplay.size());
        return indiceCour + 1 == n || indiceCour == n;
    }
    void ChangePage(bool next) override;

    // The localized text of a key: empty for an empty key, the key itself
    // when the table has none.
    static std::string textOf(const std::string& key);

private:
    void onSteleKey(Key& key);
    void fadeTexts(float alpha);
    bool steleSubscribed_ = false;
};
