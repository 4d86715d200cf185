// libFuzzer target over the caption label: markup parse, layout and a real offscreen paint of
// THTMLStaticText on any bytes. The first three bytes choose the label's size, vertical
// alignment, shadow offset and own font size; the rest is the markup. Besides crashes and
// sanitizer reports it stops on a broken promise of the parser or the layout.

#include "components/caption/caption_label.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr int MaxPixelSize = 4096;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

struct Setup {
    QSize size;
    TVAlignment verticalAlignment;
    int shadowOffset;
    int ownPixelSize;
};

Setup setupFrom(const std::uint8_t* data)
{
    // Sizes from empty to a full-width strip; 0 and 1 pixel included.
    const int width = data[0] < 16 ? data[0] : 16 + (data[0] - 16) * 8;
    const int height = data[1] < 32 ? data[1] : 32 + (data[1] - 32) * 2;
    const TVAlignment alignments[] = {TVAlignment::tvaTop, TVAlignment::tvaCenter, TVAlignment::tvaBottom};
    return {QSize(width, height), alignments[data[2] % 3], (data[2] / 3) % 4 - 1, 6 + (data[2] / 12) % 20};
}

void checkTokens(const std::vector<CaptionToken>& tokens)
{
    for (const CaptionToken& token : tokens) {
        require(token.style.pixelSize >= 1 && token.style.pixelSize <= MaxPixelSize);
        require((token.style.emThirds + 1) / 3 == token.style.pixelSize);
        if (token.kind == CaptionToken::Kind::Text)
            require(!token.text.isEmpty());
    }
}

// The drawn lines lie one below the other, inside the label but for a first line taller than
// it; each piece holds text in a sane font, starts inside the label at or right of the one pixel
// kept free at its left edge, left of the next, and reaches down to its line's bottom edge. A
// layout for some rows has just the whole layout's lines that reach into them.
void checkLayout(const CaptionLayout& layout, QSize size, const CaptionLayout& someRows, CaptionRows rows)
{
    // The first line is drawn whatever the label's height, but no row of an empty label shows it.
    require(layout.linesDrawn >= 1);
    require(int(layout.lines.size()) == (size.height() > 0 ? layout.linesDrawn : 0));
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const CaptionLine& line = layout.lines[i];
        require(line.height >= 1 && line.top >= 0);
        if (i > 0) {
            require(line.top == layout.lines[i - 1].top + layout.lines[i - 1].height);
            require(line.top + line.height <= size.height());
        }
        int left = 0;
        for (const CaptionPiece& piece : line.pieces) {
            require(!piece.text.isEmpty());
            require(piece.font.pixelSize() >= 1 && piece.font.pixelSize() <= MaxPixelSize);
            require(piece.baseline.x() >= std::max(1, left) && piece.baseline.x() < size.width());
            left = piece.baseline.x();
            const QFontMetrics metrics(piece.font);
            const int em = piece.font.pixelSize();
            // Lines are laid at exact em heights and their edges rounded: a glyph's em box may
            // reach one pixel above its line.
            require(line.height >= em - 1);
            require(piece.baseline.y() - metrics.ascent() + (metrics.height() - em) / 2 + em ==
                    line.top + line.height);
        }
    }
    require(someRows.linesDrawn == layout.linesDrawn);
    std::size_t matched = 0;
    for (const CaptionLine& line : layout.lines) {
        if (line.top >= rows.bottom || line.top + line.height <= rows.top)
            continue;
        require(std::any_of(someRows.lines.begin(), someRows.lines.end(), [&](const CaptionLine& other) {
            return other.top == line.top && other.height == line.height && other.pieces.size() == line.pieces.size();
        }));
        ++matched;
    }
    require(matched <= someRows.lines.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "caption_markup_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    // The caption face mapped to Debian's Korean font, as the window does.
    QFont::insertSubstitution(QString::fromUtf8("굴림"), QStringLiteral("NanumGothic"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    // One label for the process, like the application object; never destroyed.
    static THTMLStaticText* const label = new THTMLStaticText;
    const Setup setup = setupFrom(data);
    const std::string markup(reinterpret_cast<const char*>(data + 3), size - 3);

    CaptionStyle own;
    own.face = QStringLiteral("MS Sans Serif");
    own.pixelSize = setup.ownPixelSize;
    own.emThirds = 3 * setup.ownPixelSize;
    checkTokens(ParseCaptionMarkup(markup, own));
    const CaptionRows rows{setup.size.height() / 3, setup.size.height() / 2 + 1};
    // Qt may measure a text with characters from fallback fonts differently the first time it
    // meets them (while it loads those fonts), so the layouts compared come after a first one.
    LayoutCaption(markup, own, setup.size, setup.verticalAlignment);
    checkLayout(LayoutCaption(markup, own, setup.size, setup.verticalAlignment), setup.size,
                LayoutCaption(markup, own, setup.size, setup.verticalAlignment, rows), rows);

    QFont font(own.face);
    font.setPixelSize(own.pixelSize);
    label->setFont(font);
    label->VAlignment = setup.verticalAlignment;
    label->ShadowOffset = setup.shadowOffset;
    label->SetColor(RGBColor(16, 0, 16));
    label->resize(setup.size);
    label->SetHTMLText(markup);
    const QImage image = label->RenderForTests(setup.size);
    require(setup.size.isEmpty() ? image.isNull() : image.size() == setup.size);
    return 0;
}
