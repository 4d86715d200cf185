// The main window's size rules on the offscreen platform: outer and client size through the
// frame, minimums per dimension, layout before OnResize, and exactly one OnResize per change,
// whoever made it and whenever the window system answers.

#include "tests/components/form_window.h"

#include <QTest>
#include <QWindow>

#include <limits>
#include <stdexcept>

class FormTest : public QObject {
    Q_OBJECT

private slots:
    void thickness_data()
    {
        QTest::addColumn<int>("t");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no frame, hidden") << 0 << false;
        QTest::newRow("no frame, shown") << 0 << true;
        QTest::newRow("frame 4, hidden") << 4 << false;
        QTest::newRow("frame 4, shown") << 4 << true;
    }

    void outerAndClientSize_data() { thickness_data(); }
    void outerAndClientSize()
    {
        QFETCH(int, t);
        QFETCH(bool, shown);
        FormWindow w(t);
        if (shown)
            QVERIFY(w.Show());
        QCOMPARE(w.form.Width(), 326);
        QCOMPARE(w.form.ClientWidth(), 326 - 2 * t);
        QCOMPARE(w.form.ClientHeight(), 244 - 2 * t);
        QCOMPARE(w.frame->geometry(), QRect(t, t, 326 - 2 * t, 244 - 2 * t));
        QCOMPARE(w.frame->ClientHeight(), w.frame->Height());

        w.form.SetClientHeight(480);
        QCOMPARE(w.form.Height(), 480 + 2 * t);
        QCOMPARE(w.form.Width(), 326);
        QCOMPARE(w.form.Left(), 450);
        QCOMPARE(w.form.Top(), 236);
        w.form.SetClientWidth(604);
        QCOMPARE(w.form.ClientWidth(), 604);
        QCOMPARE(w.surface->geometry(), QRect(0, 0, 604, 480));

        // Setting the outer size to the surface's makes the window smaller by the frame, once.
        w.form.SetHeight(w.surface->Height());
        w.form.SetWidth(w.surface->Width());
        QCOMPARE(w.form.ClientHeight(), 480 - 2 * t);
        QCOMPARE(w.surface->Width(), 604 - 2 * t);
    }

    void minimumsPerDimension_data() { thickness_data(); }
    void minimumsPerDimension()
    {
        QFETCH(int, t);
        QFETCH(bool, shown);
        FormWindow w(t);
        if (shown)
            QVERIFY(w.Show());
        const int minWidth = std::max(130, 125 + 2 * t);
        const int minHeight = 50 + 2 * t;
        QCOMPARE(w.form.MinimumOuterSize(), QSize(minWidth, minHeight));

        w.form.SetClientWidth(-16);
        QCOMPARE(w.form.Width(), minWidth);
        QCOMPARE(w.form.Height(), 244);
        w.form.SetClientHeight(0);
        QCOMPARE(w.form.Height(), minHeight);
        QCOMPARE(w.form.Width(), minWidth);
        QVERIFY(w.frame->Width() >= TsuiForm::MinimumWidth);
        QVERIFY(w.frame->Height() >= TsuiForm::MinimumHeight);

        // At or above the minimum a request is taken unchanged.
        w.form.SetClientWidth(125);
        QCOMPARE(w.form.ClientWidth(), minWidth - 2 * t);
        w.form.SetWidth(minWidth + 1);
        QCOMPARE(w.form.Width(), minWidth + 1);

        // A raised minimum enlarges the window at once.
        w.form.Constraints().SetMinHeight(300);
        QCOMPARE(w.form.Height(), 300);
    }

    void hugeRequestsAreBounded()
    {
        FormWindow w(4);
        w.form.SetClientHeight(2 * 65535);
        w.form.SetClientWidth(std::numeric_limits<int>::max());
        QCOMPARE(w.form.size(), QSize(32767, 32767));
        w.form.SetClientWidth(std::numeric_limits<int>::min());
        QCOMPARE(w.form.Width(), w.form.MinimumOuterSize().width());
        QCOMPARE(w.resizes, 3);
    }

    void resizeEventOncePerChange_data() { thickness_data(); }
    void resizeEventOncePerChange()
    {
        QFETCH(int, t);
        QFETCH(bool, shown);
        FormWindow w(t);
        if (shown)
            QVERIFY(w.Show());
        w.resizes = 0;

        w.form.SetClientHeight(w.form.ClientHeight());
        w.form.SetClientWidth(w.form.ClientWidth());
        w.form.SetHeight(w.form.Height());
        QCOMPARE(w.resizes, 0);

        w.form.SetClientHeight(480);
        QCOMPARE(w.resizes, 1);
        QCOMPARE(w.frameBoundsAtResize, QRect(t, t, 326 - 2 * t, 480));
        QCOMPARE(w.surfaceBoundsAtResize, QRect(0, 0, 326 - 2 * t, 480));
        w.form.SetClientWidth(604);
        QCOMPARE(w.resizes, 2);
        QCOMPARE(w.surfaceBoundsAtResize, QRect(0, 0, 604, 480));

        // Below the minimum twice: the first request changes the size, the second nothing.
        w.form.SetClientWidth(0);
        w.form.SetClientWidth(-16);
        QCOMPARE(w.resizes, 3);

        // A move is no resize.
        w.form.SetLeft(10);
        QCOMPARE(w.resizes, 3);

        // The window system's answers to these requests raise nothing more.
        FormWindow::Settle();
        QCOMPARE(w.resizes, 3);
        QCOMPARE(w.form.ClientWidth(), w.form.MinimumOuterSize().width() - 2 * t);
        QCOMPARE(w.form.ClientHeight(), 480);
    }

