// The seek bar: range and thumb rules, the tick on a real graph, user actions, seeking on the
// release of the left button, focus, the clock change and the timer that the graph arms.

#include "components/base/exceptions.h"
#include "components/window/seek_bar.h"
#include "tests/components/graph_test_support.h"
#include "tests/support/report_recorder.h"

#include <QLineEdit>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <QtTest>

namespace {

constexpr int PlayTimeout = 15000;

// Exposes where the thumb is drawn, to press on it.
class ProbedBar : public TDSTrackBar {
public:
    using TDSTrackBar::TDSTrackBar;
    QRect Thumb()
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }
    QPoint ThumbCentre() { return Thumb().center(); }
};

// A bar in a shown window with a second control to take the focus, and a graph holding the
// MJPEG clip, prerolled (paused) at its start.
struct Fixture {
    QWidget window;
    QWidget* panel = new QWidget(&window);
    ProbedBar* bar = new ProbedBar(panel);
    QLineEdit* other = new QLineEdit(&window);
    TFilterGraph graph;
    int changes = 0;
    std::vector<std::string> events;

    Fixture()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        layout->addWidget(other);
        bar->setGeometry(0, 0, 300, 20);
        panel->setMinimumSize(300, 20);
        bar->OnChange = [this] {
            ++changes;
            events.push_back("change " + std::to_string(bar->Position()));
        };
        bar->OnTimer = [this](std::uint32_t current, std::uint32_t stop) {
            events.push_back("timer " + std::to_string(current) + " " + std::to_string(stop));
        };
        graph.SetActive(true);
        graph.RenderMediaFile(clips::Path(clips::MjpegMp3Avi));
        bar->SetFilterGraph(&graph);
        bar->SetTimerInterval(100);
    }

    bool Show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Seeks the paused graph and waits until it stands there.
    bool StandAt(std::int64_t position)
    {
        return graph.SeekTo(position)
            && QTest::qWaitFor([&] { return PositionOf(graph) == position; }, PlayTimeout);
    }
};

} // namespace

class SeekBarTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TFilterGraph::SetAudioSinkForTests("fakesink");
    }

    void init() { m_reports.texts.clear(); }

    void startsAtItsDefaults()
    {
        ProbedBar bar;
        bar.setGeometry(0, 0, 300, 20);
        QCOMPARE(bar.ThumbLength(), 20);
        QCOMPARE(bar.Thumb().width(), 20);
        bar.SetThumbLength(10);
        QCOMPARE(bar.Thumb().width(), 10);
        QCOMPARE(bar.TimerInterval(), 1000u);
        QCOMPARE(bar.Min(), 0);
        QCOMPARE(bar.Max(), 10);
        QCOMPARE(bar.Position(), 0);
        QVERIFY(!bar.TimerArmed());
        bar.SetTimerInterval(0); // the tick divides by it
        QCOMPARE(bar.TimerInterval(), 1u);
    }

    // Program writes: the thumb is held in the range; OnChange only when it moves.
    void programWritesClampAndReportMoves()
    {
        TDSTrackBar bar;
        int changes = 0;
        bar.OnChange = [&] { ++changes; };
        struct Step {
            const char* write;
            int value;
            int min, max, position, changes;
        };
        const Step steps[] = {
            {"Position", 5, 0, 10, 5, 1},  {"Position", 5, 0, 10, 5, 1},
            {"Position", 42, 0, 10, 10, 2}, {"Position", -3, 0, 10, 0, 3},
            {"Max", 20, 0, 20, 0, 3},       {"Position", 20, 0, 20, 20, 4},
            {"Max", 8, 0, 8, 8, 5},         {"Max", 8, 0, 8, 8, 5},
            {"Min", 9, 9, 9, 9, 6},         {"Max", 3, 9, 9, 9, 6},
            {"Min", 0, 0, 9, 9, 6},
        };
        for (const Step& step : steps) {
            const std::string write = step.write;
            if (write == "Position")
                bar.SetPosition(step.value);
            else if (write == "Max")
                bar.SetMax(step.value);
            else
                bar.SetMin(step.value);
            const QString where = QString("%1 %2").arg(step.write).arg(step.value);
            QVERIFY2(bar.Min() == step.min && bar.Max() == step.max, qPrintable(where));
            QVERIFY2(bar.Position() == step.position, qPrintable(where));
            QVERIFY2(changes == step.changes, qPrintable(where));
        }
    }

    // The tick's steps: duration, then position, in ms; Max and Position in steps; the change
    // before the timer event; a second tick in the same step raises only the timer event.
    void tickMovesTheThumbToThePlaybackPosition()
    {
        Fixture f;
        QVERIFY(f.StandAt(1550 * 10000));
        const auto stopMs = std::uint32_t(DurationOf(f.graph) / 10000);
        f.bar->Tick();
        QCOMPARE(f.bar->Min(), 0);
        QCOMPARE(f.bar->Max(), int(stopMs / 100));
        QCOMPARE(f.bar->Position(), 15);
        const std::string timer = "timer 1550 " + std::to_string(stopMs);
        QCOMPARE(f.events, (std::vector<std::string>{"change 15", timer}));
        f.bar->Tick();
        QCOMPARE(f.events, (std::vector<std::string>{"change 15", timer, timer}));
    }

    void tickDoesNothingWithoutPositions()
    {
        TDSTrackBar bar;
        int timerEvents = 0;
        bar.OnTimer = [&](std::uint32_t, std::uint32_t) { ++timerEvents; };
        bar.Tick(); // no graph
        TFilterGraph graph;
        bar.SetFilterGraph(&graph);
        bar.Tick(); // not active
        graph.SetActive(true);
        bar.Tick(); // no media
        QCOMPARE(timerEvents, 0);
        QCOMPARE(bar.Max(), 10);
    }

    // From the left press until any button's release, ticks are skipped.
    void ticksWaitWhileTheLeftButtonIsHeld()
    {
        Fixture f;
        QVERIFY(f.Show());
        f.bar->SetMax(0); // no seek at the release
        QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(150, 10));
        f.events.clear();
        f.bar->Tick();
        QCOMPARE(f.events, std::vector<std::string>());
        QTest::mouseRelease(f.bar, Qt::RightButton, {}, QPoint(150, 10));
        f.bar->Tick();
        QCOMPARE(f.events.size(), 1u);
        QTest::mouseRelease(f.bar, Qt::LeftButton, {}, QPoint(150, 10));
    }

    void graphArmsAndDisarmsTheTimer()
    {
        Fixture f;
        QVERIFY(!f.bar->TimerArmed());
        f.graph.RunGraph();
        QVERIFY(f.bar->TimerArmed());
        f.graph.PauseGraph();
        QVERIFY(!f.bar->TimerArmed());
        f.graph.RunGraph();
        QTRY_VERIFY_WITH_TIMEOUT(f.bar->Position() >= 5, PlayTimeout); // ticks move the thumb
        f.graph.StopGraph();
        QVERIFY(!f.bar->TimerArmed());
        f.graph.RunGraph();
        f.graph.EmptyGraph();
        QVERIFY(!f.bar->TimerArmed());
        f.bar->setEnabled(false);
        f.graph.RunGraph();
        QVERIFY(!f.bar->TimerArmed());
    }

    void noTimerToBeHad()
    {
        Fixture f;
        f.bar->SetTimerInterval(0x80000000u); // beyond what Qt can arm
        QTest::ignoreMessage(QtWarningMsg, "QObject::startTimer: Timers cannot have negative intervals");
        try {
            f.graph.RunGraph();
            QFAIL("RunGraph succeeded");
        } catch (const EOutOfResources& failure) {
            QCOMPARE(std::string(failure.what()), "Not enough timers available");
        }
        QVERIFY(!f.bar->TimerArmed());
    }

    // Every key step raises OnChange, also at the end of the range, and its release once more;
    // keys never move playback.
    void keyStepsMoveOnlyTheThumb()
    {
        Fixture f;
        QVERIFY(f.Show());
        f.bar->setFocus();
        QTest::keyPress(f.bar, Qt::Key_Right);
        QCOMPARE(f.events, std::vector<std::string>{"change 1"});
        QTest::keyRelease(f.bar, Qt::Key_Right);
        QCOMPARE(f.changes, 2);
        QTest::keyClick(f.bar, Qt::Key_End);
        QCOMPARE(f.bar->Position(), 10);
        QTest::keyClick(f.bar, Qt::Key_Right);
        QCOMPARE(f.changes, 6);
        QCOMPARE(f.bar->Position(), 10);
        QTest::qWait(100);
        QCOMPARE(PositionOf(f.graph), 0);
    }

    // A page step from a click in the track; the release raises the end of the action and
    // seeks to stop x Position / Max.
    void releaseSeeksToTheThumb()
    {
        Fixture f;
        QVERIFY(f.Show());
        f.bar->Tick(); // Max from the clip's duration
        const std::int64_t stop = DurationOf(f.graph);
        const std::int64_t max = f.bar->Max();
        QVERIFY(max > 20);
        QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(295, 10));
        QCOMPARE(f.bar->Position(), 2);
        QCOMPARE(f.changes, 1);
        QTest::mouseRelease(f.bar, Qt::LeftButton, {}, QPoint(295, 10));
        QCOMPARE(f.changes, 2);
        QTRY_COMPARE(PositionOf(f.graph), stop * 2 / max);
    }

    // Each move of a dragged thumb raises OnChange; the release raises two and seeks.
    void dragRaisesChangesAndSeeks()
    {
        Fixture f;
        QVERIFY(f.Show());
        f.bar->Tick();
        const std::int64_t stop = DurationOf(f.graph);
        const QPoint thumb = f.bar->ThumbCentre();
        QTest::mousePress(f.bar, Qt::LeftButton, {}, thumb);
        QTest::mouseMove(f.bar, thumb + QPoint(60, 0));
        QTest::mouseMove(f.bar, thumb + QPoint(120, 0));
        const int moves = f.changes;
        QVERIFY(moves >= 2);
        const std::int64_t position = f.bar->Position();
        QVERIFY(position > 0);
        QTest::mouseRelease(f.bar, Qt::LeftButton, {}, thumb + QPoint(120, 0));
        QCOMPARE(f.changes, moves + 2);
        QTRY_COMPARE(PositionOf(f.graph), stop * position / f.bar->Max());
    }

    void noSeekWhenMaxIsZero()
    {
        Fixture f;
        QVERIFY(f.Show());
        QVERIFY(f.StandAt(OneSecond));
        f.bar->SetMax(0);
        QTest::mouseClick(f.bar, Qt::LeftButton, {}, QPoint(150, 10));
        QTest::qWait(200);
        QCOMPARE(PositionOf(f.graph), OneSecond);
    }

    void focusLossWithinTheWindowRaisesExit()
    {
        Fixture f;
        int exits = 0;
        f.bar->OnExit = [&] { ++exits; };
        QVERIFY(f.Show());
        f.bar->setFocus();
        f.other->setFocus();
        QCOMPARE(exits, 1);

        // Another window or a popup menu taking the focus is no exit.
        f.bar->setFocus();
        for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
            QFocusEvent focusOut(QEvent::FocusOut, reason);
            QApplication::sendEvent(f.bar, &focusOut);
        }
        QCOMPARE(exits, 1);

        // Hiding the box that holds the focused bar moves the focus on.
        f.panel->hide();
        QCOMPARE(exits, 2);
    }

    // A new clock sends playback back to the start and leaves the thumb.
    void clockChangeSeeksToTheStart()
    {
        Fixture f;
        QVERIFY(f.StandAt(2 * OneSecond));
        f.bar->Tick();
        QCOMPARE(f.bar->Position(), 20);
        const int changes = f.changes;
        f.bar->ClockChanged();
        QTRY_COMPARE(PositionOf(f.graph), 0);
        QCOMPARE(f.bar->Position(), 20);
        QCOMPARE(f.changes, changes);

        // The first run brings a new clock: playback from 2 s goes back to the start.
        QVERIFY(f.StandAt(2 * OneSecond));
        f.graph.RunGraph();
        QTRY_VERIFY_WITH_TIMEOUT(PositionOf(f.graph) >= 0 && PositionOf(f.graph) < OneSecond,
                                 PlayTimeout);
    }

    // An exception in a tick goes to the report, and the next tick comes as usual.
    void failingTickIsReported()
    {
        Fixture f;
        f.bar->OnTimer = [](std::uint32_t, std::uint32_t) { throw std::runtime_error("tick failed"); };
        f.graph.RunGraph();
        QTRY_VERIFY_WITH_TIMEOUT(m_reports.texts.size() >= 2, PlayTimeout);
        QCOMPARE(m_reports.texts.first(), "tick failed.");
    }

private:
    ReportRecorder m_reports;
};

QTEST_MAIN(SeekBarTest)
#include "seek_bar_test.moc"
