#pragma once
// The caption label's markup read into styled runs of text, line ends and alignment changes.
// Tags are recognised by their first letters; text is code page 949 and comes out decoded.

#include "components/base/color.h"

#include <QString>

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class CaptionAlignment { Left, Center, Right };

struct CaptionStyle {
    QString face;
    int pixelSize = 11; // of the glyphs
    // The em height exactly, in thirds of a pixel (a point is four of them at 96 pixels per
    // inch): lines are laid at it, so that lines of a size in points add up without rounding.
    // pixelSize is it rounded.
    int emThirds = 33;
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

// Lines handed on by CaptionMarkupReader::SkimLines: their characters as they are drawn (blanks
// as U+0020), in the style they are drawn in, and their ends.
class CaptionLineVisitor {
public:
    // False stops the skim: the reader goes back to the start of this line.
    virtual bool Characters(const CaptionStyle& style, std::u16string_view text) = 0;
    // The line ended; next is the style where the next one begins, alignment the last one set
    // on the line. False stops the skim after it.
    virtual bool LineEnded(const CaptionStyle& next, std::optional<CaptionAlignment> alignment) = 0;

protected:
    ~CaptionLineVisitor() = default;
};

struct CaptionSkimResult {
    // Else the reader stands at the start of a line: the one that stopped the skim or the one
    // after the line whose end did.
    bool textEnded = false;
    std::optional<CaptionAlignment> alignment; // the last one set on the unfinished last line
};

// Reads the markup token by token, as far as the caller asks: a caller that stops early pays
// only for what it read. Text comes in pieces of a bounded size, cut only where a word begins
// after a blank, or inside a word longer than any line. The markup and ownStyle must outlive it.
// ownStyle is the label's own font: where the text starts and what "</FONT>" returns to.
// "&nbsp;" comes out as U+00A0, the one blank at which lines are not divided; a tab or any
// other control character comes out as a blank.
// Between tokens the reader can also pass over text that will not be drawn, much faster than
// tokens come: whole lines (SkimLines) or the rest of a word (SkipRestOfWord).
class CaptionMarkupReader {
public:
    CaptionMarkupReader(std::string_view markup, const CaptionStyle& ownStyle);

    // The next token; false once the text has ended.
    bool Next(CaptionToken& token);

    // When the last token was a line end or an alignment (or none was read yet): reads on line
    // by line, handing the text and the line ends to visitor without making tokens, until the
    // visitor stops it or the text ends. Not there, it reads nothing.
    CaptionSkimResult SkimLines(CaptionLineVisitor& visitor);

    struct SkippedText {
        bool any = false;  // whether anything was passed over
        int emThirds = 0; // the largest em height of the text passed over
        std::optional<CaptionAlignment> alignment; // the last one set on the way
    };
    // When the last token was text that ended in mid-word: passes over the text and tags that go
    // on with that word, up to a blank, a line end or the end of the text.
    SkippedText SkipRestOfWord();

    // The style of the text read next, or of the next line right after a line end.
    const CaptionStyle& Style() const { return m_style; }

private:
    enum class Tag {
        Bold,
        BoldOff,
        Italic,
        ItalicOff,
        Underline,
        UnderlineOff,
        StrikeOut,
        StrikeOutOff,
        Shadow,
        ShadowOff,
        Font,
        FontOff,
        Paragraph,
        LineEnd,
        Other,
    };
    struct Ampersand {
        std::optional<char16_t> entity; // else the bytes after "&" of the character it marks
        std::size_t markLength = 0;     // 0: "&" at the end, drawing nothing
    };

    void readSome();
    void readPlainText();
    void handleAmpersand();
    Ampersand readAmpersand() const;
    static Tag classify(std::string_view tag);
    // Changes the style as the tag says; returns the alignment it sets, if any.
    std::optional<CaptionAlignment> apply(Tag kind, std::string_view tag);
    void applyFontAttributes(std::string_view tag);
    void endLine();
    void flushText();
    void flushWholeWords();
    void pushText(const CaptionStyle& style, QString text);
    bool betweenTokens() const { return m_ready.empty() && m_text.isEmpty() && !m_ended; }
    // The characters of plain text (no "<" or "&", at most SkimPiece bytes) as drawn.
    std::u16string_view decodeDrawn(std::string_view bytes);

    std::string_view m_markup;
    std::size_t m_pos = 0;
    bool m_ended = false;
    const CaptionStyle& m_own;
    CaptionStyle m_style;
    QString m_text; // decoded text in m_style, not yet a token
    std::deque<CaptionToken> m_ready;
    // The last face value decoded: faces repeat, and decoding one costs more than reading it.
    std::string m_faceBytes;
    QString m_face;
    // A piece of text handed to a line visitor: pieces are short, so that a visitor that stops
    // soon has not had a long text decoded.
    static constexpr std::size_t SkimPiece = 256;
    std::array<char16_t, SkimPiece> m_skimmed;
};

// The whole markup read at once.
std::vector<CaptionToken> ParseCaptionMarkup(std::string_view markup, const CaptionStyle& ownStyle);

// A colour attribute's value: "#RRGGBB" or one of the sixteen "cl" names; anything else is black.
TColor CaptionColorValue(std::string_view value);

// Pixel height for a size attribute: 1 to 5 are steps of the font-size scale, other numbers are
// points at 96 pixels per inch, 0 is defaultPixels.
int CaptionPixelSize(long points, int defaultPixels);
// The same height exactly, in thirds of a pixel; 0 is defaultThirds.
int CaptionEmThirds(long points, int defaultThirds);
