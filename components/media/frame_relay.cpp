#include "components/media/frame_relay.h"

#include "components/frames/yuv_picture.h"

#include <gst/base/gstbasesink.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

constexpr const char* VideoSizeMessage = "kestravel-video-size";

// How long before its time a playing frame is handed over: enough for the surface to sample and
// convert it (a few milliseconds at 2160p) and then put it on the screen at its time, so that
// the cost of the conversion never shows in the timing. It is the sink's render delay, which
// the pipeline's latency includes, so sound waits for the picture as long. (Not the sink's
// ts-offset: playbin's sink bin sets that to its own audio-video offset when there is sound.)
constexpr GstClockTime HandedOverEarly = 15 * GST_MSECOND;

// What decoders give, taken as they come; playbin's converter turns anything else into the
// nearest of them.
constexpr const char* SinkCaps =
    "video/x-raw, format=(string){ I420, YV12, NV12, NV21, Y42B, Y444, Y41B, AYUV, BGRx, "
    "RGBx, xRGB, xBGR, GBR, GRAY8, I420_10LE, I422_10LE, Y444_10LE, I420_12LE, I422_12LE, "
    "Y444_12LE, P010_10LE, GBR_10LE, GBR_12LE }";

// A frame mapped while it lives, which holds its buffer: a QImage over it keeps it until the
// last copy of the image has gone.
struct MappedFrame {
    GstVideoFrame frame{};
    bool mapped = false;
    MappedFrame(GstVideoInfo info, GstBuffer* buffer, GstMapFlags flags)
        : mapped(gst_video_frame_map(&frame, &info, buffer, flags))
    {
    }
    // Over memory of ours.
    MappedFrame(GstVideoInfo info, guint8* data)
    {
        GstBuffer* buffer = gst_buffer_new_wrapped_full(GstMemoryFlags(0), data, info.size, 0,
                                                        info.size, nullptr, nullptr);
        mapped = gst_video_frame_map(&frame, &info, buffer, GST_MAP_WRITE);
        gst_buffer_unref(buffer); // the mapping holds its own reference
    }
    ~MappedFrame()
    {
        if (mapped)
            gst_video_frame_unmap(&frame);
    }
    MappedFrame(const MappedFrame&) = delete;
    MappedFrame& operator=(const MappedFrame&) = delete;
};

void releaseFrame(void* mapped)
{
    delete static_cast<MappedFrame*>(mapped);
}

// Frames are read through their video meta (gst_video_frame_map), whatever their strides and
// plane offsets: saying so lets a decoder hand over its own padded pictures, where it would
// otherwise copy each into a packed buffer.
GstPadProbeReturn answerAllocation(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (GST_QUERY_TYPE(query) != GST_QUERY_ALLOCATION)
        return GST_PAD_PROBE_OK;
    gst_query_add_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    return GST_PAD_PROBE_HANDLED;
}

QSize pictureAspectOf(const GstVideoInfo& info)
{
    const std::int64_t across = std::int64_t(info.width) * std::max(info.par_n, 1);
    const std::int64_t down = std::int64_t(info.height) * std::max(info.par_d, 1);
    const std::int64_t divisor = std::max<std::int64_t>(std::gcd(across, down), 1);
    return QSize(int(across / divisor), int(down / divisor));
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
                 "render-delay", HandedOverEarly, nullptr);
    const GstPadHandle pad(gst_element_get_static_pad(sink.get(), "sink"));
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, &answerAllocation, nullptr,
                      nullptr);
    relay = new FrameRelay;
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = &FrameRelay::onPreroll;
    callbacks.new_sample = &FrameRelay::onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, relay, &FrameRelay::destroy);
    return sink;
}

void FrameRelay::SetSink(FrameSink* sink)
{
    std::lock_guard lock(m_mutex);
    m_sink = sink;
}

void FrameRelay::ForgetFormat()
{
    std::lock_guard lock(m_mutex);
    m_caps.reset();
    m_toRgb.reset();
    m_reportedSize = QSize();
}

GstFlowReturn FrameRelay::onPreroll(GstAppSink* appsink, gpointer self)
{
    // The picture the graph stops on: shown at once.
    static_cast<FrameRelay*>(self)->deliver(appsink,
                                            GstSampleHandle(gst_app_sink_pull_preroll(appsink)),
                                            false);
    return GST_FLOW_OK;
}

GstFlowReturn FrameRelay::onSample(GstAppSink* appsink, gpointer self)
{
    static_cast<FrameRelay*>(self)->deliver(appsink,
                                            GstSampleHandle(gst_app_sink_pull_sample(appsink)),
                                            true);
    return GST_FLOW_OK;
}

