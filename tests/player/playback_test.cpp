// Opening and playback with the real GStreamer graph: every clip type, pause, volume, close,
// double size while paused, the drop, and the failures with the report's exact text.

#include "player_fixture.h"

#include "components/base/application.h"
#include "player/main_unit.h"
#include "tests/support/test_clips.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {

QString title(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Drops local files on the surface as a file manager does: a link is allowed.
void drop(TForm1& w, const std::vector<std::string>& paths)
{
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls << QUrl::fromLocalFile(title(path));
    QMimeData data;
    data.setUrls(urls);
    const QPointF at(w.DSVideoWindowEx21->width() / 2.0, w.DSVideoWindowEx21->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::LinkAction, &data, Qt::NoButton, {});
    QCoreApplication::sendEvent(w.DSVideoWindowEx21, &enter);
    QDropEvent dropEvent(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::NoButton, {});
    QCoreApplication::sendEvent(w.DSVideoWindowEx21, &dropEvent);
}

} // namespace

class PlaybackTest : public QObject {
    Q_OBJECT

private slots:
    void opensAndPlaysEachClip_data();
    void opensAndPlaysEachClip();
    void pauseFollowsTheCheckMarkOnly();
    void volumeGoesToTheGraph();
    void closeStopsTheGraph();
    void doubleSizeWhilePausedResumes();
    void cancelledDialogChangesNothing();
    void dropOpensTheFirstOfThreeFiles();
    void failuresAreReported_data();
    void failuresAreReported();
    void rejectedStartKeepsTheOldMediaPlaying();
};

void PlaybackTest::opensAndPlaysEachClip_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<bool>("hasVideo");
    QTest::newRow("MJPEG + MP3 .avi") << clips::MjpegMp3Avi << true;
    QTest::newRow("MPEG-4 + MP3 .avi") << clips::Mpeg4Mp3Avi << true;
    QTest::newRow("WMV2 + WMA2 .wmv") << clips::Wmv2Wmv << true;
    QTest::newRow("WMV2 + WMA2 .asf") << clips::Wmv2Asf << true;
    QTest::newRow("MPEG-1 + MP2 .mpg") << clips::Mpeg1Mpg << true;
    QTest::newRow("video only") << clips::VideoOnlyAvi << true;
    QTest::newRow("audio only") << clips::AudioOnlyAvi << false;
    QTest::newRow("cut in half plays what it has") << clips::CutInHalfAvi << true;
}

void PlaybackTest::opensAndPlaysEachClip()
{
    QFETCH(QString, clip);
    QFETCH(bool, hasVideo);

    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    const std::string path = clips::Path(qPrintable(clip));
    fixture.OpenByDialog(path);
    QCOMPARE(fixture.Reports(), QStringList());
    QCOMPARE(w.windowTitle(), title(path));
    QCOMPARE(w.suiForm1->Caption(), title(path));
    QCOMPARE(w.SoundLevel->Position(), 10000);
    QCOMPARE(SAMIItems.size(), std::size_t(1)); // no subtitle file: slot 0 alone
    QVERIFY(fixture.PositionGrows());
    QVERIFY(w.DSTrackBar1->TimerArmed());
    if (hasVideo) {
        // The native size less 36 in width.
        QTRY_COMPARE(VideoHeight, 240);
        QCOMPARE(VideoWidth, 284);
        QCOMPARE(w.ClientWidth(), 284);
        QCOMPARE(w.ClientHeight(), 240);
        QTRY_VERIFY(w.DSVideoWindowEx21->FramesShown() > 0);
    }
    QCOMPARE(SAMIIndex, 1);
}

