/*
 * Runs combination-lock panels: it builds a panel with its wheels, fades it in, compares the
 * wheels with a code and fades it out. doIt() decides whether the panel may open and calls the
 * variant's initImg(), which has buildPanel() take the locks and create the objects before it sets
 * the pictures. From then on update() drives the fades, while input events lead to checkCode() or
 * quit(). quit() only starts the closing; the locks are held until fadeOutStep() calls release().
 * The two variants differ in how they store the code and give pictures to the wheels.
 */
#include "game/minigames/ActionCodeComponent.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Utils.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/minigames/CombiComponent.h"
#include "game/player/CursorScript.h"
#include "game/player/InputManager.h"
#include "game/player/PossessorComponent.h"

namespace {
constexpr const char* kTemplateBundle = "common";
constexpr const char* kPictureBundle = "panneau-code";
constexpr const char* kTemplateFolder = "Assets/Prefabs/graphic/panneau/";
// A press this soon after the opening is the tap that opened the panel.
constexpr float kPressDelay = 0.25f;

std::shared_ptr<eng::PrefabAsset> loadTemplate(const std::string& path) {
    // Template names come from the scene: only what the bundle lists is made.
    if (!eng::Assets::instance().hasAsset(kTemplateBundle, path)) return nullptr;
    return GameManager::LoadCustomFile<eng::PrefabAsset>(kTemplateBundle, path);
}

// The argument is the disabled state: true turns the HUD off. Nothing happens without a
// GameSingleton.
void setHud(bool disabled) {
    if (GameSingleton* gs = GameSingleton::Instance()) gs->disableHUD = disabled;
}
}  // namespace

VELMOR_COMPONENT(ActionCodeComponentBase, "ActionCodeComponentBase", "ActionShowImageComponent") {
    c.field("nbImage", &ActionCodeComponentBase::nbImage);
    c.field("nbCombi", &ActionCodeComponentBase::nbCombi);
    c.field("nomPrefabPanneau", &ActionCodeComponentBase::nomPrefabPanneau);
    c.field("filePath", &ActionCodeComponentBase::filePath);
    c.method("quit", &ActionCodeComponentBase::quit);
}

VELMOR_COMPONENT(ActionCodeComponent, "ActionCodeComponent", "ActionCodeComponentBase") {
    c.field("initCode", &ActionCodeComponent::initCode);
    c.field("code", &ActionCodeComponent::code);
    c.method("doIt", &ActionCodeComponent::doIt);
    c.method("quit", &ActionCodeComponent::quit);
}

VELMOR_COMPONENT(ActionCodeComponent2, "ActionCodeComponent2", "ActionCodeComponentBase") {
    c.field("initCode", &ActionCodeComponent2::initCode);
    c.field("code", &ActionCodeComponent2::code);
    c.method("doIt", &ActionCodeComponent2::doIt);
    c.method("QuitNow", &ActionCodeComponent2::QuitNow);
}

// --- the shared panel

std::string ActionCodeComponentBase::panelTemplatePath() const {
    return kTemplateFolder + nomPrefabPanneau + ".prefab";
}

std::string ActionCodeComponentBase::wheelTemplatePath() { return std::string(kTemplateFolder) + "Combi.prefab"; }

// With jpgFirst, the default filePath and the name "3", this tries "Assets/panneau-code/3.jpg" and
// then "Assets/panneau-code/3.png". A listed picture that fails to load also falls through to the
// other extension. An empty name is never looked up, yet both of its paths are still added to
// missing.
std::shared_ptr<eng::Sprite> ActionCodeComponentBase::picture(const std::string& name, bool jpgFirst,
                                                              std::vector<std::string>* missing) const {
    const std::string base = "Assets/" + filePath + name;
    const char* exts[2] = {jpgFirst ? ".jpg" : ".png", jpgFirst ? ".png" : ".jpg"};
    for (const char* ext : exts) {
        const std::string path = base + ext;
        if (!name.empty() && eng::Assets::instance().hasAsset(kPictureBundle, path))
            if (auto s = GameManager::LoadCustomFile<eng::Sprite>(kPictureBundle, path)) return s;
        if (missing) missing->push_back(path);
    }
    return nullptr;
}

