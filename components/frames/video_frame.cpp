/*
 * Paints frames held as 32-bit RGB and gives VideoFrame answers that hold without a picture too.
 * FromImage wraps an image in a shared picture; PaintInto clips the asked area to target and image
 * and hands each piece left to the picture's Paint, whatever its kind. ToImage takes the same path
 * into an image of its own.
 */
#include "components/frames/video_frame.h"

#include "components/frames/video_picture.h"

#include <algorithm>

namespace {

bool isRgb32(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
}

// A picture in 32-bit RGB, sampled straight into the target.
class RgbPicture final : public VideoFrame::Picture {
public:
    RgbPicture(QImage image, QSize pictureAspect)
        : Picture(image.size(), pictureAspect), m_image(std::move(image))
    {
    }

    // Indexes count from the target's corner, not from rect's, so a partial paint takes the same
    // source pixels as a whole one. With target.left() -10 and rect.left() 0, the columns start at
    // shown pixel 10.
    void Paint(const Canvas& canvas, const QRect& target, const QRect& rect) const override
    {
        const std::vector<int> rows = NearestIndex(rect.top() - target.top(), rect.height(),
                                                   target.height(), m_image.height());
        const LineSampler columns(NearestIndex(rect.left() - target.left(), rect.width(),
                                               target.width(), m_image.width()),
                                  4);
        for (int row = 0; row < rect.height(); ++row)
            columns.SampleInto(m_image.constScanLine(rows[std::size_t(row)]),
                               canvas.bits + (rect.top() + row) * canvas.stride
                                   + rect.left() * 4);
    }

private:
    QImage m_image;
};

} // namespace

VideoFrame VideoFrame::FromImage(QImage image, QSize pictureAspect)
{
    if (image.isNull())
        return {};
    if (!isRgb32(image.format()))
        image = image.convertToFormat(QImage::Format_RGB32);
    return VideoFrame(std::make_shared<RgbPicture>(std::move(image), pictureAspect));
}

QSize VideoFrame::Size() const
{
    return m_picture ? m_picture->Size() : QSize();
}

QSize VideoFrame::PictureAspect() const
{
    return m_picture ? m_picture->PictureAspect() : QSize();
}

bool VideoFrame::PaintInto(QImage& image, const QRect& target, const QRegion& area) const
{
    if (!m_picture || !isRgb32(image.format()))
        return false;
    // Paint checks no bounds, so target and area are cut to the image first.
    const QRect shown = target & image.rect();
    // bits() detaches a shared QImage, so other copies keep their pixels.
    const Canvas canvas{image.bits(), image.bytesPerLine()};
    for (const QRect& rect : area) {
        const QRect part = rect & shown;
        if (!part.isEmpty())
            m_picture->Paint(canvas, target, part);
    }
    return true;
}

QImage VideoFrame::ToImage(QSize size) const
{
    if (!m_picture || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Target and area are the whole image, so no pixel stays uninitialised.
    PaintInto(image, image.rect(), image.rect());
    return image;
}
