#pragma once
// A text with pictures inside it: every "$" of the text marks where one of
// the object's child images goes (the first image on the first "$", and so
// on), sized after the glyph it covers. The marks are found each time the
// text's mesh is built; the images follow every frame.
//
// The child images need their anchors on the text's pivot (anchorMin =
// anchorMax = the text's pivot) so that an anchored position is a point of
// the text's local space. Images beyond the number of marks are hidden until
// the text has marks enough for them; before the text was first built they
// are left as the scene placed them.
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace UI::Sources {

class TextWithIcon : public eng::Text {
public:
    std::vector<eng::Ref<eng::Image>> icons;
    // The centre of the glyph of each "$", in the text's local space.
    std::vector<eng::Vec3> positions;
    float _fontHeight = 0;
    float _fontWidth = 0;
    // The icons' size relative to the glyph they stand on.
    float ImageScalingFactor = 1;

    // Character indices (as the text's characterRect counts them) of every
    // "$" in the text of `textObject`.
    static std::vector<int> getIndexes(eng::Text& textObject);
    // The mean of the vectors; zero for none.
    static eng::Vec3 CenterOfVectors(const std::vector<eng::Vec3>& vectors);

    void populateMesh(eng::UiMesh& mesh, float pixelsPerUnit) override;
    void update() override;

private:
    void placeIcons();
    // Nothing is placed or hidden before the marks were first found.
    bool marksFound_ = false;
};

}  // namespace UI::Sources
