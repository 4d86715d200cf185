// Linked into every Qt test program: once main() has returned, GStreamer is ended cleanly, so
// that what it holds for the process is freed and the leak checks see only what a test left
// behind (GStreamer's leaks tracer reports in gst_deinit()). Pipelines given up on are waited
// for first: their teardown threads must not run on inside a deinitialised GStreamer.

#include "components/media/filter_graph.h"

#include <gst/gst.h>

#include <chrono>
#include <cstdio>

namespace {

struct GStreamerEnd {
    GStreamerEnd() = default;
    GStreamerEnd(const GStreamerEnd&) = delete;
    GStreamerEnd& operator=(const GStreamerEnd&) = delete;
    ~GStreamerEnd()
    {
        if (!gst_is_initialized())
            return;
        if (!TFilterGraph::WaitForAbandonedPipelines(std::chrono::seconds(60))) {
            std::fputs("kestravel test: a pipeline given up on is still being taken down; "
                       "GStreamer is left running\n",
                       stderr);
            return;
        }
        gst_deinit();
    }
};

const GStreamerEnd EndAtExit;

} // namespace
