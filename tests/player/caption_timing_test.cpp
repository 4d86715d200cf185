// Captions through the real seek bar: ticks of a playing file show each block in a strip sized
// from the surface, the shadow switch reaches the next caption, and the bar's exit re-picks the
// caption. The rules themselves are the subtitle library's and are tested there.

#include "player_fixture.h"

#include "components/base/application.h"
#include "player/main_unit.h"
#include "subtitles/caption_font.h"
#include "subtitles/caption_markup.h"
#include "tests/support/test_clips.h"

#include <QTest>

namespace {

class CaptionFixture : public PlayerFixture {
public:
    // Opens a clip with three blocks beside it: 0.5 s, 1.5 s (two lines) and 60 s.
    TForm1& OpenWithSubtitles()
    {
        TForm1& w = NewWindow();
        const QString media = ScratchPath("clip.avi");
        if (!QFile::copy(QString::fromStdString(clips::Path(clips::MjpegMp3Avi)), media))
            qFatal("cannot copy the clip");
        WriteSAMI(Bytes(media), {{"500", "하나"}, {"1500", "둘<br>셋"}, {"60000", "never"}});
        OpenByDialog(Bytes(media));
        return w;
    }
};

// The markup the display builds for a block's text, in the CP949 bytes the file holds.
std::string markupFor(const TForm1& w, bool shadow, const std::string& blockText)
{
    const std::int32_t unit = CaptionSizeUnit(w.DSVideoWindowEx21->Height());
    return CaptionMarkup(unit, shadow, blockText);
}

std::string blockText(std::size_t slot)
{
    return slot < SAMIItems.size() ? SAMIItems[slot].Text : std::string();
}

} // namespace

class CaptionTimingTest : public QObject {
    Q_OBJECT

private slots:
    void blocksComeUpAsPlaybackPasses();
    void shadowSwitchReachesTheNextCaption();
    void seekBarExitRepicksTheCaption();
    void showCaptionReadsOnlyExistingSlots();
    void showingTheSameBlockAgainKeepsItsStrip_data();
    void showingTheSameBlockAgainKeepsItsStrip();
};

void CaptionTimingTest::blocksComeUpAsPlaybackPasses()
{
    CaptionFixture fixture;
    TForm1& w = fixture.OpenWithSubtitles();
    QCOMPARE(fixture.Reports(), QStringList());
    QCOMPARE(SAMIItems.size(), std::size_t(4));
    QVERIFY(blockText(1).starts_with("<P Class=KRCC>"));

    QTRY_COMPARE_WITH_TIMEOUT(w.SAMILabel->HTMLText(), markupFor(w, true, blockText(1)), 20000);
    const std::int32_t unit = CaptionSizeUnit(w.DSVideoWindowEx21->Height());
    QCOMPARE(w.CaptionPanel->Height(), unit * 4);

    QTRY_COMPARE_WITH_TIMEOUT(w.SAMILabel->HTMLText(), markupFor(w, true, blockText(2)), 20000);
    QCOMPARE(w.CaptionPanel->Height(), unit * 5); // two lines
    QCOMPARE(w.CaptionPanel->Top() + w.CaptionPanel->Height(), w.DSVideoWindowEx21->Height());

    // Past the end of the clip the last caption shown stays; the 60 s block never comes.
    std::int64_t duration = 0;
    QVERIFY(w.FilterGraph->Duration(duration));
    QVERIFY(fixture.WaitForPosition(duration - 2'000'000));
    QTest::qWait(500);
    QCOMPARE(w.SAMILabel->HTMLText(), markupFor(w, true, blockText(2)));
    QVERIFY(fixture.Reports().isEmpty());
}

void CaptionTimingTest::shadowSwitchReachesTheNextCaption()
{
    CaptionFixture fixture;
    TForm1& w = fixture.OpenWithSubtitles();
    QTRY_VERIFY_WITH_TIMEOUT(w.SAMILabel->HTMLText().find("<SHAD>") != std::string::npos, 20000);
    PlayerFixture::Choose(w.ActShadow);
    QVERIFY(!w.ActShadow->Checked());
    // The ticks of a playing file set the caption again with the new state.
    QTRY_VERIFY_WITH_TIMEOUT(w.SAMILabel->HTMLText().find("<SHAD>") == std::string::npos, 20000);
    QVERIFY(!w.SAMILabel->HTMLText().empty());
}

