/*
 * Takes decoded frames from an appsink, turns them into packed RGB images no larger than the
 * display needs, and hands them to a sink. A sample enters through the appsink callbacks, its caps
 * are parsed when they change, and it is stored so that it can be rendered again at another size.
 * Rendering takes the shortest route the format allows: sharing the mapped buffer, sampling alone,
 * or colour conversion in one or two steps, after sampling if needed. One mutex covers this path,
 * so the stored sample, its format and the cached converters stay in step.
 */
#include "components/frame_relay.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

constexpr const char* VideoSizeMessage = "kestravel-video-size";

// What decoders give that the relay samples plane by plane (each plane holds pixels of one
// size); playbin's converter turns anything else into the nearest of them.
constexpr const char* SinkCaps =
    "video/x-raw, format=(string){ I420, YV12, NV12, NV21, Y42B, Y444, Y41B, AYUV, BGRx, "
    "RGBx, xRGB, xBGR, GBR, GRAY8, I420_10LE, I422_10LE, Y444_10LE, I420_12LE, I422_12LE, "
    "Y444_12LE, P010_10LE, GBR_10LE, GBR_12LE }";

// A mapped frame keeps its buffer alive until the last QImage that shares it has gone.
struct MappedFrame {
    GstVideoFrame frame{};
    ~MappedFrame() { gst_video_frame_unmap(&frame); }
};

void releaseFrame(void* mapped)
{
    delete static_cast<MappedFrame*>(mapped);
}

// A frame over memory of ours, mapped while it lives.
struct WrappedFrame {
    GstVideoFrame frame{};
    bool mapped = false;
    // The data must hold at least info.size bytes and outlive this object, because the buffer
    // neither copies nor frees it. Mapping can fail, so callers test mapped before using frame.
    WrappedFrame(GstVideoInfo info, guint8* data)
    {
        GstBuffer* buffer = gst_buffer_new_wrapped_full(GstMemoryFlags(0), data, info.size, 0,
                                                        info.size, nullptr, nullptr);
        mapped = gst_video_frame_map(&frame, &info, buffer, GST_MAP_READWRITE);
        gst_buffer_unref(buffer); // the mapping holds its own reference
    }
    ~WrappedFrame()
    {
        if (mapped)
            gst_video_frame_unmap(&frame);
    }
    WrappedFrame(const WrappedFrame&) = delete;
    WrappedFrame& operator=(const WrappedFrame&) = delete;
};

// Width to height as shown, with the pixel shape applied, in lowest terms: 720 x 576 with 16:15
// pixels gives 11520 and 8640, which divided by 2880 make 4:3. The floor under the divisor covers
// a size of zero on both sides.
QSize pictureAspectOf(const GstVideoInfo& info)
{
    const std::int64_t across = std::int64_t(info.width) * std::max(info.par_n, 1);
    const std::int64_t down = std::int64_t(info.height) * std::max(info.par_d, 1);
    const std::int64_t divisor = std::max<std::int64_t>(std::gcd(across, down), 1);
    return QSize(int(across / divisor), int(down / divisor));
}

// A frame like `info`'s (rate, pixel shape, scan) in another format and size; YUV keeps its
// colours. The converters want the two sides to agree on everything but format and size.
GstVideoInfo infoLike(const GstVideoInfo& info, GstVideoFormat format, QSize size)
{
    GstVideoInfo out;
    // This call resets the whole structure and works out strides, plane offsets and size, so the
    // copied fields must be set after it.
    gst_video_info_set_interlaced_format(&out, format, GST_VIDEO_INFO_INTERLACE_MODE(&info),
                                         guint(size.width()), guint(size.height()));
    out.fps_n = info.fps_n;
    out.fps_d = info.fps_d;
    out.par_n = info.par_n;
    out.par_d = info.par_d;
    // An RGB result keeps the RGB colorimetry just set; the source's YUV matrix would be wrong for
    // it.
    if (GST_VIDEO_FORMAT_INFO_IS_YUV(out.finfo)) {
        out.colorimetry = info.colorimetry;
        out.chroma_site = info.chroma_site;
    }
    return out;
}

