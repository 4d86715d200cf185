// The "." command: which key-press event a typed character reaches with the focus on each
// control, the command without a graph, and with a paused graph whose caption it re-picks.

#include "player_fixture.h"

#include "components/base/application.h"
#include "player/main_unit.h"
#include "tests/support/test_clips.h"

#include <QTest>

namespace {

// Counts the characters that reach each of the two bound key-press events.
struct KeyCounter {
    explicit KeyCounter(TForm1& w)
    {
        w.OnKeyPress = [this, bound = w.OnKeyPress](char& key) {
            ++form;
            bound(key);
        };
        w.DSVideoWindowEx21->OnKeyPress = [this, bound = w.DSVideoWindowEx21->OnKeyPress](
                                              char& key) {
            ++surface;
            bound(key);
        };
    }
    int form = 0;
    int surface = 0;
};

// Types a character into the window, as the window system delivers it to the focused widget.
void type(TForm1& w, char character)
{
    QTest::keyClick(w.windowHandle(), character);
}

} // namespace

class KeyCommandTest : public QObject {
    Q_OBJECT

private slots:
    void characterReachesExactlyOneEvent_data();
    void characterReachesExactlyOneEvent();
    void fullStopWithoutAGraphShowsNothing();
    void otherCharactersOnlySetLastKey();
    void fullStopInFullScreenRunsTheCommand();
    void fullStopRepicksTheCaptionAndResumes();
    void fullStopJustAfterABlockStartShowsThatBlock();
};

void KeyCommandTest::characterReachesExactlyOneEvent_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("formEvents");
    QTest::addColumn<int>("surfaceEvents");

    QTest::newRow("video surface") << "surface" << 0 << 1;
    QTest::newRow("the window itself") << "window" << 1 << 0;
    QTest::newRow("seek bar") << "seek bar" << 0 << 0;
    QTest::newRow("volume slider") << "volume" << 0 << 0;
    // Hiding the box gives the focus back to the window itself, not to the next tab stop.
    QTest::newRow("seek bar, then the box hidden") << "seek bar, hidden" << 1 << 0;
    QTest::newRow("volume slider, then the box hidden") << "volume, hidden" << 1 << 0;
    // Active again with none of its controls focused, the window focuses its first tab stop.
    QTest::newRow("the box hidden, then the window active again")
        << "seek bar, hidden, reactivated" << 0 << 1;
}

void KeyCommandTest::characterReachesExactlyOneEvent()
{
    QFETCH(QString, focus);
    QFETCH(int, formEvents);
    QFETCH(int, surfaceEvents);

    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    PlayerFixture::Choose(w.ActControl);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    KeyCounter counter(w);

    QWidget* target = nullptr;
    if (focus == "surface")
        target = w.DSVideoWindowEx21;
    else if (focus.startsWith("seek bar"))
        target = w.DSTrackBar1;
    else if (focus.startsWith("volume"))
        target = w.SoundLevel;
    if (target) {
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
    } else {
        QApplication::focusWidget()->clearFocus();
        QTRY_COMPARE(QApplication::focusWidget(), nullptr);
    }
    if (focus.contains("hidden")) {
        PlayerFixture::Choose(w.ActControl);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&w));
    }
    if (focus.endsWith("reactivated")) {
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.DSVideoWindowEx21));
    }

    type(w, '.');
    QCOMPARE(counter.form, formEvents);
    QCOMPARE(counter.surface, surfaceEvents);
    QCOMPARE(LastKey, formEvents + surfaceEvents ? '.' : '\0');
    QVERIFY(fixture.Reports().isEmpty());
}

void KeyCommandTest::fullStopWithoutAGraphShowsNothing()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    w.DSVideoWindowEx21->setFocus();
    type(w, '.');
    QCOMPARE(LastKey, '.');
    // The seek handling ran on a table without slots.
    QCOMPARE(SAMIIndex, 1);
    QVERIFY(SAMIItems.empty());
    QVERIFY(w.SAMILabel->HTMLText().empty());
    QVERIFY(!w.FilterGraph->Active());
    QVERIFY(fixture.Reports().isEmpty());
}

void KeyCommandTest::otherCharactersOnlySetLastKey()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    w.DSVideoWindowEx21->setFocus();
    type(w, 'a');
    type(w, '>'); // the "." key with Shift
    QCOMPARE(LastKey, '>');
    QCOMPARE(SAMIIndex, 0);
    QVERIFY(fixture.Reports().isEmpty());
}

