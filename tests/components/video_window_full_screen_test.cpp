// Full screen on an offscreen platform with two monitors side by side: the monitor chosen, the
// steps of both moves in order, what moves with the surface, and what the full-screen window
// refuses.

#include "components/window/panel.h"
#include "components/menus/popup_menu.h"
#include "components/surface/video_window.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>

namespace {

// Moves a video surface between its frame and a borderless full-screen window and checks both
// directions. The tests call EnterFullScreen, look at the surface, its children and the window now
// around them, then call LeaveFullScreen or destroy the objects. main describes the two monitors
// in a temporary file and names it in QT_QPA_PLATFORM before the QApplication exists, so the
// platform starts with the two rectangles below. Those numbers stand in both places and have to
// change together.
const QRect LeftMonitor(0, 0, 1024, 768);
const QRect RightMonitor(1024, 0, 800, 600);

// The skinned frame's part: a top-level that lays out the surface it holds.
class Frame : public TControl<QWidget> {};

// A 320 x 240 frame filled by the surface, with an aligned caption strip (at y 200, 40 high) and a
// box without alignment, so a test can tell laid-out children from ones that keep their place. The
// frame is a member; the other three are heap objects deleted by their Qt parents, so the pointers
// dangle once the parent is gone.
struct Window {
    Window(QPoint at)
    {
        frame.setGeometry(QRect(at, QSize(320, 240)));
        surface = new TDSVideoWindowEx2(&frame);
        surface->SetAlign(TAlign::alClient);
        caption = new TPanel(surface);
        caption->SetAlign(TAlign::alBottom);
        caption->SetHeight(40);
        box = new TPanel(surface);
        box->setGeometry(0, 0, 100, 30);
        frame.show();
    }

    Frame frame;
    TDSVideoWindowEx2* surface = nullptr;
    TPanel* caption = nullptr;
    TPanel* box = nullptr;
};

} // namespace

class VideoWindowFullScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void entersOnTheMonitorHoldingMostOfTheSurface();
    void movesTheChildrenAndComesBack();
    void colourKeyEventsSeeTheOverlayStateFromBefore();
    void noColourKeyEventWithoutTheOverlay();
    void stayOnTopFollowsTheSetting();
    void keepsItsPlaceInTheTabOrder();
    void refusesToClose();
    void keysAndTheMenuGoToTheSurfaceInFullScreen();
    void keysStayWithTheSurfaceWhenTheFocusedBoxHides();
    void goesWithItsWindowWhileInFullScreen();
};

// Qt Test runs this first and skips the other tests if it fails, so a wrong monitor layout shows
// up here rather than as odd geometry later.
void VideoWindowFullScreenTest::initTestCase()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(QGuiApplication::screens()[1]->geometry(), RightMonitor);
}

void VideoWindowFullScreenTest::entersOnTheMonitorHoldingMostOfTheSurface()
{
    Window mostlyRight(QPoint(900, 100)); // 124 pixels on the left, 196 on the right
    mostlyRight.surface->EnterFullScreen();
    QVERIFY(mostlyRight.surface->InFullScreen());
    // window() gives the top-level around the surface: the frame before the move, the full-screen
    // window during it.
    QWidget* fullScreen = mostlyRight.surface->window();
    QVERIFY(fullScreen != &mostlyRight.frame);
    QVERIFY(fullScreen->isVisible());
    QCOMPARE(fullScreen->geometry(), RightMonitor);
    QCOMPARE(fullScreen->screen(), QGuiApplication::screens()[1]);
    QVERIFY(fullScreen->windowFlags() & Qt::FramelessWindowHint);
    mostlyRight.surface->LeaveFullScreen();

    // The frame covers x -2000 to -1681, so no monitor overlaps it; the left one starts at 0 and
    // the right one at 1024.
    Window offScreen(QPoint(-2000, 100)); // on no monitor: the nearest
    offScreen.surface->EnterFullScreen();
    QCOMPARE(offScreen.surface->window()->geometry(), LeftMonitor);
    offScreen.surface->LeaveFullScreen();
}

