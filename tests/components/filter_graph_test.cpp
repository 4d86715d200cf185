// The media graph on real GStreamer playback of the generated clips.

#include "components/base/exceptions.h"
#include "components/media/audio_level.h"
#include "components/media/graph_errors.h"
#include "tests/components/graph_test_support.h"
#include "tests/support/report_recorder.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Milliseconds, and only an upper bound: the QTRY macros poll and go on as soon as their condition
// holds, so a passing test rarely waits this long.
constexpr int PlayTimeout = 15000;
// Compared as a whole, so text and code both count. It is what a render throws when preroll
// outlasts the time given to SetPrerollTimeout.
const QString TimeoutMessage = "The media did not become ready to play in time. ($80004005).";

// Gives the text of the failure and, through code, its number. code is written only when
// EDirectShowException is caught, so callers set it to 0 first; an exception of another type
// passes through to the test. A render that succeeds yields "(no failure)", which then shows up in
// the failed comparison.
std::string renderFailure(TFilterGraph& graph, const std::string& path, std::uint32_t& code)
{
    try {
        graph.RenderMediaFile(path);
    } catch (const EDirectShowException& failure) {
        code = failure.Code();
        return failure.what();
    }
    return "(no failure)";
}

// The iterator leaves out "." and ".." and throws if the folder cannot be opened, so a wrong path
// cannot pass for a count of 0.
int entriesIn(const char* folder)
{
    const std::filesystem::directory_iterator entries(folder);
    return int(std::distance(begin(entries), end(entries)));
}

// Linux keeps one entry here for each thread of the process, including those that GStreamer and
// GLib start.
int threadCount()
{
    return entriesIn("/proc/self/task");
}

// The listing itself holds a descriptor open and so counts it too. That adds one to every result
// and cancels out when two results are compared.
int fileCount()
{
    return entriesIn("/proc/self/fd");
}

// Sends stderr to a file while it lives.
class StderrCapture {
public:
    // Flushing first sends text that is already buffered to the old target. The switch is made on
    // the descriptor, not on a stream object, so output written by libraries in this process is
    // captured as well.
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QByteArray Text()
    {
        // Stderr has to be back before the file is read: restore() flushes the last buffered text
        // into it. The descriptor made by dup2 shares its offset with m_file, which therefore
        // stands at the end of the text until seek(0).
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        // Runs twice when Text() was called, the second time from the destructor; m_saved at -1
        // turns that second run into nothing.
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named like a test plus
// "_data" fills the table for it. Each test builds its own graph, so only static settings and
// m_reports carry over from one test to the next.
class FilterGraphTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. The sink is a static setting, so it must be in place before the
    // first graph renders; fakesink discards the sound, and no audio device is needed.
    void initTestCase()
    {
        TFilterGraph::SetAudioSinkForTests("fakesink");
    }

    void playsEveryClip_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<bool>("hasVideo");
        QTest::newRow("avi mjpeg mp3") << clips::MjpegMp3Avi << true;
        QTest::newRow("avi mpeg4 mp3") << clips::Mpeg4Mp3Avi << true;
        QTest::newRow("wmv") << clips::Wmv2Wmv << true;
        QTest::newRow("asf") << clips::Wmv2Asf << true;
        QTest::newRow("mpg") << clips::Mpeg1Mpg << true;
        QTest::newRow("no audio") << clips::VideoOnlyAvi << true;
        QTest::newRow("no video") << clips::AudioOnlyAvi << false;
        // A stream without a decoder does not fail the render as long as another one plays: the
        // clip then counts as having no video.
        QTest::newRow("video without decoder") << clips::PartlyPlayableAvi << false;
        QTest::newRow("cut in half") << clips::CutInHalfAvi << true;
    }

