/*
 * Runs the calls bound in a scene and carries them to and from JSON. A call finds its component
 * and method by name at the moment it runs, so one whose target or component is gone costs a log
 * line and the calls after it still run.
 */
#include "engine/ui/UiEvent.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace eng {

void UiCall::run(const Value& eventValue) const {
    GameObject* go = target.get();
    // An object already being destroyed counts as gone, even while the reference still finds it.
    if (!go || go->destroying()) {
        logWarning("UI event: the target of \"", method, "\" is gone");
        return;
    }
    // hasArg decides, not the value, so a bound 0 or false still wins over the event's own value.
    const Value& v = hasArg ? arg : eventValue;
    if (component.empty()) {
        go->sendMessage(method, v);
        return;
    }
    Component* c = go->getComponent(component);
    if (!c) {
        logWarning("UI event: object \"", go->path(), "\" has no ", component, " for \"", method, "\"");
        return;
    }
    c->call(method, v);
}

bool FieldTraits<UiCall>::read(UiCall& v, const nlohmann::json& j, LoadContext& c) {
    if (!j.is_object()) return detail::typeError(c, "a call {\"target\", \"method\"}", j);
    // Filled in apart and moved into v at the end, so a failed read leaves v as it was.
    UiCall out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const nlohmann::json& x = it.value();
        if (k == "target") {
            GameObject* go = nullptr;
            if (!detail::readObjectRef(go, x, c)) return false;
            out.target = go;
        } else if (k == "component") {
            if (!FieldTraits<std::string>::read(out.component, x, c)) return false;
        } else if (k == "method") {
            if (!FieldTraits<std::string>::read(out.method, x, c)) return false;
        } else if (k == "arg") {
            out.hasArg = true;
            // Integers are tested before other numbers because is_number holds for both: 5 becomes
            // an int, 5.0 a float.
            if (x.is_boolean()) out.arg = Value(x.get<bool>());
            else if (x.is_number_integer()) out.arg = Value(int(x.get<int64_t>()));
            else if (x.is_number()) out.arg = Value(x.get<float>());
            else if (x.is_string()) out.arg = Value(x.get<std::string>());
            else return detail::typeError(c, "an argument (bool, number or text)", x);
        } else {
            c.error = "unknown member \"" + k + "\" of a call";
            return false;
        }
    }
    if (out.method.empty()) {
        c.error = "a call needs a \"method\"";
        return false;
    }
    v = std::move(out);
    return true;
}

nlohmann::json FieldTraits<UiCall>::write(const UiCall& v) {
    nlohmann::json o = nlohmann::json::object();
    o["target"] = v.target ? nlohmann::json(detail::pathOf(v.target.get())) : nlohmann::json();
    if (!v.component.empty()) o["component"] = v.component;
    o["method"] = v.method;
    if (v.hasArg) {
        if (auto* s = v.arg.asString()) o["arg"] = *s;
        else if (auto* i = v.arg.asInt()) o["arg"] = *i;
        else if (auto* f = v.arg.asFloat()) o["arg"] = *f;
        else if (auto* b = v.arg.asBool()) o["arg"] = *b;
    }
    return o;
}

void FieldTraits<UiCall>::copy(UiCall& d, const UiCall& s, const CloneMap& m) {
    d = s;
    // The plain copy still refers to the original's target; this second copy takes it through the
    // clone map.
    FieldTraits<Ref<GameObject>>::copy(d.target, s.target, m);
}

}  // namespace eng
