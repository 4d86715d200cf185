#include "components/caption/caption_layout.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr int LeftEdge = 1;
constexpr char16_t Blank = u' ';

// Where the run of blanks, or of other characters, that begins at from ends.
std::size_t runEnd(std::u16string_view text, std::size_t from)
{
    const bool isBlank = text[from] == Blank;
    std::size_t end = from + 1;
    while (end < text.size() && (text[end] == Blank) == isBlank)
        ++end;
    return end;
}

// A run of text longer than this is left to the token path: measuring it needs all of it.
constexpr std::size_t LongestSkimmedRun = 4096;
// A line start is remembered every so many lines, to lay out again from near the rows.
constexpr std::size_t CheckpointSpacing = 256;

std::u16string_view viewOf(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

// Lines are laid at their fonts' exact em heights, in thirds of a pixel, and their tops add up
// exactly; each edge is then rounded to the nearest pixel. Never below one pixel.
int emThirds(const CaptionStyle& style) { return std::max(3, style.emThirds); }

int pixels(std::int64_t thirds) { return int((thirds + 1) / 3); }

struct Draft {
    CaptionMeasuredFont* font;
    int em; // in thirds of a pixel
    QString text;
    int width;
    TColor color;
    bool shadow;
};

// Pieces that go together: a word, the blanks before it, a line. Their widths add up and the
// tallest em is their height; their drafts are kept only where they carry text.
struct Pieces {
    std::vector<Draft> drafts;
    bool any = false;
    int width = 0;
    int firstEm = 0; // in thirds of a pixel
    int height = 0;  // in thirds of a pixel

    void add(int runWidth, int em)
    {
        if (!any)
            firstEm = em;
        any = true;
        width += runWidth;
        height = std::max(height, em);
    }

    void take(Pieces& other)
    {
        if (!other.any)
            return;
        any = true;
        width += other.width;
        height = std::max(height, other.height);
        std::move(other.drafts.begin(), other.drafts.end(), std::back_inserter(drafts));
    }

    // Emptied, keeping the room its drafts took.
    void clear()
    {
        drafts.clear();
        any = false;
        width = 0;
        firstEm = 0;
        height = 0;
    }
};

struct Line {
    Pieces pieces;
    int height = 0; // in thirds of a pixel: at least the em where the line begins
    CaptionAlignment alignment = CaptionAlignment::Left;

    void begin(int startHeight)
    {
        pieces.clear();
        height = startHeight;
    }

    void place(Pieces& placed)
    {
        pieces.take(placed);
        height = std::max(height, placed.height);
    }
};

int lineLeft(const Line& line, int labelWidth)
{
    const int width = line.pieces.width;
    const int available = labelWidth - LeftEdge;
    if (width > available)
        return LeftEdge;
    switch (line.alignment) {
    case CaptionAlignment::Center:
        return LeftEdge + (available - width) / 2;
    case CaptionAlignment::Right:
        return labelWidth - width;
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

    void add(CaptionMeasuredFont& font, int em, std::u16string_view text)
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

// What the pieces of one run of text are drawn in.
struct RunStyle {
    CaptionMeasuredFont* font;
    int em; // in thirds of a pixel
    TColor color;
    bool shadow;
};

// The run of text that a piece of a line read exactly ended in: it may go on in the next.
struct SkimmedRun {
    bool open = false;
    bool isBlank = false;
    bool measured = false; // whether its width counts; else its characters need not be kept
    RunStyle style{};
    std::u16string characters;
};

// A line start to lay out again from: where the reader stood and what the lines before it made.
struct Checkpoint {
    CaptionMarkupReader::Mark reader;
    std::int64_t blockHeight;
    std::size_t linesClosed;
    int linesDrawn;
    CaptionAlignment alignment;
};

// Builds the lines with the block's top at offset and keeps the drawn ones that reach into
// the rows; stops once the lines closed so far fill the label, since nothing after them can be
// drawn nor move what is (or, asked to, once they reach below the rows).
//
// A line that lies wholly above or below the rows is read straight from the markup, without
// tokens and without the text of its pieces: first by the bounds of its characters' widths,
// which take a line that provably does not wrap; else exactly, word by word as tokens are laid
// out; a line that reaches into the rows after all, or has a run of text too long to keep, is
// read again as tokens.
class LineBuilder final : private CaptionLineVisitor {
public:
    struct Setup {
        QSize labelSize;
        int offset;
        CaptionRows rows;
        bool stopBelowRows;
        std::vector<Checkpoint>* checkpoints; // filled when given
    };

    LineBuilder(CaptionFonts& fonts, CaptionMarkupReader& reader, const Setup& setup)
        : m_fonts(fonts), m_reader(reader), m_labelSize(setup.labelSize),
          m_available(setup.labelSize.width() - LeftEdge), m_offset(setup.offset), m_rows(setup.rows),
          m_stopBelowRows(setup.stopBelowRows), m_checkpoints(setup.checkpoints)
    {
    }

    void begin(const CaptionStyle& ownStyle) { beginLine(ownStyle); }

    // Goes on from a line start remembered by an earlier builder for the same label size; the
    // reader has been resumed there.
    void resume(const Checkpoint& from)
    {
        m_blockHeight = from.blockHeight;
        m_linesClosed = from.linesClosed;
        m_layout.linesDrawn = from.linesDrawn;
        m_alignment = from.alignment;
        if (m_checkpoints)
            m_nextCheckpoint = from.linesClosed + CheckpointSpacing;
        beginLine(from.reader.style);
    }

    bool done() const { return m_done; }
    int blockHeight() const { return pixels(m_blockHeight); }
    // Whether a drawn line was left out for lying outside the rows.
    bool leftLinesOut() const { return m_leftOut; }

    void addText(const CaptionStyle& style, const QString& text)
    {
        const RunStyle run{&m_fonts(style), emThirds(style), style.color, style.shadow};
        const std::u16string_view characters = viewOf(text);
        std::size_t pos = 0;
        while (pos < characters.size() && !m_done) {
            const bool isBlank = characters[pos] == Blank;
            const std::size_t end = runEnd(characters, pos);
            QString piece = text.mid(qsizetype(pos), qsizetype(end - pos));
            addRun(run, isBlank, characters.substr(pos, end - pos), &piece);
            pos = end;
        }
    }

    void setAlignment(CaptionAlignment alignment) { m_alignment = alignment; }

    // From the start of a line that lies wholly above or below the rows: reads lines without
    // their tokens for as long as that gives the same lines. Returns whether it got anywhere:
    // read lines, or learnt how to read the line next.
    bool skimLines()
    {
        if (!startSkim())
            return false;
        const std::size_t linesBefore = m_linesClosed;
        const SkimStage stageBefore = m_stage;
        const bool endedBefore = m_textEnded;
        m_skimming = true;
        m_reader.SkimLines(*this);
        m_skimming = false;
        return m_linesClosed != linesBefore || m_stage != stageBefore || m_textEnded != endedBefore || m_done;
    }

    // A word already wider than the whole line stays where it is, and nothing more of it can be
    // drawn: the rest of it is passed over, but for its height.
    void skipRestOfWord()
    {
        if (!m_word.any || m_word.width <= m_available)
            return;
        const CaptionMarkupReader::SkippedText skipped = m_reader.SkipRestOfWord();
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
        checkpoint();
    }

    CaptionLayout finish()
    {
        finishWord();
        if (!m_done && (m_line.pieces.any || m_linesClosed == 0))
            closeLine();
        return std::move(m_layout);
    }

private:
    // How the line begun last is to be read next without its tokens.
    enum class SkimStage { Bounds, Exactly, Never };

    // The builder at the start of the line being read exactly, to go back to.
    struct LineStart {
        Line line;
        CaptionAlignment alignment;
        std::int64_t blockHeight;
        std::size_t linesClosed;
        int linesDrawn;
        bool leftOut;
    };

    // A line may be read without its tokens only from its start and only when it cannot reach
    // into the rows.
    bool startSkim()
    {
        if (m_stage == SkimStage::Never || m_line.pieces.any || m_word.any || m_blanks.any)
            return false;
        m_skimAbove = m_offset + pixels(m_blockHeight) < m_rows.bottom;
        if (m_skimAbove && !endsAboveRows(m_line.height)) {
            m_stage = SkimStage::Never;
            return false;
        }
        if (m_stage == SkimStage::Bounds) {
            m_skim = LineSkim{};
            m_skim.height = m_line.height;
        } else {
            m_lineStart = {m_line, m_alignment, m_blockHeight, m_linesClosed, m_layout.linesDrawn, m_leftOut};
            m_run.open = false;
        }
        return true;
    }

    SkimAnswer Characters(const CaptionStyle& style, std::u16string_view text) override
    {
        if (m_stage == SkimStage::Exactly)
            return readExactly(style, text);
        m_skim.add(m_fonts(style), emThirds(style), text);
        if (m_skimAbove && !endsAboveRows(m_skim.height)) {
            m_stage = SkimStage::Never;
            return SkimAnswer::Back;
        }
        // A line wraps only where a word follows another that does not leave it room.
        if (m_skim.words >= 2 && m_skim.widthBound > m_available) {
            m_stage = SkimStage::Exactly;
            m_readExactly = true;
            return SkimAnswer::Back;
        }
        return SkimAnswer::Go;
    }

    SkimAnswer TextBroken() override { return m_stage == SkimStage::Exactly ? endRun() : SkimAnswer::Go; }

    SkimAnswer LineEnded(const CaptionStyle& next, const std::optional<CaptionAlignment>& alignment) override
    {
        if (alignment)
            m_alignment = *alignment;
        if (m_stage == SkimStage::Exactly) {
            if (endRun() == SkimAnswer::Back)
                return SkimAnswer::Back;
            finishWord();
            closeLine();
            if (m_reachedRows)
                return goBack();
            m_readExactly = m_exactWords >= 2;
        } else {
            m_line.height = m_skim.height;
            closeLine();
        }
        beginLine(next);
        checkpoint();
        return !m_done && startSkim() ? SkimAnswer::Go : SkimAnswer::Stop;
    }

    SkimAnswer TextEnded(const std::optional<CaptionAlignment>& alignment) override
    {
        if (alignment)
            m_alignment = *alignment;
        // As finish() does with the last line.
        if (m_stage == SkimStage::Exactly) {
            if (endRun() == SkimAnswer::Back)
                return SkimAnswer::Back;
            finishWord();
            if (!m_done && (m_line.pieces.any || m_linesClosed == 0))
                closeLine();
            if (m_reachedRows)
                return goBack();
        } else {
            m_line.height = m_skim.height;
            if (m_skim.words > 0 || m_linesClosed == 0)
                closeLine();
        }
        m_line.begin(0);
        m_textEnded = true;
        return SkimAnswer::Go;
    }

    // The characters of a line read exactly, in runs of blanks and of other characters as a
    // text token is divided; each run is laid out as a piece without its text once it ends.
    SkimAnswer readExactly(const CaptionStyle& style, std::u16string_view text)
    {
        const RunStyle run{&m_fonts(style), emThirds(style), style.color, style.shadow};
        std::size_t pos = 0;
        while (pos < text.size()) {
            const bool isBlank = text[pos] == Blank;
            const std::size_t end = runEnd(text, pos);
            const std::u16string_view part = text.substr(pos, end - pos);
            pos = end;
            if (m_run.open && m_run.isBlank != isBlank) {
                if (const SkimAnswer answer = endRun(); answer != SkimAnswer::Go)
                    return answer;
            }
            if (!m_run.open) {
                m_exactWords += !isBlank && !m_word.any;
                // The run ends inside this text: laid out from it, not copied.
                if (pos < text.size()) {
                    if (const SkimAnswer answer = laidOut(run, isBlank, part); answer != SkimAnswer::Go)
                        return answer;
                    continue;
                }
                // Past the width of a whole line the rest of a word need not be measured.
                m_run = {true, isBlank, isBlank || m_word.width <= m_available, run, std::move(m_run.characters)};
                m_run.characters.clear();
            }
            if (m_run.measured) {
                if (m_run.characters.size() + part.size() > LongestSkimmedRun)
                    return goBack();
                m_run.characters.append(part);
            }
        }
        return SkimAnswer::Go;
    }

    SkimAnswer endRun()
    {
        if (!m_run.open)
            return SkimAnswer::Go;
        m_run.open = false;
        return laidOut(m_run.style, m_run.isBlank, m_run.characters);
    }

    SkimAnswer laidOut(const RunStyle& run, bool isBlank, std::u16string_view characters)
    {
        addRun(run, isBlank, characters, nullptr);
        if (m_reachedRows)
            return goBack();
        return m_done ? SkimAnswer::Stop : SkimAnswer::Go;
    }

    // The line read exactly reached into the rows after all, or cannot be read so: back to its
    // start, to be read as tokens.
    SkimAnswer goBack()
    {
        m_line = m_lineStart.line;
        m_alignment = m_lineStart.alignment;
        m_blockHeight = m_lineStart.blockHeight;
        m_linesClosed = m_lineStart.linesClosed;
        m_layout.linesDrawn = m_lineStart.linesDrawn;
        m_leftOut = m_lineStart.leftOut;
        m_done = false;
        m_reachedRows = false;
        m_word.clear();
        m_blanks.clear();
        m_skippedHeight = 0;
        m_run.open = false;
        m_stage = SkimStage::Never;
        m_readExactly = false;
        return SkimAnswer::Back;
    }

    // A run of blanks or of other characters, measured from characters; its text, where given,
    // is kept in its draft.
    void addRun(const RunStyle& run, bool isBlank, std::u16string_view characters, QString* text)
    {
        if (isBlank)
            finishWord();
        Pieces& pieces = isBlank ? m_blanks : m_word;
        int width = 0;
        // Past the width of a whole line a word stays where it is and the rest of it lies
        // beyond the right edge: it need not be measured.
        if (isBlank || m_word.width <= m_available)
            width = CaptionTextWidth(*run.font, characters, m_available - (isBlank ? 0 : m_word.width));
        pieces.add(width, run.em);
        if (text)
            pieces.drafts.push_back({run.font, run.em, std::move(*text), width, run.color, run.shadow});
    }

    void beginLine(const CaptionStyle& style)
    {
        m_line.begin(emThirds(style));
        // Lines of a block tend to be alike: one that its bounds did not take is read exactly
        // at once, until one of at most a word comes.
        m_stage = m_readExactly ? SkimStage::Exactly : SkimStage::Bounds;
        m_exactWords = 0;
    }

    void checkpoint()
    {
        if (m_linesClosed < m_nextCheckpoint || m_done)
            return;
        m_checkpoints->push_back({m_reader.LineStart(), m_blockHeight, m_linesClosed, m_layout.linesDrawn, m_alignment});
        m_nextCheckpoint = m_linesClosed + CheckpointSpacing;
    }

    void finishWord()
    {
        if (!m_word.any)
            return;
        const bool fits = m_line.pieces.width + m_blanks.width + m_word.width <= m_available;
        // A word wider than the whole line stays where it is and is cut at the right edge.
        if (m_line.pieces.any && !fits && m_word.width <= m_available) {
            closeLine();
            m_line.begin(m_word.firstEm);
        } else {
            m_line.place(m_blanks);
        }
        m_blanks.clear();
        m_line.place(m_word);
        m_line.height = std::max(m_line.height, m_skippedHeight);
        m_skippedHeight = 0;
        m_word.clear();
    }

    // Blanks at the end of a line are neither drawn nor counted in its width.
    void closeLine()
    {
        m_blanks.clear();
        if (m_done)
            return;
        ++m_linesClosed;
        m_line.alignment = m_alignment;
        const int top = m_offset + pixels(m_blockHeight);
        m_blockHeight += m_line.height;
        const int bottom = m_offset + pixels(m_blockHeight);
        m_done = pixels(m_blockHeight) >= m_labelSize.height() || (m_stopBelowRows && bottom >= m_rows.bottom);
        // Only the first line is drawn when it does not fit.
        if (m_layout.linesDrawn > 0 && bottom > m_labelSize.height())
            return;
        ++m_layout.linesDrawn;
        if (top >= m_rows.bottom || bottom <= m_rows.top)
            m_leftOut = true;
        else if (m_skimming)
            m_reachedRows = true; // read exactly, its pieces have no text: read again as tokens
        else
            m_layout.lines.push_back(drawnLine(top, bottom));
    }

    // Whether the line begun last ends above the rows when it is height thirds high.
    bool endsAboveRows(int height) const { return m_offset + pixels(m_blockHeight + height) <= m_rows.top; }

    CaptionLine drawnLine(int top, int bottom)
    {
        CaptionLine drawn{top, bottom - top, {}};
        const int labelWidth = m_labelSize.width();
        int x = lineLeft(m_line, labelWidth);
        for (Draft& draft : m_line.pieces.drafts) {
            if (x >= labelWidth)
                break; // the rest of a line cut at the right edge
            const CaptionMeasuredFont& font = *draft.font;
            QString text = x + draft.width > labelWidth
                               ? CaptionTextCovering(*draft.font, draft.text, labelWidth - x)
                               : std::move(draft.text);
            drawn.pieces.push_back({font.font, std::move(text), QPoint(x, bottom - font.height + font.ascent),
                                    draft.color, draft.shadow});
            x += draft.width;
        }
        return drawn;
    }

    CaptionFonts& m_fonts;
    CaptionMarkupReader& m_reader;
    const QSize m_labelSize;
    const int m_available;
    const int m_offset;
    const CaptionRows m_rows;
    const bool m_stopBelowRows;
    std::vector<Checkpoint>* const m_checkpoints;
    // None are remembered without a place for them.
    std::size_t m_nextCheckpoint = m_checkpoints ? CheckpointSpacing : std::numeric_limits<std::size_t>::max();
    CaptionLayout m_layout;
    std::size_t m_linesClosed = 0;
    bool m_leftOut = false;
    Line m_line;
    Pieces m_word;
    Pieces m_blanks; // between the last word placed and the next
    int m_skippedHeight = 0; // of the part of the word passed over
    SkimStage m_stage = SkimStage::Bounds; // for the line begun last
    LineSkim m_skim;         // of the line being read by its bounds
    SkimmedRun m_run;        // of the line being read exactly
    int m_exactWords = 0;    // begun so far on the line being read exactly
    bool m_readExactly = false; // whether the next line is read exactly at once
    LineStart m_lineStart;   // of the line being read exactly
    bool m_skimming = false;    // reading lines without their tokens
    bool m_reachedRows = false; // the line being read exactly closed a line inside the rows
    bool m_skimAbove = false; // whether the line being read lies above the rows (else below them)
    bool m_textEnded = false;
    CaptionAlignment m_alignment = CaptionAlignment::Left;
    std::int64_t m_blockHeight = 0; // in thirds of a pixel
    bool m_done = false;
};

struct Pass {
    CaptionLayout layout;
    int blockHeight;
    bool leftLinesOut;
};

// One pass over the markup from its start, or from a line start that an earlier pass for the
// same label size remembered.
Pass layOut(CaptionFonts& fonts, std::string_view markup, const CaptionStyle& ownStyle,
            const LineBuilder::Setup& setup, const Checkpoint* from)
{
    CaptionMarkupReader reader(markup, ownStyle);
    LineBuilder builder(fonts, reader, setup);
    if (from) {
        reader.Resume(from->reader);
        builder.resume(*from);
    } else {
        builder.begin(ownStyle);
    }
    CaptionToken token;
    while (!builder.done()) {
        if (builder.skimLines())
            continue;
        builder.skipRestOfWord();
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

CaptionLayout LayoutCaption(std::string_view markup, const CaptionStyle& ownStyle, QSize labelSize,
                            TVAlignment verticalAlignment)
{
    return LayoutCaption(markup, ownStyle, labelSize, verticalAlignment, {0, labelSize.height()});
}

CaptionLayout LayoutCaption(std::string_view markup, const CaptionStyle& ownStyle, QSize labelSize,
                            TVAlignment verticalAlignment, CaptionRows rows)
{
    // Laid out first as if the block began at the label's top, as it does when it fills the
    // label; a shorter block is then moved down, or laid out again where lines were left out,
    // from the last line start remembered above the rows and only as far as the rows.
    CaptionFonts fonts;
    std::vector<Checkpoint> checkpoints;
    Pass pass = layOut(fonts, markup, ownStyle, {labelSize, 0, rows, false, &checkpoints}, nullptr);
    const int top = blockTop(pass.blockHeight, labelSize.height(), verticalAlignment);
    if (top == 0)
        return std::move(pass.layout);
    if (pass.leftLinesOut) {
        const auto after = std::find_if(checkpoints.begin(), checkpoints.end(), [&](const Checkpoint& checkpoint) {
            return top + pixels(checkpoint.blockHeight) > rows.top;
        });
        const Checkpoint* from = after == checkpoints.begin() ? nullptr : &*(after - 1);
        CaptionLayout moved = layOut(fonts, markup, ownStyle, {labelSize, top, rows, true, nullptr}, from).layout;
        // The block is shorter than the label: every line of it is drawn.
        moved.linesDrawn = pass.layout.linesDrawn;
        return moved;
    }
    for (CaptionLine& line : pass.layout.lines) {
        line.top += top;
        for (CaptionPiece& piece : line.pieces)
            piece.baseline.ry() += top;
    }
    return std::move(pass.layout);
}
