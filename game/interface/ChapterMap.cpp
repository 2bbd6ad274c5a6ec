/*
 * Shows the chapter maps, marks visited rooms on them, and plays the reveals that add sigils and
 * zones. MapInstantiator creates each map on first use and keeps it by slot, while the MapManager
 * on the map sets its room pictures from the saved room list. After an enigma is solved,
 * EnigmaSpawnMapSigil waits for the message boxes and asks the singleton for the map;
 * SigilMapController then starts the sigil animations, and the last to finish asks the singleton
 * to close it. Saved enigma and cutscene names decide whether a reveal is still due, so these
 * parts depend on the same names.
 */
#include "game/interface/ChapterMap.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameDataManager.h"
#include "game/core/GameSingleton.h"
#include "game/core/Localization.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/enigmas/PortalComponent.h"
#include "game/interface/DisplayTutoBox.h"
#include "game/player/InputManager.h"

VELMOR_COMPONENT(MapInstantiator, "MapInstantiator", "Component") {
    c.field("prev", &MapInstantiator::prev);
    c.field("next", &MapInstantiator::next);
    c.field("maps", &MapInstantiator::maps);
    c.field("overlay", &MapInstantiator::overlay);
    c.method("showMap", &MapInstantiator::showMap);
    c.method("showMapSigil", &MapInstantiator::showMapSigil);
    c.method("activePortals", &MapInstantiator::activePortals);
    c.method("hideMap", &MapInstantiator::hideMap);
    c.method("previousMap", &MapInstantiator::previousMap);
    c.method("nextMap", &MapInstantiator::nextMap);
}

VELMOR_COMPONENT(MapManager, "MapManager", "Component") {
    c.field("title", &MapManager::title);
    c.field("rooms", &MapManager::rooms);
    c.field("activeRoomColor", &MapManager::activeRoomColor);
    c.field("inactiveRoomColor", &MapManager::inactiveRoomColor);
}

VELMOR_COMPONENT(MapSilverManager, "MapSilverManager", "MapManager") {}

VELMOR_COMPONENT(SigilMapController, "SigilMapController", "Component") {
    c.field("enigmaName", &SigilMapController::enigmaName);
    c.field("cutsceneName", &SigilMapController::cutsceneName);
    c.field("sigils", &SigilMapController::sigils);
    c.field("dontDestroySigils", &SigilMapController::dontDestroySigils);
}

VELMOR_COMPONENT(MapSigilAnimation, "MapSigilAnimation", "Component") {
    c.field("enigmaName", &MapSigilAnimation::enigmaName);
    c.field("cutsceneName", &MapSigilAnimation::cutsceneName);
    c.field("glow", &MapSigilAnimation::glow);
    c.field("cutsceneTutoName", &MapSigilAnimation::cutsceneTutoName);
    c.field("idMessage", &MapSigilAnimation::idMessage);
    c.method("startAnim", &MapSigilAnimation::startAnim);
}

VELMOR_COMPONENT(MapZoneAnimation, "MapZoneAnimation", "MapSigilAnimation") {
    c.field("zoneName", &MapZoneAnimation::zoneName);
}

VELMOR_COMPONENT(EnigmaSpawnMapSigil, "EnigmaSpawnMapSigil", "Component") {
    c.field("enigma", &EnigmaSpawnMapSigil::enigma);
    c.field("zoneId", &EnigmaSpawnMapSigil::zoneId);
    c.field("nbMessage", &EnigmaSpawnMapSigil::nbMessage);
    c.field("CutsceneName", &EnigmaSpawnMapSigil::CutsceneName);
}

VELMOR_COMPONENT(EnigmaSpawnMapTutoBox, "EnigmaSpawnMapTutoBox", "EnigmaSpawnMapSigil") {
    c.field("idTutoBox", &EnigmaSpawnMapTutoBox::idTutoBox);
}

