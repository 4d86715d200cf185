#pragma once
// A render's preroll: the state change to PAUSED runs on a GStreamer thread, so that a source
// that blocks while it opens (a FIFO no one writes to) cannot hold the GUI thread, and reports
// its result on the pipeline's bus. A pipeline whose preroll the graph gave up waiting for is
// taken down on a thread of its own.

#include "components/media/gst_handles.h"

#include <chrono>
#include <string>

// Starts the preroll call; its report carries render, the number of the render it belongs to
// (a late one may reach the next render's wait).
void StartPreroll(GstElement* pipeline, unsigned render);

// True, with the call's result, for the report of render's preroll call.
bool ParsePrerollReport(GstMessage* message, unsigned render, GstStateChangeReturn& result);

// Takes the pipeline down on a thread of its own, so the GUI thread never waits for it; the
// thread ends once the source's calls have returned (waiting first, unless prerollReturned, for
// the preroll call of render). path: the media, which may be a FIFO that holds the source.
void AbandonPipeline(GstElementHandle pipeline, GstBusHandle bus, unsigned render,
                     std::string path, bool prerollReturned);

// Waits up to timeout until no abandoned pipeline is left; true when none is.
bool WaitForPipelineTeardowns(std::chrono::milliseconds timeout);
