// The video surface on the offscreen platform: its two-layer paint, frames from another thread,
// the overlay state, clicks and keys. The graph side is driven through the GraphClient calls.

#include "components/window/panel.h"
#include "components/surface/video_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr QRgb Black = 0xFF000000;
const QRgb Key = ToQColor(TDSVideoWindowEx2::ColorKey).rgb();

// Stands in for the skinned frame: lays the surface out and records what reaches it.
class Frame : public TControl<QWidget> {
public:
    int keyPresses = 0;
    int contextMenus = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keyPresses; }
    void contextMenuEvent(QContextMenuEvent*) override { ++contextMenus; }
};

// A panel wired the way the player wires the caption strip and the control box.
class Panel : public TPanel {
public:
    Panel(QWidget* parent, TDSVideoWindowEx2& surface) : TPanel(parent)
    {
        BackgroundPainter = [this, see = surface.SeeThroughPainter(this)](QPainter& painter,
                                                                           const QRect& area) {
            ++paints;
            return see(painter, area);
        };
    }
    int paints = 0;
};

VideoFrame solidFrame(QSize size, QRgb colour, QSize pictureAspect)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return VideoFrame::FromImage(image, pictureAspect);
}

// The widget painted into an image (so the surface paints straight into it) over white, so
// nothing left unpainted passes for a colour.
QImage shotOf(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

QRgb pixelAt(QWidget& widget, QPoint point)
{
    return shotOf(widget).pixel(point);
}

// The overlay in use and shown: a graph with video that plays.
void play(TDSVideoWindowEx2& surface)
{
    surface.RenderBegins();
    surface.RenderDone(true);
    surface.AboutToPlay();
}

// A playing, shown surface with a see-through caption strip along its bottom.
struct StripOnPlayingSurface {
    TDSVideoWindowEx2 surface;
    Panel strip{&surface, surface};

    StripOnPlayingSurface()
    {
        surface.resize(200, 100);
        strip.SetAlign(TAlign::alBottom);
        strip.SetHeight(20);
        strip.SetColor(surface.OverlayColorKey());
        play(surface);
        surface.show();
    }
};

} // namespace

class VideoWindowTest : public QObject {
    Q_OBJECT

private slots:
    void paintsOnlyItsColourWhileTheOverlayIsHidden();
    void paintsTheKeyThenTheFrameInTheVideoRectangle();
    void followsTheAspectMode();
    void showsAFrameFromAnotherThread();
    void childrenInTheKeyShowTheVideoUnderThem();
    void childrenRepaintWithEachFrame();
    void aFrameWaitingForItsTimeHoldsOtherRepaints();
    void overlayShownFollowsPlaybackWhileInUse();
    void clockChangeRaisesTheKeyEventOnlyWhileInUse();
    void keepsItsPictureWhileTheGraphStartsOver();
    void startingOverEndsWithAStateChange();
    void clickAndDoubleClick();
    void clicksOnChildrenOrOutsideRaiseNothing();
    void typedCharactersReachOnKeyPressOnce();
    void contextMenuInTheWindowGoesToTheParent();
};

void VideoWindowTest::paintsOnlyItsColourWhileTheOverlayIsHidden()
{
    TDSVideoWindowEx2 surface;
    surface.resize(200, 100);
    QCOMPARE(surface.Color(), clBlack);
    QCOMPARE(surface.OverlayColorKey(), TColor(0x00100010));
    QVERIFY(!surface.OverlayShown());

    // A frame without the overlay shown stays unseen.
    surface.RenderDone(true);
    surface.PresentFrame(solidFrame(QSize(40, 30), qRgb(255, 0, 0), QSize(4, 3)));
    QCOMPARE(pixelAt(surface, QPoint(100, 50)), Black);

    // Shown, then stopped: the key and the frame go again.
    surface.AboutToPlay();
    QCOMPARE(pixelAt(surface, QPoint(100, 50)), qRgb(255, 0, 0));
    surface.AboutToStop();
    QCOMPARE(pixelAt(surface, QPoint(100, 50)), Black);
}

