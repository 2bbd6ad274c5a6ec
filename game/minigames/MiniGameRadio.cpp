/*
 * Turns drags around a knob into needle movement, and the needle's position into the balance of
 * two audio sources. Each drag is compared with the last pointer position to get a sense of
 * turning, which rotates the knob and steps the needle by frame time. The needle's trigger
 * callbacks find the game by object name and set isOk by message. The game's update reads
 * mouseDown and isOk: outside the zone it mixes volumes and clears the timer, inside it counts the
 * hold, then blocks the knob, solves and quits. The pendulum works alone.
 */
#include "game/minigames/MiniGameRadio.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/MusicSingleton.h"
#include "game/core/SaveDataHandler.h"
#include "game/interface/MessageBoxComponent.h"
#include "game/minigames/MiniGameCodes.h"
#include "game/player/CursorScript.h"

VELMOR_COMPONENT(potarComponent, "potarComponent", "Component") {
    c.field("sectors", &potarComponent::sectors);
    c.field("pointer", &potarComponent::pointer);
    c.field("borderMin", &potarComponent::borderMin);
    c.field("borderMax", &potarComponent::borderMax);
    c.field("blockButton", &potarComponent::blockButton);
    c.method("movePointer", &potarComponent::movePointer);
}

VELMOR_COMPONENT(pointerComponent, "pointerComponent", "Component") {}

VELMOR_COMPONENT(MiniGameRadio, "MiniGameRadio", "MiniGameComponent") {
    c.field("button", &MiniGameRadio::button);
    c.field("pointer", &MiniGameRadio::pointer);
    c.field("correctZone", &MiniGameRadio::correctZone);
    c.field("noiseObject", &MiniGameRadio::noiseObject);
    c.field("voiceObject", &MiniGameRadio::voiceObject);
    // Must stay the same string that pointerComponent::tell sends.
    c.method("setOk", &MiniGameRadio::setOk);
}

VELMOR_COMPONENT(penduleComponent, "penduleComponent", "Component") {
    c.field("goodPlaces", &penduleComponent::goodPlaces);
    c.field("direction", &penduleComponent::direction);
}

// --- the knob

eng::Vec3 potarComponent::pointerPosition() const {
    if (CursorScript* cursor = CursorScript::Instance()) return cursor->transform()->position();
    return transform()->position();
}

void potarComponent::start() {
    lastMousePosition = pointerPosition();
    // If start runs again, the handlers are not added twice; only the last position is refreshed.
    if (hooked_) return;
    hooked_ = true;
    CursorScript::OnPointerDownEvent.add([this] { mouseDown = true; }, this);
    CursorScript::OnPointerUpEvent.add([this] { mouseDown = false; }, this);
    CursorScript::OnObjectPointerDragEvent.add(
        [this](eng::GameObject* go) {
            if (go == gameObject() && !blockButton) drag(pointerPosition());
        },
        this);
}

// The handlers capture this, so they must go before the component does.
void potarComponent::onDestroy() {
    CursorScript::OnPointerDownEvent.removeOwner(this);
    CursorScript::OnPointerUpEvent.removeOwner(this);
    CursorScript::OnObjectPointerDragEvent.removeOwner(this);
}

// With the knob at (0,0) and sectors (1,0), (0,-1), (-1,0), (0,1), a move from (0.6,-0.4) to
// (0.5,-0.5) lands in the lower right going left and down, so it gives +1. A purely horizontal or
// vertical move gives 0, since both axes must change.
int potarComponent::senseOf(eng::Vec3 at) const {
    if (sectors.size() < 4) return 0;
    const eng::Vec3 o = transform()->position();
    const eng::Vec3 p0 = o + sectors[0], p1 = o + sectors[1], p2 = o + sectors[2], p3 = o + sectors[3];
    const float x = at.x, y = at.y, lx = lastMousePosition.x, ly = lastMousePosition.y;
    const bool left = x < lx, right = x > lx, down = y < ly, up = y > ly;
    auto sense = [](bool cw, bool ccw) { return cw ? 1 : ccw ? -1 : 0; };
    // Lower right, lower left, upper left, upper right: going round
    // clockwise moves the pointer down-left, up-left, up-right, down-right.
    if (p1.x < x && x <= p0.x && p1.y < y && y <= p0.y) return sense(left && down, right && up);
    // The mixed strict and inclusive bounds put a point on the line between two quarters in just
    // one of them.
    if (p2.x < x && x <= p1.x && p1.y <= y && y < p2.y) return sense(left && up, right && down);
    if (p2.x <= x && x < p3.x && p2.y <= y && y < p3.y) return sense(right && up, left && down);
    if (p3.x <= x && x < p0.x && p0.y < y && y <= p3.y) return sense(right && down, left && up);
    return 0;
}

// The amount depends on frame time, not on how far the pointer went: a 0.02 s frame turns the knob
// 10 degrees and moves the needle 0.04 units.
void potarComponent::drag(eng::Vec3 at) {
    const int sense = senseOf(at);
    if (sense != 0) {
        // Clockwise as the camera sees it is a negative turn.
        transform()->rotate({0, 0, -sense * kTurnSpeed * eng::Time::deltaTime()});
        movePointer(sense > 0 ? 1 : 0);
    }
    // Stored after senseOf has used the old value, and also when nothing turned, so the next drag
    // is measured from here.
    lastMousePosition = at;
}

