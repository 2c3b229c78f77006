#pragma once
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/TextLayout.h"

namespace platform {

template <class C>
class TypeBuilder;

// A text label drawn with the game's font inside the element's rectangle.
class Text : public Graphic {
public:
    // color, raycastTarget: from Graphic.
    std::string text;
    float fontSize = 40;               // canvas units
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool rich = false;                 // understand <color>, <b> and <size> tags
    bool wrap = true;                  // break lines that are wider than the rectangle
    float lineSpacing = 1;
    Color outlineColor{0, 0, 0, 0.6f};
    float outlineWidth = 0;            // canvas units; 0 draws no outline
    // Best fit: a text too big for its rectangle is drawn smaller, down to minFontSize, and
    // what still does not fit there ends in an ellipsis.
    bool bestFit = false;
    float minFontSize = 12;            // canvas units

    static void Describe(TypeBuilder<Text>& t);

    Text() { color = {0.2f, 0.2f, 0.2f, 1}; }
    void SetText(std::string s) { text = std::move(s); }

    // The layout for a box and canvas scale, kept until one of its inputs changes.
    const TextLayoutResult& Layout(Vec2 box, float canvasScale);
    void Paint(UiPainter& p) override;
    // The size and text drawn by the last layout: fontSize and text unless best fit changed them.
    float fittedFontSize() const { return fittedSize_; }
    const std::string& shownText() const { return shown_; }

private:
    struct Key {
        std::string text;
        bool rich = false, wrap = true, bestFit = false;
        float fontSize = 0, minFontSize = 0, lineSpacing = 0, canvasScale = 0;
        TextAlignment alignment{};
        Vec2 box;
        bool operator==(const Key&) const = default;
    };
    Key key_;
    bool laidOut_ = false;
    TextLayoutResult layout_;
    float fittedSize_ = 0;
    std::string shown_;
};

}  // namespace platform
