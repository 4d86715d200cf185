#include "components/caption/caption_layout.h"

#include <QFontMetrics>
#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>

namespace {

constexpr int LeftEdge = 1;
constexpr char16_t Blank = u' ';

// Texts up to this long are measured once per font and remembered; longer ones only as far as
// the line needs them.
constexpr qsizetype RememberedLength = 32;
constexpr qsizetype FirstMeasuredLength = 256;

struct MeasuredFont {
    QFont font;
    QFontMetrics metrics;
    // Glyphs sit in an em box (the pixel size) with the face's own line box centred on it, as
    // for the face the caption strip was sized for: faces with a taller box then fit as many
    // lines into the strip. Read once: each metrics read locks the font engine.
    int height;
    int ascent; // from the top of the em box to the baseline
    QHash<QString, int> widths; // of short texts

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
    std::array<int, 256> latinBounds{}; // 0: not measured yet
    std::unordered_map<char16_t, int> otherBounds;
};

// Lines are laid at their fonts' exact em heights, in thirds of a pixel, and their tops add up
// exactly; each edge is then rounded to the nearest pixel. Never below one pixel.
int emThirds(const CaptionStyle& style) { return std::max(3, style.emThirds); }

int pixels(std::int64_t thirds) { return int((thirds + 1) / 3); }

bool sameFont(const CaptionStyle& a, const CaptionStyle& b)
{
    return a.pixelSize == b.pixelSize && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strikeOut == b.strikeOut &&
           (a.face.isSharedWith(b.face) || a.face == b.face);
}

class FontCache {
public:
    MeasuredFont& operator()(const CaptionStyle& style)
    {
        // Runs in a row mostly share their font.
        if (m_last && sameFont(style, m_lastStyle))
            return *m_last;
        auto key = std::make_tuple(style.face, style.pixelSize, style.bold, style.italic,
                                   style.underline, style.strikeOut);
        auto found = m_fonts.find(key);
        if (found == m_fonts.end()) {
            const QFont font = CaptionFont(style);
            const QFontMetrics metrics(font);
            const int em = font.pixelSize();
            const int ascent = metrics.ascent() - (metrics.height() - em) / 2;
            found = m_fonts.emplace(std::move(key), MeasuredFont{font, metrics, em, ascent, {}, {}, {}}).first;
        }
        m_last = &found->second;
        m_lastStyle = style;
        return *m_last;
    }

private:
    std::map<std::tuple<QString, int, bool, bool, bool, bool>, MeasuredFont> m_fonts;
    MeasuredFont* m_last = nullptr;
    CaptionStyle m_lastStyle;
};

// The width of text: exact while it is at most limit; beyond that some width above limit, from
// measuring only the start of a long text (with an em to spare for kerning at the cut).
int widthWithin(MeasuredFont& font, const QString& text, int limit)
{
    if (text.size() <= RememberedLength) {
        const auto known = font.widths.constFind(text);
        if (known != font.widths.constEnd())
            return *known;
        const int width = font.metrics.horizontalAdvance(text);
        font.widths.insert(text, width);
        return width;
    }
    for (qsizetype length = FirstMeasuredLength;; length *= 2) {
        if (length >= text.size())
            return font.metrics.horizontalAdvance(text);
        const int width = font.metrics.horizontalAdvance(text.left(length));
        if (width > limit + font.font.pixelSize())
            return width;
    }
}

// The start of text that covers at least width pixels with an em or two to spare, so that
// drawing it shows the same as drawing it all and cutting it at the label's right edge.
QString textCovering(MeasuredFont& font, const QString& text, int width)
{
    for (qsizetype length = FirstMeasuredLength; length < text.size(); length *= 2) {
        if (font.metrics.horizontalAdvance(text.left(length)) > width + 2 * font.font.pixelSize())
            return text.left(length);
    }
    return text;
}

struct Draft {
    MeasuredFont* font;
    int em; // in thirds of a pixel
    QString text;
    int width;
    TColor color;
    bool shadow;
};

struct Line {
    std::vector<Draft> pieces;
    int width = 0;
    int height = 0; // in thirds of a pixel
    CaptionAlignment alignment = CaptionAlignment::Left;
};

int lineLeft(const Line& line, int labelWidth)
{
    const int available = labelWidth - LeftEdge;
    if (line.width > available)
        return LeftEdge;
    switch (line.alignment) {
    case CaptionAlignment::Center:
        return LeftEdge + (available - line.width) / 2;
    case CaptionAlignment::Right:
        return labelWidth - line.width;
    case CaptionAlignment::Left:
        break;
    }
    return LeftEdge;
}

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

// What a line read straight from the markup gives, for a line that lies outside the rows: its
// height, which follows from its fonts' em heights, and an upper bound of its width.
struct LineSkim {
    int height = 0; // in thirds of a pixel, as Line::height
    long long widthBound = 0;
    int blanksHeight = 0; // of the blanks since the last word
    int words = 0;
    bool inWord = false;