// The source index under the centre of each of `count` destination pixels.
std::vector<int> centres(int sourceCount, int count)
{
    std::vector<int> index(std::size_t(std::max(count, 0)));
    // 5 pixels to 2 gives 1 * 5 / 4 = 1 and 3 * 5 / 4 = 3. The last index stays below sourceCount
    // because 2i + 1 is less than 2 * count.
    for (int i = 0; i < count; ++i)
        index[std::size_t(i)] = int((2 * std::int64_t(i) + 1) * sourceCount / (2 * count));
    return index;
}

// UnitSize is the bytes between neighbouring pixels of the plane. The index tables use the
// component's size, not the picture's, so half-width chroma is sampled by its own dimensions.
template <std::size_t UnitSize>
void samplePlane(const GstVideoFrame& from, GstVideoFrame& to, guint plane, int component)
{
    const std::vector<int> columns = centres(GST_VIDEO_FRAME_COMP_WIDTH(&from, component),
                                             GST_VIDEO_FRAME_COMP_WIDTH(&to, component));
    const std::vector<int> rows = centres(GST_VIDEO_FRAME_COMP_HEIGHT(&from, component),
                                          GST_VIDEO_FRAME_COMP_HEIGHT(&to, component));
    const auto* source = static_cast<const guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&from, plane));
    auto* target = static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&to, plane));
    const int sourceStride = GST_VIDEO_FRAME_PLANE_STRIDE(&from, plane);
    const int targetStride = GST_VIDEO_FRAME_PLANE_STRIDE(&to, plane);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const guint8* line = source + std::ptrdiff_t(rows[y]) * sourceStride;
        guint8* out = target + std::ptrdiff_t(y) * targetStride;
        for (const int x : columns) {
            std::memcpy(out, line + std::ptrdiff_t(x) * std::ptrdiff_t(UnitSize), UnitSize);
            out += UnitSize;
        }
    }
}

// Nearest-pixel sampling, plane by plane (each pixel of a plane, all its components, moves as
// one unit), so subsampled chroma stays with its luma.
void sampleDown(const GstVideoFrame& from, GstVideoFrame& to)
{
    for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(&from); ++plane) {
        gint components[GST_VIDEO_MAX_COMPONENTS];
        gst_video_format_info_component(from.info.finfo, plane, components);
        // Components that share a plane have the same size and pixel stride in these formats, so
        // the first speaks for all: plane 1 of NV12 holds U and V with a stride of 2 and moves
        // them as a pair.
        const int component = components[0];
        switch (GST_VIDEO_FORMAT_INFO_PSTRIDE(from.info.finfo, component)) {
        case 1: samplePlane<1>(from, to, plane, component); break;
        case 2: samplePlane<2>(from, to, plane, component); break;
        case 4: samplePlane<4>(from, to, plane, component); break;
        default: break; // no such format in SinkCaps
        }
    }
}

} // namespace

GstElementHandle FrameRelay::MakeVideoSink(FrameRelay*& relay)
{
    GstElementHandle sink = AdoptElement(gst_element_factory_make("appsink", nullptr));
    if (!sink)
        return sink;
    const GstCapsHandle caps(gst_caps_from_string(SinkCaps));
    // qos lets late frames be dropped early; no last sample, so no extra frame is held.
    g_object_set(sink.get(), "caps", caps.get(), "qos", TRUE, "enable-last-sample", FALSE,
                 nullptr);
    relay = new FrameRelay;
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = &FrameRelay::onPreroll;
    callbacks.new_sample = &FrameRelay::onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, relay, &FrameRelay::destroy);
    return sink;
}

// PresentFrame runs under this same mutex, so the call waits for a hand-over in progress, and a
// sink must not call back into the relay from PresentFrame. The stored frame is not replayed here.
void FrameRelay::SetSink(FrameSink* sink)
{
    std::lock_guard lock(m_mutex);
    m_sink = sink;
}

void FrameRelay::ForgetFormat()
{
    std::lock_guard lock(m_mutex);
    m_sample.reset();
    m_caps.reset();
    // Clearing this makes the next stream post its size even when it equals the last one's.
    m_reportedSize = QSize();
}

void FrameRelay::SetTargetSize(QSize size)
{
    std::lock_guard lock(m_mutex);
    if (size == m_targetSize)
        return;
    m_targetSize = size;
    // A new target need not change the picture: a 1920 x 1080 video stays at its own size when the
    // target grows from 2560 x 1440 to 3840 x 2160.
    if (m_sample && frameSize() != m_presentedSize)
        present();
}

