#pragma once
// The tutorial box of a level, on its UI canvas "Canvas_UI": it explains a
// feature the first time the player meets it, one tutorial at a time, named
// by the tutorial it explains. A box fades in, stays 20 s and fades out in
// half a second; a tap closes it after its first second when the caller
// allows it, CloseTuto closes it when the feature it explains opens, and a
// new tutorial replaces it. It plays no voice and takes no lock: a tutorial
// never stops the player.
//
// Positions are canvas coordinates; a box is kept inside the canvas, so a far
// position such as (-3000, 3000) puts it in a corner, and out from under
// the HUD's buttons.
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Routine.h"
#include "engine/scene/SceneLoader.h"
#include "game/interface/MessageBoxComponent.h"

class DisplayTutoBox : public MessageBoxComponent {
public:
    // Seconds a box stays before it fades out.
    static constexpr float kLifetime = 20;
    // A box grows with its text up to this width.
    static constexpr float kMaxTutoWidth = 400;
    // The space kept between a box and the HUD's buttons above it.
    static constexpr float kHudGap = 8;

    // The tutorial bubble: a UI image with a child "Label" text, itself with
    // a child "picto" (a glyph, hidden).
    std::shared_ptr<eng::PrefabAsset> tutoBox;
    // The tutorial now or last shown.
    std::string currentTutoBox;
    // The shown box closes on a tap.
    bool clickToClose = false;

    using MessageBoxComponent::Display;
    // Not centred, not closed by a tap. The base's shorter forms arrive here
    // with the tutorial name "Player".
    void Display(const std::string& mess, const std::string& id, std::optional<eng::Vec3> position,
                 const std::string& tutoName) override;
    virtual void Display(const std::string& mess, const std::string& id, std::optional<eng::Vec3> position,
                         const std::string& tutoName, bool center);
    // Shows the box; `mess` is not used.
    virtual void Display(const std::string& mess, const std::string& id, std::optional<eng::Vec3> position,
                         const std::string& tutoName, bool center, bool clickClose);

    // Closes the shown box when it is the tutorial `tutoName`.
    virtual void CloseTuto(const std::string& tutoName);
    // Waits 0.01 s, then gives the glyph its full scale.
    eng::Routine displayGlyph(eng::Ref<eng::Image> picto);

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    // The HUD's buttons (the children of the canvas's "HUD") lie over the
    // rooms' upper edge and are drawn over the box: a box that would lie
    // under one goes down, just below the buttons, where it can be read.
    static void keepClearOfHud(eng::GameObject* box);
    void onPress();
    void closeBox();
};