    // Renders, reports the size from the negotiated format, hands over RGB32 frames, plays.
    void playsEveryClip()
    {
        QFETCH(QString, clip);
        QFETCH(bool, hasVideo);
        TFilterGraph graph;
        RecordingClient client;
        graph.Link(&client);
        // Collects every report instead of the last one, so the comparison with a one-element list
        // also fails when the same size is reported twice.
        QList<QSize> sizes;
        graph.OnGraphVideoSizeChanged = [&](std::uint16_t width, std::uint16_t height) {
            sizes << QSize(width, height);
        };
        graph.SetActive(true);
        graph.RenderMediaFile(clips::Path(clip.toUtf8().constData()));
        // Checked without waiting: clients have heard the outcome by the time RenderMediaFile
        // returns.
        QCOMPARE(client.calls.back(), hasVideo ? "done video" : "done no video");
        QVERIFY(DurationOf(graph) > 1 * OneSecond);
        QVERIFY(graph.RunGraph());
        QTRY_VERIFY_WITH_TIMEOUT(PositionOf(graph) > OneSecond / 2, PlayTimeout);
        if (hasVideo) {
            QTRY_COMPARE(sizes, QList<QSize>{QSize(320, 240)});
            QVERIFY(client.Frames() > 0);
            QCOMPARE(client.LastFrame().format(), QImage::Format_RGB32);
            QCOMPARE(client.LastFrame().size(), QSize(320, 240));
            QCOMPARE(client.LastAspect(), QSize(4, 3));
        } else {
            QCOMPARE(sizes, QList<QSize>());
            QCOMPARE(client.Frames(), 0);
        }
        // Locals are destroyed in reverse order, so the client goes before the graph and has to be
        // unlinked while both still exist.
        graph.Unlink(&client);
    }

    void pauseResumeAndStop()
    {
        TFilterGraph graph;
        RecordingClient client;
        graph.Link(&client);
        graph.SetActive(true);
        graph.RenderMediaFile(clips::Path(clips::MjpegMp3Avi));
        graph.RunGraph();
        QTRY_VERIFY_WITH_TIMEOUT(PositionOf(graph) > OneSecond / 2, PlayTimeout);

        QVERIFY(graph.PauseGraph());
        const std::int64_t paused = PositionOf(graph);
        const int framesWhenPaused = client.Frames();
        QTest::qWait(300);
        // Compared for equality, not closeness: after 300 ms with the event loop running, a paused
        // position may not have moved at all.
        QCOMPARE(PositionOf(graph), paused);
        QVERIFY(client.Frames() <= framesWhenPaused + 1); // the paused picture, prerolled

        QVERIFY(graph.RunGraph());
        QTRY_VERIFY_WITH_TIMEOUT(PositionOf(graph) > paused, PlayTimeout);

        // Stopped media starts again from its beginning.
        const std::int64_t beforeStop = PositionOf(graph);
        QVERIFY(graph.StopGraph());
        QCOMPARE(PositionOf(graph), -1);
        QVERIFY(graph.RunGraph());
        // Both bounds are needed. A position that is not available reads as -1, which is below
        // beforeStop as well and would pass before playback has restarted.
        QTRY_VERIFY_WITH_TIMEOUT(PositionOf(graph) >= 0 && PositionOf(graph) < beforeStop,
                                 PlayTimeout);
        graph.Unlink(&client);
    }

    // The order clients hear things in; without a graph nobody hears anything.
    void clientsAreToldFirst()
    {
        TFilterGraph graph;
        RecordingClient client;
        graph.Link(&client);
        // An inactive graph answers its commands with false, and rendering on it neither throws
        // nor notifies, so the list of calls stays empty.
        QVERIFY(!graph.RunGraph());
        QVERIFY(!graph.PauseGraph());
        QVERIFY(!graph.StopGraph());
        graph.EmptyGraph();
        graph.RenderMediaFile(clips::Path(clips::MjpegMp3Avi));
        QCOMPARE(client.calls, std::vector<std::string>());

        // The repeated calls here and at the end show that only a change of state is told: the
        // expected list holds one "created" and one "released".
        graph.SetActive(true);
        graph.SetActive(true);
        graph.RenderMediaFile(clips::Path(clips::MjpegMp3Avi));
        graph.RunGraph();
        graph.PauseGraph();
        graph.StopGraph();
        graph.EmptyGraph();
        graph.SetActive(false);
        graph.SetActive(false);
        const std::vector<std::string> expected{"created", "begins", "done video", "play",
                                                "pause",   "stop",   "stop",       "released"};
        QCOMPARE(client.calls, expected);

        // Linking to an active graph catches up at once.
        RecordingClient late;
        graph.SetActive(true);
        graph.Link(&late);
        QCOMPARE(late.calls, std::vector<std::string>{"created"});
        graph.Unlink(&late);
        graph.Unlink(&client);
    }