// The flow stays OK even when deliver drops the frame, so one that can't be shown doesn't stop the
// pipeline.
GstFlowReturn FrameRelay::onPreroll(GstAppSink* appsink, gpointer self)
{
    static_cast<FrameRelay*>(self)->deliver(appsink,
                                            GstSampleHandle(gst_app_sink_pull_preroll(appsink)));
    return GST_FLOW_OK;
}

GstFlowReturn FrameRelay::onSample(GstAppSink* appsink, gpointer self)
{
    static_cast<FrameRelay*>(self)->deliver(appsink,
                                            GstSampleHandle(gst_app_sink_pull_sample(appsink)));
    return GST_FLOW_OK;
}

void FrameRelay::destroy(gpointer self)
{
    delete static_cast<FrameRelay*>(self);
}

// Called with the mutex held; true means m_info describes these caps. They are parsed into a local
// first, so after a failure m_info still fits the frame kept in m_sample.
bool FrameRelay::takeCaps(GstAppSink* appsink, GstCaps* caps)
{
    if (m_caps && gst_caps_is_equal(caps, m_caps.get()))
        return true;
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps))
        return false;
    m_caps.reset(gst_caps_ref(caps));
    m_info = info;
    m_pictureAspect = pictureAspectOf(info);
    const QSize size(info.width, info.height);
    // Caps can change in format or rate alone; that posts nothing.
    if (size != m_reportedSize) {
        m_reportedSize = size;
        GstStructure* report = gst_structure_new(VideoSizeMessage, "width", G_TYPE_INT,
                                                 info.width, "height", G_TYPE_INT, info.height,
                                                 nullptr);
        gst_element_post_message(GST_ELEMENT(appsink),
                                 gst_message_new_application(GST_OBJECT(appsink), report));
    }
    return true;
}

void FrameRelay::deliver(GstAppSink* appsink, GstSampleHandle sample)
{
    if (!sample)
        return;
    GstCaps* caps = gst_sample_get_caps(sample.get());
    std::lock_guard lock(m_mutex);
    // takeCaps must come before the sample is stored and shown, because render maps the buffer
    // through m_info.
    if (!caps || !gst_sample_get_buffer(sample.get()) || !takeCaps(appsink, caps))
        return;
    m_sample = std::move(sample);
    present();
}

QSize FrameRelay::frameSize() const
{
    const QSize native(m_info.width, m_info.height);
    // Each side is limited by itself, so the shape may change: 1920 x 1080 in a 960 x 1000 target
    // gives 960 x 1000. m_pictureAspect carries the true proportions to the sink.
    return m_targetSize.isEmpty() ? native : native.boundedTo(m_targetSize);
}

// Needs the mutex held and a frame in m_sample. A failed render leaves m_presentedSize alone, so a
// later target change can try again.
void FrameRelay::present()
{
    if (!m_sink)
        return;
    QImage image = render(gst_sample_get_buffer(m_sample.get()));
    if (image.isNull())
        return;
    m_presentedSize = image.size();
    m_sink->PresentFrame(std::move(image), m_pictureAspect);
}

QImage FrameRelay::render(GstBuffer* buffer)
{
    auto mapped = std::make_unique<MappedFrame>();
    if (!gst_video_frame_map(&mapped->frame, &m_info, buffer, GST_MAP_READ))
        return {};
    const GstVideoFormat format = GST_VIDEO_INFO_FORMAT(&m_info);
    const QSize size = frameSize();
    const bool nativeSize = size == QSize(m_info.width, m_info.height);
    // RGB at its own size is shown as it comes; RGB is only sampled down; anything else is
    // sampled down when it is larger than shown, then converted.
    if (format == GST_VIDEO_FORMAT_BGRx && nativeSize) {
        const GstVideoFrame& frame = mapped->frame;
        const auto* pixels = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        // No pixels are copied: the image reads the mapped buffer with that buffer's stride and
        // takes the mapping over. The const pointer makes Qt copy before a write, so the shared
        // buffer isn't altered.
        return QImage(pixels, m_info.width, m_info.height, stride, QImage::Format_RGB32,
                      &releaseFrame, mapped.release());
    }
    QImage image(size, QImage::Format_RGB32);
    // The wrapped BGRx frame lays its rows out at 4 bytes a pixel without padding, so the image's
    // rows must match exactly.
    if (image.isNull() || image.bytesPerLine() != 4 * size.width())
        return {};
    if (format == GST_VIDEO_FORMAT_BGRx) {
        WrappedFrame target(infoLike(m_info, GST_VIDEO_FORMAT_BGRx, size), image.bits());
        if (!target.mapped)
            return {};
        sampleDown(mapped->frame, target.frame);
        return image;
    }
    if (nativeSize)
        return convert(mapped->frame, infoLike(m_info, format, size), image) ? image : QImage();
    const GstVideoInfo sampledInfo = infoLike(m_info, format, size);
    // Kept between frames, so a steady size needs no new allocation. Resize before wrapping, as
    // growing can move the memory.
    m_sampled.resize(sampledInfo.size);
    WrappedFrame sampled(sampledInfo, m_sampled.data());
    if (!sampled.mapped)
        return {};
    sampleDown(mapped->frame, sampled.frame);
    return convert(sampled.frame, sampledInfo, image) ? image : QImage();
}

