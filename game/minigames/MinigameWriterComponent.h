#pragma once
// The writer: the player stamps a row of symbols on the paper
// (SymbolController) with the symbol buttons, each turned or mirrored as the
// board's rotation button says. The game checks every frame whether each
// expected symbol is on the paper, stamped, with its expected angle, and the
// zodiac sign (the last entry) with its expected scale; extra symbols do not
// matter, nor do the slots or the order.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "game/minigames/MiniGameComponent.h"

class SymbolController;

class MinigameWriterComponent : public MiniGameComponent {
public:
    // Sprite names to write; the last is the zodiac sign.
    std::vector<std::string> goodSymbols;
    // For each entry but the last, its angle in degrees, 0 to 359.
    std::vector<int> goodRotation;
    // The local scale the zodiac sign must have.
    eng::Vec3 goodScaleZodiac;
    std::vector<std::string> enigmasPrerec;
    eng::Ref<SymbolController> sc;

    void start() override;
    void update() override;
    void checkCode();

    // A slot's turn about the depth axis, as whole degrees from 0 to 359.
    static int wholeDegrees(float degrees);
};
