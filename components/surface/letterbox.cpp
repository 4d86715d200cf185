#include "components/surface/letterbox.h"

#include <algorithm>
#include <cstdint>

namespace {

// numerator * factor / denominator for non-negative terms, halves away from zero.
std::int64_t scaledRounded(std::int64_t numerator, std::int64_t factor, std::int64_t denominator)
{
    const std::int64_t product = numerator * factor;
    const std::int64_t quotient = product / denominator;
    const std::int64_t remainder = product % denominator;
    return remainder * 2 >= denominator ? quotient + 1 : quotient;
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
    return QRect((cw - width) / 2, (ch - height) / 2, width, height);
}

QRect VideoRectFor(TAspectRatio mode, QSize client, QSize pictureAspect)
{
    if (mode == TAspectRatio::rmLetterBox)
        return LetterboxRect(client.width(), client.height(), pictureAspect.width(),
                             pictureAspect.height());
    return QRect(QPoint(0, 0), client.expandedTo(QSize(0, 0)));
}