void ActionCodeComponentBase::start() {
    // This calls ActionComponent directly, so a start() in the immediate base
    // ActionShowImageComponent would not run from here.
    ActionComponent::start();
    if (eng::GameObject* p = eng::findWithTag("Player")) {
        player = p;
        // A possessor that is already set is kept; the player's own is only the default.
        if (!possessor) possessor = p->getComponent<PossessorComponent>();
    }
    if (eng::GameObject* helper = eng::find("LevelHelper")) gameSingleton = helper->getComponent<GameSingleton>();
    messageComponent = gameObject()->getComponent<MessageBoxComponent>();
    portalToEnable.clear();
    objectsToEnable.clear();
    enigma = gameObject()->getComponent<EnigmaComponent>();
    // A second start() must not subscribe again, or each press would be handled twice.
    if (subscribedPanel_) return;
    subscribedPanel_ = true;
    InputManager::OnInputEvent.add([this](Key& k) { onInput(k); }, this);
    CursorScript::OnPointerDownEvent.add([this] { onPointerDown(); }, this);
    CursorScript::OnPointerUpEvent.add([this] { onPointerUp(); }, this);
    CursorScript::OnObjectPointerDownEvent.add([this](eng::GameObject* go) { onObjectPointerDown(go); }, this);
}

void ActionCodeComponentBase::onDestroy() {
    // The handlers capture this, so all four have to go before the object does.
    InputManager::OnInputEvent.removeOwner(this);
    CursorScript::OnPointerDownEvent.removeOwner(this);
    CursorScript::OnPointerUpEvent.removeOwner(this);
    CursorScript::OnObjectPointerDownEvent.removeOwner(this);
    // A panel whose object goes while it is up (a level change) takes its
    // pictures and its locks with it.
    for (auto& ref : imgs)
        if (eng::GameObject* go = ref.get()) eng::destroy(go);
    // True only between buildPanel() and release(), so a component whose panel is closed does not
    // touch locks or the HUD here.
    if (holdsPanelLocks_) {
        release();
        setHud(false);
    }
}

bool ActionCodeComponentBase::boxOpen() const {
    const MessageBoxComponent* box = messageComponent.get();
    return box && box->BoxOn();
}

// There are three ways through. A blocked action shows at most its message. With noEnigma the
// message, if there is one, and the panel both come up. Otherwise the enigma's verifTrigg()
// decides between opening the panel and showing idMessage alone. initImg() is the variant's own,
// so the same choice serves both kinds of panel.
void ActionCodeComponentBase::doIt() {
    eng::logInfo("DO IT");
    MessageBoxComponent* box = messageComponent.get();
    if (actionBlocked) {
        if (box && !idMessage.empty()) box->Display(message, idMessage);
        return;
    }
    if (noEnigma) {
        if (box && !idMessage.empty()) box->Display(message, idMessage);
        initImg();
        return;
    }
    EnigmaComponent* e = enigma.get();
    if (!e || !box) {
        warnOnce("the code panel needs an EnigmaComponent and a message box (or noEnigma)");
        return;
    }
    if (e->verifTrigg()) {
        if (!e->trigger && !idMessagePrecTriggOk.empty()) box->Display(message, idMessagePrecTriggOk);
        initImg();
        return;
    }
    box->Display(message, idMessage);
}