    void windowSystemResizeRaisesOnce()
    {
        FormWindow w(4);
        QVERIFY(w.Show());
        w.form.windowHandle()->resize(QSize(500, 400));
        QTRY_COMPARE(w.form.size(), QSize(500, 400));
        FormWindow::Settle();
        QCOMPARE(w.resizes, 1);
        QCOMPARE(w.surfaceBoundsAtResize, QRect(0, 0, 492, 392));

        // A resize made outside the size properties counts as the window system's.
        w.form.resize(520, 410);
        QCOMPARE(w.resizes, 2);
        FormWindow::Settle();
        QCOMPARE(w.resizes, 2);
    }

    // A window manager may answer two quick requests one by one: the widget then takes the first
    // size for a moment after the second request. The offscreen platform never does that, so the
    // answers are played here as the window system delivers them: to the native window first,
    // then to the widget.
    void lateAnswersRaiseNothing()
    {
        FormWindow w(4);
        QVERIFY(w.Show());
        const auto answer = [&](QSize size) {
            QResizeEvent toWindow(size, w.form.size());
            QCoreApplication::sendEvent(w.form.windowHandle(), &toWindow);
            w.form.resize(size);
        };
        w.form.SetClientHeight(300);
        const QSize first = w.form.size();
        w.form.SetClientWidth(400);
        const QSize second = w.form.size();
        QCOMPARE(w.resizes, 2);

        answer(first);
        QCOMPARE(w.surface->size(), first - QSize(8, 8));
        answer(second);
        QCOMPARE(w.surface->size(), second - QSize(8, 8));
        QCOMPARE(w.resizes, 2);

        // The same size later, from the user's drag, is a change again.
        answer(first);
        QCOMPARE(w.resizes, 3);
        FormWindow::Settle();
        QCOMPARE(w.resizes, 3);
    }

    void failingResizeHandlerLeavesTheRequest_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("hidden") << false;
        QTest::newRow("shown") << true;
    }
    void failingResizeHandlerLeavesTheRequest()
    {
        QFETCH(bool, shown);
        FormWindow w(4);
        if (shown)
            QVERIFY(w.Show());
        w.form.OnResize = [] { throw std::runtime_error("resize failed"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, w.form.SetClientHeight(300));
        // The size and layout took effect; an unchanged request after it raises nothing.
        QCOMPARE(w.form.ClientHeight(), 300);
        QCOMPARE(w.surface->Height(), 300);
        w.form.SetClientHeight(300);
    }

    void frameThicknessKeepsOuterSize()
    {
        FormWindow w(0);
        w.resizes = 0;
        w.form.SetFrameThickness(4);
        QCOMPARE(w.form.Width(), 326);
        QCOMPARE(w.frame->geometry(), QRect(4, 4, 318, 236));
        QCOMPARE(w.resizes, 0);
    }

    void titleBarTakesTheTopOfTheFrame()
    {
        FormWindow w(4);
        QVERIFY(w.Show());
        QVERIFY(!w.frame->TitleBarVisible());
        QCOMPARE(w.surface->geometry(), QRect(0, 0, 318, 236));

        w.frame->SetTitleBarVisible(true);
        QCOMPARE(w.frame->ClientRect(), QRect(0, TsuiForm::TitleBarHeight, 318, 216));
        QCOMPARE(w.surface->geometry(), QRect(0, TsuiForm::TitleBarHeight, 318, 216));
        // Setting the frame's size while it fills the window gives it the window's size back.
        w.frame->SetClientHeight(100);
        QCOMPARE(w.frame->Height(), 236);

        // The window keeps its size; resizing it keeps the surface below the title bar.
        QCOMPARE(w.form.size(), QSize(326, 244));
        QCOMPARE(w.resizes, 0);
        w.form.SetClientHeight(300);
        QCOMPARE(w.surfaceBoundsAtResize, QRect(0, TsuiForm::TitleBarHeight, 318, 280));

        w.frame->SetTitleBarVisible(true);
        w.frame->SetTitleBarVisible(false);
        QCOMPARE(w.surface->geometry(), QRect(0, 0, 318, 300));
    }
};

QTEST_MAIN(FormTest)
#include "form_test.moc"
