// Paint path of the video surface: from a new frame to its paint on a 960 x 540 surface, with
// the frame at 1080p (scaled while painting) or already at the surface's size, bare or with a
// caption strip that lets the video show through it.
#include "components/panel.h"
#include "components/video_window.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Figures {
    double median, worst;
};

Figures measure(TDSVideoWindowEx2& surface, const QImage& frame, int rounds)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds + 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t shown = surface.FramesShown();
        surface.PresentFrame(frame, QSize(16, 9));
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

QImage testFrame(QSize size)
{
    QImage frame(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, (x + y) & 0xFF);
    }
    return frame;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int rounds = 200;

    TDSVideoWindowEx2 surface;
    surface.resize(960, 540);
    surface.RenderDone(true);
    surface.AboutToPlay();
    surface.show();
    QCoreApplication::processEvents();

    const QImage full = testFrame(QSize(1920, 1080));
    const QImage fitted = testFrame(QSize(960, 540));
    std::printf("video surface 960 x 540, new frame until painted, %d rounds (%s platform)\n",
                rounds, qPrintable(QGuiApplication::platformName()));
    const auto print = [&](const char* name, const QImage& frame) {
        const Figures f = measure(surface, frame, rounds);
        std::printf("  %-44s median %6.3f ms, worst %6.3f ms\n", name, f.median, f.worst);
    };
    print("1920 x 1080 frame, scaled while painting", full);
    print("960 x 540 frame, no scaling", fitted);

    TPanel strip(&surface);
    strip.SetAlign(TAlign::alBottom);
    strip.SetHeight(108);
    strip.SetColor(surface.OverlayColorKey());
    strip.BackgroundPainter = surface.SeeThroughPainter(&strip);
    strip.show();
    print("1080p frame, caption strip showing the video", full);
    strip.hide();
    print("1920 x 1080 frame again, strip hidden", full);
    std::printf("frames presented %llu, shown %llu\n",
                static_cast<unsigned long long>(surface.FramesPresented()),
                static_cast<unsigned long long>(surface.FramesShown()));
    return 0;
}