namespace {

GameDataManager* save() {
    GameSingleton* gs = GameSingleton::Instance();
    return gs ? gs->GameDataManager() : nullptr;
}

bool listed(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}
bool solved(const std::string& enigma) {
    GameDataManager* g = save();
    return g && listed(g->Enigmas(), enigma);
}
// A reveal or a tutorial counts as played only under its own name.
bool played(const std::string& name) {
    GameDataManager* g = save();
    return g && listed(g->CutScenes(), name);
}
// Room names are matched by substring, since a saved room or level name may hold more than the
// name of its picture object.
bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is not scanned.
bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// The colour of a map picture, on its sprite renderer or its UI image.
eng::Color colorOf(const eng::GameObject* go) {
    // The sprite renderer wins when an object has both kinds of picture, although setColorOf()
    // writes to both. An object with neither gives a default colour.
    if (!go) return {};
    if (auto* r = go->getComponent<eng::SpriteRenderer>()) return r->color;
    if (auto* i = go->getComponent<eng::Image>()) return i->color();
    return {};
}
void setColorOf(eng::GameObject* go, eng::Color c) {
    if (!go) return;
    if (auto* r = go->getComponent<eng::SpriteRenderer>()) r->color = c;
    if (auto* i = go->getComponent<eng::Image>()) i->setColor(c);
}
void setAlphaOf(eng::GameObject* go, float a) {
    eng::Color c = colorOf(go);
    c.a = a;
    setColorOf(go, c);
}

}  // namespace

// --- MapInstantiator

int MapInstantiator::SlotOfLevel(const std::string& levelName) {
    // The chapter is the text before the first underscore, or the whole name if there is none:
    // "03_hall" gives "03", chapter 3 and slot 2.
    const std::string head = levelName.substr(0, levelName.find('_'));
    // At most four digits are accepted, which also keeps std::stoi within range; an empty or
    // non-numeric head is refused before it could throw.
    const bool number = !head.empty() && head.size() <= 4 &&
                        std::all_of(head.begin(), head.end(), [](unsigned char ch) { return std::isdigit(ch); });
    if (!number) {
        eng::logWarning("MapInstantiator: the level \"", levelName, "\" has no chapter number; the map is empty");
        return -1;
    }
    const int chapter = std::stoi(head);
    // Chapters 0 and 6 share the first map with chapter 1. This test must precede the range check
    // and the subtraction, which would turn chapter 0 into slot -1.
    if (chapter == 0 || chapter == 6) return 0;
    if (chapter > kSlots) {
        eng::logWarning("MapInstantiator: chapter ", chapter, " of \"", levelName, "\" has no map; the map is empty");
        return -1;
    }
    return chapter - 1;
}

void MapInstantiator::start() { InputManager::OnInputEvent.add([this](Key& k) { onKey(k); }, this); }

// The handler registered in start() holds a raw this, so it has to go with the component.
void MapInstantiator::onDestroy() { InputManager::OnInputEvent.removeOwner(this); }

// Returns the map of a slot, creating it under this object on the first request and reusing it
// afterwards. A slot outside the range or without a template gives null, and the missing template
// is logged once per slot. Even a mere query can therefore instantiate a map.
eng::GameObject* MapInstantiator::instanceOf(int slot) {
    if (slot < 0 || slot >= kSlots) return nullptr;
    if (eng::GameObject* go = mapsInstanciate[slot].get()) return go;
    const std::shared_ptr<eng::PrefabAsset> tpl = slot < int(maps.size()) ? maps[slot] : nullptr;
    if (!tpl) {
        if (!missingLogged_[slot])
            eng::logWarning("MapInstantiator on \"", gameObject()->path(), "\": no map for slot ", slot,
                            "; it is shown empty");
        missingLogged_[slot] = true;
        return nullptr;
    }
    eng::GameObject* go = eng::instantiate(*tpl, transform());
    go->transform()->setLocalPosition({0, 0, 0});
    mapsInstanciate[slot] = go;
    return go;
}

MapManager* MapInstantiator::managerOf(int slot) {
    eng::GameObject* go = instanceOf(slot);
    return go ? go->getComponent<MapManager>() : nullptr;
}