void VideoWindowTest::paintsTheKeyThenTheFrameInTheVideoRectangle()
{
    TDSVideoWindowEx2 surface;
    surface.resize(200, 100);
    play(surface);
    // No frame yet: no proportions, so the video rectangle is the whole area, and black, as an
    // overlay with nothing to show is; the key never shows there.
    QCOMPARE(surface.VideoRect(), QRect(0, 0, 200, 100));
    surface.SetColor(RGBColor(0, 0, 255));
    QCOMPARE(pixelAt(surface, QPoint(5, 50)), Black);
    surface.SetColor(clBlack);

    // 4:3 in 200 x 100: 133 wide (133.33 rounded), left at 33.
    surface.PresentFrame(solidFrame(QSize(40, 30), qRgb(255, 0, 0), QSize(4, 3)));
    QCOMPARE(surface.VideoRect(), QRect(33, 0, 133, 100));
    // Grabbed into a pixmap, the frame comes through an image of its own.
    const QImage shot = surface.grab().toImage();
    QCOMPARE(shot.pixel(32, 50), Black);
    QCOMPARE(shot.pixel(33, 50), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(165, 50), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(166, 50), Black);

    // The surface's own colour fills the bars.
    surface.SetColor(RGBColor(0, 0, 255));
    QCOMPARE(pixelAt(surface, QPoint(5, 50)), qRgb(0, 0, 255));

    // A stream without a picture aspect: the frame's own proportions.
    surface.PresentFrame(solidFrame(QSize(100, 100), qRgb(0, 255, 0), QSize()));
    QCOMPARE(surface.VideoRect(), QRect(50, 0, 100, 100));
}

void VideoWindowTest::followsTheAspectMode()
{
    TDSVideoWindowEx2 surface;
    surface.resize(200, 100);
    QCOMPARE(surface.AspectRatio(), TAspectRatio::rmLetterBox);
    play(surface);
    surface.PresentFrame(solidFrame(QSize(40, 30), qRgb(255, 0, 0), QSize(4, 3)));
    surface.SetAspectRatio(TAspectRatio::rmStretch);
    QCOMPARE(surface.VideoRect(), QRect(0, 0, 200, 100));
    QCOMPARE(pixelAt(surface, QPoint(2, 50)), qRgb(255, 0, 0));
    surface.SetAspectRatio(TAspectRatio::rmLetterBox);
    QCOMPARE(surface.VideoRect(), QRect(33, 0, 133, 100));
}

void VideoWindowTest::showsAFrameFromAnotherThread()
{
    TDSVideoWindowEx2 surface;
    surface.resize(160, 120);
    play(surface);
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));

    // The streaming thread keeps handing frames over while the GUI thread paints them.
    std::atomic<bool> stop = false;
    std::thread streaming([&] {
        const VideoFrame green = solidFrame(QSize(32, 24), qRgb(0, 255, 0), QSize(4, 3));
        for (int i = 0; i < 1000000 && !stop; ++i)
            surface.PresentFrame(green);
    });
    // Real repaints from the queued calls, not grabs.
    QTRY_VERIFY(surface.FramesShown() >= 3);
    stop = true;
    streaming.join();
    QVERIFY(surface.FramesShown() <= surface.FramesPresented());
    QCOMPARE(pixelAt(surface, QPoint(80, 60)), qRgb(0, 255, 0));
}

