/*
 * Turns markup into a painted caption, and lays it out again only when something that shapes it
 * has changed. Text set on the label is split into lines, joined again and stored. The next paint
 * fills the background, then asks for the layout, which is either the kept one or a fresh parse of
 * the joined text, and draws its pieces in order. Painting on screen and rendering to an image go
 * through the same drawing code.
 */
#include "components/caption_label.h"

#include "components/application.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <string_view>

THTMLStaticText::THTMLStaticText(QWidget* parent) : TControl<QWidget>(parent)
{
    // The main window's font, which the label takes through its parents.
    QFont own(QStringLiteral("MS Sans Serif"));
    own.setPixelSize(11);
    setFont(own);
    // Every paint covers the whole label, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void THTMLStaticText::SetHTMLText(const std::string& markup)
{
    // Without a NUL, find returns npos, and min brings that down to the full size.
    const std::string_view text(markup.data(), std::min(markup.find('\0'), markup.size()));
    m_lines.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A line end at the very end adds no empty line, but two in a row leave one between them:
        // "a\r\n\r\nb" gives "a", "" and "b", joined as "ab".
        const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        m_lines.emplace_back(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    m_text.clear();
    for (const std::string& line : m_lines)
        m_text += line;
    // Called after both the list and the joined text are in place, so a handler that reads either
    // sees the new markup.
    if (OnChange)
        OnChange();
    update();
}

QImage THTMLStaticText::RenderForTests(QSize size)
{
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    paintCaption(painter, size);
    return image;
}

void THTMLStaticText::paintEvent(QPaintEvent*)
{
    HandleGuarded([this] {
        QPainter painter(this);
        paintCaption(painter, size());
    });
}

// Clicks stop here: they must not reach the video surface below, where they would toggle things.
void THTMLStaticText::mousePressEvent(QMouseEvent* event) { event->accept(); }
void THTMLStaticText::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void THTMLStaticText::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void THTMLStaticText::paintCaption(QPainter& painter, QSize size)
{
    const QRect area(QPoint(0, 0), size);
    // Saved and restored so that a pen, clip or transform set by the background callback does not
    // carry over into the text.
    painter.save();
    const bool painted = BackgroundPainter && BackgroundPainter(painter, area);
    painter.restore();
    if (!painted)
        painter.fillRect(area, ToQColor(Color()));
    // Keeps words cut at the right edge and shifted shadows inside the label's area.
    painter.setClipRect(area);
    const QPoint shadowShift(ShadowOffset, ShadowOffset);
    for (const CaptionPiece& piece : layoutFor(size).pieces) {
        painter.setFont(piece.font);
        if (piece.shadow) {
            painter.setPen(ToQColor(ShadowColor));
            painter.drawText(piece.baseline + shadowShift, piece.text);
        }
        painter.setPen(ToQColor(piece.color));
        painter.drawText(piece.baseline, piece.text);
    }
}

const CaptionLayout& THTMLStaticText::layoutFor(QSize size)
{
    LayoutCache& cache = m_cache;
    // Color(), ShadowColor and ShadowOffset are not compared: they are applied while drawing and
    // change no position in the layout.
    if (!cache.valid || cache.size != size || cache.text != m_text || cache.font != font() ||
        cache.verticalAlignment != VAlignment) {
        const CaptionStyle own = ownStyle();
        cache.layout = LayoutCaption(ParseCaptionMarkup(m_text, own), own, size, VAlignment);
        cache.text = m_text;
        cache.size = size;
        cache.font = font();
        cache.verticalAlignment = VAlignment;
        cache.valid = true;
    }
    return cache.layout;
}

CaptionStyle THTMLStaticText::ownStyle() const
{
    const QFont own = font();
    CaptionStyle style;
    style.face = own.family();
    // pixelSize() is -1 for a font set in points; the size is then converted at 96 pixels per
    // inch, so 9 points become 12 pixels.
    style.pixelSize = own.pixelSize() > 0 ? own.pixelSize() : qRound(own.pointSizeF() * 96 / 72);
    style.bold = own.bold();
    style.italic = own.italic();
    style.underline = own.underline();
    style.strikeOut = own.strikeOut();
    style.color = clBlack; // the system's window-text colour
    return style;
}
