#include "components/filter_graph.h"

#include "components/application.h"
#include "components/audio_level.h"
#include "components/fifo_hold.h"
#include "components/frame_relay.h"
#include "components/graph_errors.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <mutex>
#include <thread>

namespace {

constexpr const char* StateChangeMessage = "kestravel-state-change";
constexpr guint PlayFlagText = 1u << 2; // playbin would draw a stream's own subtitles

std::string& audioSinkForTests()
{
    static std::string factoryName;
    return factoryName;
}

// Runs on a GStreamer thread, so that a source that blocks while it opens (a FIFO no one
// writes to) cannot hold the GUI thread; the result comes back on the bus, with the number of
// the render it belongs to (a late one may reach the next render's wait).
void prerollAsync(GstElement* pipeline, gpointer render)
{
    const GstStateChangeReturn result = gst_element_set_state(pipeline, GST_STATE_PAUSED);
    GstStructure* report =
        gst_structure_new(StateChangeMessage, "result", G_TYPE_INT, int(result), "render",
                          G_TYPE_UINT, GPOINTER_TO_UINT(render), nullptr);
    gst_element_post_message(pipeline, gst_message_new_application(GST_OBJECT(pipeline), report));
}

bool parseStateChangeMessage(GstMessage* message, guint render, GstStateChangeReturn& result)
{
    int value = 0;
    guint from = 0;
    const GstStructure* report = gst_message_get_structure(message);
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_APPLICATION || !report
        || !gst_structure_has_name(report, StateChangeMessage)
        || !gst_structure_get_int(report, "result", &value)
        || !gst_structure_get_uint(report, "render", &from) || from != render)
        return false;
    result = GstStateChangeReturn(value);
    return true;
}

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

GstBusSyncReply keepSourceOnly(GstBus*, GstMessage* message, gpointer)
{
    KeepMessageSource(message);
    return GST_BUS_PASS;
}

void logRemaining(GstBus* bus)
{
    while (GstMessageHandle message{gst_bus_pop(bus)})
        LogBusMessage(message.get());
}

// Logs what the bus brings until the preroll call of render reports back, or for at most a while;
// true once it has.
bool prerollReturns(GstBus* bus, guint render, std::chrono::milliseconds wait)
{
    const GstMessageHandle message(
        gst_bus_timed_pop(bus, GstClockTime(std::chrono::nanoseconds(wait).count())));
    if (!message)
        return false;
    LogBusMessage(message.get());
    GstStateChangeReturn result = GST_STATE_CHANGE_ASYNC;
    return parseStateChangeMessage(message.get(), render, result);
}

// A source stuck on a FIFO blocks in open(2) until the FIFO has a writer (and may open it once
// more) and in read(2) until no writer is left. Holding the FIFO open in turns, a while on and a
// while off, lets each of them return until the preroll call is back; then it is no longer held,
// so a streaming thread's read ends too. A writer of the user's keeps reads blocked until it goes.
void awaitPrerollCall(GstBus* bus, guint render, const std::string& path)
{
    constexpr std::chrono::milliseconds turn{100};
    for (;;) {
        {
            const FifoHold hold(path);
            if (prerollReturns(bus, render, turn))
                return;
        }
        if (prerollReturns(bus, render, turn))
            return;
    }
}

// The pipelines given up on whose teardown has not ended yet.
struct AbandonedPipelines {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

// Never destroyed: a teardown thread may still run while the process ends.
AbandonedPipelines& abandonedPipelines()
{
    static auto* pipelines = new AbandonedPipelines;
    return *pipelines;
}

// libav starts a thread per core, and each frame thread holds pictures of its own: playing
// 1080p, 15 threads peaked at 814 MiB where 2 took 322 MiB. Handing frames between threads
// costs CPU too: decoding the benchmark's 1080p30 H.264 took 11 % more CPU on 2 threads than
// on one, 720p MPEG-4 part 2 twice as much; and one thread decodes 1080p30 H.264 in a seventh
// of the time it has. So streams up to that pixel rate decode on one thread, faster ones on a
// few, which keep up with 2160p30 even on two cores.
int decoderThreadsFor(std::int64_t pixelsPerSecond)
{
    constexpr std::int64_t oneThreadKeepsUp = std::int64_t(1920) * 1088 * 30;
    if (pixelsPerSecond <= oneThreadKeepsUp)
        return 1;
    return std::clamp(int(g_get_num_processors()) / 8, 2, 4);
}

// Before the decoder opens its codec on the stream's format, which says its size and rate (30
// frames a second where it gives none).
GstPadProbeReturn threadsForStream(GstPad*, GstPadProbeInfo* info, gpointer decoder)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure* stream = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    int width = 0;
    int height = 0;
    int framesN = 0;
    int framesD = 0;
    if (!stream || !gst_structure_get_int(stream, "width", &width)
        || !gst_structure_get_int(stream, "height", &height))
        return GST_PAD_PROBE_OK;
    double rate = 30;
    if (gst_structure_get_fraction(stream, "framerate", &framesN, &framesD) && framesN > 0
        && framesD > 0)
        rate = double(framesN) / framesD;
    const auto pixels = std::int64_t(double(width) * height * rate);
    g_object_set(decoder, "max-threads", decoderThreadsFor(pixels), nullptr);
    return GST_PAD_PROBE_OK;
}