void CaptionTimingTest::seekBarExitRepicksTheCaption()
{
    CaptionFixture fixture;
    TForm1& w = fixture.OpenWithSubtitles();
    QVERIFY(fixture.WaitForPosition(0));
    PlayerFixture::Choose(w.ActPause);
    PlayerFixture::Choose(w.ActControl);
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // The thumb moved by the program to 0.8 s: block 1 (0.5 s) is due there.
    w.DSTrackBar1->SetPosition(8);
    QCOMPARE(w.SAMILabel->HTMLText(), markupFor(w, true, blockText(1)));

    w.SAMILabel->SetHTMLText("stale");
    w.DSTrackBar1->setFocus();
    QTRY_VERIFY(w.DSTrackBar1->hasFocus());
    w.DSVideoWindowEx21->setFocus();
    QTRY_COMPARE(w.SAMILabel->HTMLText(), markupFor(w, true, blockText(1)));
    QCOMPARE(SAMIIndex, 2);
    QVERIFY(fixture.Reports().isEmpty());
}

void CaptionTimingTest::showCaptionReadsOnlyExistingSlots()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    for (const std::int32_t index : {0, 1, -1, 7}) {
        SAMIIndex = index;
        w.ShowCaption();
        QVERIFY(w.SAMILabel->HTMLText().empty());
        QCOMPARE(SAMIIndex, index);
    }
}

// The caption shown again, as most ticks do, keeps the strip of its own line count, however the
// label's markup changed in between, and the label still signals the change each time.
void CaptionTimingTest::showingTheSameBlockAgainKeepsItsStrip_data()
{
    QTest::addColumn<QByteArray>("between");
    QTest::newRow("nothing in between") << QByteArray();
    QTest::newRow("another markup in between") << QByteArray("stale");
    QTest::newRow("the same markup set by another") << QByteArray("same");
    QTest::newRow("another block of the same size") << QByteArray("twin");
    QTest::newRow("the next block's markup set by another") << QByteArray("next");
}

void CaptionTimingTest::showingTheSameBlockAgainKeepsItsStrip()
{
    QFETCH(QByteArray, between);
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    const std::string threeLines = "<P Class=X>one<br>two<br>three";
    const std::string oneLine = "<P Class=X>one<xx>two<xx>three"; // as long, not counted
    SAMIItems = {SAMIData{}, SAMIData{0, threeLines}, SAMIData{0, oneLine}};
    int changes = 0;
    w.SAMILabel->OnChange = [&] { ++changes; };
    const std::int32_t unit = CaptionSizeUnit(w.DSVideoWindowEx21->Height());
    auto show = [&](std::int32_t slot) {
        SAMIIndex = slot;
        w.ShowCaption();
        QCOMPARE(w.SAMILabel->HTMLText(), markupFor(w, true, SAMIItems[std::size_t(slot)].Text));
    };
    show(1);
    if (between == "stale")
        w.SAMILabel->SetHTMLText("stale");
    else if (between == "same")
        w.SAMILabel->SetHTMLText(markupFor(w, true, threeLines));
    else if (between == "twin")
        show(2);
    if (between == "next") {
        w.SAMILabel->SetHTMLText(markupFor(w, true, oneLine));
        show(2);
        QCOMPARE(w.CaptionPanel->Height(), unit * 4);
    }
    show(1);
    QCOMPARE(w.CaptionPanel->Height(), unit * 6);
    QCOMPARE(w.CaptionPanel->Top() + w.CaptionPanel->Height(), w.DSVideoWindowEx21->Height());
    show(2);
    QCOMPARE(w.CaptionPanel->Height(), unit * 4);
    QCOMPARE(changes, between.isEmpty() ? 3 : between == "next" ? 5 : 4);
}

PLAYER_TEST_MAIN(CaptionTimingTest)
#include "caption_timing_test.moc"
