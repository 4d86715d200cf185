/*
 * Breaks styled tokens into lines that fit the label and gives each piece to be drawn a font and a
 * baseline point. The work has two passes: the builder gathers runs into words and words into
 * lines, then the layout function places the block of lines vertically and each line horizontally.
 * The second pass needs the finished widths and heights of the first, since centring depends on
 * them. Both rely on one font cache, whose entries the pieces point to until the fonts are copied
 * into the result.
 */
#include "components/caption_layout.h"

#include <QFontMetrics>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// The column where text begins. It is also taken off the room for a line, so a label 100 pixels
// wide has 99 for text.
constexpr int leftEdge = 1;
constexpr char16_t blank = u' ';

struct MeasuredFont {
    QFont font;
    QFontMetrics metrics;
};

class FontCache {
public:
    const MeasuredFont& operator()(const CaptionStyle& style)
    {
        // Colour and shadow are left out of the key because neither changes the metrics; each
        // draft carries them itself.
        auto key = std::make_tuple(style.face, style.pixelSize, style.bold, style.italic,
                                   style.underline, style.strikeOut);
        auto found = m_fonts.find(key);
        if (found == m_fonts.end()) {
            const QFont font = CaptionFont(style);
            found = m_fonts.emplace(std::move(key), MeasuredFont{font, QFontMetrics(font)}).first;
        }
        // References into a std::map stay valid while more fonts are added, so drafts can keep a
        // pointer to their entry as long as the cache lives.
        return found->second;
    }

private:
    std::map<std::tuple<QString, int, bool, bool, bool, bool>, MeasuredFont> m_fonts;
};

// A run of blanks or of other characters in one style, with its width measured once for both
// wrapping and placing.
struct Draft {
    const MeasuredFont* font;
    QString text;
    int width;
    TColor color;
    bool shadow;
};

struct Line {
    std::vector<Draft> pieces;
    int width = 0;
    int height = 0;
    CaptionAlignment alignment = CaptionAlignment::Left;
};

// Builds the lines; stops once the lines closed so far fill the label, since nothing after them
// can be drawn nor move what is.
class LineBuilder {
public:
    LineBuilder(FontCache& fonts, const CaptionStyle& ownStyle, QSize labelSize)
        : m_fonts(fonts), m_available(labelSize.width() - leftEdge), m_labelHeight(labelSize.height())
    {
        beginLine(ownStyle);
    }

    bool full() const { return m_full; }

    // Splits at U+0020 only, so U+00A0 stays inside its word. The last word is left open, because
    // the next token may go on with it in another style; a blank, a line end or finish() closes
    // it.
    void addText(const CaptionStyle& style, const QString& text)
    {
        const MeasuredFont& font = m_fonts(style);
        qsizetype pos = 0;
        while (pos < text.size()) {
            const bool isBlank = text[pos] == blank;
            qsizetype end = pos;
            while (end < text.size() && (text[end] == blank) == isBlank)
                ++end;
            Draft draft{&font, text.mid(pos, end - pos), 0, style.color, style.shadow};
            draft.width = font.metrics.horizontalAdvance(draft.text);
            if (isBlank) {
                finishWord();
                m_blanksWidth += draft.width;
                m_blanks.push_back(std::move(draft));
            } else {
                m_wordWidth += draft.width;
                m_word.push_back(std::move(draft));
            }
            pos = end;
        }
    }

    void setAlignment(CaptionAlignment alignment) { m_alignment = alignment; }

    void endLine(const CaptionStyle& nextStyle)
    {
        finishWord();
        closeLine();
        beginLine(nextStyle);
    }

    std::vector<Line> finish()
    {
        finishWord();
        // Text that ends with a line end gets no extra empty line, yet the result holds at least
        // one line even when there was no text.
        if (!m_full && (!m_line.pieces.empty() || m_lines.empty()))
            closeLine();
        return std::move(m_lines);
    }

private:
    void beginLine(const CaptionStyle& style)
    {
        m_line = Line{};
        // Starting from the height of the style in effect gives a line without text its room in
        // the block.
        m_line.height = m_fonts(style).metrics.height();
    }

    void finishWord()
    {
        if (m_word.empty())
            return;
        // With 99 available, a line of 60, blanks of 5 and a word of 40 make 105, so the word
        // moves to a new line and the blanks are dropped. On a line still empty the blanks are
        // placed, which keeps an indent.
        const bool fits = m_line.width + m_blanksWidth + m_wordWidth <= m_available;
        // A word wider than the whole line stays where it is and is cut at the right edge.
        if (!m_line.pieces.empty() && !fits && m_wordWidth <= m_available) {
            closeLine();
            m_line = Line{};
            // A wrapped line starts from the word's own height, not from that of the line before;
            // place() raises it if a later run is taller.
            m_line.height = m_word.front().font->metrics.height();
        } else {
            for (Draft& draft : m_blanks)
                place(std::move(draft));
        }
        m_blanks.clear();
        m_blanksWidth = 0;
        for (Draft& draft : m_word)
            place(std::move(draft));
        m_word.clear();
        m_wordWidth = 0;
    }

