#include "components/media/preroll.h"

#include "components/media/fifo_hold.h"
#include "components/media/graph_errors.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr const char* StateChangeMessage = "kestravel-state-change";

void prerollAsync(GstElement* pipeline, gpointer render)
{
    const GstStateChangeReturn result = gst_element_set_state(pipeline, GST_STATE_PAUSED);
    GstStructure* report =
        gst_structure_new(StateChangeMessage, "result", G_TYPE_INT, int(result), "render",
                          G_TYPE_UINT, GPOINTER_TO_UINT(render), nullptr);
    gst_element_post_message(pipeline, gst_message_new_application(GST_OBJECT(pipeline), report));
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
    return ParsePrerollReport(message.get(), render, result);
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
            const FIFOHold hold(path);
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

} // namespace

void StartPreroll(GstElement* pipeline, unsigned render)
{
    gst_element_call_async(pipeline, &prerollAsync, GUINT_TO_POINTER(render), nullptr);
}

bool ParsePrerollReport(GstMessage* message, unsigned render, GstStateChangeReturn& result)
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

void AbandonPipeline(GstElementHandle pipeline, GstBusHandle bus, unsigned render,
                     std::string path, bool prerollReturned)
{
    {
        const std::lock_guard lock(abandonedPipelines().mutex);
        ++abandonedPipelines().running;
    }
    std::thread([pipeline = std::move(pipeline), bus = std::move(bus), render,
                 path = std::move(path), prerollReturned]() mutable {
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
}

bool WaitForPipelineTeardowns(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(abandonedPipelines().mutex);
    return abandonedPipelines().ended.wait_for(lock, timeout,
                                               [] { return abandonedPipelines().running == 0; });
}