namespace {
// A title is a text key; a plain title shows as it stands.
void writeTitle(const std::string& title) {
    // An empty title clears the text directly and is not looked up as a key.
    if (eng::GameObject* t = eng::find("mapTitle"))
        if (auto* text = t->getComponent<eng::Text>()) text->setText(title.empty() ? title : Velmor::TextUtils::GetLocalization(title));
}
}  // namespace

void MapInstantiator::setTitle(const std::string& title) { writeTitle(title); }

// Shows one slot without hiding the one shown before; turn() and hideMap() take care of that. A
// slot without a map or a manager gets an empty title, so no earlier title lingers.
void MapInstantiator::showSlot(int slot) {
    eng::GameObject* go = instanceOf(slot);
    if (go) go->setActive(true);
    MapManager* m = go ? go->getComponent<MapManager>() : nullptr;
    setTitle(m ? m->title : std::string());
}

void MapInstantiator::restartUnblock() {
    // An older countdown has to be stopped first, or it would release the keys before the full
    // delay since the latest call had passed.
    stopRoutine("unblock");
    startRoutine(unblock(), "unblock");
}

eng::Routine MapInstantiator::unblock() {
    co_await eng::wait(kKeyDelay);
    blockControls = false;
}

// Opens the map of the current level with its arrows. hideMap() leaves the keys blocked, so the
// countdown started here is what lets them work again, after kKeyDelay.
void MapInstantiator::showMap() {
    restartUnblock();
    mapIsShown = true;
    GameSingleton* gs = GameSingleton::Instance();
    const int slot = SlotOfLevel(gs ? gs->CurrentLevelName() : std::string());
    if (slot >= 0) {
        showSlot(slot);
        currentLvlId = slot;
    } else {
        // currentLvlId keeps its old value here, so turning the map starts from the slot used
        // last.
        setTitle("");
    }
    for (auto* o : {overlay.get(), prev.get(), next.get()})
        if (o) o->setActive(true);
}

void MapInstantiator::showMapSigil(int zone) {
    mapIsShown = true;
    // Zones count from 1 and slots from 0, so zone 3 shows slot 2. Unlike showMap(), this opening
    // switches on no arrows and starts no countdown for the keys.
    if (zone >= 1 && zone <= kSlots) {
        currentLvlId = zone - 1;
        showSlot(currentLvlId);
    } else {
        eng::logWarning("MapInstantiator: no map for chapter ", zone, "; the map is empty");
        setTitle("");
    }
    if (eng::GameObject* o = overlay.get()) o->setActive(true);
}

void MapInstantiator::activePortals() {
    // The array is read directly, not through instanceOf(), so that no map is created just to
    // switch on its portals. The clamp keeps the index valid whatever slot was stored.
    eng::GameObject* shown = mapsInstanciate[std::clamp(currentLvlId, 0, kSlots - 1)].get();
    if (!shown) return;
    // This undoes the switch-off that SigilMapController::update() makes before a reveal.
    for (PortalComponent* p : shown->getComponentsInChildren<PortalComponent>(true))
        if (auto* box = p->gameObject()->getComponent<eng::BoxCollider2D>()) box->setEnabled(true);
}

void MapInstantiator::hideMap() {
    // Keys stay blocked while the map is hidden, until a countdown is started again.
    blockControls = true;
    mapIsShown = false;
    if (eng::GameObject* go = mapsInstanciate[std::clamp(currentLvlId, 0, kSlots - 1)].get()) go->setActive(false);
    setTitle("");
    for (auto* o : {overlay.get(), prev.get(), next.get()})
        if (o) o->setActive(false);
}

