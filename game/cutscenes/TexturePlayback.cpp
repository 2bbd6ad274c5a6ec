/*
 * Keeps one shared instance reachable and tracks whether the mouse has moved recently. update()
 * feeds the mouse position and the clock to step(), which does the timing on its stored fields
 * alone.
 */
#include "game/cutscenes/TexturePlayback.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

VELMOR_COMPONENT(TexturePlayback, "TexturePlayback", "Component") {
    c.field("defaultLayerMaskName", &TexturePlayback::defaultLayerMaskName);
    c.field("tapToSkipDuration", &TexturePlayback::tapToSkipDuration);
    c.field("mouseMoveVisible", &TexturePlayback::mouseMoveVisible);
}

TexturePlayback* TexturePlayback::Instance() {
    // Covers calls made before awake() has registered an instance; the one found is kept for later
    // calls.
    if (!_instance)
        if (eng::World* w = eng::World::current()) _instance = w->findObjectOfType<TexturePlayback>();
    return _instance.get();
}

void TexturePlayback::awake() {
    if (!_instance) _instance = this;
}

void TexturePlayback::onDestroy() {
    // A duplicate being destroyed leaves the registered instance in place.
    if (_instance.get() == this) _instance = nullptr;
}

void TexturePlayback::OnTexturePlaybackFinished(const std::string& name) { TexturePlaybackFinsihed.invoke(name); }

void TexturePlayback::step(eng::Vec2 mouse, float now) {
    if (mouse.x != lastMousePos.x || mouse.y != lastMousePos.y) {
        lastMousePos = mouse;
        lastMousePosChangeTime = now;
        cursorVisible = true;
    }
    // With a limit of 1 and the last move at time 10, the cursor stays visible up to 11 and hides
    // after that.
    if (now - lastMousePosChangeTime > mouseMoveVisible && cursorVisible) cursorVisible = false;
    if (!requestSkip && now - startAlphaFade > tapToSkipDuration) skipAlpha = 0;
}

void TexturePlayback::update() { step(eng::Input::mousePosition(), eng::Time::time()); }
