/*
 * Places child images over the "$" glyphs of a text in two stages. Building the mesh records a
 * centre for each mark and gathers the images afresh; placing then pairs the two lists by index,
 * once right after the build and again on each update. Both stages share the lists and one glyph
 * size, so placing waits for the first build.
 */
#include "game/core/TextWithIcon.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/RectTransform.h"

VELMOR_COMPONENT(UI::Sources::TextWithIcon, "TextWithIcon", "Text") {
    c.field("ImageScalingFactor", &UI::Sources::TextWithIcon::ImageScalingFactor);
}

namespace UI::Sources {

std::vector<int> TextWithIcon::getIndexes(eng::Text& textObject) { return textObject.indicesOf("$"); }

eng::Vec3 TextWithIcon::CenterOfVectors(const std::vector<eng::Vec3>& vectors) {
    eng::Vec3 sum;
    if (vectors.empty()) return sum;
    for (const eng::Vec3& v : vectors) sum = sum + v;
    return sum * (1.0f / float(vectors.size()));
}

void TextWithIcon::populateMesh(eng::UiMesh& mesh, float pixelsPerUnit) {
    eng::Text::populateMesh(mesh, pixelsPerUnit);
    positions.clear();
    for (int k : getIndexes(*this)) {
        const eng::Rect r = characterRect(k);
        // The glyph's four corners, as the text's own quads would give them.
        const std::vector<eng::Vec3> corners = {
            {r.xMin(), r.yMin(), 0}, {r.xMax(), r.yMin(), 0}, {r.xMax(), r.yMax(), 0}, {r.xMin(), r.yMax(), 0}};
        positions.push_back(CenterOfVectors(corners));
        // Each mark overwrites the size of the one before, so the last "$" sets it for every icon.
        _fontHeight = r.height;
        _fontWidth = r.width;
    }
    icons.clear();
    for (eng::Image* image : gameObject()->getComponentsInChildren<eng::Image>())
        if (image->gameObject() != gameObject()) icons.emplace_back(image);
    marksFound_ = true;
    // The icons are drawn after the text that holds them: placed now, they
    // already stand on their marks in the frame the text changed.
    placeIcons();
}

void TextWithIcon::update() { placeIcons(); }

void TextWithIcon::placeIcons() {
    if (!marksFound_) return;
    for (size_t i = 0; i < icons.size(); ++i) {
        eng::Image* icon = icons[i].get();
        // A lost image keeps its slot, so the icons after it stay on their own marks.
        if (!icon) continue;
        // With two marks and three icons, index 2 fails 2 < 2 and the third icon is disabled; a
        // later build with three marks enables it again.
        const bool placed = i < positions.size();
        if (icon->enabled() != placed) icon->setEnabled(placed);
        eng::RectTransform* rt = icon->rectTransform();
        if (!placed || !rt) continue;
        const eng::Vec2 at{positions[i].x, positions[i].y};
        const eng::Vec2 size{_fontWidth * ImageScalingFactor, _fontHeight * ImageScalingFactor};
        if (!(rt->anchoredPosition() == at)) rt->setAnchoredPosition(at);
        if (!(rt->sizeDelta() == size)) rt->setSizeDelta(size);
    }
}

}  // namespace UI::Sources
