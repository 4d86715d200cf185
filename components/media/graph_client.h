#pragma once
// What the media graph tells the components linked to it (the video surface, the seek bar).
// All calls come on the GUI thread, except FrameSink::PresentFrame.

#include "components/frames/video_frame.h"

class TFilterGraph;

class GraphClient {
public:
    virtual ~GraphClient() = default;

    virtual void GraphCreated(TFilterGraph&) {}
    virtual void GraphReleased() {}
    virtual void RenderBegins() {}
    // hasVideo: the new graph has a video stream that the surface paints.
    virtual void RenderDone(bool /*hasVideo*/) {}
    // Told before the graph is asked to change state; a throw leaves the operation.
    virtual void AboutToPlay() {}
    virtual void AboutToPause() {}
    virtual void AboutToStop() {}
    // The graph took a new clock as it began to play; ClockChanged follows from the event loop.
    // Told inside RunGraph, before any frame it played has been shown.
    virtual void ClockComing() {}
    virtual void ClockChanged() {}
};

// Receives decoded frames; called on a streaming thread, so it only hands the frame over.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // The newest picture, with the shape it is shown in.
    virtual void PresentFrame(VideoFrame frame) = 0;
};