void VideoWindowFullScreenTest::movesTheChildrenAndComesBack()
{
    Window window(QPoint(100, 100));
    QCOMPARE(window.surface->geometry(), QRect(0, 0, 320, 240));
    window.surface->EnterFullScreen();
    QWidget* fullScreen = window.surface->window();
    // The surface fills its new parent, and its children came with it.
    QCOMPARE(window.surface->geometry(), QRect(QPoint(0, 0), LeftMonitor.size()));
    QCOMPARE(window.caption->parentWidget(), window.surface);
    // The strip is laid out again for the new size: 768 - 40 = 728 from the top, across all 1024
    // pixels. The box has no alignment and keeps its rectangle.
    QCOMPARE(window.caption->geometry(), QRect(0, 728, 1024, 40));
    QCOMPARE(window.box->geometry(), QRect(0, 0, 100, 30));
    QVERIFY(window.caption->isVisible());
    QVERIFY(window.frame.isVisible()); // stays behind

    // A second enter does nothing.
    window.surface->EnterFullScreen();
    QCOMPARE(window.surface->window(), fullScreen);

    window.surface->LeaveFullScreen();
    QVERIFY(!window.surface->InFullScreen());
    QCOMPARE(window.surface->parentWidget(), &window.frame);
    QCOMPARE(window.surface->geometry(), QRect(0, 0, 320, 240));
    QCOMPARE(window.caption->geometry(), QRect(0, 200, 320, 40));
    QVERIFY(window.surface->isVisible());
    // Leaving hides the full-screen window but does not delete it, which is why the pointer can
    // still be compared after the next enter.
    QVERIFY(!fullScreen->isVisible());

    // The same window is used again.
    window.surface->EnterFullScreen();
    QCOMPARE(window.surface->window(), fullScreen);
    window.surface->LeaveFullScreen();
}

// Fixes where the key event falls within each move: a handler already sees the new InFullScreen
// value, but still the old OverlayShown.
void VideoWindowFullScreenTest::colourKeyEventsSeeTheOverlayStateFromBefore()
{
    Window window(QPoint(100, 100));
    TDSVideoWindowEx2& surface = *window.surface;
    surface.RenderBegins();
    surface.RenderDone(true); // in use, not shown yet
    // Each event adds three characters: F or W for full screen or window, + or - for the overlay
    // shown or hidden, k for the expected key. "F-k" is an event in full screen with the overlay
    // hidden.
    QByteArray seen;
    surface.OnColorKeyChanged = [&] {
        seen += surface.InFullScreen() ? "F" : "W";
        seen += surface.OverlayShown() ? "+" : "-";
        seen += surface.OverlayColorKey() == 0x00100010 ? "k" : "?";
    };
    surface.EnterFullScreen(); // step 7: raised in full screen, the state untouched
    QCOMPARE(seen, QByteArray("F-k"));
    QVERIFY(!surface.OverlayShown());
    surface.LeaveFullScreen(); // step 4: raised back in the window, before OverlayShown is set
    QCOMPARE(seen, QByteArray("F-kW-k"));
    QVERIFY(surface.OverlayShown());

    // Stopped in full screen: the leave still sees the hidden overlay, then shows it.
    surface.EnterFullScreen();
    // The first leave set OverlayShown, so without this stop the next leave would record "W+k" and
    // could not prove that the event comes before the flag is set.
    surface.AboutToStop();
    // Drops the event of the second enter, which was raised before the stop.
    seen.clear();
    surface.LeaveFullScreen();
    QCOMPARE(seen, QByteArray("W-k"));
    QVERIFY(surface.OverlayShown());
}

// With the overlay not in use neither move raises the event, yet leaving still sets OverlayShown:
// the flag does not depend on there being video.
void VideoWindowFullScreenTest::noColourKeyEventWithoutTheOverlay()
{
    Window window(QPoint(100, 100));
    int events = 0;
    window.surface->OnColorKeyChanged = [&] { ++events; };
    window.surface->RenderDone(false); // a file without video
    window.surface->EnterFullScreen();
    window.surface->LeaveFullScreen();
    QCOMPARE(events, 0);
    QVERIFY(window.surface->OverlayShown());
}