    void add(MeasuredFont& font, int em, std::u16string_view text)
    {
        for (const char16_t character : text) {
            widthBound += font.characterBound(character);
            if (character == Blank) {
                // Blanks count towards the height only where a word follows them on the line.
                blanksHeight = std::max(blanksHeight, em);
                inWord = false;
            } else {
                words += !inWord;
                inWord = true;
                height = std::max({height, blanksHeight, em});
                blanksHeight = 0;
            }
        }
    }
};

// Builds the lines with the block's top at offset and keeps the drawn ones that reach into
// the rows; stops once the lines closed so far fill the label, since nothing after them can be
// drawn nor move what is.
class LineBuilder final : private CaptionLineVisitor {
public:
    LineBuilder(FontCache& fonts, const CaptionStyle& ownStyle, QSize labelSize, int offset, CaptionRows rows)
        : m_fonts(fonts), m_labelSize(labelSize), m_available(labelSize.width() - LeftEdge),
          m_offset(offset), m_rows(rows)
    {
        beginLine(ownStyle);
    }

    bool full() const { return m_full; }
    int blockHeight() const { return pixels(m_blockHeight); }
    // Whether a drawn line was left out for lying outside the rows.
    bool leftLinesOut() const { return m_leftOut; }

    void addText(const CaptionStyle& style, const QString& text)
    {
        MeasuredFont& font = m_fonts(style);
        qsizetype pos = 0;
        while (pos < text.size() && !m_full) {
            const bool isBlank = text[pos] == Blank;
            qsizetype end = pos;
            while (end < text.size() && (text[end] == Blank) == isBlank)
                ++end;
            Draft draft{&font, emThirds(style), text.mid(pos, end - pos), 0, style.color, style.shadow};
            if (isBlank) {
                finishWord();
                draft.width = widthWithin(font, draft.text, m_available);
                m_blanksWidth += draft.width;
                m_blanks.push_back(std::move(draft));
            } else {
                // Past the width of a whole line a word stays where it is and the rest of it
                // lies beyond the right edge: it need not be measured.
                if (m_wordWidth <= m_available)
                    draft.width = widthWithin(font, draft.text, m_available - m_wordWidth);
                m_wordWidth += draft.width;
                m_word.push_back(std::move(draft));
            }
            pos = end;
        }
    }

    void setAlignment(CaptionAlignment alignment) { m_alignment = alignment; }

    // From the start of a line that lies wholly above or below the rows: reads lines without
    // making their pieces for as long as that gives the same lines. Returns whether it read any.
    bool skimLines(CaptionMarkupReader& reader)
    {
        if (!startSkim())
            return false;
        const std::size_t linesBefore = m_linesClosed;
        const CaptionSkimResult result = reader.SkimLines(*this);
        if (!result.textEnded)
            return m_linesClosed != linesBefore;
        // As finish() does with the last line.
        if (result.alignment)
            m_alignment = *result.alignment;
        m_line.height = m_skim.height;
        if (m_skim.words > 0 || m_linesClosed == 0)
            closeLine();
        m_line = Line{};
        return true;
    }