void limitDecoderThreads(GstElement*, GstElement* element, gpointer)
{
    const GParamSpec* threads =
        g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads");
    if (!threads || G_PARAM_SPEC_VALUE_TYPE(threads) != G_TYPE_INT)
        return;
    g_object_set(element, "max-threads", 1, nullptr);
    const GstPadHandle pad(gst_element_get_static_pad(element, "sink"));
    if (pad)
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &threadsForStream,
                          element, nullptr);
}

// The system's sink (playbin's own choice, autoaudiosink) or the one tests chose, behind a volume
// element of ours: for a sink without a volume of its own, playbin would add a volume element
// that GStreamer 1.22 never frees, one for each file rendered.
GstElementHandle makeAudioSink()
{
    const std::string& factory = audioSinkForTests();
    const GstElementHandle sink = AdoptElement(
        gst_element_factory_make(factory.empty() ? "autoaudiosink" : factory.c_str(), nullptr));
    const GstElementHandle volume = AdoptElement(gst_element_factory_make("volume", nullptr));
    GstElementHandle bin = AdoptElement(gst_bin_new(nullptr));
    if (!sink || !volume || !bin)
        return nullptr; // playbin finds a sink of its own
    if (!factory.empty() && g_object_class_find_property(G_OBJECT_GET_CLASS(sink.get()), "sync"))
        g_object_set(sink.get(), "sync", TRUE, nullptr);
    gst_bin_add_many(GST_BIN(bin.get()), volume.get(), sink.get(), nullptr);
    const GstPadHandle input(gst_element_get_static_pad(volume.get(), "sink"));
    if (!gst_element_link(volume.get(), sink.get())
        || !gst_element_add_pad(bin.get(), gst_ghost_pad_new("sink", input.get())))
        return nullptr;
    return bin;
}

} // namespace

TFilterGraph::TFilterGraph(QObject* parent) : QObject(parent)
{
    gst_init(nullptr, nullptr);
}

TFilterGraph::~TFilterGraph()
{
    SetActive(false);
}

void TFilterGraph::SetAudioSinkForTests(std::string factoryName)
{
    audioSinkForTests() = std::move(factoryName);
}

void TFilterGraph::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active) {
        createPipeline();
        if (m_pipeline)
            for (GraphClient* client : std::vector(m_clients))
                client->GraphCreated(*this);
    } else {
        tellClients(&GraphClient::GraphReleased);
        releasePipeline();
    }
}

void TFilterGraph::createPipeline()
{
    GstElementHandle pipeline = AdoptElement(gst_element_factory_make("playbin", nullptr));
    GstElementHandle videoSink = FrameRelay::MakeVideoSink(m_relay);
    if (!pipeline || !videoSink) {
        std::fputs("kestravel: GStreamer has no playbin or appsink; no graph\n", stderr);
        m_relay = nullptr;
        return;
    }
    guint flags = 0;
    g_object_get(pipeline.get(), "flags", &flags, nullptr);
    g_object_set(pipeline.get(), "flags", flags & ~PlayFlagText, "video-sink", videoSink.get(),
                 nullptr);
    if (const GstElementHandle audioSink = makeAudioSink())
        g_object_set(pipeline.get(), "audio-sink", audioSink.get(), nullptr);
    g_signal_connect(pipeline.get(), "element-setup", G_CALLBACK(&limitDecoderThreads), nullptr);
    m_bus.reset(gst_element_get_bus(pipeline.get()));
    m_pipeline = std::move(pipeline);
    ++m_generation;
    m_drainQueued = false;
    m_hasMedia = false;
    gst_bus_set_sync_handler(m_bus.get(), &TFilterGraph::onBusMessage, this, nullptr);
    m_relay->SetSink(m_frameSink);
    applyVolume();
}

void TFilterGraph::releasePipeline()
{
    if (!m_pipeline)
        return;
    m_relay->SetSink(nullptr);
    // Notifications end with the graph, but its errors are still told; the bus drops what it
    // holds once the pipeline is down.
    logRemaining(m_bus.get());
    gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    gst_bus_set_sync_handler(m_bus.get(), nullptr, nullptr, nullptr);
    ++m_generation;
    m_relay = nullptr;
    m_hasMedia = false;
    m_bus.reset();
    m_pipeline.reset();
}

