#pragma once
// One row of a cut-scene's state table: the animator state during which the
// row is active, the bool the row sets once its lines are read ("END": none,
// the scene moves on; empty: none, the animator leaves the state by itself),
// and the text keys of its lines ("TUTO": the scene's tutorial panel).
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CutSceneObject {
public:
    CutSceneObject(std::string nom, std::optional<std::string> trigger, std::optional<std::vector<std::string>> msgs)
        : nomEtat(std::move(nom)), triggerName(std::move(trigger)), messages(std::move(msgs)) {}

    const std::string& NomEtat() const { return nomEtat; }
    const std::optional<std::string>& TriggerName() const { return triggerName; }
    const std::optional<std::vector<std::string>>& Messages() const { return messages; }

private:
    std::string nomEtat;
    std::optional<std::string> triggerName;
    std::optional<std::vector<std::string>> messages;
};
