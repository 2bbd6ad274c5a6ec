/*
 * Queues labels in one function-local list that label() appends to, labels() exposes and
 * endFrame() empties.
 */
#include "engine/ui/Gui.h"

namespace eng::Gui {

namespace {
std::vector<Label>& list() {
    static std::vector<Label> v;
    return v;
}
}  // namespace

void label(Rect rect, std::string text) { list().push_back({rect, std::move(text)}); }

const std::vector<Label>& labels() { return list(); }

void endFrame() { list().clear(); }

}  // namespace eng::Gui