void KeyCommandTest::fullStopInFullScreenRunsTheCommand()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    PlayerFixture::Choose(w.ActFullScr);
    QWidget* fullScreen = w.DSVideoWindowEx21->window();
    QVERIFY(QTest::qWaitForWindowActive(fullScreen));
    QTest::keyClick(fullScreen->windowHandle(), '.');
    QCOMPARE(LastKey, '.');
    QCOMPARE(SAMIIndex, 1);
    PlayerFixture::Choose(w.ActFullScr);
    QVERIFY(fixture.Reports().isEmpty());
}

void KeyCommandTest::fullStopRepicksTheCaptionAndResumes()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    const QString media = fixture.ScratchPath("clip.avi");
    QVERIFY(QFile::copy(QString::fromStdString(clips::Path(clips::MjpegMp3Avi)), media));
    WriteSAMI(PlayerFixture::Bytes(media), {{"1000", "one"}, {"2000", "two"}, {"9000", "three"}});
    fixture.OpenByDialog(PlayerFixture::Bytes(media));
    QVERIFY(fixture.WaitForPosition(0));

    // Paused by the user, the thumb moved by the program to 2.5 s: the seek handling shows
    // block 2 there. Then the caption is changed behind the player's back.
    PlayerFixture::Choose(w.ActPause);
    QVERIFY(!w.DSTrackBar1->TimerArmed());
    w.DSTrackBar1->SetMax(30);
    w.DSTrackBar1->SetPosition(25);
    QVERIFY(w.SAMILabel->HTMLText().ends_with("two"));
    w.SAMILabel->SetHTMLText("stale");

    // The handler called straight, so that no tick of the resumed playback can come before the
    // checks (a typed key lets the event loop run).
    char fullStop = '.';
    w.DSVideoWindowEx21KeyPress(fullStop);
    // The thumb stays where it was; the caption is picked afresh for it; playback resumes and
    // the pause mark stays.
    QCOMPARE(w.DSTrackBar1->Position(), 25);
    QVERIFY(w.SAMILabel->HTMLText().ends_with("two"));
    QCOMPARE(SAMIIndex, 3);
    QVERIFY(w.DSTrackBar1->TimerArmed());
    QVERIFY(w.ActPause->Checked());
    QVERIFY(fixture.PositionGrows());
    QVERIFY(fixture.Reports().isEmpty());
}

void KeyCommandTest::fullStopJustAfterABlockStartShowsThatBlock()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    const QString media = fixture.ScratchPath("clip.avi");
    QVERIFY(QFile::copy(QString::fromStdString(clips::Path(clips::MjpegMp3Avi)), media));
    WriteSAMI(PlayerFixture::Bytes(media), {{"500", "one"}, {"1040", "two"}, {"2000", "three"}});
    // A new clock sends playback back to the start; the seek below must come after it.
    int clockChanges = 0;
    w.FilterGraph->OnGraphClockChanged = [&clockChanges] { ++clockChanges; };
    fixture.OpenByDialog(PlayerFixture::Bytes(media));
    QTRY_VERIFY_WITH_TIMEOUT(clockChanges > 0, 20000);

    // Playback paused 140 ms after block 2 began, the thumb at the step of the last tick
    // (1.1 s), where the seek handling alone still picks block 1.
    PlayerFixture::Choose(w.ActPause);
    QVERIFY(w.FilterGraph->SeekTo(11'800'000));
    QTRY_VERIFY(fixture.Position() > 10'400'000 && fixture.Position() < 21'000'000);
    w.DSTrackBar1->SetMax(30);
    w.DSTrackBar1->SetPosition(0); // so that the next write moves the thumb
    w.DSTrackBar1->SetPosition(11);
    QVERIFY(w.SAMILabel->HTMLText().ends_with("one"));

    char fullStop = '.';
    w.DSVideoWindowEx21KeyPress(fullStop);
    QVERIFY(w.SAMILabel->HTMLText().ends_with("two"));
    QCOMPARE(SAMIIndex, 3);
    QCOMPARE(w.DSTrackBar1->Position(), 11);
    QVERIFY(fixture.PositionGrows());
    QVERIFY(fixture.Reports().isEmpty());
}

PLAYER_TEST_MAIN(KeyCommandTest)
#include "key_command_test.moc"
