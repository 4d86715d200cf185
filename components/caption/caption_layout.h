#pragma once
// Lines of caption runs placed in the label: word wrap at blanks across the width less one
// pixel at the left edge, each line aligned as in effect at its end, pieces of a line sharing
// its bottom edge, the block centred (or at the top when it does not fit). A line is as tall as
// the tallest em of its pieces, taken exactly (a size in points is not rounded to pixels), and
// the lines' edges add up exactly and are rounded each to the nearest pixel; the glyphs keep
// their pixel size, the face's own line box centred on their em.

#include "components/caption/caption_markup_parser.h"

#include <QFont>
#include <QPoint>
#include <QSize>

#include <string_view>
#include <vector>

enum class TVAlignment { tvaTop, tvaCenter, tvaBottom };

struct CaptionPiece {
    QFont font;
    QString text; // never empty; may stop short where the rest would lie past the right edge
    QPoint baseline; // where the text starts, on its baseline, in label coordinates
    TColor color = clBlack;
    bool shadow = false;
};

// One drawn line: its pieces start inside the label, left to right, at or right of the one
// pixel kept free at its left edge, each with its em box reaching down to the line's bottom
// (and up to the line's top, or one pixel above it where the exact edges round that way).
struct CaptionLine {
    int top = 0;
    int height = 0;
    std::vector<CaptionPiece> pieces;
};

// Rows of the label, [top, bottom), whose lines a layout is asked for.
struct CaptionRows {
    int top = 0;
    int bottom = 0;
};

struct CaptionLayout {
    // The drawn lines that reach into the rows asked for, top to bottom, one below the other.
    // Every drawn line lies inside the label, except that the first may reach below it.
    std::vector<CaptionLine> lines;
    int linesDrawn = 0; // all drawn lines, inside the rows or not
};

// The font a style is drawn in; Qt's font substitutions (QFont::insertSubstitution) apply to
// its face.
QFont CaptionFont(const CaptionStyle& style);

// Reads only as much of the markup as lines can be drawn from. The whole label's rows unless
// rows are given.
CaptionLayout LayoutCaption(std::string_view markup, const CaptionStyle& ownStyle, QSize labelSize,
                            TVAlignment verticalAlignment);
CaptionLayout LayoutCaption(std::string_view markup, const CaptionStyle& ownStyle, QSize labelSize,
                            TVAlignment verticalAlignment, CaptionRows rows);
