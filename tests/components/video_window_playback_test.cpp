// The surface linked to the real media graph, playing generated clips.

#include "components/media/filter_graph.h"
#include "components/surface/video_window.h"
#include "tests/support/test_clips.h"

#include <QTest>

namespace {

// Plays generated clips through a real filter graph into the surface. Once SetFilterGraph has
// linked the two, the graph's own notifications change the overlay state and its frames reach the
// surface, so the tests poll for results instead of expecting them at once. Both link first, then
// activate, render and run.
const QRgb Key = ToQColor(TDSVideoWindowEx2::ColorKey).rgb();

} // namespace

class VideoWindowPlaybackTest : public QObject {
    Q_OBJECT

private slots:
    // fakesink discards the audio, so no sound device is needed. Set before the first test creates
    // a graph.
    void initTestCase() { TFilterGraph::SetAudioSinkForTests("fakesink"); }
    void paintsTheVideoWhilePlaying();
    void aClipWithoutVideoLeavesTheOverlayUnused();
};

void VideoWindowPlaybackTest::paintsTheVideoWhilePlaying()
{
    // Declared before the surface, so it is destroyed after it and the linked graph outlives the
    // surface.
    TFilterGraph graph;
    TDSVideoWindowEx2 surface;
    surface.resize(400, 200);
    surface.SetFilterGraph(&graph);
    QCOMPARE(surface.FilterGraph(), &graph);
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));

    graph.SetActive(true);
    graph.RenderMediaFile(clips::Path(clips::VideoOnlyAvi));
    QTRY_VERIFY(surface.OverlayInUse());
    graph.RunGraph();
    QTRY_VERIFY(surface.OverlayShown());
    QTRY_VERIFY(surface.FramesShown() >= 5);

    // 320 x 240 letterboxed into 400 x 200: 267 wide, centred.
    QCOMPARE(surface.VideoRect(), QRect(66, 0, 267, 200));
    // The picture covers columns 66 to 332: column 10 lies in the left bar, column 200 in the
    // video.
    const QImage shot = surface.grab().toImage();
    QCOMPARE(shot.pixel(10, 100), qRgb(0, 0, 0));
    const QRgb inside = shot.pixel(200, 50);
    // Black would mean that no picture was painted, the key colour that the frame over it is
    // missing.
    QVERIFY(inside != qRgb(0, 0, 0) && inside != Key);

    graph.StopGraph();
    QTRY_VERIFY(!surface.OverlayShown());
    QCOMPARE(surface.grab().toImage().pixel(200, 50), qRgb(0, 0, 0));
    graph.SetActive(false);
}

void VideoWindowPlaybackTest::aClipWithoutVideoLeavesTheOverlayUnused()
{
    TFilterGraph graph;
    TDSVideoWindowEx2 surface;
    surface.SetFilterGraph(&graph);
    int keyEvents = 0;
    surface.OnColorKeyChanged = [&] { ++keyEvents; };
    graph.SetActive(true);
    graph.RenderMediaFile(clips::Path(clips::AudioOnlyAvi));
    graph.RunGraph();
    // Once it plays, every notification of the render and the run has been delivered.
    std::int64_t position = 0;
    QTRY_VERIFY(graph.CurrentPosition(position) && position > 0);
    QVERIFY(!surface.OverlayInUse());
    QVERIFY(!surface.OverlayShown());
    // Comes after the OverlayShown check because leaving full screen sets that flag even without
    // video.
    surface.EnterFullScreen();
    surface.LeaveFullScreen();
    QCOMPARE(keyEvents, 0);
    graph.SetActive(false);
}

QTEST_MAIN(VideoWindowPlaybackTest)
#include "video_window_playback_test.moc"