void VideoWindowTest::childrenInTheKeyShowTheVideoUnderThem()
{
    TDSVideoWindowEx2 surface;
    surface.resize(200, 100);
    Panel strip(&surface, surface);
    strip.SetAlign(TAlign::alBottom);
    strip.SetHeight(20); // across the whole width: over the bars and the video
    Panel box(&surface, surface);
    box.setGeometry(40, 0, 30, 20);
    box.SetColor(RGBColor(0, 0, 200));
    strip.SetColor(surface.OverlayColorKey());

    // Shown before the first frame: the overlay has nothing to show, black, under the strip too.
    play(surface);
    QCOMPARE(pixelAt(surface, QPoint(100, 90)), Black);
    QCOMPARE(pixelAt(surface, QPoint(50, 10)), qRgb(0, 0, 200));

    // The overlay not shown: the key shows as itself.
    surface.AboutToStop();
    surface.PresentFrame(solidFrame(QSize(40, 30), qRgb(255, 0, 0), QSize(4, 3)));
    QCOMPARE(pixelAt(surface, QPoint(100, 90)), Key);

    surface.AboutToPlay();
    QImage shot = shotOf(surface);
    QCOMPARE(shot.pixel(100, 90), qRgb(255, 0, 0)); // strip over the video
    QCOMPARE(shot.pixel(10, 90), Key);               // strip over a bar
    QCOMPARE(shot.pixel(50, 10), qRgb(0, 0, 200));   // a child in another colour covers it

    // A child of a child (the caption label on its panel) sees through as well.
    Panel label(&strip, surface);
    label.SetAlign(TAlign::alClient);
    label.SetColor(surface.OverlayColorKey());
    QCOMPARE(pixelAt(surface, QPoint(100, 90)), qRgb(255, 0, 0));

    surface.AboutToStop();
    QCOMPARE(pixelAt(surface, QPoint(100, 90)), Key);
}

void VideoWindowTest::childrenRepaintWithEachFrame()
{
    StripOnPlayingSurface shown;
    TDSVideoWindowEx2& surface = shown.surface;
    Panel& strip = shown.strip;
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    QTRY_VERIFY(strip.paints > 0);

    const int before = strip.paints;
    surface.PresentFrame(solidFrame(QSize(40, 30), qRgb(0, 255, 0), QSize(4, 3)));
    QTRY_VERIFY(strip.paints > before);
}

void VideoWindowTest::aFrameWaitingForItsTimeHoldsOtherRepaints()
{
    StripOnPlayingSurface shown;
    TDSVideoWindowEx2& surface = shown.surface;
    Panel& strip = shown.strip;
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    QTRY_VERIFY(strip.paints > 0);

    // Painted at once with the controls on it, then waiting in the backing store for its time.
    VideoFrame later = solidFrame(QSize(40, 30), qRgb(0, 255, 0), QSize(4, 3));
    later.SetDue(VideoFrame::Clock::now() + std::chrono::hours(1));
    int before = strip.paints;
    surface.PresentFrame(later);
    QTRY_VERIFY(strip.paints > before);
    // Another control's repaint would put it on the screen early: it waits.
    before = strip.paints;
    strip.update();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(strip.paints, before);
}

void VideoWindowTest::overlayShownFollowsPlaybackWhileInUse()
{
    // Steps: V render with video, N render without, B render begins, R graph released,
    // P play, A pause, S stop, L leave full screen.
    struct Case {
        const char* name;
        std::string steps;
        bool shown;
    };
    const std::vector<Case> cases{
        {"nothing yet", "", false},
        {"play with video", "VP", true},
        {"pause with video", "VA", true},
        {"stop after play", "VPS", false},
        {"pause after stop", "VPSA", true},
        {"play without video", "NP", false},
        {"stop without video keeps it", "VPBNS", true},
        {"releasing the graph keeps it", "VPRS", true},
        {"render begins: no longer in use", "VPBS", true},
        {"play before render", "PV", false},
        {"leaving full screen sets it", "L", true},
        {"leaving full screen, then stop", "VLS", false},
    };
    for (const Case& c : cases) {
        TDSVideoWindowEx2 surface;
        int keyEvents = 0;
        surface.OnColorKeyChanged = [&] { ++keyEvents; };
        for (char step : c.steps) {
            switch (step) {
            case 'V': surface.RenderBegins(); surface.RenderDone(true); break;
            case 'N': surface.RenderBegins(); surface.RenderDone(false); break;
            case 'B': surface.RenderBegins(); break;
            case 'R': surface.GraphReleased(); break;
            case 'P': surface.AboutToPlay(); break;
            case 'A': surface.AboutToPause(); break;
            case 'S': surface.AboutToStop(); break;
            case 'L': surface.LeaveFullScreen(); break;
            }
        }
        QVERIFY2(surface.OverlayShown() == c.shown, c.name);
        // Only the full-screen move with the overlay in use tells of the key.
        const bool leftInUse = c.steps.find("VL") != std::string::npos;
        QVERIFY2(keyEvents == (leftInUse ? 1 : 0), c.name);
    }
}

