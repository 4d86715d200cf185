#include "components/video_frame.h"

#include "components/video_picture.h"

#include <QThreadPool>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// A large paint is shared by a few threads, in bands of rows: a whole 2160p frame takes 2.5 to
// 5 ms on one (more when the decoders' threads crowd the memory), which would delay it on the
// screen by as much, and unevenly. Waking them costs about 0.1 ms of CPU a paint, so small paints
// stay on one.
constexpr int paintThreads = 4;
constexpr qint64 pixelsPerBand = 1 << 19;

// The threads that paint beside the one painting; they stay, as they wake for every frame.
class PaintPool : public QThreadPool {
public:
    PaintPool()
    {
        setMaxThreadCount(paintThreads - 1);
        setExpiryTimeout(-1);
    }
};

QThreadPool& painters()
{
    static PaintPool pool;
    return pool;
}

// One paint in bands, shared by the thread that paints and the pool's: each takes the next band
// left until none is. A pool thread that comes late finds none and goes, so the paint never
// waits for a thread to be scheduled, only for bands already being painted. Held by each
// thread, so a late one never sees it gone.
struct BandedPaint {
    const VideoFrame::Picture* picture;
    Canvas canvas;
    QRect target;
    std::vector<QRect> bands;
    std::atomic<std::size_t> next = 0;
    std::atomic<std::size_t> painted = 0;

    void paintBands()
    {
        for (std::size_t band = next++; band < bands.size(); band = next++) {
            picture->Paint(canvas, target, bands[band]);
            if (++painted == bands.size())
                painted.notify_all();
        }
    }
    void waitForAll()
    {
        for (std::size_t done = painted; done != bands.size(); done = painted)
            painted.wait(done);
    }
};

// The parts cut into bands of whole rows, at most one per thread, each of the same share.
std::vector<QRect> bandsOf(const std::vector<QRect>& parts)
{
    qint64 pixels = 0;
    for (const QRect& part : parts)
        pixels += qint64(part.width()) * part.height();
    const qint64 count = std::clamp<qint64>(pixels / pixelsPerBand, 1, paintThreads);
    if (count == 1)
        return parts;
    const qint64 share = (pixels + count - 1) / count;
    std::vector<QRect> bands;
    for (const QRect& part : parts) {
        const int rows = int(std::max<qint64>(1, share / part.width()));
        for (int top = part.top(); top <= part.bottom(); top += rows)
            bands.emplace_back(QPoint(part.left(), top),
                               QPoint(part.right(), std::min(part.bottom(), top + rows - 1)));
    }
    return bands;
}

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
    m_everyOther = m_unit == 1 && m_runs.empty() && m_index.size() > 1;
    for (std::size_t i = 1; m_everyOther && i < m_index.size(); ++i)
        m_everyOther = m_index[i] == m_index[i - 1] + 2;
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

// Every other byte, as a shrink to half takes them: 16 at a time where SSE2 is there (every
// x86-64), never reading past the last byte taken.
void everyOtherByte(const std::uint8_t* source, std::uint8_t* out, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi16(0x00FF);
    for (; i + 17 <= count; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
    }
#endif
    for (; i < count; ++i)
        out[i] = source[2 * i];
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
    if (m_everyOther) {
        everyOtherByte(source + m_index.front(), out, m_index.size());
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
    std::vector<QRect> parts;
    for (const QRect& rect : area) {
        const QRect part = rect & shown;
        if (!part.isEmpty())
            parts.push_back(part);
    }
    if (parts.empty())
        return true;
    const Canvas canvas{image.bits(), image.bytesPerLine()};
    std::vector<QRect> bands = bandsOf(parts);
    if (bands.size() == 1) {
        m_picture->Paint(canvas, target, bands.front());
        return true;
    }
    auto paint = std::make_shared<BandedPaint>();
    paint->picture = m_picture.get();
    paint->canvas = canvas;
    paint->target = target;
    paint->bands = std::move(bands);
    for (std::size_t helper = 1; helper < std::min<std::size_t>(paint->bands.size(), paintThreads);
         ++helper)
        painters().start([paint] { paint->paintBands(); });
    paint->paintBands();
    paint->waitForAll();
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