// Steps through the slots in one direction to the next map with a visited room, hiding each map as
// it leaves it. Slots without a map are skipped. The starting slot is tried last, so if it is the
// only visited one it is simply shown again.
void MapInstantiator::turn(int step) {
    const int start = std::clamp(currentLvlId, 0, kSlots - 1);
    // One full turn at most: with no visited map the search ends where it began.
    for (int tries = 0; tries < kSlots; ++tries) {
        if (eng::GameObject* go = mapsInstanciate[currentLvlId].get()) go->setActive(false);
        // Adding kSlots keeps the sum from going negative: a step of -1 from slot 0 gives kSlots -
        // 1.
        currentLvlId = (currentLvlId + step + kSlots) % kSlots;
        eng::GameObject* go = instanceOf(currentLvlId);
        if (!go) continue;
        go->setActive(true);
        MapManager* m = go->getComponent<MapManager>();
        if (m && m->wasAlreadyVisited()) {
            setTitle(m->title);
            return;
        }
        if (currentLvlId == start) break;
    }
    eng::logWarning("MapInstantiator: no map has a visited room");
    // The search failed, so the starting map is put back on screen with its title, visited or not.
    currentLvlId = start;
    showSlot(start);
}

void MapInstantiator::nextMap() { turn(1); }
void MapInstantiator::previousMap() { turn(-1); }

void MapInstantiator::onKey(const Key& k) {
    if (blockControls) return;
    // Any key event, pressed or released, holds the map keys back a while.
    blockControls = true;
    restartUnblock();
    // The test comes after the block is renewed, so a release, or a key pressed while the map is
    // hidden, also starts the delay.
    if (!mapIsShown || k.curState != Key::KeyState::Pressed) return;
    if (k.keyName == InputManager::KeyName::DPad_Right)
        nextMap();
    else if (k.keyName == InputManager::KeyName::DPad_Left)
        previousMap();
}

// --- MapManager

const std::vector<std::string>& MapManager::visitedRooms() {
    // The function returns a reference, so without a game it needs an empty list that outlives the
    // call.
    static const std::vector<std::string> none;
    GameDataManager* g = save();
    return g ? g->rooms : none;
}

std::string MapManager::currentLevel() {
    GameSingleton* gs = GameSingleton::Instance();
    return gs ? gs->CurrentLevelName() : std::string();
}

bool MapManager::wasAlreadyVisited() {
    // One match is enough: a saved "03_hall_night" makes a map with a picture object "hall" count
    // as visited.
    for (const std::string& v : visitedRooms())
        for (const auto& r : rooms)
            if (eng::GameObject* go = r.get(); go && contains(v, go->name())) return true;
    return false;
}

// Sets up the room pictures once. A visited room is activated, and one that was never visited
// keeps the active state it has in the scene. The colour is decided separately: the current room
// pulses, a plain picture elsewhere gets the inactive colour, and a picture with a portal
// elsewhere keeps its own.
void MapManager::start() {
    const std::string level = currentLevel();
    for (const auto& r : rooms) {
        eng::GameObject* go = r.get();
        if (!go) continue;
        for (const std::string& v : visitedRooms())
            if (contains(v, go->name())) {
                go->setActive(true);
                break;
            }
        const bool here = contains(level, go->name());
        if (go->getComponent<PortalComponent>()) {
            if (here) {
                eng::Color own = colorOf(go);
                own.a = 1;
                // A portal picture pulses between its own colour and the same colour at full
                // alpha; one drawn at alpha 0.4 swings between 0.4 and 1.
                startRoutine(glowRoom(go, own, colorOf(go)), "glow");
            }
        } else if (here) {
            startRoutine(glowRoom(go, activeRoomColor, inactiveRoomColor), "glow");
        } else {
            setColorOf(go, inactiveRoomColor);
        }
    }
}

void MapManager::onDisable() {
    // The glow ends with the map's showing and does not come back in this level.
    stopAllRoutines();
}

void MapManager::onDestroy() {
    // A map destroyed while open would otherwise leave these flags set, and
    // EnigmaSpawnMapSigil::update() does nothing as long as isMapOn is true.
    if (GameSingleton* gs = GameSingleton::Instance()) {
        gs->isMapOn = false;
        gs->disableScrolling = false;
    }
}

