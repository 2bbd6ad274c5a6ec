#pragma once
// The attic's scene at the ouija board, part of the board's mini-game: it
// waits until the game's exit cross is fully shown and no bubble is open,
// then lays the black bands over the view while the ghost comments on the
// board and, in the board's turns, the planchette spells the row's text in
// the current language. It takes no lock. While it runs the board reads no
// letters and the exit cross cannot be pressed; at its end it is saved as
// played, the cross comes back, and the board reads letters again a second
// later.
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "game/cutscenes/CutSceneComponent.h"

class ouijaController;

namespace Velmor {

class CutSceneOuiJa : public CutSceneComponent {
public:
    static constexpr const char* kBoardRow = "OuiJa";
    static constexpr float kDetectDelay = 1;

    std::string enigmaPrereq;
    eng::Ref<eng::GameObject> animatorObject;
    eng::Ref<ouijaController> ouija;
    // The board was writing in an earlier frame of the current board row.
    bool lastOuijaWrittingValue = false;

    static std::vector<CutSceneObject> OuijaTable();

    void start() override;
    void update() override;

private:
    void setDetection(bool disabled);
    void setExitCollider(bool on);
    void boardRow(const CutSceneObject& row);
    eng::Routine DelayEnableDetect();
};

}  // namespace Velmor
