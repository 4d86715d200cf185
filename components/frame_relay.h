#pragma once
// The video sink's side of the graph, on the streaming thread: each decoded frame goes to the
// frame sink as a QImage in packed 32-bit RGB, and each new video size is posted on the
// pipeline's bus, so the GUI thread hears of it in order with the graph's other messages.
//
// Frames come at most at the size the surface paints them (the target size): a 1080p frame
// shown at 960 x 540 is sampled down first, nearest pixel as the surface's own scaling does, and
// only what is shown goes through GStreamer's colour conversion, the costliest step after
// decoding.

#include "components/graph_client.h"
#include "components/gst_handles.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <QSize>

#include <memory>
#include <mutex>
#include <vector>

class FrameRelay {
public:
    // Makes the video sink: an appsink that takes the decoders' own formats (playbin converts
    // any other), with a relay that the appsink owns and deletes.
    static GstElementHandle MakeVideoSink(FrameRelay*& relay);

    // Any thread. Once it returns, no frame is being handed to the previous sink.
    void SetSink(FrameSink* sink);
    // Only while the pipeline is down (no streaming thread runs).
    void ForgetFormat();
    // GUI thread. Frames come no larger than this on either side (and never larger than the
    // video); empty: the video's own size. When it changes the newest frame is handed over
    // again at the new size, so a paused picture follows the surface.
    void SetTargetSize(QSize size);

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
    void deliver(GstAppSink* appsink, GstSampleHandle sample);
    bool takeCaps(GstAppSink* appsink, GstCaps* caps);
    QSize frameSize() const; // for the current format and target size
    void present();          // m_sample, to the sink
    QImage render(GstBuffer* buffer);
    bool convert(const GstVideoFrame& from, const GstVideoInfo& fromInfo, QImage& image);
    void prepareConverters(const GstVideoInfo& from, QSize size);

    // Guards everything below: frames are made on the streaming thread, and again on the GUI
    // thread when the target size changes.
    std::mutex m_mutex;
    FrameSink* m_sink = nullptr;
    QSize m_targetSize;
    GstSampleHandle m_sample; // the newest frame
    QSize m_presentedSize;

    GstCapsHandle m_caps;
    GstVideoInfo m_info{};
    QSize m_pictureAspect;
    QSize m_reportedSize;

    // The sampled-down frame, and the converters from it to RGB: one, or two through an 8-bit
    // format where GStreamer's direct way from a deeper one is slow.
    std::vector<guint8> m_sampled;
    std::vector<guint8> m_intermediate;
    GstVideoInfo m_convertedFrom{};
    QSize m_convertedSize;
    GstVideoInfo m_intermediateInfo{};
    ConverterHandle m_toIntermediate;
    ConverterHandle m_toRgb;
};

// The size message that the relay posts: true and the size for one of ours.
bool ParseVideoSizeMessage(GstMessage* message, int& width, int& height);