void VideoWindowFullScreenTest::stayOnTopFollowsTheSetting()
{
    Window window(QPoint(100, 100));
    window.surface->FullScreenTopMost = true;
    window.surface->EnterFullScreen();
    QVERIFY(window.surface->window()->windowFlags() & Qt::WindowStaysOnTopHint);
    window.surface->LeaveFullScreen();
    // The full-screen window is kept between moves, so the setting has to be applied at each
    // enter; a hint left from the first one would fail here.
    window.surface->FullScreenTopMost = false;
    window.surface->EnterFullScreen();
    QVERIFY(!(window.surface->window()->windowFlags() & Qt::WindowStaysOnTopHint));
    // Qt hides a window when setWindowFlags changes its flags, so a change of the hint must not
    // leave the window hidden.
    QVERIFY(window.surface->window()->isVisible());
    window.surface->LeaveFullScreen();
}

namespace {

// StrongFocus includes TabFocus, so tabStops lists the widget, under the object name given here.
QWidget* focusable(QWidget* parent, const char* name)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setFocusPolicy(Qt::StrongFocus);
    return widget;
}

// The names of the tab stops of a window, in tab order.
QStringList tabStops(QWidget* window)
{
    QStringList names;
    // The focus chain is a ring, so the walk ends on coming back to the window, which is itself
    // not listed.
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            names << w->objectName();
    }
    return names;
}

} // namespace

// Qt appends a widget that changes windows to the end of the new window's focus chain. Without a
// restore, the surface and its children would come back behind "after".
void VideoWindowFullScreenTest::keepsItsPlaceInTheTabOrder()
{
    // First in its window, as in the player, and after another tab stop.
    for (bool first : {true, false}) {
        Frame frame;
        frame.resize(320, 240);
        if (!first)
            focusable(&frame, "before");
        auto* surface = new TDSVideoWindowEx2(&frame);
        surface->setObjectName(QStringLiteral("surface"));
        surface->SetAlign(TAlign::alClient);
        // Two levels deep, so the order must survive for grandchildren too: surface, seek, inner,
        // after.
        focusable(focusable(surface, "seek"), "inner");
        focusable(&frame, "after");
        frame.show();
        const QStringList order = tabStops(&frame);
        QCOMPARE(order.indexOf(QStringLiteral("surface")), first ? 0 : 1);

        surface->EnterFullScreen();
        QCOMPARE(tabStops(surface->window()),
                 QStringList({QStringLiteral("surface"), QStringLiteral("seek"),
                              QStringLiteral("inner")}));
        surface->LeaveFullScreen();
        QCOMPARE(tabStops(&frame), order);
    }
}

void VideoWindowFullScreenTest::refusesToClose()
{
    Window window(QPoint(100, 100));
    window.surface->EnterFullScreen();
    QWidget* fullScreen = window.surface->window();
    // close() returns false when the widget ignores its close event. The window stays up with the
    // surface in it, and LeaveFullScreen still works afterwards.
    QVERIFY(!fullScreen->close());
    QVERIFY(fullScreen->isVisible());
    QVERIFY(window.surface->InFullScreen());
    window.surface->LeaveFullScreen();
}

