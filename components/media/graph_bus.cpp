/*
 * Carries a pipeline's bus messages from the threads that post them to a handler on the GUI
 * thread. Each post passes through a sync handler, which queues a drain on the receiver's event
 * loop and leaves the message on the bus. Drain, Next and LogPending pop from that one queue, so a
 * message reaches only one of them.
 */
#include "components/media/graph_bus.h"

#include "components/base/gui_thread.h"
#include "components/media/graph_errors.h"

GraphBus::GraphBus(QObject& receiver, Handler handler)
    : m_receiver(receiver), m_handler(std::move(handler))
{
}

GraphBus::~GraphBus()
{
    Release();
}

void GraphBus::Watch(GstElement* pipeline)
{
    m_bus.reset(gst_element_get_bus(pipeline));
    m_drainQueued = false;
    gst_bus_set_sync_handler(m_bus.get(), &GraphBus::onPosted, this, nullptr);
}

void GraphBus::LogPending()
{
    if (!m_bus)
        return;
    while (const GstMessageHandle message{gst_bus_pop(m_bus.get())})
        LogBusMessage(message.get());
}

void GraphBus::Release()
{
    if (!m_bus)
        return;
    // Others may still hold the bus, and onPosted would use this object after it has gone.
    gst_bus_set_sync_handler(m_bus.get(), nullptr, nullptr, nullptr);
    m_bus.reset();
}

GstBusHandle GraphBus::HandOver()
{
    if (m_bus)
        gst_bus_set_sync_handler(m_bus.get(), &GraphBus::keepSource, nullptr, nullptr);
    return std::move(m_bus);
}

void GraphBus::Drain()
{
    Q_ASSERT(OnGuiThread());
    // Cleared before popping: a message posted during the loop then queues another drain instead
    // of being stranded.
    m_drainQueued = false;
    if (!m_bus)
        return;
    while (const GstMessageHandle message{gst_bus_pop(m_bus.get())})
        m_handler(message.get());
}

GstMessageHandle GraphBus::Next(std::chrono::nanoseconds timeout)
{
    if (!m_bus)
        return nullptr;
    return GstMessageHandle(gst_bus_timed_pop(m_bus.get(), GstClockTime(timeout.count())));
}

// On the posting thread: the element's path is taken while it is still in its bin.
GstBusSyncReply GraphBus::onPosted(GstBus*, GstMessage* message, gpointer self)
{
    KeepMessageSource(message);
    auto* bus = static_cast<GraphBus*>(self);
    // Ten posts before a drain runs queue one call, not ten.
    if (!bus->m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(
            &bus->m_receiver, [bus] { bus->Drain(); }, Qt::QueuedConnection);
    return GST_BUS_PASS;
}

GstBusSyncReply GraphBus::keepSource(GstBus*, GstMessage* message, gpointer)
{
    KeepMessageSource(message);
    return GST_BUS_PASS;
}
