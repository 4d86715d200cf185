#include "components/frame_relay.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video-frame.h>

#include <QImage>

#include <algorithm>
#include <numeric>

namespace {

constexpr const char* VideoSizeMessage = "kestravel-video-size";

// A mapped frame keeps its buffer alive until the last QImage that shares it has gone.
struct MappedFrame {
    GstVideoFrame frame{};
    ~MappedFrame() { gst_video_frame_unmap(&frame); }
};

void releaseFrame(void* mapped)
{
    delete static_cast<MappedFrame*>(mapped);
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
    const GstCapsHandle caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx",
                                                 nullptr));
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

void FrameRelay::SetSink(FrameSink* sink)
{
    std::lock_guard lock(m_sinkMutex);
    m_sink = sink;
}

void FrameRelay::ForgetFormat()
{
    m_caps.reset();
    m_reportedSize = QSize();
}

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
    GstBuffer* buffer = gst_sample_get_buffer(sample.get());
    if (!caps || !buffer || !takeCaps(appsink, caps))
        return;
    auto mapped = std::make_unique<MappedFrame>();
    if (!gst_video_frame_map(&mapped->frame, &m_info, buffer, GST_MAP_READ))
        return;
    const auto* pixels = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, 0));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, 0);
    QImage image(pixels, m_info.width, m_info.height, stride, QImage::Format_RGB32, &releaseFrame,
                 mapped.release());
    std::lock_guard lock(m_sinkMutex);
    if (m_sink)
        m_sink->PresentFrame(std::move(image), m_pictureAspect);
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
