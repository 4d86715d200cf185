/*
 * Keeps a decoder's YUV buffer mapped for reading and converts to RGB just the pixels a paint asks
 * for. MakeYuvPicture looks up a layout and a colour matrix, then maps the buffer; if one of these
 * fails there is no picture. Paint builds one index for luma, one for chroma and one for rows,
 * then samples each line's planes through LineSampler and hands them to the layout's converter.
 * Samplers and buffers live inside each Paint call, so paints share just the read-only mapping.
 */
#include "components/frames/yuv_picture.h"

#include <libyuv/convert_argb.h>

#include <array>
#include <cstring>

namespace {

// One line of Y with its chroma (U and V, or one plane of UV pairs as `u`), sampled to the
// painted size, into 32-bit RGB. libyuv converts a single line of 4:2:0 as it does one of 4:2:2.
using ConvertLine = void (*)(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
                             std::uint8_t* rgb, const libyuv::YuvConstants* matrix, int width);

// Samples of 10 and 12 bits travel as byte pointers so that one ConvertLine signature fits all;
// use this for layouts with sampleBytes 2 alone.
const std::uint16_t* wide(const std::uint8_t* samples)
{
    return reinterpret_cast<const std::uint16_t*>(samples);
}

// With a height of 1 no second row is reached, so the strides here and in the converters below can
// be 0.
void lineI422(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
              std::uint8_t* rgb, const libyuv::YuvConstants* matrix, int width)
{
    libyuv::I422ToARGBMatrix(y, 0, u, 0, v, 0, rgb, 0, matrix, width, 1);
}

void lineI444(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
              std::uint8_t* rgb, const libyuv::YuvConstants* matrix, int width)
{
    libyuv::I444ToARGBMatrix(y, 0, u, 0, v, 0, rgb, 0, matrix, width, 1);
}

// The unnamed pointer is V, which Paint passes as null when one plane holds both.
void lineNV12(const std::uint8_t* y, const std::uint8_t* uv, const std::uint8_t*,
              std::uint8_t* rgb, const libyuv::YuvConstants* matrix, int width)
{
    libyuv::NV12ToARGBMatrix(y, 0, uv, 0, rgb, 0, matrix, width, 1);
}

void lineNV21(const std::uint8_t* y, const std::uint8_t* vu, const std::uint8_t*,
              std::uint8_t* rgb, const libyuv::YuvConstants* matrix, int width)
{
    libyuv::NV21ToARGBMatrix(y, 0, vu, 0, rgb, 0, matrix, width, 1);
}

void lineI210(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
              std::uint8_t* rgb, const libyuv::YuvConstants* matrix, int width)
{
    libyuv::I210ToARGBMatrix(wide(y), 0, wide(u), 0, wide(v), 0, rgb, 0, matrix, width, 1);
}

void lineI410(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
              std::uint8_t* rgb, const libyuv::YuvConstants* matrix, int width)
{
    libyuv::I410ToARGBMatrix(wide(y), 0, wide(u), 0, wide(v), 0, rgb, 0, matrix, width, 1);
}

void lineI012(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v,
              std::uint8_t* rgb, const libyuv::YuvConstants* matrix, int width)
{
    libyuv::I012ToARGBMatrix(wide(y), 0, wide(u), 0, wide(v), 0, rgb, 0, matrix, width, 1);
}

void lineP010(const std::uint8_t* y, const std::uint8_t* uv, const std::uint8_t*,
              std::uint8_t* rgb, const libyuv::YuvConstants* matrix, int width)
{
    libyuv::P010ToARGBMatrix(wide(y), 0, wide(uv), 0, rgb, 0, matrix, width, 1);
}

struct Layout {
    GstVideoFormat format;
    int sampleBytes;        // 1, or 2 for 10 and 12 bits (in the low bits; P010 in the high)
    bool interleavedChroma; // one plane of UV (or VU) pairs
    ConvertLine convert;
};

// The planar and semi-planar formats libyuv converts; the chroma planes are found by component,
// so YV12's V-before-U order needs nothing of its own.
constexpr std::array<Layout, 12> Layouts{{
    {GST_VIDEO_FORMAT_I420, 1, false, &lineI422},
    {GST_VIDEO_FORMAT_YV12, 1, false, &lineI422},
    {GST_VIDEO_FORMAT_Y42B, 1, false, &lineI422},
    {GST_VIDEO_FORMAT_Y444, 1, false, &lineI444},
    {GST_VIDEO_FORMAT_NV12, 1, true, &lineNV12},
    {GST_VIDEO_FORMAT_NV21, 1, true, &lineNV21},
    {GST_VIDEO_FORMAT_I420_10LE, 2, false, &lineI210},
    {GST_VIDEO_FORMAT_I422_10LE, 2, false, &lineI210},
    {GST_VIDEO_FORMAT_Y444_10LE, 2, false, &lineI410},
    {GST_VIDEO_FORMAT_I420_12LE, 2, false, &lineI012},
    {GST_VIDEO_FORMAT_I422_12LE, 2, false, &lineI012},
    {GST_VIDEO_FORMAT_P010_10LE, 2, true, &lineP010},
}};

// wide() reads samples in the host's byte order, so the little-endian 2-byte formats are refused
// on a big-endian host. The pointer is into the static table and stays valid.
const Layout* layoutFor(GstVideoFormat format)
{
    for (const Layout& layout : Layouts)
        if (layout.format == format)
            return G_BYTE_ORDER == G_LITTLE_ENDIAN || layout.sampleBytes == 1 ? &layout : nullptr;
    return nullptr;
}

// The matrices libyuv has, in studio or full range; nothing for the others.
const libyuv::YuvConstants* matrixFor(const GstVideoColorimetry& colorimetry)
{
    // An unknown range counts as studio range.
    const bool full = colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255;
    switch (colorimetry.matrix) {
    case GST_VIDEO_COLOR_MATRIX_BT601:
        return full ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
    case GST_VIDEO_COLOR_MATRIX_BT709:
        return full ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
    case GST_VIDEO_COLOR_MATRIX_BT2020:
        return full ? &libyuv::kYuvV2020Constants : &libyuv::kYuv2020Constants;
    default:
        return nullptr;
    }
}

// The buffer stays mapped from constructor to destructor, as Paint reads the planes through
// m_frame. Ask mapped() before the first Paint: after a failed map there are no planes to read.
class YuvPicture final : public VideoFrame::Picture {
public:
    YuvPicture(const GstVideoInfo& info, GstBuffer* buffer, const Layout& layout,
               const libyuv::YuvConstants* matrix, QSize pictureAspect)
        : Picture(QSize(info.width, info.height), pictureAspect), m_layout(layout),
          m_matrix(matrix)
    {
        GstVideoInfo mapped = info;
        // Mapping fills m_frame.info, with the strides and offsets of the buffer's own video meta
        // if it has one, so Paint takes them from m_frame and not from info.
        m_mapped = gst_video_frame_map(&m_frame, &mapped, buffer, GST_MAP_READ);
    }
    ~YuvPicture() override
    {
        if (m_mapped)
            gst_video_frame_unmap(&m_frame);
    }