void PlaybackTest::pauseFollowsTheCheckMarkOnly()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    // Before any file: only the mark.
    PlayerFixture::Choose(w.ActPause);
    QVERIFY(w.ActPause->Checked());

    // The file plays with the mark still on; the next command clears it and plays on.
    fixture.OpenByDialog(clips::Path(clips::MjpegMp3Avi));
    QVERIFY(fixture.PositionGrows());
    QVERIFY(w.ActPause->Checked());
    PlayerFixture::Choose(w.ActPause);
    QVERIFY(!w.ActPause->Checked());
    QVERIFY(fixture.PositionGrows());

    PlayerFixture::Choose(w.ActPause);
    QVERIFY(w.ActPause->Checked());
    QVERIFY(!w.DSTrackBar1->TimerArmed());
    const std::int64_t paused = fixture.Position();
    QTest::qWait(300);
    QCOMPARE(fixture.Position(), paused);

    PlayerFixture::Choose(w.ActPause);
    QVERIFY(!w.ActPause->Checked());
    QVERIFY(fixture.PositionGrows());
    QVERIFY(fixture.Reports().isEmpty());
}

void PlaybackTest::volumeGoesToTheGraph()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    // Chosen before any file: stored, then applied to the first file, whose open moves the
    // slider to it.
    w.SoundLevel->SetPosition(5000);
    QCOMPARE(w.FilterGraph->GraphVolume(), 5000);
    fixture.OpenByDialog(clips::Path(clips::MjpegMp3Avi));
    QCOMPARE(w.SoundLevel->Position(), 5000);
    QCOMPARE(w.FilterGraph->GraphVolume(), 5000);

    w.SoundLevel->SetPosition(0);
    QCOMPARE(w.FilterGraph->GraphVolume(), 0);
    w.SoundLevel->SetPosition(20000); // clamped by the slider
    QCOMPARE(w.FilterGraph->GraphVolume(), 10000);
    QVERIFY(fixture.Reports().isEmpty());
}

void PlaybackTest::closeStopsTheGraph()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    // Nothing to stop before a file was opened.
    PlayerFixture::Choose(w.ActClose);
    QVERIFY(fixture.Reports().isEmpty());

    fixture.OpenByDialog(clips::Path(clips::MjpegMp3Avi));
    QVERIFY(fixture.PositionGrows());
    PlayerFixture::Choose(w.ActClose);
    QVERIFY(!w.DSTrackBar1->TimerArmed());
    QVERIFY(!w.DSVideoWindowEx21->OverlayShown());
    const std::int64_t stopped = fixture.Position();
    QTest::qWait(300);
    QCOMPARE(fixture.Position(), stopped);
    QVERIFY(fixture.Reports().isEmpty());
}

void PlaybackTest::doubleSizeWhilePausedResumes()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    fixture.OpenByDialog(clips::Path(clips::MjpegMp3Avi));
    QTRY_COMPARE(VideoWidth, 284);
    PlayerFixture::Choose(w.ActPause);
    PlayerFixture::Choose(w.ActDouble);
    QCOMPARE(w.ClientWidth(), 568);
    QCOMPARE(w.ClientHeight(), 480);
    QVERIFY(w.ActPause->Checked());
    QVERIFY(fixture.PositionGrows());
    QVERIFY(fixture.Reports().isEmpty());
}

void PlaybackTest::cancelledDialogChangesNothing()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    const std::string path = clips::Path(clips::MjpegMp3Avi);
    fixture.OpenByDialog(path);
    fixture.OpenByDialog(std::nullopt);
    QCOMPARE(w.windowTitle(), title(path));
    QVERIFY(fixture.PositionGrows());
    QVERIFY(fixture.Reports().isEmpty());
}

void PlaybackTest::dropOpensTheFirstOfThreeFiles()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    const std::string first = clips::Path(clips::Mpeg4Mp3Avi);
    drop(w, {first, clips::Path(clips::MjpegMp3Avi), clips::Path(clips::Wmv2Wmv)});
    QCOMPARE(w.windowTitle(), title(first));
    QVERIFY(fixture.PositionGrows());
    QVERIFY(fixture.Reports().isEmpty());

    // A failing drop goes to the same report as the open command.
    drop(w, {clips::Path(clips::RandomAvi)});
    QCOMPARE(fixture.Reports().size(), 1);
    QCOMPARE(w.windowTitle(), title(clips::Path(clips::RandomAvi)));
}

