#include "components/media/playbin.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr guint PlayFlagText = 1u << 2; // playbin would draw a stream's own subtitles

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
GstElementHandle makeAudioSink(const std::string& factory)
{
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

GstElementHandle MakePlaybin(GstElement* videoSink, const std::string& audioSinkFactory)
{
    GstElementHandle pipeline = AdoptElement(gst_element_factory_make("playbin", nullptr));
    if (!pipeline)
        return nullptr;
    guint flags = 0;
    g_object_get(pipeline.get(), "flags", &flags, nullptr);
    g_object_set(pipeline.get(), "flags", flags & ~PlayFlagText, "video-sink", videoSink,
                 nullptr);
    if (const GstElementHandle audioSink = makeAudioSink(audioSinkFactory))
        g_object_set(pipeline.get(), "audio-sink", audioSink.get(), nullptr);
    g_signal_connect(pipeline.get(), "element-setup", G_CALLBACK(&limitDecoderThreads), nullptr);
    return pipeline;
}
