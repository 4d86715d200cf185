#pragma once
// The media graph's bus plumbing, and nothing else: a sync handler, on whichever thread posts a
// message, keeps the message's source and asks for one drain on the GUI thread; the drain hands
// every message then on the bus to the graph's handler, in order. The graph may also take
// messages itself (Next) while it waits on the GUI thread for its media to preroll.
//
// One GraphBus serves all the pipelines of one graph, one after the other; it lives as long as
// the graph, and its drains run in the receiver's thread while the receiver lives.

#include "components/media/gst_handles.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>

class GraphBus {
public:
    using Handler = std::function<void(GstMessage* message)>;

    GraphBus(QObject& receiver, Handler handler);
    ~GraphBus();
    GraphBus(const GraphBus&) = delete;
    GraphBus& operator=(const GraphBus&) = delete;

    // Watches the bus of pipeline from now on.
    void Watch(GstElement* pipeline);
    // Logs what the bus holds (errors, warnings, missing plug-ins) without handling it.
    void LogPending();
    // Stops watching and lets the bus go.
    void Release();
    // Stops watching and hands the bus over; the messages posted on it from now on still keep
    // their sources, for the log of whoever reads them.
    GstBusHandle HandOver();

    // Hands every message on the bus to the handler, one at a time. GUI thread.
    void Drain();
    // The next message on the bus, waiting up to timeout for one; the handler does not see it.
    GstMessageHandle Next(std::chrono::nanoseconds timeout = std::chrono::nanoseconds(0));

private:
    static GstBusSyncReply onPosted(GstBus* bus, GstMessage* message, gpointer self);
    static GstBusSyncReply keepSource(GstBus* bus, GstMessage* message, gpointer);

    QObject& m_receiver;
    Handler m_handler;
    GstBusHandle m_bus;
    std::atomic<bool> m_drainQueued = false;
};