void PlaybackTest::failuresAreReported_data()
{
    QTest::addColumn<QString>("name"); // a clip, or a file the test makes in its scratch folder
    QTest::addColumn<QString>("report"); // %1: the path; alternatives split by " | "

    QTest::newRow("typed name of no file") << "scratch:missing.avi"
                                           << "Resource not found. ($80070002).";
    QTest::newRow("a directory") << "scratch:folder.avi"
                                 << "\"%1\" is a directory. ($80070005).";
    QTest::newRow("0-byte file") << clips::EmptyAvi << "Stream contains no data. ($80040240).";
    QTest::newRow("random bytes") << clips::RandomAvi
                                  << "Could not determine type of stream. ($80040240).";
    // On a loaded machine avidemux may wait for more of the header instead of failing; the
    // bounded preroll wait then ends the open.
    QTest::newRow("truncated header")
        << clips::TruncatedAvi
        << "Could not demultiplex stream. ($8004022F). | "
           "The media did not become ready to play in time. ($80004005).";
}

void PlaybackTest::failuresAreReported()
{
    QFETCH(QString, name);
    QFETCH(QString, report);

    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    std::string path;
    if (name.startsWith("scratch:")) {
        const QString scratch = fixture.ScratchPath(name.mid(8));
        if (name.contains("folder"))
            QVERIFY(QDir().mkpath(scratch));
        path = PlayerFixture::Bytes(scratch);
    } else {
        path = clips::Path(qPrintable(name));
    }

    // The report, the new path as the title, the cursor at 1, a graph that holds nothing and
    // plays nothing.
    const QStringList accepted = report.replace("%1", title(path)).split(" | ");
    const auto failedOpen = [&] {
        QCOMPARE(fixture.Reports().size(), 1);
        QVERIFY2(accepted.contains(fixture.Reports().front()),
                 qPrintable(fixture.Reports().front()));
        QCOMPARE(w.windowTitle(), title(path));
        QCOMPARE(SAMIIndex, 1);
        QVERIFY(w.FilterGraph->Active());
        QVERIFY(!w.DSTrackBar1->TimerArmed());
        QCOMPARE(fixture.Position(), -1);
        fixture.ClearReports();
    };

    // The first open fails: the volume slider is not moved to the stored volume.
    fixture.OpenByDialog(path);
    failedOpen();
    QCOMPARE(w.SoundLevel->Position(), 0);

    // Opened while another file plays: that one stops, the new path is the title.
    fixture.OpenByDialog(clips::Path(clips::MjpegMp3Avi));
    QVERIFY(fixture.PositionGrows());
    fixture.OpenByDialog(path);
    failedOpen();

    // The program stays usable: the next file plays.
    fixture.OpenByDialog(clips::Path(clips::MjpegMp3Avi));
    QVERIFY(fixture.PositionGrows());
    QVERIFY(fixture.Reports().isEmpty());
}

// By the dialog and by a drop alike: the command ends before PlayFile, so the old media plays on
// under its title, the cursor stays where it was and the cue table is untouched.
void PlaybackTest::rejectedStartKeepsTheOldMediaPlaying()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    const std::string playing = clips::Path(clips::MjpegMp3Avi);
    fixture.OpenByDialog(playing);
    QVERIFY(fixture.PositionGrows());

    const QString media = fixture.ScratchPath("bad.avi");
    QVERIFY(QFile::copy(title(clips::Path(clips::Mpeg4Mp3Avi)), media));
    WriteSAMI(PlayerFixture::Bytes(media), {{"1000", "fine"}, {"12a", "rejected"}});
    for (const bool dropped : {false, true}) {
        SAMIIndex = 7;
        if (dropped)
            drop(w, {PlayerFixture::Bytes(media)});
        else
            fixture.OpenByDialog(PlayerFixture::Bytes(media));
        QCOMPARE(fixture.Reports(), QStringList{"'12a' is not a valid integer value."});
        QCOMPARE(w.windowTitle(), title(playing));
        QCOMPARE(SAMIIndex, 7);
        QCOMPARE(SAMIItems.size(), std::size_t(1));
        QVERIFY(fixture.PositionGrows());
        fixture.ClearReports();
    }
}

PLAYER_TEST_MAIN(PlaybackTest)
#include "playback_test.moc"
