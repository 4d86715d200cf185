#pragma once
// The media graph's private implementation, for the component layer only: the GStreamer
// pipeline, its bus and the frame relay of its video sink, and the handling of the bus's
// messages. Every member runs on the GUI thread.

#include "components/base/exceptions.h"
#include "components/media/filter_graph.h"
#include "components/media/graph_bus.h"
#include "components/media/gst_handles.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class FrameRelay;

class TFilterGraph::Private {
public:
    explicit Private(TFilterGraph& graph);
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;

    bool HasPipeline() const { return m_pipeline != nullptr; }
    // A new, empty pipeline; none (with a line on stderr) when GStreamer lacks its elements.
    void CreatePipeline();
    // Its pending events are dropped; its errors are still logged.
    void ReleasePipeline();
    // Down to NULL: the pipeline holds no media.
    void DropMedia();
    // Renders path and waits for its preroll; true when the media has a video stream. Throws
    // EDirectShowException on a failure, or when the preroll takes longer than the graph's
    // timeout (the pipeline is then given up on and a fresh one made).
    bool Render(const std::string& path);

    void ApplyVolume();
    bool ChangeState(GstState state);
    // Whether the last state change gave the pipeline a clock it did not have (it then posts
    // the message that ClockChanged is told for).
    bool ClockTaken() const { return m_clockTaken; }
    bool Duration(std::int64_t& out) const;
    bool CurrentPosition(std::int64_t& out) const;
    bool SeekTo(std::int64_t position100ns);
    void SetFrameSink(FrameSink* sink);

    // The element tests play sound into; empty: the system's sink.
    static std::string& AudioSinkForTests();

private:
    // What an operation that reads the bus itself waits for; the handlers fill it in.
    struct BusWait {
        unsigned render = 0;      // the render whose preroll report counts; 0: none does
        bool prerolled = false;    // ready to play
        bool callReturned = false; // the preroll call has reported (it went on asynchronously)
        std::optional<EDirectShowException> failure;
    };
    class WaitScope;

    void abandonPipeline(const std::string& path, bool prerollReturned);
    void waitForPreroll(const std::string& path);
    [[noreturn]] void failFromBus();

    // One handler per message type; each one logs what it must (errors, warnings, missing
    // plug-ins) and hands events to the window through deliver.
    void handleMessage(GstMessage* message);
    void onError(GstMessage* message);
    void onWarning(GstMessage* message);
    void onElement(GstMessage* message);
    void onApplication(GstMessage* message);
    void onNewClock(GstMessage* message);
    void onClockLost(GstMessage* message);
    void onAsyncDone(GstMessage* message);
    bool fromPipeline(GstMessage* message) const;
    void deliver(std::function<void()> event);

    TFilterGraph& m_graph;
    GraphBus m_bus;
    GstElementHandle m_pipeline;
    FrameRelay* m_relay = nullptr; // owned by the pipeline's video sink
    bool m_clockTaken = false;
    bool m_hasMedia = false;       // a file rendered into this pipeline
    std::uint64_t m_generation = 0;
    unsigned m_renders = 0; // numbers each render's preroll call
    BusWait* m_wait = nullptr;
};