bool ActionCodeComponentBase::buildPanel() {
    // A panel already up is not built a second time over itself.
    if (holdsPanelLocks_) return false;
    if (nbImage < 1) {
        warnOnce("nbImage is " + std::to_string(nbImage) + ": the panel has nothing to show");
        return false;
    }
    // release() gives the locks back under this same key, so lockKey() must return the same value
    // at opening and at closing.
    const std::string key = lockKey();
    Utils::enableDisablePlayerControl(true, key);
    if (PossessorComponent* p = possessor.get()) p->unpossessDisabled = true;
    Utils::enableDisableObject(0, key);
    Utils::enableDisableScrolling(true, key);
    holdsPanelLocks_ = true;

    // Both lists get their full size now, filled with null references. A wheel that cannot be made
    // leaves a gap, and the later ones keep their index. Every reader therefore has to test an
    // entry before using it.
    imgs.assign(static_cast<size_t>(nbImage), {});
    imgsRend.assign(static_cast<size_t>(nbImage), {});
    auto panelTemplate = loadTemplate(panelTemplatePath());
    eng::GameObject* panel = panelTemplate ? eng::instantiate(*panelTemplate) : nullptr;
    if (!panel) {
        // The fade-in finds no panel and closes at once, giving the room back.
        eng::logError("ActionCodeComponent on \"", gameObject()->path(), "\": the panel template ",
                      panelTemplatePath(), " cannot be made from \"", kTemplateBundle, "\"");
    } else {
        imgs[0] = panel;
        if (eng::GameObject* cam = eng::find("Main Camera")) {
            const eng::Vec3 c = cam->transform()->position();
            // The panel is centred on the camera but keeps the depth its template gave it.
            panel->transform()->setPosition({c.x, c.y, panel->transform()->position().z});
        }
        imgsRend[0] = panel->getComponent<eng::SpriteRenderer>();
        auto wheelTemplate = loadTemplate(wheelTemplatePath());
        // Slot 0 is the panel, so wheel k lives in slot k + 1. With nbImage 4 the loop makes
        // wheels 0 to 2, placed at "Position_combi0" to "Position_combi2".
        for (int i = 1; i < nbImage; ++i) {
            eng::GameObject* wheel = wheelTemplate ? eng::instantiate(*wheelTemplate) : nullptr;
            if (!wheel) {
                eng::logError(className(), ":imgs[", i, "]: is NULL!");
                continue;
            }
            const int k = i - 1;
            const std::string place = "Position_combi" + std::to_string(k);
            // Parenting comes first because the place's local position is relative to the panel,
            // and the wheel must share that frame to land on it.
            wheel->transform()->setParent(panel->transform(), false);
            if (eng::Transform* p = panel->transform()->find(place)) {
                wheel->transform()->setLocalPosition(p->localPosition());
            } else {
                eng::logWarning(className(), " on \"", gameObject()->path(), "\": the panel has no ", place,
                                "; wheel ", k, " sits at its centre");
                wheel->transform()->setLocalPosition({});
            }
            wheel->setName("combi_" + std::to_string(k));
            imgs[i] = wheel;
            imgsRend[i] = wheel->getComponent<eng::SpriteRenderer>();
            if (auto* combi = wheel->getComponent<CombiComponent>()) {
                // Each wheel gets its symbol count, its picture folder and a pointer back to this
                // component; the variant adds the symbol list afterwards in initImg().
                combi->nbMaxCombi = nbCombi;
                combi->path = filePath;
                combi->actionCodeComponent = this;
            }
        }
    }
    // Gathers the renderers under the panel that imgsRend does not hold. The wheels are already
    // children by now, so they have to be filtered out, or they would be listed twice.
    extraRend_.clear();
    if (panel)
        for (eng::SpriteRenderer* r : panel->getComponentsInChildren<eng::SpriteRenderer>(true))
            if (std::none_of(imgsRend.begin(), imgsRend.end(), [r](const auto& ref) { return ref.get() == r; }))
                extraRend_.emplace_back(r);
    // textOn stays false until the fade-in ends, which keeps presses from reading the wheels
    // before that. timer restarts here because onPointerDown() measures kPressDelay from the
    // opening.
    fadeIn = true;
    fadeOut = false;
    textOn = false;
    timer = 0;
    setHud(true);
    return true;
}

