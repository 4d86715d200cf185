#include "components/caption/caption_label.h"

#include "components/base/application.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>

THTMLStaticText::THTMLStaticText(QWidget* parent) : TControl<QWidget>(parent)
{
    // The main window's font, which the label takes through its parents.
    QFont own(QStringLiteral("MS Sans Serif"));
    own.setPixelSize(11);
    setFont(own);
    // Every paint covers the whole label, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

namespace {

// The markup up to its first NUL.
std::string_view shownPart(std::string_view markup)
{
    return markup.substr(0, std::min(markup.find('\0'), markup.size()));
}

// Blanks draw nothing unless they are underlined or struck out: drawing them would only cost.
bool inkless(const CaptionPiece& piece)
{
    return !piece.font.underline() && !piece.font.strikeOut() &&
           std::all_of(piece.text.cbegin(), piece.text.cend(), [](QChar c) { return c == u' ' || c == u'\u00A0'; });
}

} // namespace

void THTMLStaticText::SetHTMLText(std::string markup)
{
    if (markup != m_markup) {
        m_markup = std::move(markup);
        ++m_serial;
        // The lines joined are the markup up to its first NUL without its CR and LF bytes.
        const std::string_view shown = shownPart(m_markup);
        m_plain = shown.size() == m_markup.size() && shown.find('\r') == std::string_view::npos &&
                  shown.find('\n') == std::string_view::npos;
        m_text.clear();
        if (!m_plain)
            std::remove_copy_if(shown.begin(), shown.end(), std::back_inserter(m_text),
                                [](char c) { return c == '\r' || c == '\n'; });
    }
    changed();
}

void THTMLStaticText::RepeatHTMLText() { changed(); }

void THTMLStaticText::changed()
{
    if (OnChange)
        OnChange();
    update();
}

std::vector<std::string> THTMLStaticText::Lines() const
{
    const std::string_view text = shownPart(m_markup);
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

QImage THTMLStaticText::RenderForTests(QSize size)
{
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    paintCaption(painter, size, {0, size.height()});
    return image;
}

void THTMLStaticText::paintEvent(QPaintEvent* event)
{
    HandleGuarded([this, event] {
        QPainter painter(this);
        // A label much taller than its strip (a block of many lines) shows only a part.
        const QRect rows = (event->rect() | visibleRegion().boundingRect()) & rect();
        paintCaption(painter, size(), {rows.top(), rows.bottom() + 1});
    });
}

// Clicks stop here: they must not reach the video surface below, where they would toggle things.
void THTMLStaticText::mousePressEvent(QMouseEvent* event) { event->accept(); }
void THTMLStaticText::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void THTMLStaticText::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void THTMLStaticText::paintCaption(QPainter& painter, QSize size, CaptionRows rows)
{
    const QRect area(QPoint(0, 0), size);
    painter.save();
    const bool painted = BackgroundPainter && BackgroundPainter(painter, area);
    painter.restore();
    if (painted) {
        drawText(painter, size, rows);
        return;
    }
    // On its own colour the caption's pixels depend on nothing else: a caption shown again, as
    // most ticks show it, is copied from where it was painted the first time.
    layoutFor(size, rows);
    if (const QImage& image = paintedFor(painter, size); !image.isNull()) {
        painter.drawImage(QPoint(0, m_cache.rows.top), image);
        return;
    }
    painter.fillRect(area, ToQColor(Color()));
    drawText(painter, size, rows);
}

void THTMLStaticText::drawText(QPainter& painter, QSize size, CaptionRows rows)
{
    painter.setClipRect(QRect(QPoint(0, 0), size));
    const QPoint shadowShift(ShadowOffset, ShadowOffset);
    for (const CaptionLine& line : layoutFor(size, rows).lines) {
        if (line.top >= rows.bottom || line.top + line.height <= rows.top)
            continue;
        for (const CaptionPiece& piece : line.pieces) {
            if (inkless(piece))
                continue;
            painter.setFont(piece.font);
            if (piece.shadow) {
                painter.setPen(ToQColor(ShadowColor));
                painter.drawText(piece.baseline + shadowShift, piece.text);
            }
            painter.setPen(ToQColor(piece.color));
            painter.drawText(piece.baseline, piece.text);
        }
    }
}

const CaptionLayout& THTMLStaticText::layoutFor(QSize size, CaptionRows rows)
{
    LayoutCache& cache = m_cache;
    if (!cache.valid || cache.serial != m_serial || cache.size != size || cache.font != font() ||
        cache.verticalAlignment != VAlignment || rows.top < cache.rows.top || rows.bottom > cache.rows.bottom) {
        const CaptionStyle own = ownStyle();
        cache.layout = LayoutCaption(HTMLText(), own, size, VAlignment, rows);
        cache.serial = m_serial;
        cache.size = size;
        cache.font = font();
        cache.verticalAlignment = VAlignment;
        cache.rows = rows;
        cache.valid = true;
        m_painted.valid = false;
    }
    return cache.layout;
}

// The rows laid out, painted as paintCaption paints them on the label's own colour, into an
// image that painter copies pixel for pixel: of its target's own format, at whole-pixel
// offsets, unscaled. Else a null image, and the caption is drawn where it is painted.
const QImage& THTMLStaticText::paintedFor(const QPainter& painter, QSize size)
{
    static const QImage none;
    const QPaintDevice* target = painter.paintEngine()->paintDevice();
    if (target->devType() != QInternal::Image)
        return none;
    const QImage::Format format = static_cast<const QImage*>(target)->format();
    const QTransform placed = painter.deviceTransform();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
        placed.type() > QTransform::TxTranslate || placed.dx() != std::trunc(placed.dx()) ||
        placed.dy() != std::trunc(placed.dy()))
        return none;
    PaintedCache& painted = m_painted;
    if (painted.valid && painted.image.format() == format && painted.color == Color() &&
        painted.shadowColor == ShadowColor && painted.shadowOffset == ShadowOffset)
        return painted.image;
    const CaptionRows rows = m_cache.rows;
    const QSize imageSize(size.width(), rows.bottom - rows.top);
    QImage& canvas = painted.canvas;
    if (canvas.width() != imageSize.width() || canvas.height() < imageSize.height() || canvas.format() != format)
        canvas = QImage(imageSize, format);
    painted.valid = !canvas.isNull() && !imageSize.isEmpty();
    if (!painted.valid)
        return none;
    painted.image = QImage(canvas.bits(), imageSize.width(), imageSize.height(), canvas.bytesPerLine(), format);
    painted.color = Color();
    painted.shadowColor = ShadowColor;
    painted.shadowOffset = ShadowOffset;
    QPainter onImage(&painted.image);
    onImage.translate(0, -rows.top);
    onImage.fillRect(QRect(QPoint(0, 0), size), ToQColor(Color()));
    drawText(onImage, size, rows);
    return painted.image;
}

CaptionStyle THTMLStaticText::ownStyle() const
{
    const QFont own = font();
    CaptionStyle style;
    style.face = own.family();
    style.pixelSize = own.pixelSize() > 0 ? own.pixelSize() : qRound(own.pointSizeF() * 96 / 72);
    style.emThirds = own.pixelSize() > 0 ? 3 * own.pixelSize() : qRound(own.pointSizeF() * 4);
    style.bold = own.bold();
    style.italic = own.italic();
    style.underline = own.underline();
    style.strikeOut = own.strikeOut();
    style.color = clBlack; // the system's window-text colour
    return style;
}
