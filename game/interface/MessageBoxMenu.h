#pragma once
// The preview bubble of the options' text-size control: one bubble, shown at
// once in the size asked for, moved under the options' "PanelResolution"
// panel. It never fades, takes no lock and never closes by itself: it goes
// with its panel or its component.
#include <optional>
#include <string>

#include "game/interface/MessageBoxComponent.h"

class MessageBoxMenu : public MessageBoxComponent {
public:
    using MessageBoxComponent::Display;
    // Shows the preview, or refreshes the one already shown.
    void Display(const std::string& mess, const std::string& id, std::optional<eng::Vec3> position, int fontSize);

    void update() override {}
};
