#include "components/media/filter_graph_private.h"

#include "components/base/application.h"
#include "components/base/gui_thread.h"
#include "components/media/audio_level.h"
#include "components/media/frame_relay.h"
#include "components/media/graph_errors.h"
#include "components/media/playbin.h"
#include "components/media/preroll.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

EDirectShowException stateChangeFailure()
{
    const GCharHandle text(gst_error_get_message(GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE));
    return GraphFailure(text.get(), GraphCode::Failed);
}

EDirectShowException failureOf(GstMessage* error)
{
    GError* raw = nullptr;
    gst_message_parse_error(error, &raw, nullptr);
    const GErrorHandle parsed(raw);
    return parsed ? GraphFailure(*parsed) : stateChangeFailure();
}

// The answer of a time query (gst_element_query_duration or _position) in 100 ns units.
bool queryTime(GstElement* pipeline, gboolean (*query)(GstElement*, GstFormat, gint64*),
               std::int64_t& out)
{
    gint64 nanoseconds = 0;
    if (!query(pipeline, GST_FORMAT_TIME, &nanoseconds))
        return false;
    out = nanoseconds / 100;
    return true;
}

} // namespace

// The handlers fill in the wait while it lasts.
class TFilterGraph::Private::WaitScope {
public:
    WaitScope(Private& graph, BusWait& wait) : m_graph(graph) { m_graph.m_wait = &wait; }
    ~WaitScope() { m_graph.m_wait = nullptr; }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

private:
    Private& m_graph;
};

TFilterGraph::Private::Private(TFilterGraph& graph)
    : m_graph(graph), m_bus(graph, [this](GstMessage* message) { handleMessage(message); })
{
    gst_init(nullptr, nullptr);
}

std::string& TFilterGraph::Private::AudioSinkForTests()
{
    static std::string factoryName;
    return factoryName;
}

void TFilterGraph::Private::CreatePipeline()
{
    GstElementHandle videoSink = FrameRelay::MakeVideoSink(m_relay);
    GstElementHandle pipeline =
        videoSink ? MakePlaybin(videoSink.get(), AudioSinkForTests()) : nullptr;
    if (!pipeline) {
        std::fputs("kestravel: GStreamer has no playbin or appsink; no graph\n", stderr);
        m_relay = nullptr;
        return;
    }
    m_pipeline = std::move(pipeline);
    m_bus.Watch(m_pipeline.get());
    ++m_generation;
    m_hasMedia = false;
    m_relay->SetSink(m_graph.m_frameSink);
    ApplyVolume();
}

void TFilterGraph::Private::ReleasePipeline()
{
    if (!m_pipeline)
        return;
    m_relay->SetSink(nullptr);
    // Notifications end with the pipeline, but its errors are still told; the bus drops what it
    // holds once the pipeline is down.
    m_bus.LogPending();
    gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    m_bus.Release();
    ++m_generation;
    m_relay = nullptr;
    m_hasMedia = false;
    m_pipeline.reset();
}

// A pipeline that never prerolled may have its preroll call or a streaming thread stuck in the
// source: it goes to a thread of its own, and a fresh one takes its place.
void TFilterGraph::Private::abandonPipeline(const std::string& path, bool prerollReturned)
{
    m_relay->SetSink(nullptr);
    AbandonPipeline(std::move(m_pipeline), m_bus.HandOver(), m_renders, path, prerollReturned);
    m_relay = nullptr;
    CreatePipeline();
}

// Going down to NULL empties the bus, so what it holds is handled first.
void TFilterGraph::Private::DropMedia()
{
    m_bus.Drain();
    gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    m_relay->ForgetFormat(); // the next media reports its size again
    m_hasMedia = false;
}

bool TFilterGraph::Private::Render(const std::string& path)
{
    DropMedia();
    GError* rawError = nullptr;
    const GCharHandle uri(gst_filename_to_uri(path.c_str(), &rawError));
    const GErrorHandle uriError(rawError);
    if (!uri)
        throw uriError ? GraphFailure(*uriError) : stateChangeFailure();
    g_object_set(m_pipeline.get(), "uri", uri.get(), nullptr);
    waitForPreroll(path);
    m_hasMedia = true;
    ApplyVolume();
    gint videoStreams = 0;
    g_object_get(m_pipeline.get(), "n-video", &videoStreams, nullptr);
    return videoStreams > 0;
}

void TFilterGraph::Private::waitForPreroll(const std::string& path)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + m_graph.m_prerollTimeout;
    BusWait wait;
    wait.render = ++m_renders;
    StartPreroll(m_pipeline.get(), wait.render);
    {
        const WaitScope scope(*this, wait);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
                deadline - Clock::now());
            if (left.count() <= 0)
                break;
            const GstMessageHandle message = m_bus.Next(left);
            if (!message)
                continue;
            handleMessage(message.get());
            if (wait.failure)
                break;
            if (wait.prerolled)
                return;
        }
    }
    if (wait.failure) {
        DropMedia();
        throw *wait.failure;
    }
    std::fprintf(stderr, "kestravel: the media did not preroll within %lld ms\n",
                 static_cast<long long>(m_graph.m_prerollTimeout.count()));
    abandonPipeline(path, wait.callReturned);
    throw GraphFailure("The media did not become ready to play in time.", GraphCode::Failed);
}

void TFilterGraph::Private::ApplyVolume()
{
    if (m_pipeline)
        g_object_set(m_pipeline.get(), "volume",
                     GstVolumeForLevel(LinearVolume(m_graph.m_volume)), nullptr);
}

