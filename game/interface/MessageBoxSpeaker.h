#pragma once
// What the object actions need of an object's message box: to speak one text
// key, and to grey or free the object's Look entry. The object's message box
// component implements it; the actions find it among the object's
// components, so they work with any box variant and do without one.
#include <string>

#include "engine/scene/GameObject.h"

class MessageBoxSpeaker {
public:
    virtual ~MessageBoxSpeaker() = default;

    // The box's two-text display: shows the localized text of `id` (nothing
    // for an empty id); `mess` is handed on as the box takes it.
    virtual void speak(const std::string& mess, const std::string& id) = 0;
    // While true the action bar greys the object's Look entry.
    virtual void setMessageBoxDisabled(bool disabled) = 0;
};

// The first message box of `go`, or null.
inline MessageBoxSpeaker* messageBoxOf(const eng::GameObject* go) {
    return go ? go->getComponent<MessageBoxSpeaker>() : nullptr;
}
