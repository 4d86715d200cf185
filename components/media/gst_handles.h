#pragma once
// Owning handles for GStreamer and GLib pointers: each releases its one reference (or its
// memory) when it goes, so no path through the graph code has to unref by hand.

#include <gst/gst.h>

#include <memory>

// Deleters are plain structs: several of GStreamer's unref functions are static inline, which
// cannot name a template argument without giving the handle internal linkage.
struct GstObjectRelease {
    void operator()(gpointer object) const noexcept { gst_object_unref(object); }
};
struct GstMessageRelease {
    void operator()(GstMessage* message) const noexcept { gst_message_unref(message); }
};
struct GstCapsRelease {
    void operator()(GstCaps* caps) const noexcept { gst_caps_unref(caps); }
};
struct GstSampleRelease {
    void operator()(GstSample* sample) const noexcept { gst_sample_unref(sample); }
};
struct GErrorRelease {
    void operator()(GError* error) const noexcept { g_error_free(error); }
};
struct GCharRelease {
    void operator()(gchar* text) const noexcept { g_free(text); }
};

using GstElementHandle = std::unique_ptr<GstElement, GstObjectRelease>;
using GstBusHandle = std::unique_ptr<GstBus, GstObjectRelease>;
using GstPadHandle = std::unique_ptr<GstPad, GstObjectRelease>;
using GstMessageHandle = std::unique_ptr<GstMessage, GstMessageRelease>;
using GstCapsHandle = std::unique_ptr<GstCaps, GstCapsRelease>;
using GstSampleHandle = std::unique_ptr<GstSample, GstSampleRelease>;
using GErrorHandle = std::unique_ptr<GError, GErrorRelease>;
using GCharHandle = std::unique_ptr<gchar, GCharRelease>;

// Takes over a newly made element: a floating reference becomes the handle's own.
inline GstElementHandle AdoptElement(GstElement* element)
{
    return GstElementHandle(element ? GST_ELEMENT(gst_object_ref_sink(element)) : nullptr);
}