    // A word already wider than the whole line stays where it is, and nothing more of it can be
    // drawn: the rest of it is passed over, but for its height.
    void skipRestOfWord(CaptionMarkupReader& reader)
    {
        if (m_word.empty() || m_wordWidth <= m_available)
            return;
        const CaptionMarkupReader::SkippedText skipped = reader.SkipRestOfWord();
        if (skipped.alignment)
            m_alignment = *skipped.alignment;
        if (skipped.any)
            m_skippedHeight = std::max(m_skippedHeight, std::max(3, skipped.emThirds));
    }

    void endLine(const CaptionStyle& nextStyle)
    {
        finishWord();
        closeLine();
        beginLine(nextStyle);
    }

    CaptionLayout finish()
    {
        finishWord();
        if (!m_full && (!m_line.pieces.empty() || m_linesClosed == 0))
            closeLine();
        return std::move(m_layout);
    }

private:
    // A line may be read without its pieces only from its start, only when it cannot reach into
    // the rows, and only once: a line whose reading stopped is laid out.
    bool startSkim()
    {
        if (m_skimTried || !m_line.pieces.empty() || !m_word.empty() || !m_blanks.empty())
            return false;
        m_skimTried = true;
        m_skimAbove = m_offset + pixels(m_blockHeight) < m_rows.bottom;
        if (m_skimAbove && !endsAboveRows(m_line.height))
            return false;
        m_skim = LineSkim{};
        m_skim.height = m_line.height;
        return true;
    }

    bool Characters(const CaptionStyle& style, std::u16string_view text) override
    {
        m_skim.add(m_fonts(style), emThirds(style), text);
        // A line wraps only where a word follows another that does not leave it room.
        return (m_skim.words < 2 || m_skim.widthBound <= m_available) &&
               (!m_skimAbove || endsAboveRows(m_skim.height));
    }

    bool LineEnded(const CaptionStyle& next, std::optional<CaptionAlignment> alignment) override
    {
        if (alignment)
            m_alignment = *alignment;
        m_line.height = m_skim.height;
        closeLine();
        beginLine(next);
        return !m_full && startSkim();
    }

    void beginLine(const CaptionStyle& style)
    {
        m_line = Line{};
        m_line.height = emThirds(style);
        m_skimTried = false;
    }

    void finishWord()
    {
        if (m_word.empty())
            return;
        const bool fits = m_line.width + m_blanksWidth + m_wordWidth <= m_available;
        // A word wider than the whole line stays where it is and is cut at the right edge.
        if (!m_line.pieces.empty() && !fits && m_wordWidth <= m_available) {
            closeLine();
            m_line = Line{};
            m_line.height = m_word.front().em;
        } else {
            for (Draft& draft : m_blanks)
                place(std::move(draft));
        }
        m_blanks.clear();
        m_blanksWidth = 0;
        for (Draft& draft : m_word)
            place(std::move(draft));
        m_line.height = std::max(m_line.height, m_skippedHeight);
        m_skippedHeight = 0;
        m_word.clear();
        m_wordWidth = 0;
    }

    void place(Draft draft)
    {
        m_line.width += draft.width;
        m_line.height = std::max(m_line.height, draft.em);
        m_line.pieces.push_back(std::move(draft));
    }

    // Blanks at the end of a line are neither drawn nor counted in its width.
    void closeLine()
    {
        m_blanks.clear();
        m_blanksWidth = 0;
        if (m_full)
            return;
        ++m_linesClosed;
        m_line.alignment = m_alignment;
        const int top = m_offset + pixels(m_blockHeight);
        m_blockHeight += m_line.height;
        const int bottom = m_offset + pixels(m_blockHeight);
        m_full = pixels(m_blockHeight) >= m_labelSize.height();
        // Only the first line is drawn when it does not fit.
        if (m_layout.linesDrawn > 0 && bottom > m_labelSize.height())
            return;
        ++m_layout.linesDrawn;
        if (top < m_rows.bottom && bottom > m_rows.top)
            m_layout.lines.push_back(drawnLine(top, bottom));
        else
            m_leftOut = true;
    }

