// The frames the media graph hands over: their colours for decoded formats of every depth, at the
// video's size and sampled down to the surface's, and the decoders' thread counts, on real
// GStreamer playback of lossless clips made here.

#include "components/gst_handles.h"
#include "tests/components/graph_test_support.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video-frame.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

namespace {

constexpr int Width = 320, Height = 240;

// Runs a pipeline description to its end; empty, or what went wrong.
std::string runToEnd(const std::string& description)
{
    GError* rawError = nullptr;
    const GstElementHandle pipeline =
        AdoptElement(gst_parse_launch(description.c_str(), &rawError));
    const GErrorHandle error(rawError); // a recoverable warning may come with a pipeline
    if (!pipeline)
        return error ? error->message : "no pipeline";
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    const GstBusHandle bus(gst_element_get_bus(pipeline.get()));
    const GstMessageHandle end(gst_bus_timed_pop_filtered(
        bus.get(), 20 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    const bool done = end && GST_MESSAGE_TYPE(end.get()) == GST_MESSAGE_EOS;
    return done ? std::string() : "pipeline failed: " + description;
}

std::string barsSource(const char* format)
{
    return "videotestsrc pattern=smpte num-buffers=10 ! video/x-raw,format=" + std::string(format)
        + ",width=" + std::to_string(Width) + ",height=" + std::to_string(Height)
        + ",framerate=25/1";
}

// The bars as videotestsrc draws them in RGB itself.
QImage referenceBars()
{
    const GstElementHandle pipeline = AdoptElement(gst_parse_launch(
        (barsSource("BGRx") + " ! appsink name=frames sync=false").c_str(), nullptr));
    if (!pipeline)
        return {};
    const GstElementHandle sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "frames"));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    const GstSampleHandle sample(
        gst_app_sink_try_pull_sample(GST_APP_SINK(sink.get()), 10 * GST_SECOND));
    QImage image;
    GstVideoInfo info;
    GstVideoFrame frame;
    if (sample && gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get()))
        && gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample.get()), GST_MAP_READ)) {
        image = QImage(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), Width,
                       Height, GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32)
                    .copy();
        gst_video_frame_unmap(&frame);
    }
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return image;
}

int largestChannelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Over a grid of points away from the edges of the bars, where chroma subsampling blurs the
// colours; anything else (a swapped channel, the wrong matrix or range) is off by far more.
// The colour bars and the strip under them only: the bottom row's -I and +Q are not drawn in
// RGB the way they are in YUV.
int worstDifference(const QImage& frame, const QImage& reference)
{
    constexpr int reach = 2;
    const auto insideABar = [&](int x, int y) {
        const QRgb colour = reference.pixel(x, y);
        return reference.pixel(x - reach, y) == colour && reference.pixel(x + reach, y) == colour
            && reference.pixel(x, y - reach) == colour && reference.pixel(x, y + reach) == colour;
    };
    int worst = 0;
    for (int y = reach; y < reference.height() * 3 / 4 - reach; y += 3)
        for (int x = reach; x < reference.width() - reach; x += 3)
            if (insideABar(x, y))
                worst = std::max(worst, largestChannelDifference(frame.pixel(x, y),
                                                                 reference.pixel(x, y)));
    return worst;
}

// Every libav decoder that any bin takes in, while the hook is installed.
class DecoderWatch {
public:
    DecoderWatch()
    {
        m_signal = g_signal_lookup("element-added", GST_TYPE_BIN);
        m_hook = g_signal_add_emission_hook(m_signal, 0, &DecoderWatch::onElementAdded, this,
                                            nullptr);
    }
    ~DecoderWatch() { g_signal_remove_emission_hook(m_signal, m_hook); }
    DecoderWatch(const DecoderWatch&) = delete;
    DecoderWatch& operator=(const DecoderWatch&) = delete;

    // Factory name and max-threads of each.
    std::vector<std::pair<std::string, int>> Decoders() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::pair<std::string, int>> found;
        for (const GstElementHandle& decoder : m_decoders) {
            int threads = -1;
            g_object_get(decoder.get(), "max-threads", &threads, nullptr);
            found.emplace_back(GST_OBJECT_NAME(gst_element_get_factory(decoder.get())), threads);
        }
        return found;
    }

private:
    static gboolean onElementAdded(GSignalInvocationHint*, guint, const GValue* values,
                                   gpointer self)
    {
        auto* element = GST_ELEMENT(g_value_get_object(&values[1]));
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory && g_str_has_prefix(GST_OBJECT_NAME(factory), "avdec_")
            && g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads")) {
            auto* watch = static_cast<DecoderWatch*>(self);
            std::lock_guard lock(watch->m_mutex);
            watch->m_decoders.emplace_back(GST_ELEMENT(gst_object_ref(element)));
        }
        return TRUE;
    }

    guint m_signal = 0;
    gulong m_hook = 0;
    mutable std::mutex m_mutex;
    std::vector<GstElementHandle> m_decoders;
};

} // namespace

class VideoFramesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TFilterGraph::SetAudioSinkForTests("fakesink");
        gst_init(nullptr, nullptr);
        QVERIFY(m_dir.isValid());
        m_reference = referenceBars();
        QCOMPARE(m_reference.size(), QSize(Width, Height));
    }

    void framesKeepTheColoursOfEveryFormat_data()
    {
        QTest::addColumn<QString>("format");
        // 8-bit 4:2:0 and 4:4:4 convert at once, the deeper ones through 8 bits, RGB as it is.
        for (const char* format : {"I420", "Y444", "I420_10LE", "Y444_10LE", "GBR_10LE", "BGRx"})
            QTest::newRow(format) << QString(format);
    }

    // Lossless clips, so the frame must match the bars drawn in RGB but for rounding.
    void framesKeepTheColoursOfEveryFormat()
    {
        QFETCH(QString, format);
        const std::string path = barsClip(format);
        QVERIFY(!path.empty());
        TFilterGraph graph;
        RecordingClient client;
        graph.Link(&client);
        graph.SetActive(true);
        graph.RenderMediaFile(path); // the prerolled picture is handed over
        QTRY_VERIFY(client.Frames() > 0);
        const QImage frame = client.LastFrame();
        QCOMPARE(frame.format(), QImage::Format_RGB32);
        QCOMPARE(frame.size(), QSize(Width, Height));
        QCOMPARE(client.LastAspect(), QSize(4, 3));
        const int worst = worstDifference(frame, m_reference);
        QVERIFY2(worst <= 6, qPrintable(QString::number(worst)));
        graph.Unlink(&client);
    }

    void framesComeAtTheTargetSize_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<bool>("beforeRender");
        QTest::newRow("halved") << "I420" << QSize(160, 120) << QSize(160, 120) << false;
        QTest::newRow("odd sizes, 4:2:0") << "I420" << QSize(101, 77) << QSize(101, 77) << false;
        QTest::newRow("odd sizes, 10 bits") << "Y444_10LE" << QSize(101, 77) << QSize(101, 77)
                                            << false;
        QTest::newRow("stretched, 10-bit 4:2:0")
            << "I420_10LE" << QSize(320, 100) << QSize(320, 100) << false;
        QTest::newRow("planar RGB") << "GBR_10LE" << QSize(160, 120) << QSize(160, 120) << false;
        QTest::newRow("packed RGB") << "BGRx" << QSize(160, 120) << QSize(160, 120) << false;
        QTest::newRow("never larger than the video")
            << "I420" << QSize(640, 480) << QSize(320, 240) << false;
        QTest::newRow("one side larger") << "Y444" << QSize(640, 120) << QSize(320, 120) << false;
        QTest::newRow("known before the render")
            << "Y444" << QSize(160, 120) << QSize(160, 120) << true;
    }

    // Sampled down to the surface's size, nearest pixel as QPainter scales, with the colours and
    // the picture's aspect kept. A new size hands the paused picture over again at once.
    void framesComeAtTheTargetSize()
    {
        QFETCH(QString, format);
        QFETCH(QSize, target);
        QFETCH(QSize, expected);
        QFETCH(bool, beforeRender);
        const std::string path = barsClip(format);
        QVERIFY(!path.empty());
        TFilterGraph graph;
        RecordingClient client;
        graph.Link(&client);
        if (beforeRender)
            graph.SetVideoTargetSize(target);
        graph.SetActive(true);
        graph.RenderMediaFile(path);
        QTRY_VERIFY(client.Frames() > 0);
        graph.SetVideoTargetSize(target);
        const QImage frame = client.LastFrame();
        QCOMPARE(frame.size(), expected);
        QCOMPARE(client.LastAspect(), QSize(4, 3));
        const int frames = client.Frames();
        graph.SetVideoTargetSize(target);
        QCOMPARE(client.Frames(), frames);
        const QImage reference = m_reference.scaled(expected, Qt::IgnoreAspectRatio,
                                                    Qt::FastTransformation);
        const int worst = worstDifference(frame, reference);
        QVERIFY2(worst <= 6, qPrintable(QString::number(worst)));

        graph.SetVideoTargetSize(QSize()); // the video's own size again
        QCOMPARE(client.LastFrame().size(), QSize(Width, Height));
        graph.Unlink(&client);
    }

    // libav would start a thread per core, each holding pictures of its own.
    void decodersRunOnAFewThreads()
    {
        DecoderWatch watch;
        TFilterGraph graph;
        graph.SetActive(true);
        graph.RenderMediaFile(clips::Path(clips::Mpeg4Mp3Avi));
        const auto decoders = watch.Decoders();
        QCOMPARE(decoders.size(), std::size_t(1));
        QCOMPARE(decoders.front().first, std::string("avdec_mpeg4"));
        QVERIFY2(decoders.front().second >= 2 && decoders.front().second <= 4,
                 qPrintable(QString::number(decoders.front().second)));
    }

private:
    // A lossless clip of the bars in `format`, made once; empty when it cannot be made.
    std::string barsClip(const QString& format)
    {
        const std::string path = m_dir.filePath("bars-" + format + ".mkv").toStdString();
        if (QFile::exists(QString::fromStdString(path)))
            return path;
        const std::string failure =
            runToEnd(barsSource(format.toUtf8().constData())
                     + " ! avenc_ffv1 ! matroskamux ! filesink location=" + path);
        if (!failure.empty()) {
            qWarning("%s", failure.c_str());
            return {};
        }
        return path;
    }

    QTemporaryDir m_dir;
    QImage m_reference;
};

QTEST_MAIN(VideoFramesTest)
#include "test_video_frames.moc"
