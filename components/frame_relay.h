#pragma once
// The video sink's side of the graph, on the streaming thread: each decoded frame goes to the
// frame sink as a QImage that shares the buffer's memory, and each new video size is posted on
// the pipeline's bus, so the GUI thread hears of it in order with the graph's other messages.

#include "components/graph_client.h"
#include "components/gst_handles.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video-info.h>

#include <QSize>

#include <mutex>

class FrameRelay {
public:
    // Makes the video sink: an appsink that takes packed 32-bit RGB (QImage::Format_RGB32) at
    // the video's own size, with a relay that the appsink owns and deletes.
    static GstElementHandle MakeVideoSink(FrameRelay*& relay);

    // Any thread. Once it returns, no frame is being handed to the previous sink.
    void SetSink(FrameSink* sink);
    // Only while the pipeline is down (no streaming thread runs).
    void ForgetFormat();

    FrameRelay(const FrameRelay&) = delete;
    FrameRelay& operator=(const FrameRelay&) = delete;

private:
    FrameRelay() = default;
    ~FrameRelay() = default;

    static GstFlowReturn onPreroll(GstAppSink* appsink, gpointer self);
    static GstFlowReturn onSample(GstAppSink* appsink, gpointer self);
    static void destroy(gpointer self);
    void deliver(GstAppSink* appsink, GstSampleHandle sample);
    bool takeCaps(GstAppSink* appsink, GstCaps* caps);

    std::mutex m_sinkMutex;
    FrameSink* m_sink = nullptr; // guarded by m_sinkMutex

    // Streaming thread only.
    GstCapsHandle m_caps;
    GstVideoInfo m_info{};
    QSize m_pictureAspect;
    QSize m_reportedSize;
};

// The size message that the relay posts: true and the size for one of ours.
bool ParseVideoSizeMessage(GstMessage* message, int& width, int& height);