// The name comes from the sprite on show, not from a stored index, so the code is compared with
// what the player sees. A wheel that was not made, or has no sprite, gives an empty string.
std::string ActionCodeComponentBase::wheelName(int k) const {
    const size_t i = static_cast<size_t>(k) + 1;
    const eng::SpriteRenderer* r = i < imgsRend.size() ? imgsRend[i].get() : nullptr;
    return r && r->sprite ? r->sprite->name : std::string();
}

// The panel and wheels all take the panel's full colour with the new alpha, while the extra
// pictures keep their own tint and change only in alpha. imgsRend[0] must exist; both fade steps
// check it before calling.
void ActionCodeComponentBase::setAlpha(float a) {
    eng::Color c = imgsRend[0]->color;
    c.a = a;
    for (auto& ref : imgsRend)
        if (eng::SpriteRenderer* r = ref.get()) r->color = c;
    for (auto& ref : extraRend_)
        if (eng::SpriteRenderer* r = ref.get()) r->color.a = a;
}

void ActionCodeComponentBase::fadeInStep(float dt) {
    eng::SpriteRenderer* panel = imgsRend.empty() ? nullptr : imgsRend[0].get();
    if (!panel) {
        quit();
        return;
    }
    // Alpha rises by 1 per second from whatever the template starts with: a panel starting at 0.5
    // is fully shown after half a second.
    const float a = panel->color.a + dt;
    setAlpha(a);
    if (a >= 1.f) {
        // The portal lock is taken only now, at full view, unlike the other locks, which
        // buildPanel() takes at once.
        Utils::enableDisablePortal(0, lockKey());
        textOn = true;
        fadeIn = false;
    }
}

// Lowers alpha by 1 per second and returns until it reaches zero. The rest then runs once: the
// objects are destroyed, the closing message is shown if the enigma is solved, and the locks are
// given back. If the panel's renderer is gone, the cleanup follows immediately.
void ActionCodeComponentBase::fadeOutStep(float dt) {
    if (eng::SpriteRenderer* panel = imgsRend.empty() ? nullptr : imgsRend[0].get()) {
        const float a = panel->color.a - dt;
        setAlpha(a);
        if (a > 0.f) return;
    }
    for (auto& ref : imgs)
        if (eng::GameObject* go = ref.get()) eng::destroy(go);
    fadeOut = false;
    if (EnigmaComponent* e = enigma.get(); e && e->trigger && !idMessageAfterAction.empty())
        if (MessageBoxComponent* box = messageComponent.get()) box->Display(message, idMessageAfterAction);
    release();
}

void ActionCodeComponentBase::release() {
    const std::string key = lockKey();
    enableDisable(1);
    Utils::enableDisableScrolling(false, key);
    Utils::enableDisablePlayerControl(false, key);
    if (PossessorComponent* p = possessor.get()) p->unpossessDisabled = false;
    // Cleared last; from here on buildPanel() accepts a new opening.
    holdsPanelLocks_ = false;
}

void ActionCodeComponentBase::update() {
    // Placed before the early return so that a solved enigma switches the collider off even when
    // no panel was ever built.
    if (EnigmaComponent* e = enigma.get(); e && e->trigger)
        if (auto* coll = gameObject()->getComponent<eng::Collider2D>()) coll->setEnabled(false);
    // An open message box holds everything still, both the fades and timer. When doIt() shows a
    // message and opens the panel together, the panel starts to appear only after the box has
    // closed.
    if (imgs.empty() || boxOpen()) return;
    const float dt = eng::Time::deltaTime();
    if (fadeIn) fadeInStep(dt);
    if (fadeOut) fadeOutStep(dt);
    timer += dt;
}