    bool mapped() const { return m_mapped; }

    void Paint(const Canvas& canvas, const QRect& target, const QRect& rect) const override
    {
        const GstVideoFormatInfo* format = m_frame.info.finfo;
        // Shifts from luma to chroma, across and down: 1 and 1 for 4:2:0, 1 and 0 for 4:2:2, 0 and
        // 0 for 4:4:4.
        const int widthShift = GST_VIDEO_FORMAT_INFO_W_SUB(format, 1);
        const int heightShift = GST_VIDEO_FORMAT_INFO_H_SUB(format, 1);
        // Pixels share chroma in pairs from the picture's left edge, however little is painted,
        // so a partial paint matches a whole one; a paint starting inside a pair starts a pixel
        // earlier, in a line of its own.
        const int lead = widthShift > 0 && (rect.left() - target.left()) % 2 != 0 ? 1 : 0;
        const int count = rect.width() + lead;
        // With target.left() 0, rect.left() 5 and a width of 4, lead is 1, count 5, and the index
        // starts at shown pixel 4, the start of a pair.
        std::vector<int> luma = NearestIndex(rect.left() - target.left() - lead, count,
                                             target.width(), Size().width());
        std::vector<int> chroma;
        // With a widthShift of 1, each pair takes the chroma under its first pixel: luma 0, 2, 3,
        // 5 gives chroma 0, 1. An odd count still gets an entry for its last pixel, so 5 pixels
        // have 3.
        for (std::size_t i = 0; i < luma.size(); i += std::size_t(1) << widthShift)
            chroma.push_back(luma[i] >> widthShift);
        // Bytes moved per chroma entry: 1 for I420, 2 for NV12, 4 for P010.
        const int chromaUnit = m_layout.sampleBytes * (m_layout.interleavedChroma ? 2 : 1);
        LineSampler y(std::move(luma), m_layout.sampleBytes);
        // U and V need a sampler each, since a sampled line is valid until that sampler's next
        // call and convert reads both at once. u copies the index before v takes it.
        LineSampler u(chroma, chromaUnit);
        LineSampler v(std::move(chroma), chromaUnit);
        const std::vector<int> rows = NearestIndex(rect.top() - target.top(), rect.height(),
                                                   target.height(), Size().height());

        const auto* yPlane = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&m_frame, 0));
        const int yStride = GST_VIDEO_FRAME_COMP_STRIDE(&m_frame, 0);
        const std::uint8_t* uPlane = nullptr;
        const std::uint8_t* vPlane = nullptr;
        int uStride = 0;
        int vStride = 0;
        if (m_layout.interleavedChroma) {
            // Taken by plane, not by component: in NV21 component 1 starts a byte into the VU
            // pair, and the converter wants the pair's start.
            uPlane = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&m_frame, 1));
            uStride = GST_VIDEO_FRAME_PLANE_STRIDE(&m_frame, 1);
        } else {
            uPlane = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&m_frame, 1));
            vPlane = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&m_frame, 2));
            uStride = GST_VIDEO_FRAME_COMP_STRIDE(&m_frame, 1);
            vStride = GST_VIDEO_FRAME_COMP_STRIDE(&m_frame, 2);
        }

        std::vector<std::uint8_t> leadLine(lead ? std::size_t(count) * 4 : 0);
        // No row is -1, so the first line always samples its chroma.
        int sampledChromaRow = -1;
        const std::uint8_t* uLine = nullptr;
        const std::uint8_t* vLine = nullptr;
        for (int row = 0; row < rect.height(); ++row) {
            const int sourceRow = rows[std::size_t(row)];
            const std::uint8_t* yLine = y.Sample(yPlane + std::ptrdiff_t(sourceRow) * yStride);
            // Lines next to each other mostly share their chroma line: it is sampled once.
            if (const int chromaRow = sourceRow >> heightShift; chromaRow != sampledChromaRow) {
                // With a heightShift of 1, source rows 6 and 7 both use chroma row 3; uLine and
                // vLine stay valid since nothing else calls these samplers.
                sampledChromaRow = chromaRow;
                uLine = u.Sample(uPlane + std::ptrdiff_t(chromaRow) * uStride);
                vLine = vPlane ? v.Sample(vPlane + std::ptrdiff_t(chromaRow) * vStride) : nullptr;
            }
            uchar* out = canvas.bits + (rect.top() + row) * canvas.stride + rect.left() * 4;
            if (lead) {
                m_layout.convert(yLine, uLine, vLine, leadLine.data(), m_matrix, count);
                // Drops the extra first pixel, 4 bytes, which lies outside rect and must not be
                // written to the canvas.
                std::memcpy(out, leadLine.data() + 4, std::size_t(rect.width()) * 4);
            } else {
                m_layout.convert(yLine, uLine, vLine, out, m_matrix, count);
            }
        }
    }

private:
    GstVideoFrame m_frame{};
    bool m_mapped = false;
    const Layout& m_layout;
    const libyuv::YuvConstants* m_matrix;
};

} // namespace

std::shared_ptr<const VideoFrame::Picture> MakeYuvPicture(const GstVideoInfo& info,
                                                          GstBuffer* buffer, QSize pictureAspect)
{
    const Layout* layout = layoutFor(GST_VIDEO_INFO_FORMAT(&info));
    const libyuv::YuvConstants* matrix = matrixFor(info.colorimetry);
    // Single fields would each need their own line spacing.
    if (!layout || !matrix
        || GST_VIDEO_INFO_INTERLACE_MODE(&info) == GST_VIDEO_INTERLACE_MODE_ALTERNATE)
        return nullptr;
    auto picture = std::make_shared<YuvPicture>(info, buffer, *layout, matrix, pictureAspect);
    // A failed map drops the picture here; its destructor then skips the unmap.
    if (!picture->mapped())
        return nullptr;
    return picture;
}