void VideoWindowTest::clockChangeRaisesTheKeyEventOnlyWhileInUse()
{
    TDSVideoWindowEx2 surface;
    int keyEvents = 0;
    surface.OnColorKeyChanged = [&] { ++keyEvents; };
    surface.ClockChanged();
    QCOMPARE(keyEvents, 0);
    surface.RenderDone(false);
    surface.ClockChanged();
    QCOMPARE(keyEvents, 0);
    surface.RenderDone(true);
    surface.ClockChanged();
    QCOMPARE(keyEvents, 1);
    QCOMPARE(surface.OverlayColorKey(), TColor(0x00100010));
    // Colour, aspect and playback changes never raise it.
    surface.SetColor(clWhite);
    surface.SetAspectRatio(TAspectRatio::rmLetterBox);
    surface.AboutToPlay();
    surface.AboutToStop();
    QCOMPARE(keyEvents, 1);
}

// A playing frame, due now.
VideoFrame playedFrame(QRgb colour)
{
    VideoFrame frame = solidFrame(QSize(40, 30), colour, QSize(4, 3));
    frame.SetDue(VideoFrame::Clock::now());
    return frame;
}

void VideoWindowTest::keepsItsPictureWhileTheGraphStartsOver()
{
    TDSVideoWindowEx2 surface;
    surface.resize(160, 120);
    play(surface);
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    const QPoint middle(80, 60);
    surface.PresentFrame(solidFrame(QSize(40, 30), qRgb(255, 0, 0), QSize(4, 3)));
    QTRY_COMPARE(surface.FramesShown(), 1u);

    // The graph takes its first clock as it begins to play: what it plays until every client
    // has heard of the clock (the seek back to the start), and the picture the seek stops on,
    // are not shown; repaints keep the picture on the screen.
    surface.ClockComing();
    surface.PresentFrame(playedFrame(qRgb(0, 255, 0)));
    QCoreApplication::sendPostedEvents();
    surface.ClockChanged();
    surface.PresentFrame(playedFrame(qRgb(255, 255, 0))); // while the other clients hear of it
    QCoreApplication::sendPostedEvents();
    surface.PresentFrame(solidFrame(QSize(40, 30), qRgb(0, 0, 255), QSize(4, 3)));
    QCoreApplication::sendPostedEvents();
    surface.repaint();
    QCOMPARE(pixelAt(surface, middle), qRgb(255, 0, 0));
    QCOMPARE(surface.FramesShown(), 1u);

    // The first frame played after it.
    surface.PresentFrame(playedFrame(qRgb(255, 255, 255)));
    QTRY_COMPARE(surface.FramesShown(), 2u);
    QCOMPARE(pixelAt(surface, middle), qRgb(255, 255, 255));

    // With nothing on the screen yet, the surface stays black.
    play(surface);
    surface.PresentFrame(solidFrame(QSize(40, 30), qRgb(255, 0, 0), QSize(4, 3)));
    surface.ClockComing();
    QCoreApplication::sendPostedEvents();
    surface.repaint();
    QCOMPARE(pixelAt(surface, middle), Black);
    QCOMPARE(surface.FramesShown(), 2u);
}

void VideoWindowTest::startingOverEndsWithAStateChange()
{
    // A pause or a run before the clock is heard of shows the newest frame; after a new render
    // the picture it stops on is shown.
    for (const std::string change : {"pause", "play", "render"}) {
        TDSVideoWindowEx2 surface;
        surface.resize(160, 120);
        play(surface);
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        surface.ClockComing();
        surface.PresentFrame(playedFrame(qRgb(0, 255, 0)));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(surface.FramesShown(), 0u);
        if (change == "pause") {
            surface.AboutToPause();
        } else if (change == "play") {
            surface.AboutToPlay();
        } else {
            surface.RenderBegins();
            surface.RenderDone(true);
            surface.PresentFrame(solidFrame(QSize(40, 30), qRgb(0, 255, 0), QSize(4, 3)));
        }
        QTRY_COMPARE(surface.FramesShown(), 1u);
        QCOMPARE(pixelAt(surface, QPoint(80, 60)), qRgb(0, 255, 0));
    }
}

