// Paint path of the video surface: from a new frame to its paint, for a 1080p frame as decoders
// give it (I420, through the video sink) on the surface at the window's native size (1884 x
// 1080: sampled down by 36 pixels) and at 960 x 540, bare or under a caption strip that lets the
// video show through it; and a frame already in RGB.
#include "components/media/frame_relay.h"
#include "components/surface/video_window.h"
#include "components/window/panel.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Figures {
    double median, worst;
};

Figures measure(TDSVideoWindowEx2& surface, const VideoFrame& frame, int rounds)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds + 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t shown = surface.FramesShown();
        surface.PresentFrame(frame);
        // The queued repaint request, then Qt's own update request paints and flushes.
        while (surface.FramesShown() == shown)
            QCoreApplication::processEvents();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        if (i >= 3)
            ms.push_back(took.count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

class LastFrame : public FrameSink {
public:
    void PresentFrame(VideoFrame frame) override
    {
        std::lock_guard lock(m_mutex);
        m_frame = std::move(frame);
    }
    VideoFrame Frame() const
    {
        std::lock_guard lock(m_mutex);
        return m_frame;
    }

private:
    mutable std::mutex m_mutex;
    VideoFrame m_frame;
};

// One 1080p picture of the bars in that format, as the video sink hands it over.
VideoFrame barsFrame(const char* format)
{
    const std::string description = std::string("videotestsrc pattern=smpte num-buffers=1 ! "
                                                "video/x-raw,width=1920,height=1080,format=")
        + format + " ! identity name=last";
    const GstElementHandle pipeline = AdoptElement(gst_parse_launch(description.c_str(), nullptr));
    FrameRelay* relay = nullptr;
    const GstElementHandle sink = FrameRelay::MakeVideoSink(relay);
    if (!pipeline || !sink)
        return {};
    LastFrame last;
    relay->SetSink(&last);
    gst_bin_add(GST_BIN(pipeline.get()), GST_ELEMENT(gst_object_ref(sink.get())));
    const GstElementHandle identity(gst_bin_get_by_name(GST_BIN(pipeline.get()), "last"));
    gst_element_link(identity.get(), sink.get());
    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    gst_element_get_state(pipeline.get(), nullptr, nullptr, 10 * GST_SECOND);
    relay->SetSink(nullptr);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return last.Frame();
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    constexpr int rounds = 200;

    const VideoFrame yuv = barsFrame("I420");
    const VideoFrame rgb = barsFrame("BGRx");
    if (yuv.IsNull() || rgb.IsNull()) {
        std::fprintf(stderr, "video_paint_bench: no test frames\n");
        return 1;
    }
    TDSVideoWindowEx2 surface;
    surface.RenderDone(true);
    surface.AboutToPlay();
    surface.show();
    QCoreApplication::processEvents();

    std::printf("video surface, new 1920 x 1080 frame until painted, %d rounds (%s platform)\n",
                rounds, qPrintable(QGuiApplication::platformName()));
    const auto print = [&](const char* name, const VideoFrame& frame) {
        const Figures f = measure(surface, frame, rounds);
        std::printf("  %-52s median %6.3f ms, worst %6.3f ms\n", name, f.median, f.worst);
    };
    surface.resize(1884, 1080);
    print("I420 at the native window's 1884 x 1080", yuv);
    surface.resize(960, 540);
    print("I420 at 960 x 540", yuv);
    print("BGRx at 960 x 540", rgb);

    TPanel strip(&surface);
    strip.SetAlign(TAlign::alBottom);
    strip.SetHeight(108);
    strip.SetColor(surface.OverlayColorKey());
    strip.BackgroundPainter = surface.SeeThroughPainter(&strip);
    strip.show();
    print("I420 at 960 x 540, caption strip showing the video", yuv);
    strip.hide();
    print("I420 at 960 x 540 again, strip hidden", yuv);
    std::printf("frames presented %llu, shown %llu\n",
                static_cast<unsigned long long>(surface.FramesPresented()),
                static_cast<unsigned long long>(surface.FramesShown()));
    return 0;
}