    // Whether the line begun last ends above the rows when it is height thirds high.
    bool endsAboveRows(int height) const { return m_offset + pixels(m_blockHeight + height) <= m_rows.top; }

    CaptionLine drawnLine(int top, int bottom)
    {
        CaptionLine drawn{top, bottom - top, {}};
        const int labelWidth = m_labelSize.width();
        int x = lineLeft(m_line, labelWidth);
        for (Draft& draft : m_line.pieces) {
            if (x >= labelWidth)
                break; // the rest of a line cut at the right edge
            const MeasuredFont& font = *draft.font;
            QString text = x + draft.width > labelWidth
                               ? textCovering(*draft.font, draft.text, labelWidth - x)
                               : std::move(draft.text);
            drawn.pieces.push_back({font.font, std::move(text), QPoint(x, bottom - font.height + font.ascent),
                                    draft.color, draft.shadow});
            x += draft.width;
        }
        return drawn;
    }

    FontCache& m_fonts;
    const QSize m_labelSize;
    const int m_available;
    const int m_offset;
    const CaptionRows m_rows;
    CaptionLayout m_layout;
    std::size_t m_linesClosed = 0;
    bool m_leftOut = false;
    Line m_line;
    std::vector<Draft> m_word;
    int m_wordWidth = 0;
    std::vector<Draft> m_blanks; // between the last word placed and the next
    int m_blanksWidth = 0;
    int m_skippedHeight = 0; // of the part of the word passed over
    bool m_skimTried = false; // for the line begun last
    LineSkim m_skim;         // of the line being read without its pieces
    bool m_skimAbove = false; // whether that line lies above the rows (else below them)
    CaptionAlignment m_alignment = CaptionAlignment::Left;
    std::int64_t m_blockHeight = 0; // in thirds of a pixel
    bool m_full = false;
};

struct Pass {
    CaptionLayout layout;
    int blockHeight;
    bool leftLinesOut;
};

Pass layOut(FontCache& fonts, std::string_view markup, const CaptionStyle& ownStyle, QSize labelSize,
            int offset, CaptionRows rows)
{
    CaptionMarkupReader reader(markup, ownStyle);
    LineBuilder builder(fonts, ownStyle, labelSize, offset, rows);
    CaptionToken token;
    while (!builder.full()) {
        if (builder.skimLines(reader))
            continue;
        builder.skipRestOfWord(reader);
        if (!reader.Next(token))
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
    CaptionLayout layout = builder.finish();
    return {std::move(layout), builder.blockHeight(), builder.leftLinesOut()};
}

} // namespace

QFont CaptionFont(const CaptionStyle& style)
{
    QFont font(style.face);
    font.setPixelSize(std::max(1, style.pixelSize));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    return font;
}

CaptionLayout LayoutCaption(std::string_view markup, const CaptionStyle& ownStyle, QSize labelSize,
                            TVAlignment verticalAlignment)
{
    return LayoutCaption(markup, ownStyle, labelSize, verticalAlignment, {0, labelSize.height()});
}

CaptionLayout LayoutCaption(std::string_view markup, const CaptionStyle& ownStyle, QSize labelSize,
                            TVAlignment verticalAlignment, CaptionRows rows)
{
    // Laid out first as if the block began at the label's top, as it does when it fills the
    // label; a shorter block is then moved down, or laid out again where lines were left out.
    FontCache fonts;
    Pass pass = layOut(fonts, markup, ownStyle, labelSize, 0, rows);
    const int top = blockTop(pass.blockHeight, labelSize.height(), verticalAlignment);
    if (top == 0)
        return std::move(pass.layout);
    if (pass.leftLinesOut)
        return layOut(fonts, markup, ownStyle, labelSize, top, rows).layout;
    for (CaptionLine& line : pass.layout.lines) {
        line.top += top;
        for (CaptionPiece& piece : line.pieces)
            piece.baseline.ry() += top;
    }
    return std::move(pass.layout);
}
