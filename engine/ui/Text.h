#pragma once
// A text in a rectangle: one font, size and style (with the rich-text subset
// of TextLayout.h when asked), aligned by one of nine anchors, wrapped at the
// rectangle's width or not, and cut at its height or not.
//
// The text is laid out and rasterised once and kept until the text, its
// settings, its width or the screen's pixel density change; colour and alpha
// changes only tint the kept picture.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace eng {

enum class TextAnchor {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic {
public:
    Text();
    ~Text() override;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Null: the default font.
    const std::shared_ptr<Font>& font() const { return font_; }
    void setFont(std::shared_ptr<Font> font);
    int fontSize() const { return fontSize_; }
    void setFontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void setFontStyle(FontStyle s);
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a);
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void setHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void setVerticalOverflow(VerticalWrapMode m);
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float s);
    bool supportRichText() const { return richText_; }
    void setSupportRichText(bool b);

    // The widest line with no wrapping (line breaks still break), in
    // canvas units.
    float preferredWidth() const override;
    // The height of all lines, wrapped at the rectangle's width when the
    // text wraps.
    float preferredHeight() const override;
    // The height of all lines wrapped at `width`.
    float preferredHeightFor(float width) const;
    // Wrapping at `width` breaks a line (the text is wider than `width`).
    bool wrapsAt(float width) const;

    // The caret before character `index` (0 before the first), in local
    // space: its x and the bottom of its line, and the line's height.
    Vec2 caretLocal(int index, float* lineHeight = nullptr);

    // The box of character `index` (counted without rich-text tags) in
    // local space: from its left to its right, over its line's height.
    // Empty for a character not drawn (a line break).
    Rect characterRect(int index);

    // The indices, counted as characterRect counts them, of every character
    // written `character` (one UTF-8 character), in text order.
    std::vector<int> indicesOf(std::string_view character);

    // The pictures that rich-text quads show: <quad material=N .../> draws
    // the N-th one over its box; a quad with no picture stays empty.
    const std::vector<std::shared_ptr<Sprite>>& quadMaterials() const { return quadMaterials_; }
    void setQuadMaterials(std::vector<std::shared_ptr<Sprite>> materials);

    // How many times the text was rasterised (each costs a font render).
    int rasterCount() const { return rasterCount_; }

    void populateMesh(UiMesh& mesh, float pixelsPerUnit) override;
    const Texture* mainTexture() const override { return texture_.get(); }

protected:
    bool dependsOnPixelDensity() const override { return true; }

private:
    friend struct TextFields;
    Font* activeFont() const;
    TextSettings settings(float wrapWidth) const;
    float wrapWidthFor(float width) const;
    const TextLayout& layoutFor(float wrapWidth) const;
    void changed();

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Overflow;
    float lineSpacing_ = 1;
    bool richText_ = true;
    std::vector<std::shared_ptr<Sprite>> quadMaterials_;

    // Kept layouts: the one drawn (wrapped at the rectangle's width) and the
    // unwrapped one that preferredWidth measures.
    struct Cached {
        uint64_t gen = 0;
        float wrap = -1;
        TextLayout layout;
    };
    mutable Cached drawn_, unwrapped_, other_;
    uint64_t gen_ = 1;

    // The kept picture and what it was made from.
    std::shared_ptr<Texture> texture_;
    struct Key {
        uint64_t gen = 0;
        // The line breaks: a new width that breaks the same keeps the picture.
        std::vector<std::pair<int, int>> lines;
        int raster = 0;
        float alignX = 0;
        Color base;
        bool operator==(const Key&) const = default;
    } textureKey_;
    int rasterCount_ = 0;
};

}  // namespace eng