// A pipeline that never prerolled may have its preroll call or a streaming thread stuck in the
// source; it is taken down on a thread of its own, so the GUI thread never waits for it, and the
// thread ends once the source's calls have returned.
void TFilterGraph::abandonPipeline(const std::string& path, bool prerollReturned)
{
    m_relay->SetSink(nullptr);
    gst_bus_set_sync_handler(m_bus.get(), &keepSourceOnly, nullptr, nullptr);
    {
        const std::lock_guard lock(abandonedPipelines().mutex);
        ++abandonedPipelines().running;
    }
    std::thread([pipeline = std::move(m_pipeline), bus = std::move(m_bus), render = m_renders,
                 path, prerollReturned]() mutable {
        if (!prerollReturned)
            awaitPrerollCall(bus.get(), render, path);
        gst_element_set_state(pipeline.get(), GST_STATE_READY); // waits out a stuck read
        logRemaining(bus.get());
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        bus.reset();
        pipeline.reset();
        const std::lock_guard lock(abandonedPipelines().mutex);
        --abandonedPipelines().running;
        abandonedPipelines().ended.notify_all();
    }).detach();
    m_relay = nullptr;
    createPipeline();
}

bool TFilterGraph::WaitForAbandonedPipelines(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(abandonedPipelines().mutex);
    return abandonedPipelines().ended.wait_for(lock, timeout,
                                               [] { return abandonedPipelines().running == 0; });
}

void TFilterGraph::EmptyGraph()
{
    if (!m_pipeline)
        return;
    StopGraph();
    dropMedia();
}

// Going down to NULL empties the bus, so what it holds is handled first.
void TFilterGraph::dropMedia()
{
    drainBus();
    gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    m_relay->ForgetFormat(); // the next media reports its size again
    m_hasMedia = false;
}

void TFilterGraph::RenderMediaFile(const std::string& path)
{
    if (!m_pipeline)
        return;
    tellClients(&GraphClient::RenderBegins);
    dropMedia();
    GError* rawError = nullptr;
    const GCharHandle uri(gst_filename_to_uri(path.c_str(), &rawError));
    const GErrorHandle uriError(rawError);
    if (!uri)
        throw uriError ? GraphFailure(*uriError) : stateChangeFailure();
    g_object_set(m_pipeline.get(), "uri", uri.get(), nullptr);
    waitForPreroll(path);
    m_hasMedia = true;
    applyVolume();
    gint videoStreams = 0;
    g_object_get(m_pipeline.get(), "n-video", &videoStreams, nullptr);
    for (GraphClient* client : std::vector(m_clients))
        client->RenderDone(videoStreams > 0);
}

void TFilterGraph::waitForPreroll(const std::string& path)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + m_prerollTimeout;
    const guint render = ++m_renders;
    gst_element_call_async(m_pipeline.get(), &prerollAsync, GUINT_TO_POINTER(render), nullptr);
    bool prerollReturned = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline
                                                                               - Clock::now());
        if (left.count() <= 0)
            break;
        const GstMessageHandle message(gst_bus_timed_pop(m_bus.get(), GstClockTime(left.count())));
        if (!message)
            continue;
        handleMessage(message.get());
        GstStateChangeReturn result = GST_STATE_CHANGE_ASYNC;
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
            const EDirectShowException failure = failureOf(message.get());
            dropMedia();
            throw failure;
        }
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ASYNC_DONE
            && GST_MESSAGE_SRC(message.get()) == GST_OBJECT(m_pipeline.get()))
            return;
        if (parseStateChangeMessage(message.get(), render, result)) {
            if (result == GST_STATE_CHANGE_FAILURE) {
                dropMedia();
                throw stateChangeFailure();
            }
            if (result != GST_STATE_CHANGE_ASYNC)
                return; // prerolled at once: no ASYNC_DONE follows
            prerollReturned = true;
        }
    }
    std::fprintf(stderr, "kestravel: the media did not preroll within %lld ms\n",
                 static_cast<long long>(m_prerollTimeout.count()));
    abandonPipeline(path, prerollReturned);
    throw GraphFailure("The media did not become ready to play in time.", GraphCode::Failed);
}

void TFilterGraph::SetGraphVolume(std::int32_t volume)
{
    m_volume = std::clamp(volume, std::int32_t(0), std::int32_t(10000));
    applyVolume();
}

void TFilterGraph::applyVolume()
{
    if (m_pipeline)
        g_object_set(m_pipeline.get(), "volume", GstVolumeForLevel(LinearVolume(m_volume)),
                     nullptr);
}

bool TFilterGraph::RunGraph()
{
    if (!m_pipeline)
        return false;
    tellClients(&GraphClient::AboutToPlay);
    return changeState(GST_STATE_PLAYING);
}