// Pulses a room picture, taking about a second each way, until the routine is stopped or the room
// is gone. The room is held as a Ref and read again each frame, because it can be destroyed
// between two frames.
eng::Routine MapManager::glowRoom(eng::Ref<eng::GameObject> room, eng::Color active, eng::Color inactive) {
    float t = 0;
    bool rising = true;
    while (true) {
        eng::GameObject* go = room.get();
        if (!go) co_return;
        setColorOf(go, rising ? eng::Color::lerp(inactive, active, t) : eng::Color::lerp(active, inactive, t));
        // The end colour is drawn before the direction flips. With frames of 0.25 s, t runs 0,
        // 0.25, 0.5, 0.75, 1, and the next frame draws 0.25 of the way back.
        if (t >= 1) {
            t = 0;
            rising = !rising;
        }
        t += eng::Time::deltaTime();
        co_await eng::nextFrame();
    }
}

// --- MapSilverManager

bool MapSilverManager::wasAlreadyVisited() {
    for (const std::string& v : visitedRooms())
        if (startsWith(v, "05"))
            for (const auto& r : rooms)
                if (eng::GameObject* go = r.get(); go && contains(v, go->name())) return true;
    return false;
}

// Replaces the base start: it writes the title itself, starts no glow, and marks the current room
// only by full alpha.
void MapSilverManager::start() {
    writeTitle(title);
    const std::string level = currentLevel();
    // The warning sits inside two nested loops, and this flag limits it to one per start.
    bool shortLogged = false;
    for (size_t i = 0; i < rooms.size(); ++i) {
        eng::GameObject* go = rooms[i].get();
        if (!go) continue;
        for (const std::string& v : visitedRooms()) {
            if (!startsWith(v, "05")) continue;
            // An entry with "_C3" never activates the picture it names: "05_C3_well" leaves "well"
            // alone and activates the fourth picture in the branch below.
            if (contains(v, go->name()) && !contains(v, "_C3")) {
                go->setActive(true);
            } else if (contains(v, "_C3")) {
                // The third cave's rooms all stand on the fourth picture.
                if (rooms.size() >= 4 && rooms[3]) {
                    rooms[3]->setActive(true);
                } else if (!shortLogged) {
                    eng::logWarning("MapSilverManager on \"", gameObject()->path(),
                                    "\": fewer than four room pictures; the third cave is not shown");
                    shortLogged = true;
                }
            }
        }
        if (startsWith(level, "05") && contains(level, go->name())) setAlphaOf(go, 1);
    }
}

// --- SigilMapController

void SigilMapController::awake() {
    // update() needs this object to exist, so the reveal can play only where the enigma is
    // present.
    enigma = eng::find(enigmaName);
    if (dontDestroySigils) return;
    // Both names must be saved before the sigils go. An enigma that is solved but not yet shown
    // keeps them for update() to reveal.
    if (solved(enigmaName) && played(cutsceneName)) {
        for (auto& s : sigils)
            if (eng::GameObject* go = s.get()) eng::destroy(go);
        eng::destroy(this);
    }
}

// Polls until the enigma is saved as solved, then starts all sigils together and destroys this
// component, so the start happens once.
void SigilMapController::update() {
    if (!enigma || !solved(enigmaName) || played(cutsceneName)) return;
    // No travel by the map while the reveal plays.
    for (PortalComponent* p : gameObject()->getComponentsInChildren<PortalComponent>(true))
        if (auto* box = p->gameObject()->getComponent<eng::BoxCollider2D>()) box->setEnabled(false);
    for (auto& s : sigils) {
        eng::GameObject* go = s.get();
        if (!go) continue;
        // Putting the sigils under one parent matters for endReveal(), which searches that parent
        // for animations still running.
        go->transform()->setParent(transform());
        // The sigil is activated before its routine is started on it.
        go->setActive(true);
        if (auto* anim = go->getComponent<MapSigilAnimation>()) anim->startAnim();
    }
    eng::destroy(this);
}

// --- MapSigilAnimation

bool MapSigilAnimation::revealedBefore() const { return solved(enigmaName) && played(cutsceneName); }

