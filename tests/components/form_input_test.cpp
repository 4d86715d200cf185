// What reaches the main window and its skinned frame from the user: closing, typed characters,
// the right-button menu, the title bar's buttons and drags, and resizing by the frame's edges.

#include "components/menus/action.h"
#include "components/menus/popup_menu.h"
#include "components/window/volume_slider.h"

#include "tests/components/form_window.h"
#include "tests/support/report_recorder.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <string>

namespace {

// Shown and active at the start of each test.
struct Window : FormWindow {
    Window() : FormWindow(4, QPoint(100, 80))
    {
        if (!Show(true))
            qWarning("window not active");
    }
};

// Runs step inside the application's loop and returns the loop's exit code: fallbackCode unless
// step asked the application to end. The fallback exit is queued before step runs, so an exit
// that step queues comes after it in the same batch and has the last word.
int runLoopAfter(const std::function<void()>& step, int fallbackCode)
{
    QTimer::singleShot(0, qApp, [step, fallbackCode] {
        QMetaObject::invokeMethod(
            qApp, [fallbackCode] { QCoreApplication::exit(fallbackCode); }, Qt::QueuedConnection);
        step();
    });
    return QCoreApplication::exec();
}

// Closes the popup menu once it shows, noting whether it was the expected one.
void closePopupWhenShown(QMenu* expected, bool* seen)
{
    QTimer::singleShot(0, qApp, [expected, seen] {
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        *seen = QApplication::activePopupWidget() == expected;
        QApplication::activePopupWidget()->close();
    });
}

} // namespace

class FormInputTest : public QObject {
    Q_OBJECT

    ReportRecorder m_reports;

private slots:
    void init() { m_reports.texts.clear(); }

    void closeEndsTheApplication()
    {
        Window w;
        int closes = 0;
        w.form.OnClose = [&](TCloseAction& action) {
            ++closes;
            QCOMPARE(action, TCloseAction::caHide);
        };
        QCOMPARE(runLoopAfter([&] { w.form.Close(); }, 7), 0);
        QCOMPARE(closes, 1);
    }

    void closeKeptOpen()
    {
        Window w;
        w.form.OnClose = [](TCloseAction& action) { action = TCloseAction::caNone; };
        QCOMPARE(runLoopAfter([&] { w.form.Close(); }, 7), 7);

        // A failing close handler: the failure leaves Close(), the window stays open.
        w.form.OnClose = [](TCloseAction&) { throw std::runtime_error("stop failed"); };
        QCOMPARE(runLoopAfter(
                     [&] { QVERIFY_THROWS_EXCEPTION(std::runtime_error, w.form.Close()); }, 7),
                 7);
        // The same through the window system's close: reported, window still there.
        QCOMPARE(runLoopAfter([&] { QVERIFY(!w.form.close()); }, 7), 7);
        QCOMPARE(m_reports.texts, QStringList{"stop failed."});
        QVERIFY(w.form.isVisible());
    }

    void closeButtonClosesTheWindow()
    {
        Window w;
        int closes = 0;
        w.form.OnClose = [&](TCloseAction& action) {
            ++closes;
            action = TCloseAction::caNone;
        };
        QCOMPARE(w.frame->TitleButtonRect(TsuiForm::TitleButton::Close), QRect());
        w.frame->SetTitleBarVisible(true);
        const QRect close = w.frame->TitleButtonRect(TsuiForm::TitleButton::Close);
        QTest::mouseClick(w.frame, Qt::LeftButton, {}, close.center());
        QCOMPARE(closes, 1);

        QTest::mouseClick(w.frame, Qt::LeftButton, {},
                          w.frame->TitleButtonRect(TsuiForm::TitleButton::Maximize).center());
        QTRY_VERIFY(w.form.isMaximized());
        QTRY_COMPARE(w.resizes, 1);
        QTest::mouseClick(w.frame, Qt::LeftButton, {},
                          w.frame->TitleButtonRect(TsuiForm::TitleButton::Maximize).center());
        QTRY_VERIFY(!w.form.isMaximized());
        QTest::mouseClick(w.frame, Qt::LeftButton, {},
                          w.frame->TitleButtonRect(TsuiForm::TitleButton::Minimize).center());
        QTRY_VERIFY(w.form.isMinimized());
    }

    void captionIsTheWindowTitle()
    {
        Window w;
        w.frame->SetCaption(QStringLiteral("/media/영화.avi"));
        QCOMPARE(w.frame->Caption(), QStringLiteral("/media/영화.avi"));
        QCOMPARE(w.form.windowTitle(), QStringLiteral("/media/영화.avi"));
    }

