/*
 * Holds a caption's markup and paints it as laid-out pieces of text over a background. SetHTMLText
 * stores the markup and raises m_serial; a paint then reaches layoutFor through paintCaption,
 * which runs LayoutCaption again when the serial or another input of the cached layout has
 * changed. Painting and RenderForTests share paintCaption and that cache.
 */
#include "components/caption/caption_label.h"

#include "components/base/application.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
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

} // namespace

void THTMLStaticText::SetHTMLText(std::string markup)
{
    // An equal text keeps the serial, and so the cached layout, but OnChange and the repaint below
    // still happen.
    if (markup != m_markup) {
        m_markup = std::move(markup);
        ++m_serial;
        const std::string_view shown = shownPart(m_markup);
        // Plain means that nothing has to be cut or joined. Otherwise m_text gets the lines with
        // their breaks dropped, so "a\r\nb" becomes "ab".
        m_plain = shown.size() == m_markup.size() && shown.find('\r') == std::string_view::npos &&
                  shown.find('\n') == std::string_view::npos;
        m_text.clear();
        if (!m_plain) {
            for (const std::string& line : Lines())
                m_text += line;
        }
    }
    changed();
}

void THTMLStaticText::RepeatHTMLText() { changed(); }

void THTMLStaticText::changed()
{
    // The new text is already stored here, so a handler that reads the label sees it.
    if (OnChange)
        OnChange();
    update();
}

bool THTMLStaticText::HTMLTextIs(std::string_view head, std::string_view tail) const
{
    const std::string_view markup = m_markup;
    // The size test keeps head and tail from overlapping: "aba" starts with "ab" and ends with
    // "ba", yet 3 is not 4. The whole markup is compared, including what follows a NUL.
    return markup.size() == head.size() + tail.size() && markup.starts_with(head) && markup.ends_with(tail);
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
        // CR, LF and CR LF each end one line. "a\r\n\r\nb" gives "a", "" and "b", while a break at
        // the very end adds no empty line, so "a\n" gives just "a".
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
        // The painter lives inside the guarded code, so an exception destroys it before the
        // failure is reported.
        QPainter painter(this);
        // A label much taller than its strip (a block of many lines) shows only a part.
        const QRect rows = event->rect() | visibleRegion().boundingRect();
        // Rows run from top up to but not including bottom, while QRect's bottom() is the last row
        // itself. Taking in the whole visible part lets a small repaint reuse the layout of a
        // larger one.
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
    // A BackgroundPainter that returns true takes over covering the whole area, as the label is
    // declared opaque; otherwise the fill below does it. The save and restore undo whatever it
    // sets on the painter.
    const bool painted = BackgroundPainter && BackgroundPainter(painter, area);
    painter.restore();
    if (!painted)
        painter.fillRect(area, ToQColor(Color()));
    painter.setClipRect(area);
    const QPoint shadowShift(ShadowOffset, ShadowOffset);
    for (const CaptionLine& line : layoutFor(size, rows).lines) {
        // The cached layout may cover more rows than are asked for. A line at top 20 with height
        // 10 ends before row 30, so it is skipped when rows start at 30.
        if (line.top >= rows.bottom || line.top + line.height <= rows.top)
            continue;
        for (const CaptionPiece& piece : line.pieces) {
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
    // A layout made for rows 0 to 100 also serves 20 to 50, but 50 to 120 needs a new one. The
    // background and shadow colours are read while painting and need no place in this test.
    if (!cache.valid || cache.serial != m_serial || cache.size != size || cache.font != font() ||
        cache.verticalAlignment != VAlignment || rows.top < cache.rows.top || rows.bottom > cache.rows.bottom) {
        const CaptionStyle own = ownStyle();
        cache.layout = LayoutCaption(HTMLText(), own, size, VAlignment, rows);
        // The keys are written after LayoutCaption has returned, so an exception from it leaves
        // the old layout with the keys that belong to it.
        cache.serial = m_serial;
        cache.size = size;
        cache.font = font();
        cache.verticalAlignment = VAlignment;
        cache.rows = rows;
        cache.valid = true;
    }
    return cache.layout;
}

CaptionStyle THTMLStaticText::ownStyle() const
{
    const QFont own = font();
    CaptionStyle style;
    style.face = own.family();
    // pixelSize() is -1 for a font set in points, which is then converted at 96 dots per inch.
    // emThirds keeps the thirds of a pixel that rounding loses: 10 points give 13 pixels but 40
    // thirds.
    style.pixelSize = own.pixelSize() > 0 ? own.pixelSize() : qRound(own.pointSizeF() * 96 / 72);
    style.emThirds = own.pixelSize() > 0 ? 3 * own.pixelSize() : qRound(own.pointSizeF() * 4);
    style.bold = own.bold();
    style.italic = own.italic();
    style.underline = own.underline();
    style.strikeOut = own.strikeOut();
    style.color = clBlack; // the system's window-text colour
    return style;
}
