/*
 * Answers whether an interactive object has something to offer by reading bool fields by their
 * registered names instead of through the components' own types. The flag readers are shared by
 * all callers, and reading one updates the class it remembers. The combined test asks the
 * description box, then the action, then possession, and stops at the first yes.
 */
#include "game/effects/InteractiveState.h"

#include "engine/scene/Registry.h"
#include "game/enigmas/ActionComponent.h"
#include "game/player/PosessibleComponent.h"

namespace Velmor::interactive {

namespace {

// One registered bool flag, its field found once per class.
class BoolFlag {
public:
    explicit BoolFlag(const char* name) : name_(name) {}
    // The flag's value; `absent` when the class has no such field.
    bool of(const eng::Component& c, bool absent) {
        const eng::ClassInfo* cls = c.classInfo();
        // Only the last class met is remembered: a run of one class costs one lookup, while
        // classes A, B, A in turn cost three.
        if (cls != class_) {
            class_ = cls;
            field_ = cls ? cls->findField(name_) : nullptr;
        }
        if (!field_) return absent;
        const nlohmann::json v = field_->write(c);
        // A field registered under this name with another type than bool also yields `absent`.
        return v.is_boolean() ? v.get<bool>() : absent;
    }

private:
    const char* name_;
    const eng::ClassInfo* class_ = nullptr;
    const eng::FieldInfo* field_ = nullptr;
};

BoolFlag messageBoxDisabledFlag("messageBoxDisabled");
BoolFlag boxOnFlag("boxOn");
BoolFlag possesDisabledFlag("possesDisabled");

}  // namespace

eng::Component* messageBox(const eng::GameObject& go) { return go.getComponent("MessageBoxComponent"); }

bool lookOffered(const eng::Component& box) { return !messageBoxDisabledFlag.of(box, false); }

bool boxShown(const eng::Component& box) { return boxOnFlag.of(box, false); }

bool possessionDisabled(const eng::Component& possessable) { return possesDisabledFlag.of(possessable, false); }

bool offersSomething(const eng::GameObject& go) {
    if (const eng::Component* box = messageBox(go); box && lookOffered(*box)) return true;
    if (const auto* action = go.getComponent<ActionComponent>(); action && !action->actionDisabled) return true;
    if (const auto* p = go.getComponent<PosessibleComponent>(); p && !possessionDisabled(*p)) return true;
    return false;
}

}  // namespace Velmor::interactive
