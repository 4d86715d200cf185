#pragma once
// Lines of caption runs placed in the label: word wrap at blanks across the width less one
// pixel at the left edge, each line aligned as in effect at its end, pieces of a line sharing
// its bottom edge, the block centred (or at the top when it does not fit).

#include "components/caption_markup_parser.h"

#include <QFont>
#include <QPoint>
#include <QSize>

#include <vector>

enum class TVAlignment { tvaTop, tvaCenter, tvaBottom };

struct CaptionPiece {
    QFont font;
    QString text;
    QPoint baseline; // where the text starts, on its baseline, in label coordinates
    TColor color = clBlack;
    bool shadow = false;
};

struct CaptionLayout {
    std::vector<CaptionPiece> pieces; // only those of the lines that are drawn
    int linesDrawn = 0;
};

// The font a style is drawn in; Qt's font substitutions (QFont::insertSubstitution) apply to
// its face.
QFont CaptionFont(const CaptionStyle& style);

CaptionLayout LayoutCaption(const std::vector<CaptionToken>& tokens, const CaptionStyle& ownStyle,
                            QSize labelSize, TVAlignment verticalAlignment);
