#pragma once
// The caption label's markup read into styled runs of text, line ends and alignment changes.
// Tags are recognised by their first letters; text is code page 949 and comes out decoded.

#include "components/color.h"

#include <QString>

#include <string_view>
#include <vector>

enum class CaptionAlignment { Left, Center, Right };

struct CaptionStyle {
    QString face;
    int pixelSize = 11;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool shadow = false;
    TColor color = clBlack;
};

struct CaptionToken {
    enum class Kind { Text, LineEnd, Alignment };
    Kind kind = Kind::Text;
    // Text: the style it is drawn in. LineEnd: the style in effect where the next line begins.
    CaptionStyle style;
    QString text;
    CaptionAlignment alignment = CaptionAlignment::Left; // Alignment only
};

// ownStyle is the label's own font: where the text starts and what "</FONT>" returns to.
// "&nbsp;" comes out as U+00A0, the one blank at which lines are not divided.
std::vector<CaptionToken> ParseCaptionMarkup(std::string_view markup, const CaptionStyle& ownStyle);

// A colour attribute's value: "#RRGGBB" or one of the sixteen "cl" names; anything else is black.
TColor CaptionColorValue(std::string_view value);

// Pixel height for a size attribute: 1 to 5 are steps of the font-size scale, other numbers are
// points at 96 pixels per inch, 0 is defaultPixels.
int CaptionPixelSize(long points, int defaultPixels);
