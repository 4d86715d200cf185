#pragma once
// The media graph's pipeline: a playbin that draws no subtitles of the streams' own, plays its
// video into the given sink and its sound into the system's sink (or the one tests chose), and
// gives each libav decoder the threads its stream needs.

#include "components/media/gst_handles.h"

#include <string>

// Nothing when GStreamer has no playbin. audioSinkFactory: empty for the system's sink.
GstElementHandle MakePlaybin(GstElement* videoSink, const std::string& audioSinkFactory);