void MapSigilAnimation::awake() {
    // A sigil already revealed removes its whole object, just as reveal() does at its end.
    if (revealedBefore()) {
        eng::destroy(gameObject());
        return;
    }
    sigil = gameObject();
}

void MapSigilAnimation::startAnim() {
    if (!sigil) sigil = gameObject();
    if (coroutineStart) return;
    coroutineStart = true;
    // The flag is set at once, not inside the routine, so that other sigils see this one as
    // running even during its opening wait.
    revealing_ = true;
    startRoutine(reveal(), "reveal");
}

// Ends one reveal and closes the map only if no other under the same parent is still running.
// Otherwise a tutorial is left with the first running one found, provided it holds none yet. If A
// ends with a tutorial while B still plays, B closes the map later with A's tutorial, unless B
// brings its own.
void MapSigilAnimation::endReveal(const std::string& tutoName, const std::string& tutoMessage) {
    revealing_ = false;
    // Closing with the first to end would hide the map and pause the others'
    // routines there, to close it again at the player's next opening.
    eng::Transform* parent = transform()->parent();
    if (parent)
        for (MapSigilAnimation* other : parent->gameObject()->getComponentsInChildren<MapSigilAnimation>(true))
            if (other != this && other->revealing_ && !other->gameObject()->destroying()) {
                if (!tutoName.empty() && other->handedTuto_.empty()) {
                    other->handedTuto_ = tutoName;
                    other->handedMessage_ = tutoMessage;
                }
                return;
            }
    GameSingleton* gs = GameSingleton::Instance();
    if (!gs) return;
    if (tutoName.empty())
        gs->closeMapSigil(handedTuto_, handedMessage_);
    else
        gs->closeMapSigil(tutoName, tutoMessage);
}

// Plays the sigil's reveal: a second's wait, the glow rising to full alpha, glow and sigil fading
// out together, and another second's wait. With a glow that starts at alpha 0 this takes about
// four seconds; one that starts at full alpha skips the rise.
eng::Routine MapSigilAnimation::reveal() {
    co_await eng::wait(1);
    float a = colorOf(glow.get()).a;
    while (a < 1) {
        a += eng::Time::deltaTime();
        setAlphaOf(glow.get(), std::min(a, 1.0f));
        co_await eng::nextFrame();
    }
    setAlphaOf(glow.get(), 1);
    a = 1;
    while (a > 0) {
        a -= eng::Time::deltaTime();
        setAlphaOf(glow.get(), a);
        // The sigil takes the glow's colour as well as its alpha, so both fade as one picture.
        eng::Color c = colorOf(glow.get());
        c.a = a;
        setColorOf(sigil.get(), c);
        co_await eng::nextFrame();
    }
    co_await eng::wait(1);
    endReveal(cutsceneTutoName, idMessage);
    // Saving the name is what makes revealedBefore() true, once the enigma is solved, and keeps
    // the reveal from playing again.
    if (GameDataManager* g = save()) g->UpdateCutScene(cutsceneName);
    eng::destroy(gameObject());
}

// --- MapZoneAnimation

void MapZoneAnimation::awake() {
    sigil = gameObject();
    if (revealedBefore()) {
        // Revealed before: the zone stays as the map draws it.
        coroutineStart = true;
        eng::destroy(this);
    }
}

void MapZoneAnimation::startAnim() {
    if (!sigil) sigil = gameObject();
    // The zone turns transparent before the routine starts, so it does not show during the
    // one-second wait.
    setAlphaOf(sigil.get(), 0);
    if (coroutineStart) return;
    coroutineStart = true;
    revealing_ = true;
    startRoutine(revealZone(), "reveal");
}