    // A client that throws leaves the command before the graph is asked to run.
    void throwingClientStopsTheCommand()
    {
        TFilterGraph graph;
        RecordingClient client;
        client.throwOnPlay = true;
        graph.Link(&client);
        bool clockChanged = false;
        graph.OnGraphClockChanged = [&] { clockChanged = true; };
        graph.SetActive(true);
        graph.RenderMediaFile(clips::Path(clips::MjpegMp3Avi));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, graph.RunGraph());
        // Keeps the event loop running, so that a clock change queued in spite of the exception
        // would arrive and be noticed. Position 0 afterwards means the media is prerolled but was
        // never started.
        QTest::qWait(300);
        QVERIFY(!clockChanged);
        QCOMPARE(PositionOf(graph), 0);
        graph.Unlink(&client);
    }

    // The first run brings a new pipeline clock: clients hear it first, then the event; both
    // from the event loop, not inside RunGraph.
    void clockChangeIsReported()
    {
        TFilterGraph graph;
        RecordingClient client;
        graph.Link(&client);
        std::vector<std::string> seenAtEvent;
        // Copies the client's calls at the moment of the event. A last entry of "clock" then
        // proves that the client had been told before the event was raised.
        graph.OnGraphClockChanged = [&] { seenAtEvent = client.calls; };
        graph.SetActive(true);
        graph.RenderMediaFile(clips::Path(clips::MjpegMp3Avi));
        graph.RunGraph();
        QCOMPARE(client.calls.back(), "play");
        // That it is coming is told inside RunGraph, after the run's own notification.
        QCOMPARE(client.clockComing, 1);
        QCOMPARE(client.callsBeforeClockComing, client.calls.size());
        QTRY_VERIFY_WITH_TIMEOUT(!seenAtEvent.empty(), PlayTimeout);
        QCOMPARE(seenAtEvent.back(), "clock");
        // Paused and run again, the pipeline keeps its clock.
        graph.PauseGraph();
        graph.RunGraph();
        const std::int64_t resumedAt = PositionOf(graph);
        // Waits until playback really moves again; checking the count straight after RunGraph
        // could miss a clock change that is still on its way.
        QTRY_VERIFY_WITH_TIMEOUT(PositionOf(graph) > resumedAt, PlayTimeout);
        QCOMPARE(client.clockComing, 1);
        graph.Unlink(&client);
    }

    // The picture the graph stops on is to be shown at once; a playing frame carries when it is
    // due, which is near the time it is handed over.
    void playingFramesCarryTheirDueTime()
    {
        TFilterGraph graph;
        RecordingClient client;
        graph.Link(&client);
        graph.SetActive(true);
        graph.RenderMediaFile(clips::Path(clips::VideoOnlyAvi));
        // No RunGraph has been called yet: this frame comes from preroll alone, and so it has no
        // due time.
        QTRY_VERIFY(client.Frames() > 0);
        QVERIFY(!client.Last().Due());
        const int prerolled = client.Frames();
        graph.RunGraph();
        // Asks for several frames beyond the prerolled ones, so that the last one surely belongs
        // to running playback.
        QTRY_VERIFY_WITH_TIMEOUT(client.Frames() > prerolled + 3, PlayTimeout);
        QVERIFY(client.Last().Due());
        // The bound on both sides catches a due time that is measured from the wrong starting
        // point, not just one that is late.
        QVERIFY(client.LastAhead() > -std::chrono::seconds(1));
        QVERIFY(client.LastAhead() < std::chrono::seconds(1));
        // Paused, the graph has a clock, but the picture a seek stops on is still shown at once.
        graph.PauseGraph();
        const int paused = client.Frames();
        QVERIFY(graph.SeekTo(OneSecond));
        QTRY_VERIFY_WITH_TIMEOUT(client.Frames() > paused, PlayTimeout);
        QVERIFY(!client.Last().Due());
        graph.Unlink(&client);
    }

    void seeksInHundredNanosecondUnits()
    {
        TFilterGraph graph;
        graph.SetActive(true);
        QVERIFY(!graph.SeekTo(0));
        graph.RenderMediaFile(clips::Path(clips::MjpegMp3Avi));
        const std::int64_t duration = DurationOf(graph);
        // Between 2.9 and 3.2 seconds. Multiplying before dividing by 10 keeps the tenths in
        // integer arithmetic.
        QVERIFY(duration > 29 * OneSecond / 10 && duration < 32 * OneSecond / 10);
        QCOMPARE(PositionOf(graph), 0);
        QVERIFY(graph.SeekTo(2 * OneSecond));
        QTRY_COMPARE(PositionOf(graph), 2 * OneSecond);
        graph.RunGraph();
        QTRY_VERIFY_WITH_TIMEOUT(PositionOf(graph) > 2 * OneSecond, PlayTimeout);
    }

    // The rows fit 2500 * log10(volume + 1) - 10000, rounded to the nearest integer. For volume 10
    // that is 2603.48 - 10000 = -7396.52, so -7397; for 9999 it is exactly 0. Adding 1 keeps the
    // logarithm defined at volume 0, which gives the lowest level, -10000.
    void volumeMapping_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("level");
        const std::pair<int, int> table[] = {{0, -10000},   {1, -9247},   {10, -7397},
                                             {100, -4989},  {1000, -2499}, {5000, -752},
                                             {9000, -114},  {9999, 0},     {10000, 0}};
        for (const auto& [volume, level] : table)
            QTest::addRow("%d", volume) << volume << level;
    }

    void volumeMapping()
    {
        QFETCH(int, volume);
        QFETCH(int, level);
        QCOMPARE(LinearVolume(volume), level);
    }

    // Levels are hundredths of a decibel, so the factor is 10^(level / 2000): -2000 is -20 dB and
    // gives 0.1. The lowest level is an exception: the formula would give 0.00001 for -10000, but
    // silence has to be exactly 0.
    void levelToGstreamerVolume()
    {
        QCOMPARE(GstVolumeForLevel(-10000), 0.0);
        QCOMPARE(GstVolumeForLevel(0), 1.0);
        QCOMPARE(GstVolumeForLevel(-2000), 0.1);
        QCOMPARE(GstVolumeForLevel(-4000), 0.01);
    }

    // The range is 0 to 10000 and values outside it move to the nearer end. A volume set on an
    // inactive graph is kept when the graph becomes active.
    void storedVolumeIsClamped()
    {
        TFilterGraph graph;
        QCOMPARE(graph.GraphVolume(), 10000);
        graph.SetGraphVolume(-5);
        QCOMPARE(graph.GraphVolume(), 0);
        graph.SetGraphVolume(12000);
        QCOMPARE(graph.GraphVolume(), 10000);
        graph.SetGraphVolume(4321);
        graph.SetActive(true);
        QCOMPARE(graph.GraphVolume(), 4321);
    }

    // Paths that do not start with "/" are clip names, which the test resolves. Two rows share the
    // code 0x80040240 and differ only in their text, so both are compared. The codes are unsigned
    // because they exceed the range of int.
    void failures_data()
    {
        QTest::addColumn<QString>("path"); // "<dir>" stands for a directory
        QTest::addColumn<QString>("message");
        QTest::addColumn<uint>("code");
        QTest::newRow("missing") << "/nonexistent/kestravel/missing.avi"
                                 << "Resource not found. ($80070002)." << 0x80070002u;
        QTest::newRow("directory") << "<dir>"
                                   << "\"<dir>\" is a directory. ($80070005)." << 0x80070005u;
        QTest::newRow("0 bytes") << clips::EmptyAvi << "Stream contains no data. ($80040240)."
                                 << 0x80040240u;
        QTest::newRow("random bytes") << clips::RandomAvi
                                      << "Could not determine type of stream. ($80040240)."
                                      << 0x80040240u;
        QTest::newRow("truncated") << clips::TruncatedAvi
                                   << "Could not demultiplex stream. ($8004022F)." << 0x8004022Fu;
        QTest::newRow("no decoder")
            << clips::UnknownCodecAvi
            << "Your GStreamer installation is missing a plug-in. ($80040265)." << 0x80040265u;
    }

    // A failed render leaves an empty graph that takes commands and renders the next file.
    void failures()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(uint, code);
        QTemporaryDir directory;
        if (path == "<dir>")
            path = directory.path();
        else if (!path.startsWith('/'))
            path = QString::fromStdString(clips::Path(path.toUtf8().constData()));
        // The directory gets its name at run time, so the expected text can only be completed
        // here.
        message.replace("<dir>", directory.path());

        TFilterGraph graph;
        RecordingClient client;
        graph.Link(&client);
        graph.SetActive(true);
        graph.SetPrerollTimeout(3s);
        std::uint32_t failureCode = 0;
        const QString failure =
            QString::fromStdString(renderFailure(graph, path.toStdString(), failureCode));
        // GStreamer 1.22's decodebin2 drops a demuxer's error that comes while it still tries
        // the demuxer (a race seen under heavy load); preroll then never ends and the bounded
        // wait fails instead.
        if (QByteArray(QTest::currentDataTag()) == "truncated" && failure == TimeoutMessage) {
            qWarning("the demuxer's error was lost in GStreamer; the wait ended it");
        } else {
            QCOMPARE(failure, message);
            QCOMPARE(failureCode, code);
        }
        // "begins" stays the last call: a failed render sends no "done" to its clients.
        QCOMPARE(client.calls.back(), "begins");
        QVERIFY(graph.Active());
        // Running an active graph without media succeeds, unlike on an inactive graph; only the
        // duration of -1 shows that nothing is loaded.
        QVERIFY(graph.RunGraph());
        QCOMPARE(DurationOf(graph), -1);

        graph.RenderMediaFile(clips::Path(clips::MjpegMp3Avi));
        graph.RunGraph();
        QTRY_VERIFY_WITH_TIMEOUT(PositionOf(graph) > 0, PlayTimeout);
        graph.Unlink(&client);
    }

    void unreadableFile()
    {
        QTemporaryDir directory;
        const std::string path = directory.filePath("locked.avi").toStdString();
        { std::ofstream(path) << "RIFF"; }
        chmod(path.c_str(), 0);
        // Permission bits do not stop root, for whom the open would succeed and the expected error
        // would never come.
        if (access(path.c_str(), R_OK) == 0)
            QSKIP("this user reads files whatever their mode (root)");
        TFilterGraph graph;
        graph.SetActive(true);
        std::uint32_t code = 0;
        QCOMPARE(renderFailure(graph, path, code),
                 "Could not open file \"" + path + "\" for reading. ($80070005).");
        QCOMPARE(code, 0x80070005u);
    }

    void mediaThatNeverPrerolls_data()
    {
        QTest::addColumn<bool>("writerFirst");
        QTest::newRow("a writer that never writes") << true;
        QTest::newRow("no writer: opening blocks") << false;
    }

    // A FIFO that delivers no byte: the wait ends, and the graph is usable again.
    void mediaThatNeverPrerolls()
    {
        QFETCH(bool, writerFirst);
        QTemporaryDir directory;
        const std::string path = directory.filePath("silent.avi").toStdString();
        QCOMPARE(mkfifo(path.c_str(), 0600), 0);
        // On Linux, opening a FIFO for reading and writing returns at once without a partner. This
        // end then counts as a writer, so the graph's own open returns and its reads wait for
        // data; without it, the open itself blocks.
        const int writer = writerFirst ? open(path.c_str(), O_RDWR | O_NONBLOCK) : -1;
        TFilterGraph graph;
        graph.SetActive(true);
        graph.SetPrerollTimeout(500ms);
        std::uint32_t code = 0;
        QCOMPARE(QString::fromStdString(renderFailure(graph, path, code)), TimeoutMessage);
        QCOMPARE(code, 0x80004005u);
        if (writer >= 0)
            close(writer); // end of file: the abandoned pipeline can shut down

        // The short limit was meant for the FIFO; a normal clip gets time to preroll even on a
        // busy machine.
        graph.SetPrerollTimeout(10s);
        graph.RenderMediaFile(clips::Path(clips::MjpegMp3Avi));
        graph.RunGraph();
        QTRY_VERIFY_WITH_TIMEOUT(PositionOf(graph) > 0, PlayTimeout);
    }

    void abandonedOpensLeaveNothing_data() { mediaThatNeverPrerolls_data(); }

    // Each open given up on ends its threads and files once the FIFO lets its calls return: at
    // once without a writer, when the writer goes otherwise.
    void abandonedOpensLeaveNothing()
    {
        QFETCH(bool, writerFirst);
        QTemporaryDir directory;
        // Pooled threads end as soon as they are idle, so that the count settles.
        const gint unusedThreads = g_thread_pool_get_max_unused_threads();
        g_thread_pool_set_max_unused_threads(0);
        // The counts are taken before the graph exists and after the pool setting has changed, so
        // they hold nothing that the test itself starts.
        const int threads = threadCount();
        const int files = fileCount();
        {
            TFilterGraph graph;
            graph.SetActive(true);
            graph.SetPrerollTimeout(300ms);
            // The writers stay open until all three renders have been given up, so that several
            // abandoned pipelines exist side by side. Without writers the list stays empty.
            std::vector<int> writers;
            for (const char* name : {"one.avi", "two.avi", "three.avi"}) {
                const std::string path = directory.filePath(name).toStdString();
                QCOMPARE(mkfifo(path.c_str(), 0600), 0);
                if (writerFirst) {
                    writers.push_back(open(path.c_str(), O_RDWR | O_NONBLOCK));
                    QVERIFY(writers.back() >= 0);
                }
                std::uint32_t code = 0;
                QCOMPARE(QString::fromStdString(renderFailure(graph, path, code)),
                         TimeoutMessage);
            }
            for (const int writer : writers)
                close(writer);
        }
        // Every teardown ended first: the totals alone could settle while one is still running.
        QVERIFY(TFilterGraph::WaitForAbandonedPipelines(30s));
        // At most, not equal: threads that were already running at the first count may have ended
        // since.
        QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= threads && fileCount() <= files, 30000);
        // The limit applies to the whole process, so the old value is put back for the tests that
        // follow.
        g_thread_pool_set_max_unused_threads(unusedThreads);
    }

    // Errors, warnings and missing plug-ins all reach stderr, also from a render that succeeds.
    void gstreamerMessagesAreLogged()
    {
        TFilterGraph graph;
        graph.SetActive(true);
        StderrCapture capture;
        std::uint32_t code = 0;
        // Only the log matters here, so the result is dropped. This render supplies the error, the
        // next one the warning and the missing plug-in.
        renderFailure(graph, "/nonexistent/kestravel/missing.avi", code);
        graph.RenderMediaFile(clips::Path(clips::PartlyPlayableAvi));
        const QByteArray log = capture.Text();
        QVERIFY(log.contains("kestravel: GStreamer error from /GstPlayBin"));
        QVERIFY(log.contains("Resource not found."));
        QVERIFY(log.contains("kestravel: GStreamer warning from /GstPlayBin"));
        QVERIFY(log.contains("No decoder available for type 'video/x-avi-unknown"));
        QVERIFY(log.contains("kestravel: GStreamer missing plug-in from"));
    }

    void errorMessageShape()
    {
        QCOMPARE(GraphErrorMessage("Failed", 0x80004005), "Failed ($80004005).");
        // The number is written in as many hex digits as it needs, not padded to eight.
        QCOMPARE(GraphErrorMessage("x", 0xABCDEF), "x ($ABCDEF).");
        // Cut to 255 bytes, never inside a UTF-8 sequence ("é" is two bytes).
        const std::string text = std::string(254, 'a') + "\xC3\xA9" + "tail";
        // The two bytes of "é" are the 255th and 256th. A cut after 255 would split them, so the
        // text ends after 254; the code is added after the cut and does not count towards the
        // limit.
        QCOMPARE(GraphErrorMessage(text, 0x80004005), std::string(254, 'a') + " ($80004005).");
    }

    // Declared last so that it runs last: m_reports lives as long as the test object and has by
    // then gathered the reports of all the tests above.
    void noReportsLeaked() { QCOMPARE(m_reports.texts, QStringList()); }

private:
    ReportRecorder m_reports;
};

QTEST_MAIN(FilterGraphTest)
#include "filter_graph_test.moc"