bool FrameRelay::convert(const GstVideoFrame& from, const GstVideoInfo& fromInfo, QImage& image)
{
    prepareConverters(fromInfo, image.size());
    WrappedFrame target(infoLike(fromInfo, GST_VIDEO_FORMAT_BGRx, image.size()), image.bits());
    if (!m_toRgb || !target.mapped)
        return false;
    if (!m_toIntermediate) {
        gst_video_converter_frame(m_toRgb.get(), &from, &target.frame);
        return true;
    }
    WrappedFrame intermediate(m_intermediateInfo, m_intermediate.data());
    if (!intermediate.mapped)
        return false;
    gst_video_converter_frame(m_toIntermediate.get(), &from, &intermediate.frame);
    gst_video_converter_frame(m_toRgb.get(), &intermediate.frame, &target.frame);
    return true;
}

// A converter is tied to the formats and sizes it was made for, so a change in either rebuilds it.
// A missing m_toRgb does too, which retries a failed build on the next frame.
void FrameRelay::prepareConverters(const GstVideoInfo& from, QSize size)
{
    if (m_toRgb && size == m_convertedSize && gst_video_info_is_equal(&from, &m_convertedFrom))
        return;
    m_convertedFrom = from;
    m_convertedSize = size;
    const GstVideoInfo rgb = infoLike(from, GST_VIDEO_FORMAT_BGRx, size);
    const GstVideoFormatInfo* format = from.finfo;
    // Without this, an 8-bit source that follows a deeper one would still go through the old first
    // step.
    m_toIntermediate.reset();
    if (GST_VIDEO_FORMAT_INFO_IS_YUV(format) && GST_VIDEO_FORMAT_INFO_DEPTH(format, 0) > 8) {
        // GStreamer's way from 10 or 12 bits straight to RGB takes twice as long as a step down
        // to 8 bits first, from where it has fast paths.
        const bool halfChroma = GST_VIDEO_FORMAT_INFO_W_SUB(format, 1) == 1
            && GST_VIDEO_FORMAT_INFO_H_SUB(format, 1) == 1;
        // The subsampling values are shifts: 1 and 1 mean chroma halved both ways, which I420
        // matches. 4:2:2 and 4:4:4 go to AYUV, whose full-size chroma keeps their colour
        // resolution.
        m_intermediateInfo =
            infoLike(from, halfChroma ? GST_VIDEO_FORMAT_I420 : GST_VIDEO_FORMAT_AYUV, size);
        m_intermediate.resize(m_intermediateInfo.size);
        m_toIntermediate.reset(gst_video_converter_new(&from, &m_intermediateInfo, nullptr));
        m_toRgb.reset(gst_video_converter_new(&m_intermediateInfo, &rgb, nullptr));
    } else {
        m_toRgb.reset(gst_video_converter_new(&from, &rgb, nullptr));
    }
}

// Use width and height only on true: a report with a width but no height sets the first and still
// returns false.
bool ParseVideoSizeMessage(GstMessage* message, int& width, int& height)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_APPLICATION)
        return false;
    const GstStructure* report = gst_message_get_structure(message);
    return report && gst_structure_has_name(report, VideoSizeMessage)
        && gst_structure_get_int(report, "width", &width)
        && gst_structure_get_int(report, "height", &height);
}