void FrameRelay::destroy(gpointer self)
{
    delete static_cast<FrameRelay*>(self);
}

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
    m_toRgb.reset();
    const QSize size(info.width, info.height);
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

void FrameRelay::deliver(GstAppSink* appsink, GstSampleHandle sample, bool playing)
{
    if (!sample)
        return;
    GstCaps* caps = gst_sample_get_caps(sample.get());
    std::lock_guard lock(m_mutex);
    if (!caps || !gst_sample_get_buffer(sample.get()) || !takeCaps(appsink, caps))
        return;
    if (!m_sink)
        return;
    VideoFrame frame = frameOf(gst_sample_get_buffer(sample.get()));
    if (frame.IsNull())
        return;
    if (const auto due = playing ? dueOf(appsink, sample.get()) : std::nullopt)
        frame.SetDue(*due);
    m_sink->PresentFrame(std::move(frame));
}

// When the sample's picture is due on the screen: its running time on the pipeline's clock with
// the pipeline's latency, which holds the render delay the sink took off its wait, in the
// steady clock. None when it cannot be told; the frame is then shown at once.
std::optional<VideoFrame::Clock::time_point> FrameRelay::dueOf(GstAppSink* appsink,
                                                                GstSample* sample)
{
    GstElement* sink = GST_ELEMENT(appsink);
    const GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstSegment* segment = gst_sample_get_segment(sample);
    if (!GST_BUFFER_PTS_IS_VALID(buffer) || !segment || segment->format != GST_FORMAT_TIME)
        return std::nullopt;
    const guint64 running =
        gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    const std::unique_ptr<GstClock, GstObjectRelease> clock(gst_element_get_clock(sink));
    if (running == GST_CLOCK_TIME_NONE || !clock)
        return std::nullopt;
    const GstClockTime due = gst_element_get_base_time(sink) + running
        + gst_base_sink_get_latency(GST_BASE_SINK(sink));
    const GstClockTimeDiff ahead = GST_CLOCK_DIFF(gst_clock_get_time(clock.get()), due);
    return VideoFrame::Clock::now() + std::chrono::nanoseconds(ahead);
}

VideoFrame FrameRelay::frameOf(GstBuffer* buffer)
{
    if (auto picture = MakeYuvPicture(m_info, buffer, m_pictureAspect))
        return VideoFrame(std::move(picture));
    if (GST_VIDEO_INFO_FORMAT(&m_info) != GST_VIDEO_FORMAT_BGRx)
        return converted(buffer);
    // Already what the screen takes: shown from the decoder's own memory.
    auto mapped = std::make_unique<MappedFrame>(m_info, buffer, GST_MAP_READ);
    if (!mapped->mapped)
        return {};
    const GstVideoFrame& frame = mapped->frame;
    const auto* pixels = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    return VideoFrame::FromImage(QImage(pixels, m_info.width, m_info.height, stride,
                                        QImage::Format_RGB32, &releaseFrame, mapped.release()),
                                 m_pictureAspect);
}

VideoFrame FrameRelay::converted(GstBuffer* buffer)
{
    const QSize size(m_info.width, m_info.height);
    GstVideoInfo rgb;
    gst_video_info_set_interlaced_format(&rgb, GST_VIDEO_FORMAT_BGRx,
                                         GST_VIDEO_INFO_INTERLACE_MODE(&m_info),
                                         guint(size.width()), guint(size.height()));
    rgb.fps_n = m_info.fps_n;
    rgb.fps_d = m_info.fps_d;
    rgb.par_n = m_info.par_n;
    rgb.par_d = m_info.par_d;
    if (!m_toRgb)
        m_toRgb.reset(gst_video_converter_new(&m_info, &rgb, nullptr));
    QImage image(size, QImage::Format_RGB32);
    if (!m_toRgb || image.isNull() || image.bytesPerLine() != GST_VIDEO_INFO_PLANE_STRIDE(&rgb, 0))
        return {};
    const MappedFrame from(m_info, buffer, GST_MAP_READ);
    MappedFrame to(rgb, image.bits());
    if (!from.mapped || !to.mapped)
        return {};
    gst_video_converter_frame(m_toRgb.get(), &from.frame, &to.frame);
    return VideoFrame::FromImage(std::move(image), m_pictureAspect);
}

bool ParseVideoSizeMessage(GstMessage* message, int& width, int& height)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_APPLICATION)
        return false;
    const GstStructure* report = gst_message_get_structure(message);
    return report && gst_structure_has_name(report, VideoSizeMessage)
        && gst_structure_get_int(report, "width", &width)
        && gst_structure_get_int(report, "height", &height);
}
