#pragma once
// The code panels: combination locks that an object's Action lays over the
// room, a panel picture with a row of wheels (CombiComponent) that a tap
// steps to their next symbol. When the wheels read the code, the object's
// enigma is solved and the panel fades away.
//
// A panel is built from the template "Assets/Prefabs/graphic/panneau/<name>
// .prefab" of the bundle "common", which holds one "Position_combi<k>" per
// wheel k, and one wheel template "Assets/Prefabs/graphic/panneau/Combi
// .prefab" per wheel. A picture N is "Assets/<filePath>N.jpg" (else ".png")
// of the bundle "panneau-code".
//
// While it is up the panel holds the player-control, object and scroll locks
// (and the portal lock once fully shown), the ghost cannot let go of what it
// carries and the HUD is off. The wheels are read on every press more than
// 0.25 s after the opening and on every release while the panel is fully
// shown: a press is reported before it reaches a wheel, so the wheel's new
// symbol is judged at its release. The back and menu keys close it, and so
// does a tap on the panel's own child "exit" (the cross that touch players
// close it by; while it shows, a double tap steps a wheel twice rather than
// being the menu key).
#include <string>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/enigmas/ActionShowImageComponent.h"

class EnigmaComponent;
class Key;

class ActionCodeComponentBase : public ActionShowImageComponent {
public:
    int nbImage = 0;
    int nbCombi = 0;
    std::string nomPrefabPanneau;
    std::string filePath = "panneau-code/";
    // The built objects: 0 the panel, then the wheels.
    std::vector<eng::Ref<eng::GameObject>> imgs;
    std::vector<eng::Ref<eng::SpriteRenderer>> imgsRend;
    eng::Ref<EnigmaComponent> enigma;
    std::vector<eng::Ref<eng::GameObject>> portalToEnable;
    std::vector<eng::Ref<eng::GameObject>> objectsToEnable;

    // The panel answers taps: it is not fading out.
    bool Active() const { return !fadeOut; }

    void start() override;
    void update() override;
    void onDestroy() override;
    void doIt() override;
    // Starts closing.
    virtual void quit();

    // The template paths and the picture lookup the panels use.
    std::string panelTemplatePath() const;
    static std::string wheelTemplatePath();
    // The picture `name` of the bundle "panneau-code": `first` extension,
    // else the other one; null when neither exists. `missing` receives the
    // paths looked for in vain.
    std::shared_ptr<eng::Sprite> picture(const std::string& name, bool jpgFirst,
                                         std::vector<std::string>* missing = nullptr) const;

protected:
    // Reads the wheels after a press or release.
    virtual void checkCode() = 0;
    // The common opening: takes the locks and builds the panel and its
    // wheels; the variants then dress them. False when nothing was built.
    bool buildPanel();
    // The name of the picture wheel k shows now ("" without a sprite).
    std::string wheelName(int k) const;
    int wheelCount() const { return static_cast<int>(imgs.size()) - 1; }

private:
    void onPointerDown();
    void onPointerUp();
    void onObjectPointerDown(eng::GameObject* go);
    // The panel answers its closing keys and cross: fully shown, no fade,
    // the object's message box closed.
    bool canClose() const;
    void onInput(Key& key);
    void fadeInStep(float dt);
    void fadeOutStep(float dt);
    void setAlpha(float a);
    // Gives back every lock the opening took.
    void release();
    bool boxOpen() const;

    // The panel's other pictures (its cross), which fade with it.
    std::vector<eng::Ref<eng::SpriteRenderer>> extraRend_;
    bool subscribedPanel_ = false;
    // From the opening until the fade-out has given the locks back.
    bool holdsPanelLocks_ = false;
};

// One code for the whole row: `code` is the wheels' picture names
// concatenated and `initCode` one digit per wheel, the symbol it shows at
// the opening (digit d is the picture imgName[d + 1]). Closing keeps the
// wheels' positions for the next opening, so the symbols should be pictures
// named by their digits.
class ActionCodeComponent : public ActionCodeComponentBase {
public:
    std::string initCode;
    std::string code;
    std::string codeActu;

    void doIt() override;
    void initImg() override;
    void quit() override;

    // The symbol wheel k starts on: its digit of initCode, or 0 (logged)
    // where initCode has no digit for it or names no picture.
    int startSymbol(int k) const;

protected:
    void checkCode() override;
};

// One expected and one starting picture name per wheel, and per-wheel
// picture lists: wheel k uses imgName[k * nbCombi ...] when imgName holds
// more than nbCombi + 1 names, else every wheel uses the first nbCombi.
// Each opening starts again at initCode.
class ActionCodeComponent2 : public ActionCodeComponentBase {
public:
    std::vector<std::string> initCode;
    std::vector<std::string> code;
    bool ok = false;

    void doIt() override;
    void initImg() override;
    // quit, bound by name in templates.
    void QuitNow();

    // Wheel k's symbol names.
    std::vector<std::string> wheelSymbols(int k) const;

protected:
    void checkCode() override;
};
