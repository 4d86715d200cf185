#pragma once
// The video sink's side of the graph, on the streaming thread: each decoded frame goes to the
// frame sink as a VideoFrame, kept in the decoder's format where libyuv converts it at paint
// time, else converted to RGB here; each new video size is posted on the pipeline's bus, so the
// GUI thread hears of it in order with the graph's other messages. While the graph plays, a
// frame is handed over a little before its time, which it carries (VideoFrame::Due).

#include "components/media/graph_client.h"
#include "components/media/gst_handles.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <QSize>

#include <memory>
#include <mutex>
#include <optional>

class FrameRelay {
public:
    // Makes the video sink: an appsink that takes the decoders' own formats (playbin converts
    // any other), with a relay that the appsink owns and deletes.
    static GstElementHandle MakeVideoSink(FrameRelay*& relay);

    // Any thread. Once it returns, no frame is being handed to the previous sink.
    void SetSink(FrameSink* sink);
    // Only while the pipeline is down (no streaming thread runs).
    void ForgetFormat();

    FrameRelay(const FrameRelay&) = delete;
    FrameRelay& operator=(const FrameRelay&) = delete;

private:
    struct ConverterRelease {
        void operator()(GstVideoConverter* converter) const noexcept
        {
            gst_video_converter_free(converter);
        }
    };
    using ConverterHandle = std::unique_ptr<GstVideoConverter, ConverterRelease>;

    FrameRelay() = default;
    ~FrameRelay() = default;

    static GstFlowReturn onPreroll(GstAppSink* appsink, gpointer self);
    static GstFlowReturn onSample(GstAppSink* appsink, gpointer self);
    static void destroy(gpointer self);
    // playing: a sample of the running graph, which has a time to be shown at.
    void deliver(GstAppSink* appsink, GstSampleHandle sample, bool playing);
    static std::optional<VideoFrame::Clock::time_point> dueOf(GstAppSink* appsink,
                                                               GstSample* sample);
    bool takeCaps(GstAppSink* appsink, GstCaps* caps);
    VideoFrame frameOf(GstBuffer* buffer);
    VideoFrame converted(GstBuffer* buffer);

    // Guards everything below: frames are made on the streaming thread, the sink is set on the
    // GUI thread.
    std::mutex m_mutex;
    FrameSink* m_sink = nullptr;

    GstCapsHandle m_caps;
    GstVideoInfo m_info{};
    QSize m_pictureAspect;
    QSize m_reportedSize;
    // For the formats and colour matrices that libyuv lacks: GStreamer's converter to RGB.
    ConverterHandle m_toRgb;
};

// The size message that the relay posts: true and the size for one of ours.
bool ParseVideoSizeMessage(GstMessage* message, int& width, int& height);
