#pragma once
// The fonts that a caption layout measures its text in: each style's font with its em box, the
// widths of texts, the short ones remembered, and bounds of characters' widths.

#include "components/caption/caption_markup_parser.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

// The font a style is drawn in; Qt's font substitutions (QFont::insertSubstitution) apply to
// its face.
QFont CaptionFont(const CaptionStyle& style);

// A hash of a text's first and last four characters and its length: cheap, and enough to tell
// the words of a caption apart. Words are looked up for every line read exactly.
struct CaptionWordHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const noexcept;
};

struct CaptionMeasuredFont {
    QFont font;
    QFontMetrics metrics;
    // Glyphs sit in an em box (the pixel size) with the face's own line box centred on it, as
    // for the face the caption strip was sized for: faces with a taller box then fit as many
    // lines into the strip. Read once: each metrics read locks the font engine.
    int height;
    int ascent; // from the top of the em box to the baseline
    std::unordered_map<std::u16string, int, CaptionWordHash, std::equal_to<>> widths; // of short texts
    // The widths of short texts met last, one per hash slot, looked up before widths: most
    // words of a caption come again soon.
    struct RecentWidth {
        std::u16string text;
        int width = -1; // -1: none yet
    };
    std::array<RecentWidth, 256> recentWidths{};
    std::array<int, 256> latinWidths{}; // of single characters, plus one; 0: not measured yet
    std::array<int, 256> latinBounds{}; // see characterBound; 0: not measured yet
    std::unordered_map<char16_t, int> otherBounds;

    // More than the width that this character adds to any text in this font: its own advance,
    // with a pixel for the rounding and a quarter em for kerning to spare. A line whose
    // characters together stay within its width this way cannot wrap.
    int characterBound(char16_t character)
    {
        int& bound = character < latinBounds.size() ? latinBounds[character] : otherBounds[character];
        if (bound == 0)
            bound = metrics.horizontalAdvance(QString(QChar(character))) + 1 + height / 4;
        return bound;
    }
};

// The fonts of one layout, each made and measured once.
class CaptionFonts {
public:
    CaptionMeasuredFont& operator()(const CaptionStyle& style)
    {
        // Runs in a row mostly share their font.
        return m_last && sameFont(style, m_lastStyle) ? *m_last : lookUp(style);
    }

private:
    static bool sameFont(const CaptionStyle& a, const CaptionStyle& b)
    {
        return a.pixelSize == b.pixelSize && a.bold == b.bold && a.italic == b.italic &&
               a.underline == b.underline && a.strikeOut == b.strikeOut &&
               (a.face.isSharedWith(b.face) || a.face == b.face);
    }
    CaptionMeasuredFont& lookUp(const CaptionStyle& style);

    std::map<std::tuple<QString, int, bool, bool, bool, bool>, CaptionMeasuredFont> m_fonts;
    CaptionMeasuredFont* m_last = nullptr;
    CaptionStyle m_lastStyle;
};

// The width of text: exact while it is at most limit; beyond that some width above limit, from
// measuring only the start of a long text (with an em to spare for kerning at the cut).
int CaptionTextWidth(CaptionMeasuredFont& font, std::u16string_view text, int limit);

// The start of text that covers at least width pixels with an em or two to spare, so that
// drawing it shows the same as drawing it all and cutting it at the label's right edge.
QString CaptionTextCovering(CaptionMeasuredFont& font, const QString& text, int width);
