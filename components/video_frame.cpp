#include "components/video_frame.h"

#include "components/video_picture.h"

#include <algorithm>
#include <cstring>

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

    void Paint(QImage& image, const QRect& target, const QRect& rect) const override
    {
        const std::vector<int> rows = NearestIndex(rect.top() - target.top(), rect.height(),
                                                   target.height(), m_image.height());
        const LineSampler columns(NearestIndex(rect.left() - target.left(), rect.width(),
                                               target.width(), m_image.width()),
                                  4);
        uchar* bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        for (int row = 0; row < rect.height(); ++row)
            columns.SampleInto(m_image.constScanLine(rows[std::size_t(row)]),
                               bits + (rect.top() + row) * stride + rect.left() * 4);
    }

private:
    QImage m_image;
};

} // namespace

std::vector<int> NearestIndex(int first, int count, int shownCount, int sourceCount)
{
    std::vector<int> index(std::size_t(std::max(count, 0)));
    if (shownCount <= 0 || sourceCount <= 0)
        return index;
    for (int i = 0; i < count; ++i) {
        const std::int64_t centre = 2 * std::int64_t(first + i) + 1;
        index[std::size_t(i)] =
            int(std::clamp<std::int64_t>(centre * sourceCount / (2 * std::int64_t(shownCount)), 0,
                                         sourceCount - 1));
    }
    return index;
}

LineSampler::LineSampler(std::vector<int> index, int unitBytes)
    : m_index(std::move(index)), m_unit(unitBytes)
{
    for (std::size_t i = 0; i < m_index.size(); ++i) {
        if (!m_runs.empty() && m_index[i] == m_runs.back().from + m_runs.back().count)
            ++m_runs.back().count;
        else
            m_runs.push_back({m_index[i], 1});
    }
    // A copy per run pays where runs are long; a shrink to half or less has runs of one.
    constexpr std::size_t shortestWorthCopying = 8;
    if (m_runs.size() > 1 && m_index.size() < m_runs.size() * shortestWorthCopying)
        m_runs.clear();
    if (m_runs.size() != 1)
        m_line.resize(m_index.size() * std::size_t(m_unit));
}

const std::uint8_t* LineSampler::Sample(const std::uint8_t* source)
{
    if (m_runs.size() == 1)
        return source + std::ptrdiff_t(m_runs.front().from) * m_unit;
    SampleInto(source, m_line.data());
    return m_line.data();
}

namespace {

// A run is a few dozen bytes: copied in 16-byte moves inline, the last one overlapping the one
// before, rather than through a call per run.
void copyRun(std::uint8_t* out, const std::uint8_t* source, std::size_t bytes)
{
    if (bytes < 16) {
        std::memcpy(out, source, bytes);
        return;
    }
    std::size_t done = 0;
    for (; done + 16 <= bytes; done += 16)
        std::memcpy(out + done, source + done, 16);
    if (done < bytes)
        std::memcpy(out + bytes - 16, source + bytes - 16, 16);
}

template <class Unit>
void gather(const std::uint8_t* source, std::uint8_t* out, const std::vector<int>& index)
{
    const auto* from = reinterpret_cast<const Unit*>(source);
    auto* to = reinterpret_cast<Unit*>(out);
    for (std::size_t i = 0; i < index.size(); ++i)
        to[i] = from[index[i]];
}

} // namespace

void LineSampler::SampleInto(const std::uint8_t* source, std::uint8_t* out) const
{
    if (!m_runs.empty()) {
        for (const Run& run : m_runs) {
            copyRun(out, source + std::ptrdiff_t(run.from) * m_unit,
                    std::size_t(run.count) * std::size_t(m_unit));
            out += std::ptrdiff_t(run.count) * m_unit;
        }
        return;
    }
    switch (m_unit) {
    case 1: gather<std::uint8_t>(source, out, m_index); break;
    case 2: gather<std::uint16_t>(source, out, m_index); break;
    case 4: gather<std::uint32_t>(source, out, m_index); break;
    default:
        for (std::size_t i = 0; i < m_index.size(); ++i)
            std::memcpy(out + i * std::size_t(m_unit),
                        source + std::ptrdiff_t(m_index[i]) * m_unit, std::size_t(m_unit));
    }
}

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
    const QRect shown = target & image.rect();
    for (const QRect& rect : area) {
        const QRect part = rect & shown;
        if (!part.isEmpty())
            m_picture->Paint(image, target, part);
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
    PaintInto(image, image.rect(), image.rect());
    return image;
}