    void place(Draft draft)
    {
        m_line.width += draft.width;
        m_line.height = std::max(m_line.height, draft.font->metrics.height());
        m_line.pieces.push_back(std::move(draft));
    }

    // Blanks at the end of a line are neither drawn nor counted in its width.
    void closeLine()
    {
        m_blanks.clear();
        m_blanksWidth = 0;
        // full() is asked only between tokens, so one long token can still bring lines here after
        // the label is filled. They are discarded.
        if (m_full)
            return;
        // The alignment is taken as the line closes, so a change in mid-line moves the whole line.
        // It is not reset and holds for the lines that follow.
        m_line.alignment = m_alignment;
        m_blockHeight += m_line.height;
        m_lines.push_back(std::move(m_line));
        m_full = m_blockHeight >= m_labelHeight;
    }

    FontCache& m_fonts;
    const int m_available;
    const int m_labelHeight;
    std::vector<Line> m_lines;
    Line m_line;
    std::vector<Draft> m_word;
    int m_wordWidth = 0;
    std::vector<Draft> m_blanks; // between the last word placed and the next
    int m_blanksWidth = 0;
    CaptionAlignment m_alignment = CaptionAlignment::Left;
    int m_blockHeight = 0;
    bool m_full = false;
};

// An overlong line starts at the left edge whatever its alignment, so its beginning stays visible.
// In a label 200 wide, a line of 100 starts at 1 + 99 / 2 = 50 when centred and at 100 when set
// right.
int lineLeft(const Line& line, int labelWidth)
{
    const int available = labelWidth - leftEdge;
    if (line.width > available)
        return leftEdge;
    switch (line.alignment) {
    case CaptionAlignment::Center:
        return leftEdge + (available - line.width) / 2;
    case CaptionAlignment::Right:
        return labelWidth - line.width;
    case CaptionAlignment::Left:
        break;
    }
    return leftEdge;
}

// A block as tall as the label or taller starts at 0, so its first lines are the ones seen. A
// block of 40 in a label of 100 starts at 30 when centred and at 60 at the bottom.
int blockTop(int blockHeight, int labelHeight, TVAlignment alignment)
{
    if (blockHeight >= labelHeight)
        return 0;
    switch (alignment) {
    case TVAlignment::tvaCenter:
        return (labelHeight - blockHeight) / 2;
    case TVAlignment::tvaBottom:
        return labelHeight - blockHeight;
    case TVAlignment::tvaTop:
        break;
    }
    return 0;
}

} // namespace

QFont CaptionFont(const CaptionStyle& style)
{
    QFont font(style.face);
    // QFont does not accept a pixel size of zero or less, so the smallest used is 1.
    font.setPixelSize(std::max(1, style.pixelSize));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    return font;
}

CaptionLayout LayoutCaption(const std::vector<CaptionToken>& tokens, const CaptionStyle& ownStyle,
                            QSize labelSize, TVAlignment verticalAlignment)
{
    // Declared before the builder and kept to the end of the function, since the lines point into
    // it.
    FontCache fonts;
    LineBuilder builder(fonts, ownStyle, labelSize);
    for (const CaptionToken& token : tokens) {
        if (builder.full())
            break;
        switch (token.kind) {
        case CaptionToken::Kind::Text:
            builder.addText(token.style, token.text);
            break;
        case CaptionToken::Kind::LineEnd:
            builder.endLine(token.style);
            break;
        case CaptionToken::Kind::Alignment:
            builder.setAlignment(token.alignment);
            break;
        }
    }
    const std::vector<Line> lines = builder.finish();

    int blockHeight = 0;
    for (const Line& line : lines)
        blockHeight += line.height;
    CaptionLayout layout;
    int lineTop = blockTop(blockHeight, labelSize.height(), verticalAlignment);
    for (const Line& line : lines) {
        if (layout.linesDrawn > 0 && lineTop + line.height > labelSize.height())
            break; // only the first line is drawn when it does not fit
        const int lineBottom = lineTop + line.height;
        int x = lineLeft(line, labelSize.width());
        for (const Draft& draft : line.pieces) {
            if (x >= labelSize.width())
                break; // the rest of a line cut at the right edge
            const QFontMetrics& metrics = draft.font->metrics;
            // Pieces of different sizes share the bottom of the line, not a baseline. With the
            // line's bottom at 20, a piece 12 high with an ascent of 9 gets its baseline at 17.
            layout.pieces.push_back({draft.font->font, draft.text,
                                     QPoint(x, lineBottom - metrics.height() + metrics.ascent()),
                                     draft.color, draft.shadow});
            x += draft.width;
        }
        lineTop = lineBottom;
        ++layout.linesDrawn;
    }
    return layout;
}