// Fades the zone in and leaves it visible, in about three seconds with both waits. Unlike
// reveal(), it has no glow and destroys only the component at the end, so the zone's picture stays
// on the map.
eng::Routine MapZoneAnimation::revealZone() {
    co_await eng::wait(1);
    float a = 0;
    while (a < 1) {
        a += eng::Time::deltaTime();
        setAlphaOf(sigil.get(), std::min(a, 1.0f));
        co_await eng::nextFrame();
    }
    setAlphaOf(sigil.get(), 1);
    co_await eng::wait(1);
    // The zone's own name stands for its tutorial, so its box shows once.
    endReveal(cutsceneName, idMessage);
    if (GameDataManager* g = save()) {
        // A zone reports its name as a room in addition to its cutscene; reveal() records the
        // cutscene alone.
        g->UpdateRooms(zoneName);
        g->UpdateCutScene(cutsceneName);
    }
    eng::destroy(this);
}

// --- EnigmaSpawnMapSigil

bool EnigmaSpawnMapSigil::enigmaSolved() const {
    const EnigmaComponent* e = enigma.get();
    // The saved list is asked for the name of the enigma's object, and the component's own trigger
    // is not read. A missing enigma counts as unsolved.
    return e && solved(e->gameObject()->name());
}

// The leading colons reach the file's own helper; without them the name would mean this method.
bool EnigmaSpawnMapSigil::played() const { return ::played(CutsceneName); }

void EnigmaSpawnMapSigil::start() {
    if (enigmaSolved() && played()) {
        eng::destroy(this);
        return;
    }
    // Solved before this component started: there are no messages to wait for, so waitForBubbles()
    // will skip the counting.
    if (enigmaSolved()) directCutscene = true;
}

void EnigmaSpawnMapSigil::update() {
    GameSingleton* gs = GameSingleton::Instance();
    // An open map, codex or menu only postpones the reveal, because the check is repeated every
    // frame.
    if (!gs || gs->isMapOn || gs->isCodexOn || gs->isMenuOn) return;
    if (!enigmaSolved() || isStarted || played()) return;
    gs->disableHUD = true;
    // The routine spans many frames, and this flag keeps update() from starting it again in each
    // of them.
    isStarted = true;
    startRoutine(run(), "run");
}

// Waits until nbMessage message boxes have been opened and closed, with a short pause before and
// after. With directCutscene set, or a count of 0, only the two pauses remain.
eng::Routine EnigmaSpawnMapSigil::waitForBubbles() {
    co_await eng::wait(0.2f);
    if (!directCutscene) {
        int counted = 0;
        bool seen = false;
        // A box counts when it closes. For a count of 2 the frames must show open, closed, open,
        // closed; a box that replaces another with no closed frame between them counts together
        // with it.
        while (counted < nbMessage) {
            const bool open = eng::findWithTag("MessageBox") != nullptr;
            if (open) {
                seen = true;
            } else if (seen) {
                seen = false;
                ++counted;
            }
            if (counted >= nbMessage) break;
            co_await eng::nextFrame();
        }
    }
    co_await eng::wait(0.4f);
}

eng::Routine EnigmaSpawnMapSigil::run() {
    co_await waitForBubbles();
    // CutsceneName is not recorded by this routine, unlike in runTuto().
    if (GameSingleton* gs = GameSingleton::Instance()) gs->showMapAnimSigil(zoneId);
    eng::destroy(this);
}

// Replaces the base update: it does not wait for open screens to close and leaves the HUD flag
// alone.
void EnigmaSpawnMapTutoBox::update() {
    if (!enigmaSolved() || isStarted || played()) return;
    isStarted = true;
    startRoutine(runTuto(), "run");
}

eng::Routine EnigmaSpawnMapTutoBox::runTuto() {
    co_await waitForBubbles();
    // Checked again because the wait can be long and the same name may have been recorded in the
    // meantime.
    if (!played()) {
        if (eng::GameObject* canvas = eng::find("Canvas_UI"))
            if (auto* tuto = canvas->getComponent<DisplayTutoBox>())
                tuto->Display("", idTutoBox, eng::Vec3{0, 0, 0}, CutsceneName, true, true);
        // The name is recorded outside the search for the canvas, so the tutorial counts as played
        // even when no box was found to show it.
        if (GameDataManager* g = save()) g->UpdateCutScene(CutsceneName);
    }
    eng::destroy(this);
}
