#pragma once
// The media graph: a GStreamer playbin whose video goes to an appsink (frames for the linked
// frame sink, the video surface, which samples them to the size it paints them at) and whose
// audio goes to the system's sink. GStreamer stays behind the graph's private implementation
// (filter_graph_private.h): nothing of it is seen through this header.
//
// Threads: every member is called on the GUI thread, and the clients hear of each operation
// inside it. The bus is read on the GUI thread only: what it reports (the video size, a new
// clock) runs later from the event loop, through HandleGuarded, never inside the operation that
// popped the message. Frames reach the frame sink on a streaming thread.
//
// Failures: RenderMediaFile, RunGraph, PauseGraph, StopGraph and EmptyGraph raise
// EDirectShowException with GStreamer's own error text and the matching 32-bit result code.
// Every GStreamer error and warning is also written to stderr.

#include "components/media/graph_client.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TFilterGraph : public QObject {
    Q_OBJECT

public:
    explicit TFilterGraph(QObject* parent = nullptr);
    ~TFilterGraph() override;
    TFilterGraph(const TFilterGraph&) = delete;
    TFilterGraph& operator=(const TFilterGraph&) = delete;

    bool Active() const;
    // True: a new, empty graph, and the clients are told (nothing when one exists). False: the
    // clients are told, then the graph is released; its pending events are dropped.
    void SetActive(bool active);

    // Stops the graph as StopGraph does, then drops the media; nothing without a graph.
    void EmptyGraph();

    // Opens the file and waits, up to PrerollTimeout(), until it can play. Clients hear
    // RenderBegins first and RenderDone after a success, when the stored volume is applied.
    // A file of which only some streams play succeeds. Nothing without a graph.
    void RenderMediaFile(const std::string& path);

    // 0 to 10000, 10000 at start; writing clamps, stores and applies it to the graph at once.
    std::int32_t GraphVolume() const { return m_volume; }
    void SetGraphVolume(std::int32_t volume);

    // Without a graph: nothing, false. With one: the clients are told first (a throw leaves
    // the operation before the graph is asked), then the graph changes state. A graph holding
    // no media takes the commands as done. Stop returns the media to its start.
    bool RunGraph();
    bool PauseGraph();
    bool StopGraph();

    // In 100 ns units; false without media or when GStreamer cannot answer.
    bool Duration(std::int64_t& out) const;
    bool CurrentPosition(std::int64_t& out) const;
    // An absolute, flushing seek; the state (playing or paused) stays.
    bool SeekTo(std::int64_t position100ns);

    // Clients are told what happens to the graph; linking to an active graph tells GraphCreated
    // at once. A client that is also a FrameSink receives the frames. The clients unlink
    // themselves before they go; the graph may go first (they hold a QPointer).
    void Link(GraphClient* client);
    void Unlink(GraphClient* client);

    // How long RenderMediaFile waits for the media to become playable; 10 s by default.
    std::chrono::milliseconds PrerollTimeout() const { return m_prerollTimeout; }
    void SetPrerollTimeout(std::chrono::milliseconds timeout) { m_prerollTimeout = timeout; }

    // Tests play sound into this element (e.g. "fakesink", synchronised to the clock) in every
    // graph created afterwards; empty: the system's sink.
    static void SetAudioSinkForTests(std::string factoryName);

    // A render that waited in vain leaves its pipeline to be taken down on a thread of its own,
    // which ends once the media's source lets go. Waits up to timeout until no such thread is
    // left; true when none is. For a test program's end, before gst_deinit().
    static bool WaitForAbandonedPipelines(std::chrono::milliseconds timeout);

    // The native video size, from the negotiated format of each new graph's video and of each
    // change of it.
    std::function<void(std::uint16_t width, std::uint16_t height)> OnGraphVideoSizeChanged;
    // A new pipeline clock (the clients hear ClockChanged just before).
    std::function<void()> OnGraphClockChanged;

private:
    class Private;

    void tellClients(void (GraphClient::*notification)());

    std::unique_ptr<Private> m_private; // lives as long as the graph; holds the pipeline if any
    std::int32_t m_volume = 10000;
    std::chrono::milliseconds m_prerollTimeout{10000};
    std::vector<GraphClient*> m_clients;
    FrameSink* m_frameSink = nullptr;
};

// Moves client from the graph that linked holds to graph (nullptr only unlinks), keeping linked
// up to date; what a client's SetFilterGraph does.
void RelinkGraphClient(GraphClient* client, QPointer<TFilterGraph>& linked, TFilterGraph* graph);