// Clearing textOn stops further readings at once, and the HUD returns now. The panel itself stays
// until update() has finished the fade, and player control and scrolling stay locked as long.
void ActionCodeComponentBase::quit() {
    textOn = false;
    fadeOut = true;
    setHud(false);
}

void ActionCodeComponentBase::onPointerDown() {
    if (timer > kPressDelay && textOn) checkCode();
}

void ActionCodeComponentBase::onPointerUp() {
    // No delay is needed here: textOn is false until the fade-in has ended.
    if (textOn) checkCode();
}

bool ActionCodeComponentBase::canClose() const { return textOn && !boxOpen() && !fadeIn && !fadeOut; }

void ActionCodeComponentBase::onInput(Key& key) {
    if (key.curState != Key::KeyState::Pressed) return;
    if (key.keyName != InputManager::KeyName::ActionBottom && key.keyName != InputManager::KeyName::Menu) return;
    if (canClose()) quit();
}

void ActionCodeComponentBase::onObjectPointerDown(eng::GameObject* go) {
    eng::GameObject* panel = imgs.empty() ? nullptr : imgs[0].get();
    // The name alone is not enough: the object must also be a direct child of this panel, so an
    // "exit" elsewhere in the scene does not close it.
    if (!go || !panel || go->name() != "exit" || go->transform()->parent() != panel->transform()) return;
    if (canClose()) quit();
}

// --- one code for the row

void ActionCodeComponent::doIt() { ActionCodeComponentBase::doIt(); }

// Turns one character of initCode into an index among the symbols. With initCode "205", nbCombi 10
// and 11 names in imgName, wheel 0 gives 2 and shows imgName[3]. With nbCombi 5 the digit 7 is out
// of range and gives 0.
int ActionCodeComponent::startSymbol(int k) const {
    // initCode is written back from the wheels' picture names at each
    // closing: where those are not the digits of their symbols, the wheel
    // starts on its first symbol rather than on a picture that is not there.
    const char ch = k < static_cast<int>(initCode.size()) ? initCode[static_cast<size_t>(k)] : '\0';
    if (ch < '0' || ch > '9') {
        eng::logWarning("ActionCodeComponent on \"", gameObject()->path(), "\": wheel ", k, " position \"",
                        std::string(ch ? 1 : 0, ch), "\" in initCode \"", initCode, "\" is not a digit; it reads as 0");
        return 0;
    }
    const int d = ch - '0';
    if (d >= nbCombi || d + 1 >= static_cast<int>(imgName.size())) {
        eng::logWarning("ActionCodeComponent on \"", gameObject()->path(), "\": wheel ", k, " position ", d,
                        " names no symbol of the ", nbCombi, "; it reads as 0");
        return 0;
    }
    return d;
}

void ActionCodeComponent::initImg() {
    eng::logInfo("INIT IMG");
    // Set before the build so that closing without any reading of the wheels writes the same
    // initCode back.
    codeActu = initCode;
    if (!buildPanel()) return;
    if (eng::GameObject* panel = imgs[0].get()) {
        if (eng::SpriteRenderer* r = imgsRend[0].get())
            r->sprite = imgName.empty() ? nullptr : picture(imgName[0], true);
        if (!imgName.empty()) panel->setName(imgName[0]);
    }
    std::vector<std::string> symbols;
    // imgName[0] is the panel's own picture, so the symbols start at 1: nbCombi 10 takes
    // imgName[1] to imgName[10], or fewer if the list is shorter.
    for (int s = 1; s <= nbCombi && s < static_cast<int>(imgName.size()); ++s) symbols.push_back(imgName[s]);
    for (int i = 1; i < static_cast<int>(imgs.size()); ++i) {
        eng::GameObject* wheel = imgs[i].get();
        if (!wheel) continue;
        const int d = startSymbol(i - 1);
        if (eng::SpriteRenderer* r = imgsRend[i].get())
            r->sprite = d + 1 < static_cast<int>(imgName.size()) ? picture(imgName[d + 1], true) : nullptr;
        if (auto* combi = wheel->getComponent<CombiComponent>()) {
            // The index counts within symbols, where entry d is imgName[d + 1], the picture just
            // put on the wheel.
            combi->index = d;
            combi->imgs = symbols;
        }
    }
}