void VideoWindowFullScreenTest::keysAndTheMenuGoToTheSurfaceInFullScreen()
{
    Window window(QPoint(100, 100));
    TsuiPopupMenu menu;
    menu.addAction(QStringLiteral("item"));
    window.surface->PopupMenu = &menu;
    QByteArray typed;
    window.surface->OnKeyPress = [&](char& key) { typed += key; };
    window.surface->EnterFullScreen();
    QWidget* fullScreen = window.surface->window();
    QVERIFY(QTest::qWaitForWindowExposed(fullScreen));
    QTRY_COMPARE(QApplication::focusWidget(), window.surface);
    // Sent to the window, not to a widget, so Qt delivers it to whatever has the focus; the
    // surface gets it only because entering gave it the focus.
    QTest::keyClick(fullScreen->windowHandle(), Qt::Key_Period, {}, 0);
    QCOMPARE(typed, QByteArray("."));

    // The right button shows the surface's menu at the cursor, modally.
    QPoint shownAt;
    // Queued before the click, because the modal menu can keep the click from returning until it
    // closes. If the menu never shows, QTRY_VERIFY leaves only this lambda, and shownAt stays null
    // for the check below.
    QTimer::singleShot(0, &menu, [&] {
        QTRY_VERIFY(menu.isVisible());
        shownAt = menu.pos();
        menu.close();
    });
    // Clear of the box (100 x 30) and of the strip (from y 728), so the click lands on the surface
    // itself. It must not map to (0, 0) either, which QPoint counts as null.
    const QPoint click(300, 200);
    QTest::mouseClick(fullScreen->windowHandle(), Qt::RightButton, {}, click);
    QTRY_VERIFY(!shownAt.isNull());
    QCOMPARE(shownAt, fullScreen->mapToGlobal(click));
    window.surface->LeaveFullScreen();
}

void VideoWindowFullScreenTest::keysStayWithTheSurfaceWhenTheFocusedBoxHides()
{
    Window window(QPoint(100, 100));
    QWidget* seek = focusable(window.box, "seek");
    // Needed because the frame is already visible: Qt does not show a child added to a visible
    // parent by itself.
    seek->show();
    QByteArray typed;
    window.surface->OnKeyPress = [&](char& key) { typed += key; };
    window.surface->EnterFullScreen();
    QWidget* fullScreen = window.surface->window();
    QVERIFY(QTest::qWaitForWindowActive(fullScreen));
    seek->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), seek);
    window.box->SetVisible(false);
    // Checked without waiting: the focus has to reach the surface within SetVisible, not at some
    // later event.
    QCOMPARE(QApplication::focusWidget(), window.surface);
    QTest::keyClick(fullScreen->windowHandle(), Qt::Key_Period, {}, 0);
    QCOMPARE(typed, QByteArray("."));
    window.surface->LeaveFullScreen();
}

void VideoWindowFullScreenTest::goesWithItsWindowWhileInFullScreen()
{
    // The surface destroyed in full screen takes its full-screen window along.
    {
        Window window(QPoint(100, 100));
        window.surface->EnterFullScreen();
        // A QPointer turns null when its object is destroyed, so it can be tested after the
        // deletion where a plain pointer could not.
        QPointer<QWidget> fullScreen = window.surface->window();
        delete window.surface;
        QVERIFY(fullScreen.isNull());
        QVERIFY(window.frame.isVisible());
    }
    // Its window destroyed while it is in full screen: it goes too.
    auto window = std::make_unique<Window>(QPoint(100, 100));
    QPointer<TDSVideoWindowEx2> surface = window->surface;
    QPointer<TPanel> caption = window->caption;
    surface->EnterFullScreen();
    QPointer<QWidget> fullScreen = surface->window();
    // The surface sits in the other window now and is no longer a direct child of the frame, yet
    // the frame's destruction has to take the surface, its caption and the full-screen window
    // along.
    window.reset();
    QVERIFY(surface.isNull());
    QVERIFY(caption.isNull());
    QVERIFY(fullScreen.isNull());
}

int main(int argc, char** argv)
{
    QTemporaryFile screens;
    if (!screens.open())
        return 1;
    screens.write(R"({"screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1024, "height": 768},
        {"name": "right", "x": 1024, "y": 0, "width": 800, "height": 600}]})");
    // The platform reads the file by name while the QApplication is constructed, so the text must
    // have left the buffer by then. The QTemporaryFile has to live that long too, as its
    // destructor removes the file.
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    QApplication app(argc, argv);
    VideoWindowFullScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "video_window_full_screen_test.moc"