    void titleBarDragMovesTheWindow()
    {
        Window w;
        w.frame->SetTitleBarVisible(true);
        const QPoint start = w.form.pos();
        const QPoint grip(200, 10);
        QTest::mousePress(w.frame, Qt::LeftButton, {}, grip);
        QTest::mouseMove(w.frame, grip + QPoint(30, 20));
        QTest::mouseRelease(w.frame, Qt::LeftButton, {}, grip + QPoint(30, 20));
        QTRY_COMPARE(w.form.pos(), start + QPoint(30, 20));
        QCOMPARE(w.form.size(), QSize(326, 244));
        QCOMPARE(w.resizes, 0);
    }

    void edgeDragResizes_data()
    {
        QTest::addColumn<QPoint>("grip");
        QTest::addColumn<QPoint>("drag");
        QTest::addColumn<QRect>("expected"); // relative to the start bounds (100, 80, 326 x 244)
        QTest::newRow("right edge") << QPoint(324, 120) << QPoint(50, 9) << QRect(100, 80, 376, 244);
        QTest::newRow("bottom edge") << QPoint(160, 242) << QPoint(7, 40) << QRect(100, 80, 326, 284);
        QTest::newRow("left edge") << QPoint(1, 120) << QPoint(-30, 0) << QRect(70, 80, 356, 244);
        QTest::newRow("top-left corner") << QPoint(2, 2) << QPoint(20, 10) << QRect(120, 90, 306, 234);
        QTest::newRow("left edge past the minimum")
            << QPoint(1, 120) << QPoint(300, 0) << QRect(100 + 326 - 133, 80, 133, 244);
    }
    void edgeDragResizes()
    {
        QFETCH(QPoint, grip);
        QFETCH(QPoint, drag);
        QFETCH(QRect, expected);
        Window w;
        QTest::mousePress(&w.form, Qt::LeftButton, {}, grip);
        QTest::mouseMove(&w.form, grip + drag);
        QTest::mouseRelease(&w.form, Qt::LeftButton, {}, grip + drag);
        QTRY_COMPARE(w.form.geometry(), expected);
        QCOMPARE(w.resizes, 1);
        QCOMPARE(w.surface->size(), expected.size() - QSize(8, 8));

        // A press inside the client area starts nothing.
        QTest::mousePress(w.surface, Qt::LeftButton, {}, QPoint(60, 60));
        QTest::mouseMove(w.surface, QPoint(90, 90));
        QTest::mouseRelease(w.surface, Qt::LeftButton, {}, QPoint(90, 90));
        QCOMPARE(w.form.geometry(), expected);
    }

    void keysOfTheFormItself()
    {
        Window w;
        std::string keys;
        w.form.OnKeyPress = [&](char& key) {
            keys += key;
            key = 0;
        };
        w.form.setFocus();
        QTest::keyClick(&w.form, '.');
        QTest::keyClick(&w.form, Qt::Key_Left); // no character
        QKeyEvent hangul(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("가"));
        QApplication::sendEvent(&w.form, &hangul);
        QCOMPARE(keys, std::string(".\xB0\xA1"));

        // A character for a focused control never reaches the form, handled or passed on.
        keys.clear();
        auto* slider = new TsuiTrackBar(w.surface);
        slider->show();
        slider->setFocus();
        QTest::keyClick(slider, '.');
        auto* other = new QWidget(w.surface);
        other->setFocusPolicy(Qt::StrongFocus);
        other->show();
        other->setFocus();
        QTest::keyClick(other, '.');
        QCOMPARE(keys, std::string());

        w.form.setFocus();
        w.form.OnKeyPress = [](char&) { throw std::runtime_error("key failed"); };
        QTest::keyClick(&w.form, 'x');
        QCOMPARE(m_reports.texts, QStringList{"key failed."});
    }

    void rightClickShowsThePopupMenu()
    {
        Window w;
        TsuiPopupMenu menu;
        TAction action;
        action.Caption = QStringLiteral("종료");
        menu.Add(&action);
        w.form.PopupMenu = &menu;
        w.frame->PopupMenu = &menu;

        bool seen = false;
        closePopupWhenShown(&menu, &seen);
        QContextMenuEvent onFrameBorder(QContextMenuEvent::Mouse, QPoint(1, 50),
                                        w.form.mapToGlobal(QPoint(1, 50)));
        QApplication::sendEvent(&w.form, &onFrameBorder);
        QVERIFY(seen);

        // A child without a menu of its own passes the click on to its parents.
        seen = false;
        closePopupWhenShown(&menu, &seen);
        QContextMenuEvent onSurface(QContextMenuEvent::Mouse, QPoint(40, 40),
                                    w.surface->mapToGlobal(QPoint(40, 40)));
        QApplication::sendEvent(w.surface, &onSurface);
        QVERIFY(seen);
    }
};

QTEST_MAIN(FormInputTest)
#include "form_input_test.moc"
