// libFuzzer target over the caption label: markup parse, layout and a real offscreen paint of
// THTMLStaticText on any bytes. The first three bytes choose the label's size, vertical
// alignment, shadow offset and own font size; the rest is the markup. Besides crashes and
// sanitizer reports it stops on a broken promise of the parser or the layout.

#include "components/caption_label.h"

#include <QApplication>
#include <QFontMetrics>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr int maxPixelSize = 4096;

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
        require(token.style.pixelSize >= 1 && token.style.pixelSize <= maxPixelSize);
        if (token.kind == CaptionToken::Kind::Text)
            require(!token.text.isEmpty());
    }
}

// Every piece holds text in a sane font and starts inside the label, at or right of the one
// pixel kept free at its left edge; only the first line may reach below the label's bottom.
void checkLayout(const CaptionLayout& layout, QSize size)
{
    require(layout.linesDrawn >= 0);
    require(layout.pieces.empty() || layout.linesDrawn >= 1);
    for (const CaptionPiece& piece : layout.pieces) {
        require(!piece.text.isEmpty());
        require(piece.font.pixelSize() >= 1 && piece.font.pixelSize() <= maxPixelSize);
        require(piece.baseline.x() >= 1 && piece.baseline.x() < size.width());
        const QFontMetrics metrics(piece.font);
        const int top = piece.baseline.y() - metrics.ascent();
        require(top >= 0);
        if (layout.linesDrawn > 1)
            require(top + metrics.height() <= size.height());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "caption_markup_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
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
    const std::vector<CaptionToken> tokens = ParseCaptionMarkup(markup, own);
    checkTokens(tokens);
    checkLayout(LayoutCaption(tokens, own, setup.size, setup.verticalAlignment), setup.size);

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
