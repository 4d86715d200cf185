#pragma once
// The caption label's markup read into styled runs of text, line ends and alignment changes.
// Tags are recognised by their first letters; text is code page 949 and comes out decoded.

#include "components/color.h"

#include "components/cp949.h"

#include <QString>

#include <cstddef>
#include <deque>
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

// Reads the markup token by token, as far as the caller asks: a caller that stops early pays
// only for what it read. Text comes in pieces of a bounded size, cut only where a word begins
// after a blank, or inside a word longer than any line. The markup and ownStyle must outlive it.
// ownStyle is the label's own font: where the text starts and what "</FONT>" returns to.
// "&nbsp;" comes out as U+00A0, the one blank at which lines are not divided; a tab or any
// other control character comes out as a blank.
class CaptionMarkupReader {
public:
    CaptionMarkupReader(std::string_view markup, const CaptionStyle& ownStyle);

    // The next token; false once the text has ended.
    bool Next(CaptionToken& token);

private:
    void readSome();
    void readPlainText();
    void handleAmpersand();
    void handleTag(std::string_view tag);
    void handleOpeningTag(std::string_view tag, char first, char second, bool alone);
    void handleClosingTag(char first, char second, bool alone);
    void applyFontAttributes(std::string_view tag);
    void applyAlignment(std::string_view tag);
    void endLine();
    void flushText();
    void flushWholeWords();
    void pushText(const CaptionStyle& style, QString text);

    std::string_view m_markup;
    std::size_t m_pos = 0;
    bool m_ended = false;
    const CaptionStyle& m_own;
    CaptionStyle m_style;
    QString m_text; // decoded text in m_style, not yet a token
    std::deque<CaptionToken> m_ready;
    Cp949Decoder m_decoder;
};

// The whole markup read at once.
std::vector<CaptionToken> ParseCaptionMarkup(std::string_view markup, const CaptionStyle& ownStyle);

// A colour attribute's value: "#RRGGBB" or one of the sixteen "cl" names; anything else is black.
TColor CaptionColorValue(std::string_view value);

// Pixel height for a size attribute: 1 to 5 are steps of the font-size scale, other numbers are
// points at 96 pixels per inch, 0 is defaultPixels.
int CaptionPixelSize(long points, int defaultPixels);