bool TFilterGraph::PauseGraph()
{
    if (!m_pipeline)
        return false;
    tellClients(&GraphClient::AboutToPause);
    return changeState(GST_STATE_PAUSED);
}

bool TFilterGraph::StopGraph()
{
    if (!m_pipeline)
        return false;
    tellClients(&GraphClient::AboutToStop);
    return changeState(GST_STATE_READY);
}

bool TFilterGraph::changeState(GstState state)
{
    if (!m_hasMedia)
        return true;
    if (gst_element_set_state(m_pipeline.get(), state) == GST_STATE_CHANGE_FAILURE)
        failFromBus();
    return true;
}

// The error that made a state change fail is on the bus already.
void TFilterGraph::failFromBus()
{
    while (GstMessageHandle message{gst_bus_pop(m_bus.get())}) {
        handleMessage(message.get());
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR)
            throw failureOf(message.get());
    }
    throw stateChangeFailure();
}

namespace {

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

bool TFilterGraph::Duration(std::int64_t& out) const
{
    return m_hasMedia && queryTime(m_pipeline.get(), gst_element_query_duration, out);
}

bool TFilterGraph::CurrentPosition(std::int64_t& out) const
{
    return m_hasMedia && queryTime(m_pipeline.get(), gst_element_query_position, out);
}

bool TFilterGraph::SeekTo(std::int64_t position100ns)
{
    if (!m_hasMedia)
        return false;
    constexpr std::int64_t latest = std::numeric_limits<std::int64_t>::max() / 100;
    const gint64 nanoseconds = std::clamp<std::int64_t>(position100ns, 0, latest) * 100;
    return gst_element_seek_simple(m_pipeline.get(), GST_FORMAT_TIME,
                                   GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                   nanoseconds);
}

void TFilterGraph::Link(GraphClient* client)
{
    if (!client || std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end())
        return;
    m_clients.push_back(client);
    if (auto* sink = dynamic_cast<FrameSink*>(client)) {
        m_frameSink = sink;
        if (m_relay)
            m_relay->SetSink(sink);
    }
    if (m_pipeline)
        client->GraphCreated(*this);
}

void RelinkGraphClient(GraphClient* client, QPointer<TFilterGraph>& linked, TFilterGraph* graph)
{
    if (graph == linked)
        return;
    if (linked)
        linked->Unlink(client);
    linked = graph;
    if (linked)
        linked->Link(client);
}

void TFilterGraph::Unlink(GraphClient* client)
{
    std::erase(m_clients, client);
    if (client && m_frameSink == dynamic_cast<FrameSink*>(client)) {
        m_frameSink = nullptr;
        if (m_relay)
            m_relay->SetSink(nullptr);
    }
}

void TFilterGraph::tellClients(void (GraphClient::*notification)())
{
    for (GraphClient* client : std::vector(m_clients))
        (client->*notification)();
}

GstBusSyncReply TFilterGraph::onBusMessage(GstBus*, GstMessage* message, gpointer self)
{
    KeepMessageSource(message);
    auto* graph = static_cast<TFilterGraph*>(self);
    if (!graph->m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(graph, &TFilterGraph::drainBus, Qt::QueuedConnection);
    return GST_BUS_PASS;
}

void TFilterGraph::drainBus()
{
    m_drainQueued = false;
    if (!m_bus)
        return;
    while (GstMessageHandle message{gst_bus_pop(m_bus.get())})
        handleMessage(message.get());
}

void TFilterGraph::handleMessage(GstMessage* message)
{
    LogBusMessage(message);
    const bool fromPipeline = GST_MESSAGE_SRC(message) == GST_OBJECT(m_pipeline.get());
    int width = 0;
    int height = 0;
    if (ParseVideoSizeMessage(message, width, height)) {
        deliver([this, width, height] {
            if (OnGraphVideoSizeChanged)
                OnGraphVideoSizeChanged(std::uint16_t(width), std::uint16_t(height));
        });
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_NEW_CLOCK && fromPipeline) {
        deliver([this] {
            tellClients(&GraphClient::ClockChanged);
            if (OnGraphClockChanged)
                OnGraphClockChanged();
        });
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_CLOCK_LOST && fromPipeline) {
        // The clock's provider went (an audio device): a pause and a run pick a new one. Only
        // while the graph is meant to play, or a pause made meanwhile would be undone.
        if (GST_STATE_TARGET(m_pipeline.get()) == GST_STATE_PLAYING) {
            gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED);
            gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING);
        }
    }
}

// Events run from the event loop, never inside the graph operation that popped their message,
// and only while the graph that posted them is still the current one.
void TFilterGraph::deliver(std::function<void()> event)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation, event = std::move(event)] {
            if (generation == m_generation)
                HandleGuarded(event);
        },
        Qt::QueuedConnection);
}
