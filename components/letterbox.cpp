/*
 * Works out in whole pixels where a picture goes in its client area and which screen a rectangle
 * belongs to. VideoRectFor uses LetterboxRect in letterbox mode and fills the client area
 * otherwise; MonitorFor goes by overlap and falls back on distance. Products are taken in 64 bits,
 * as two int sizes multiplied can overflow an int.
 */
#include "components/letterbox.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// numerator * factor / denominator for non-negative terms, halves away from zero.
std::int64_t scaledRounded(std::int64_t numerator, std::int64_t factor, std::int64_t denominator)
{
    const std::int64_t product = numerator * factor;
    const std::int64_t quotient = product / denominator;
    const std::int64_t remainder = product % denominator;
    return remainder * 2 >= denominator ? quotient + 1 : quotient;
}

std::int64_t rectArea(const QRect& rect)
{
    return rect.isEmpty() ? 0 : std::int64_t(rect.width()) * rect.height();
}

// Squared distance between two rectangles; 0 when they touch or overlap.
std::int64_t squaredGap(const QRect& a, const QRect& b)
{
    // right() is left + width - 1, so the extra - 1 gives adjoining rectangles a gap of 0.
    const std::int64_t dx = std::max<std::int64_t>(
        {0, std::int64_t(b.left()) - a.right() - 1, std::int64_t(a.left()) - b.right() - 1});
    const std::int64_t dy = std::max<std::int64_t>(
        {0, std::int64_t(b.top()) - a.bottom() - 1, std::int64_t(a.top()) - b.bottom() - 1});
    return dx * dx + dy * dy;
}

} // namespace

QRect LetterboxRect(int cw, int ch, int arX, int arY)
{
    cw = std::max(cw, 0);
    ch = std::max(ch, 0);
    if (arX <= 0 || arY <= 0)
        return QRect(0, 0, cw, ch);
    int width = cw;
    int height = ch;
    // ch / arY <= cw / arX, without the rounding of a division.
    if (std::int64_t(ch) * arX <= std::int64_t(cw) * arY)
        width = int(scaledRounded(arX, ch, arY)); // <= cw by the comparison above
    else
        height = int(scaledRounded(arY, cw, arX)); // < ch likewise
    // For 1000 x 700 and 16:9, 11200 > 9000, so the width stays 1000 and the height is 562.5,
    // rounded to 563. Of the 137 rows left, 68 go above and 69 below.
    return QRect((cw - width) / 2, (ch - height) / 2, width, height);
}

QRect VideoRectFor(TAspectRatio mode, QSize client, QSize pictureAspect)
{
    if (mode == TAspectRatio::rmLetterBox)
        return LetterboxRect(client.width(), client.height(), pictureAspect.width(),
                             pictureAspect.height());
    return QRect(QPoint(0, 0), client.expandedTo(QSize(0, 0)));
}

int MonitorFor(const QRect& area, const QList<QRect>& screens)
{
    int best = -1;
    std::int64_t bestShare = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const std::int64_t share = rectArea(area.intersected(screens[i]));
        // Strictly greater: the first screen wins a tie, and no overlap leaves best at -1.
        if (share > bestShare) {
            best = i;
            bestShare = share;
        }
    }
    if (best >= 0)
        return best;
    std::int64_t bestGap = std::numeric_limits<std::int64_t>::max();
    for (int i = 0; i < screens.size(); ++i) {
        const std::int64_t gap = squaredGap(area, screens[i]);
        if (gap < bestGap) {
            best = i;
            bestGap = gap;
        }
    }
    // Still -1 when screens is empty.
    return best;
}
