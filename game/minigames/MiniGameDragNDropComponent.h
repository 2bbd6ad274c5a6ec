#pragma once
// A drag-and-drop game: its elements (all but the last, which is never a
// piece) are the pieces; the game is won once every piece lies on its spot
// (the sacristy's books: on a spot of their name), and in the cabinet game
// once the first three pieces are placed and none of the others is. Won, it
// tells its launcher, which solves its enigma at once; it stays won if a
// piece is moved again. Opened again once its enigma is solved, it shows
// every piece on its spot. The back key quits it as soon as it is pressed.
#include "game/minigames/MiniGameComponent.h"

class MiniGameDragNDropComponent : public MiniGameComponent {
public:
    // Leave as soon as the game is won.
    bool quitWhenOk = false;
    // The pieces are the sacristy's books.
    bool isSacristie = false;
    bool isCabinet = false;

    // Places every piece not yet placed and marks the game won.
    void SetToCorrectPosition();
    // The winning test: sets isOk, cleared at the first piece that fails.
    void SetOk();

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void onBackKey(Key& key);
    bool reported_ = false;
};