bool TFilterGraph::Private::ChangeState(GstState state)
{
    m_clockTaken = false;
    if (!m_hasMedia)
        return true;
    using ClockHandle = std::unique_ptr<GstClock, GstObjectRelease>;
    const ClockHandle before(gst_element_get_clock(m_pipeline.get()));
    if (gst_element_set_state(m_pipeline.get(), state) == GST_STATE_CHANGE_FAILURE)
        failFromBus();
    const ClockHandle after(gst_element_get_clock(m_pipeline.get()));
    m_clockTaken = after && after != before;
    return true;
}

// The error that made a state change fail is on the bus already.
void TFilterGraph::Private::failFromBus()
{
    BusWait wait; // for the first error only
    {
        const WaitScope scope(*this, wait);
        while (const GstMessageHandle message = m_bus.Next()) {
            handleMessage(message.get());
            if (wait.failure)
                break;
        }
    }
    if (wait.failure)
        throw *wait.failure;
    throw stateChangeFailure();
}

bool TFilterGraph::Private::Duration(std::int64_t& out) const
{
    return m_hasMedia && queryTime(m_pipeline.get(), gst_element_query_duration, out);
}

bool TFilterGraph::Private::CurrentPosition(std::int64_t& out) const
{
    return m_hasMedia && queryTime(m_pipeline.get(), gst_element_query_position, out);
}

bool TFilterGraph::Private::SeekTo(std::int64_t position100ns)
{
    if (!m_hasMedia)
        return false;
    constexpr std::int64_t latest = std::numeric_limits<std::int64_t>::max() / 100;
    const gint64 nanoseconds = std::clamp<std::int64_t>(position100ns, 0, latest) * 100;
    return gst_element_seek_simple(m_pipeline.get(), GST_FORMAT_TIME,
                                   GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                   nanoseconds);
}

void TFilterGraph::Private::SetFrameSink(FrameSink* sink)
{
    if (m_relay)
        m_relay->SetSink(sink);
}

void TFilterGraph::Private::handleMessage(GstMessage* message)
{
    Q_ASSERT(OnGuiThread());
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        onError(message);
        break;
    case GST_MESSAGE_WARNING:
        onWarning(message);
        break;
    case GST_MESSAGE_ELEMENT:
        onElement(message);
        break;
    case GST_MESSAGE_APPLICATION:
        onApplication(message);
        break;
    case GST_MESSAGE_NEW_CLOCK:
        onNewClock(message);
        break;
    case GST_MESSAGE_CLOCK_LOST:
        onClockLost(message);
        break;
    case GST_MESSAGE_ASYNC_DONE:
        onAsyncDone(message);
        break;
    default:
        break;
    }
}

// Written to stderr; a wait ends with the first one.
void TFilterGraph::Private::onError(GstMessage* message)
{
    LogBusMessage(message);
    if (m_wait && !m_wait->failure)
        m_wait->failure = failureOf(message);
}

void TFilterGraph::Private::onWarning(GstMessage* message)
{
    LogBusMessage(message);
}

// A missing plug-in is written to stderr; other element messages are not ours.
void TFilterGraph::Private::onElement(GstMessage* message)
{
    LogBusMessage(message);
}

// Ours: a new video size from the frame relay, and the reports of the preroll calls.
void TFilterGraph::Private::onApplication(GstMessage* message)
{
    int width = 0;
    int height = 0;
    GstStateChangeReturn result = GST_STATE_CHANGE_ASYNC;
    if (ParseVideoSizeMessage(message, width, height)) {
        deliver([this, width, height] {
            if (m_graph.OnGraphVideoSizeChanged)
                m_graph.OnGraphVideoSizeChanged(std::uint16_t(width), std::uint16_t(height));
        });
    } else if (m_wait && ParsePrerollReport(message, m_wait->render, result)) {
        if (result == GST_STATE_CHANGE_FAILURE) {
            if (!m_wait->failure)
                m_wait->failure = stateChangeFailure();
        } else if (result != GST_STATE_CHANGE_ASYNC) {
            m_wait->prerolled = true; // prerolled at once: no ASYNC_DONE follows
        } else {
            m_wait->callReturned = true;
        }
    }
}

void TFilterGraph::Private::onNewClock(GstMessage* message)
{
    if (!fromPipeline(message))
        return;
    deliver([this] {
        m_graph.tellClients(&GraphClient::ClockChanged);
        if (m_graph.OnGraphClockChanged)
            m_graph.OnGraphClockChanged();
    });
}

// The clock's provider went (an audio device): a pause and a run pick a new one. Only while the
// pipeline is meant to play, or a pause made meanwhile would be undone.
void TFilterGraph::Private::onClockLost(GstMessage* message)
{
    if (!fromPipeline(message) || GST_STATE_TARGET(m_pipeline.get()) != GST_STATE_PLAYING)
        return;
    gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED);
    gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING);
}

// The whole pipeline prerolled: what a render waits for.
void TFilterGraph::Private::onAsyncDone(GstMessage* message)
{
    if (m_wait && fromPipeline(message))
        m_wait->prerolled = true;
}

bool TFilterGraph::Private::fromPipeline(GstMessage* message) const
{
    return GST_MESSAGE_SRC(message) == GST_OBJECT(m_pipeline.get());
}

// Events run from the event loop, never inside the graph operation that popped their message,
// and only while the pipeline that posted them is still the current one.
void TFilterGraph::Private::deliver(std::function<void()> event)
{
    QMetaObject::invokeMethod(
        &m_graph,
        [this, generation = m_generation, event = std::move(event)] {
            if (generation == m_generation)
                HandleGuarded(event);
        },
        Qt::QueuedConnection);
}