void VideoWindowTest::clickAndDoubleClick()
{
    Frame frame;
    frame.resize(200, 150);
    auto* surface = new TDSVideoWindowEx2(&frame);
    surface->SetAlign(TAlign::alClient);
    QByteArray events;
    surface->OnClick = [&] { events += 'c'; };
    surface->OnDblClick = [&] { events += 'd'; };
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QWindow* window = frame.windowHandle();

    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(events, QByteArray("c"));
    // Press, release, double click, release: one click, then the double click at the second
    // press, and nothing for the last release.
    events.clear();
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(60, 60));
    QCOMPARE(events, QByteArray("cd"));
    events.clear();
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(50, 50));
    QCOMPARE(events, QByteArray());
}

void VideoWindowTest::clicksOnChildrenOrOutsideRaiseNothing()
{
    Frame frame;
    frame.resize(200, 150);
    auto* top = new TPanel(&frame); // a strip of the frame above the surface
    top->SetAlign(TAlign::alTop);
    top->SetHeight(30);
    auto* surface = new TDSVideoWindowEx2(&frame);
    surface->SetAlign(TAlign::alClient);
    auto* caption = new Panel(surface, *surface);
    caption->SetAlign(TAlign::alBottom);
    caption->SetHeight(30);
    int clicks = 0;
    int doubleClicks = 0;
    surface->OnClick = [&] { ++clicks; };
    surface->OnDblClick = [&] { ++doubleClicks; };
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QWindow* window = frame.windowHandle();
    QCOMPARE(surface->geometry(), QRect(0, 30, 200, 120));

    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(100, 140)); // on the caption strip
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(100, 140));
    QCOMPARE(clicks, 0);
    QCOMPARE(doubleClicks, 0);

    // Pressed on the video, released above the surface.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(100, 80));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(100, 10));
    QCOMPARE(clicks, 0);

    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(100, 80));
    QCOMPARE(clicks, 1);
}

void VideoWindowTest::typedCharactersReachOnKeyPressOnce()
{
    Frame frame;
    frame.resize(200, 150);
    auto* surface = new TDSVideoWindowEx2(&frame);
    surface->SetAlign(TAlign::alClient);
    QCOMPARE(surface->focusPolicy(), Qt::StrongFocus);
    QByteArray typed;
    surface->OnKeyPress = [&](char& key) {
        typed += key;
        key = 0; // what a handler does to the key changes nothing here
    };
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    surface->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), surface);

    QTest::keyClick(surface, '.');
    QTest::keyClick(surface, 'A', Qt::ShiftModifier);
    QTest::keyClick(surface, Qt::Key_Return);
    QTest::keyClick(surface, Qt::Key_Left);
    QTest::keyClick(surface, Qt::Key_F5);
    QTest::keyClick(surface, Qt::Key_Shift);
    QTest::sendKeyEvent(QTest::KeyAction::Click, surface, Qt::Key_E, QStringLiteral("\u00E9"),
                        {});
    QTest::sendKeyEvent(QTest::KeyAction::Click, surface, Qt::Key_unknown,
                        QStringLiteral("ab"), {});
    QCOMPARE(typed, QByteArray(".A\r"));
    // Every key the surface had stops there: the frame saw none of them.
    QCOMPARE(frame.keyPresses, 0);

    // Auto-repeat: one character each.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."),
                         true);
        QApplication::sendEvent(surface, &repeat);
    }
    QCOMPARE(typed, QByteArray(".A\r..."));
}

void VideoWindowTest::contextMenuInTheWindowGoesToTheParent()
{
    Frame frame;
    frame.resize(200, 150);
    auto* surface = new TDSVideoWindowEx2(&frame);
    surface->SetAlign(TAlign::alClient);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10),
                              surface->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(surface, &request);
    QCOMPARE(frame.contextMenus, 1);
}

QTEST_MAIN(VideoWindowTest)
#include "video_window_test.moc"