void ActionCodeComponent::quit() {
    eng::logInfo("ActionCodeComponent::Quit()");
    ActionCodeComponentBase::quit();
    // codeActu holds the last reading made by checkCode(), so the next opening starts from those
    // positions.
    initCode = codeActu;
}

// Joins the picture names from left to right: wheels showing "3", "1" and "4" read "314". The
// reading stays in codeActu even when it is wrong, because quit() saves it. On a match quit()
// clears textOn, so the release that follows a press does not trigger the enigma again.
void ActionCodeComponent::checkCode() {
    codeActu.clear();
    for (int k = 0; k < wheelCount(); ++k) codeActu += wheelName(k);
    if (codeActu != code) return;
    if (EnigmaComponent* e = enigma.get()) e->activTrigg();
    quit();
}

// --- a code per wheel

void ActionCodeComponent2::doIt() { ActionCodeComponentBase::doIt(); }

// With nbCombi 4 and 12 names, wheel 2 takes entries 8 to 11. With 5 names or fewer every wheel
// takes the first 4. A list that ends early gives a shorter result, and a negative nbCombi counts
// as 0.
std::vector<std::string> ActionCodeComponent2::wheelSymbols(int k) const {
    const size_t n = static_cast<size_t>(std::max(nbCombi, 0));
    const size_t from = imgName.size() > n + 1 ? static_cast<size_t>(k) * n : 0;
    std::vector<std::string> out;
    for (size_t i = from; i < from + n && i < imgName.size(); ++i) out.push_back(imgName[i]);
    return out;
}

void ActionCodeComponent2::initImg() {
    eng::logInfo("INIT IMG");
    if (!buildPanel()) return;
    // imgs also counts the panel, hence the one added to the number of names.
    if (code.size() + 1 != imgs.size())
        warnOnce("code has " + std::to_string(code.size()) + " names for " + std::to_string(imgs.size() - 1) +
                 " wheels: a wheel without a name never reads right");
    for (int i = 1; i < static_cast<int>(imgs.size()); ++i) {
        eng::GameObject* wheel = imgs[i].get();
        if (!wheel) continue;
        const size_t k = static_cast<size_t>(i - 1);
        const std::string name = k < initCode.size() ? initCode[k] : std::string();
        std::vector<std::string> missing;
        auto sprite = picture(name, true, &missing);
        // One missing path means the .jpg was absent and the .png was used. Two mean that neither
        // was found, and the wheel then gets a null sprite.
        if (!missing.empty()) eng::logWarning(missing[0], " IS NULL| Trying to load .png image!");
        if (missing.size() > 1) eng::logWarning(missing[1], " IS NULL");
        if (eng::SpriteRenderer* r = imgsRend[i].get()) r->sprite = sprite;
        if (auto* combi = wheel->getComponent<CombiComponent>()) combi->imgs = wheelSymbols(i - 1);
    }
}

void ActionCodeComponent2::QuitNow() {
    quit();
    eng::logInfo("QuitNow!");
}

// Compares wheel by wheel, not as one joined string, so names of different lengths cannot run
// together: "1" and "23" do not pass for "12" and "3". ok keeps the result of the latest reading.
void ActionCodeComponent2::checkCode() {
    ok = true;
    for (int k = 0; k < wheelCount(); ++k)
        if (static_cast<size_t>(k) >= code.size() || wheelName(k) != code[static_cast<size_t>(k)]) ok = false;
    if (!ok) return;
    if (EnigmaComponent* e = enigma.get()) e->activTrigg();
    quit();
}