void potarComponent::movePointer(int dir) {
    eng::GameObject* needle = pointer.get();
    if (!needle) return;
    eng::Transform* t = needle->transform();
    const float step = kNeedleSpeed * eng::Time::deltaTime();
    if (dir == 1) {
        eng::GameObject* max = borderMax.get();
        // The limit is compared on world x, while the step follows the needle's own right axis.
        // Without a limit object the needle does not move that way.
        if (max && t->position().x < max->transform()->position().x) t->translate(t->right() * step);
    } else if (dir == 0) {
        eng::GameObject* min = borderMin.get();
        if (min && t->position().x > min->transform()->position().x) t->translate(-t->right() * step);
    }
}

// --- the needle

void pointerComponent::tell(eng::Collider2D* other, bool ok) {
    if (!other || !other->gameObject()->compareTag(kZoneTag)) return;
    if (eng::GameObject* game = eng::find(kGameName)) game->sendMessage("setOk", ok);
}

void pointerComponent::onTriggerEnter2D(eng::Collider2D* other) { tell(other, true); }
void pointerComponent::onTriggerExit2D(eng::Collider2D* other) { tell(other, false); }

// --- the radio

float MiniGameRadio::distance() const {
    eng::GameObject* p = pointer.get();
    eng::GameObject* z = correctZone.get();
    // A missing needle or station counts as far away: full static and no voice.
    if (!p || !z) return 1;
    return eng::Vec3::distance(p->transform()->position(), z->transform()->position());
}

void MiniGameRadio::setOk(bool ok) { isOk = ok; }

void MiniGameRadio::start() {
    MiniGameComponent::start();
    if (SaveDataHandler* h = SaveDataHandler::Instance()) {
        maxVolume = h->gs.sound();
        // A stored -1 is replaced by the default, which is also written back to the game state.
        if (maxVolume == -1) {
            maxVolume = Velmor::MusicSingleton::DEFAULT_VOLUME_AMBIANT;
            h->gs.sound(maxVolume);
        }
    }
    noise = noiseObject ? noiseObject->getComponent<eng::AudioSource>() : nullptr;
    voice = voiceObject ? voiceObject->getComponent<eng::AudioSource>() : nullptr;
    // Clamped because a distance of 3 would give a negative volume. The static is first set in
    // update.
    if (eng::AudioSource* v = voice.get()) v->volume = std::max(0.f, maxVolume * (1 - distance()));
}

void MiniGameRadio::update() {
    MiniGameComponent::update();
    potarComponent* knob = button.get();
    if (!knob || !knob->mouseDown) return;
    eng::AudioSource* n = noise.get();
    eng::AudioSource* v = voice.get();
    if (!isOk) {
        // The two volumes add up to maxVolume: at distance 0.25 with maxVolume 0.8, the static
        // gets 0.2 and the voice 0.6.
        const float d = std::min(1.f, distance());
        if (n) n->volume = d * maxVolume;
        if (v) v->volume = maxVolume - d * maxVolume;
        timer = 0;
        return;
    }
    if (timer <= kHold) timer += eng::Time::deltaTime();
    if (timer <= kHold) return;
    // Stops further drags from moving the needle back out of the zone. This part can run again on
    // later frames, so messageDisplayed keeps the box to one display.
    knob->blockButton = true;
    if (n) n->volume = 0;
    if (v) v->volume = maxVolume;
    auto* box = gameObject()->getComponent<MessageBoxComponent>();
    if (box && !messageBoxOpen() && !messageDisplayed) {
        box->Display();
        messageDisplayed = true;
    }
    minigame::solve(enigma.get());
    quit();
}

// --- the pendulum

void penduleComponent::start() {
    if (transform()->childCount() > 0) child = transform()->child(0)->gameObject();
}

void penduleComponent::update() {
    const eng::Vec3 p = CursorScript::Instance() ? CursorScript::Instance()->transform()->position()
                                                 : transform()->position();
    const eng::Vec3 here = transform()->position();
    // Only x and y follow the pointer; the pendulum keeps its own depth.
    transform()->setPosition({p.x, p.y, here.z});
    eng::GameObject* swing = child.get();
    bool near = false;
    for (const auto& ref : goodPlaces) {
        eng::GameObject* place = ref.get();
        if (!place || eng::Vec3::distance(place->transform()->position(), transform()->position()) >= kNear) continue;
        near = true;
        // A step per frame, as the swing was drawn.
        if (swing) swing->transform()->rotate({0, 0, kSwingStep * direction});
        // At 0.03 s a frame the timer, starting from zero, reaches 0.21 after seven frames, so the
        // eighth still turns by 0.25 degrees and then flips the sense.
        if (timer > kSwingHalf) {
            direction = -direction;
            timer = 0;
        }
        timer += eng::Time::deltaTime();
    }
    // Away from the good places the child hangs straight again, but timer and direction keep their
    // values for the next swing.
    if (!near && swing) swing->transform()->setLocalRotation(eng::Quat::identity());
}
