// The frames the media graph hands over: their colours for every format the video sink takes, in
// every colour matrix, painted at the video's size and at others, whole or in parts; and the
// decoders' thread counts. On real GStreamer playback of generated lossless clips, and on
// single test pictures through the video sink itself.

#include "components/media/frame_relay.h"
#include "components/media/gst_handles.h"
#include "tests/components/graph_test_support.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video-frame.h>

#include <QtTest>

#include <cstdlib>

namespace {

constexpr int Width = 320, Height = 240;

std::string barsSource(const char* format, const char* colorimetry = nullptr)
{
    return "videotestsrc pattern=smpte num-buffers=10 ! video/x-raw,format=" + std::string(format)
        + ",width=" + std::to_string(Width) + ",height=" + std::to_string(Height)
        + ",framerate=25/1" + (colorimetry ? std::string(",colorimetry=") + colorimetry : "");
}

// One picture of the bars in that format and matrix, as the video sink hands it over.
VideoFrame barsThroughTheSink(const char* format, const char* colorimetry)
{
    GError* rawError = nullptr;
    const GstElementHandle pipeline = AdoptElement(
        gst_parse_launch((barsSource(format, colorimetry) + " ! identity name=last").c_str(),
                         &rawError));
    const GErrorHandle error(rawError);
    FrameRelay* relay = nullptr;
    GstElementHandle sink = FrameRelay::MakeVideoSink(relay);
    if (!pipeline || !sink)
        return {};
    RecordingClient client;
    relay->SetSink(&client);
    gst_bin_add(GST_BIN(pipeline.get()), sink.get()); // the bin takes a reference of its own
    const GstElementHandle last(gst_bin_get_by_name(GST_BIN(pipeline.get()), "last"));
    gst_element_link(last.get(), sink.get());
    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    // The preroll frame has been handed over once the pipeline is paused.
    gst_element_get_state(pipeline.get(), nullptr, nullptr, 10 * GST_SECOND);
    relay->SetSink(nullptr);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return client.Last();
}

// The bars as videotestsrc draws them in RGB itself, or as GStreamer's own converter turns them
// from another format and matrix into RGB.
QImage referenceBars(const char* format = "BGRx", const char* colorimetry = nullptr)
{
    const GstElementHandle pipeline = AdoptElement(
        gst_parse_launch((barsSource(format, colorimetry)
                          + " ! videoconvert ! video/x-raw,format=BGRx ! appsink name=frames")
                             .c_str(),
                         nullptr));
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
        m_reference = referenceBars();
        QCOMPARE(m_reference.size(), QSize(Width, Height));
    }

    void decodedFramesKeepTheirColours_data()
    {
        QTest::addColumn<QString>("format");
        for (const char* format : {"I420", "Y42B", "Y444", "I420_10LE", "I422_10LE", "Y444_10LE",
                                   "I420_12LE", "GBR_10LE", "BGRx"})
            QTest::newRow(format) << QString(format);
    }

    // Lossless clips, so the frame must match the bars drawn in RGB but for rounding.
    void decodedFramesKeepTheirColours()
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

    void everySinkFormatAndMatrixKeepsItsColours_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("colorimetry");
        // The formats converted as they come, and the others (packed or planar RGB, 4:1:1,
        // alpha, grey, 12-bit 4:4:4), which GStreamer converts first; the matrices libyuv has,
        // in studio and full range, and one it lacks.
        QTest::addColumn<int>("tolerance");
        for (const char* format :
             {"I420", "YV12", "NV12", "NV21", "Y42B", "Y444", "I420_10LE", "I422_10LE",
              "Y444_10LE", "I420_12LE", "I422_12LE", "P010_10LE", "BGRx", "RGBx", "xRGB", "xBGR",
              "GBR", "AYUV", "Y444_12LE", "GBR_12LE"})
            QTest::newRow(format) << QString(format) << QString("bt601") << 6;
        // Full range (BT.601, BT.709, BT.2020), and a matrix libyuv lacks (SMPTE 240M).
        for (const char* colorimetry : {"1:4:0:0", "1:3:5:1", "1:6:7:1", "2:5:0:0"})
            QTest::newRow((std::string("I420, ") + colorimetry).c_str())
                << QString("I420") << QString(colorimetry) << 6;
        // libyuv's coefficients are 6-bit fixed point with the blue gain capped at 2: in studio
        // range BT.709 and BT.2020 (2.11), saturated yellows and blues come out up to 13 levels
        // off; a wrong matrix or range is 20 or more off.
        for (const char* colorimetry : {"bt709", "bt2020"})
            QTest::newRow((std::string("I420, ") + colorimetry).c_str())
                << QString("I420") << QString(colorimetry) << 14;
        QTest::newRow("NV12, bt709") << QString("NV12") << QString("bt709") << 14;
        QTest::newRow("I420_10LE, bt2020") << QString("I420_10LE") << QString("bt2020") << 14;
    }

    // videotestsrc draws the bars in the format and matrix asked for: the frame must paint them
    // as GStreamer's own converter does, but for rounding.
    void everySinkFormatAndMatrixKeepsItsColours()
    {
        QFETCH(QString, format);
        QFETCH(QString, colorimetry);
        QFETCH(int, tolerance);
        const VideoFrame frame =
            barsThroughTheSink(qPrintable(format), qPrintable(colorimetry));
        QCOMPARE(frame.Size(), QSize(Width, Height));
        QCOMPARE(frame.PictureAspect(), QSize(4, 3));
        const QImage reference = referenceBars(qPrintable(format), qPrintable(colorimetry));
        QCOMPARE(reference.size(), QSize(Width, Height));
        const int worst = worstDifference(frame.ToImage(frame.Size()), reference);
        QVERIFY2(worst <= tolerance, qPrintable(QString::number(worst)));
    }

    void framesPaintAtAnySize_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("size");
        QTest::newRow("halved") << "I420" << QSize(160, 120);
        QTest::newRow("a little smaller") << "I420" << QSize(313, 235);
        QTest::newRow("odd sizes, 4:2:0") << "I420" << QSize(101, 77);
        QTest::newRow("odd sizes, 10 bits") << "Y444_10LE" << QSize(101, 77);
        QTest::newRow("stretched, 10-bit 4:2:0") << "I420_10LE" << QSize(320, 100);
        QTest::newRow("planar RGB") << "GBR_10LE" << QSize(160, 120);
        QTest::newRow("packed RGB") << "BGRx" << QSize(160, 120);
        QTest::newRow("larger") << "I420" << QSize(640, 480);
        QTest::newRow("one side larger") << "Y444" << QSize(640, 120);
    }

    // Sampled to the size painted with the colours kept; the frame itself stays at the video's
    // size.
    void framesPaintAtAnySize()
    {
        QFETCH(QString, format);
        QFETCH(QSize, size);
        const std::string path = barsClip(format);
        QVERIFY(!path.empty());
        TFilterGraph graph;
        RecordingClient client;
        graph.Link(&client);
        graph.SetActive(true);
        graph.RenderMediaFile(path);
        QTRY_VERIFY(client.Frames() > 0);
        QCOMPARE(client.LastFrameSize(), QSize(Width, Height));
        QCOMPARE(client.LastAspect(), QSize(4, 3));
        const QImage frame = client.LastFrame(size);
        QCOMPARE(frame.size(), size);
        const QImage reference =
            m_reference.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const int worst = worstDifference(frame, reference);
        QVERIFY2(worst <= 6, qPrintable(QString::number(worst)));
        graph.Unlink(&client);
    }

    void eachPixelShowsThePixelUnderItsCentre_data()
    {
        QTest::addColumn<QString>("format");
        for (const char* format : {"Y444", "BGRx"})
            QTest::newRow(format) << QString(format);
    }

    // Nearest-pixel sampling: halved (every other pixel), a little smaller (copied in runs), odd
    // sizes, enlarged, squeezed one way and stretched the other. 4:4:4 and RGB pixels convert
    // one by one, so sampling the converted picture must give the same pixels to the bit.
    void eachPixelShowsThePixelUnderItsCentre()
    {
        QFETCH(QString, format);
        const VideoFrame frame = barsThroughTheSink(qPrintable(format), "bt601");
        const QImage native = frame.ToImage(frame.Size());
        QCOMPARE(native.size(), QSize(Width, Height));
        for (const QSize size : {QSize(160, 120), QSize(313, 235), QSize(101, 77),
                                 QSize(640, 480), QSize(1000, 90), QSize(1280, 960)}) {
            const QImage shown = frame.ToImage(size);
            int wrong = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    wrong += shown.pixel(x, y)
                        != native.pixel((2 * x + 1) * Width / (2 * size.width()),
                                        (2 * y + 1) * Height / (2 * size.height()));
            QVERIFY2(wrong == 0, qPrintable(QString("%1 pixels wrong at %2 x %3")
                                                .arg(wrong)
                                                .arg(size.width())
                                                .arg(size.height())));
        }
    }

    void partsPaintAsTheWhole_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QRect>("target");
        QTest::newRow("4:2:0 at its size") << "I420" << QRect(0, 0, 320, 240);
        QTest::newRow("4:2:0 a little smaller, odd place") << "I420" << QRect(3, 5, 313, 235);
        QTest::newRow("4:2:0 halved") << "NV12" << QRect(1, 0, 160, 120);
        QTest::newRow("4:2:0, 10 bits, larger, off the image")
            << "I420_10LE" << QRect(-7, -3, 401, 299);
        QTest::newRow("4:4:4") << "Y444" << QRect(2, 2, 250, 190);
        QTest::newRow("converted by GStreamer") << "GBR" << QRect(1, 1, 301, 203);
        QTest::newRow("packed RGB") << "BGRx" << QRect(0, 1, 317, 230);
    }

    // What a repaint of part of the surface gives is what the whole paint gives there: painted
    // in two pieces split at an odd column and row, the image is the same to the bit.
    void partsPaintAsTheWhole()
    {
        QFETCH(QString, format);
        QFETCH(QRect, target);
        const VideoFrame frame = barsThroughTheSink(qPrintable(format), "bt601");
        QVERIFY(!frame.IsNull());
        QImage whole(330, 250, QImage::Format_RGB32);
        whole.fill(Qt::white);
        QImage pieces = whole.copy();
        QVERIFY(frame.PaintInto(whole, target, whole.rect()));
        const QRect left(0, 0, 101, 250);
        QVERIFY(frame.PaintInto(pieces, target, QRegion(left)));
        QVERIFY(frame.PaintInto(pieces, target, QRegion(whole.rect()).subtracted(left)
                                                    .subtracted(QRect(101, 0, 229, 77))));
        QVERIFY(frame.PaintInto(pieces, target, QRegion(QRect(101, 0, 229, 77))));
        QCOMPARE(pieces, whole);
        // Nothing outside the target.
        const QRegion outside = QRegion(whole.rect()).subtracted(target);
        if (!outside.isEmpty())
            QCOMPARE(whole.pixel(outside.begin()->topLeft()), qRgb(255, 255, 255));
    }

    void decodersTakeTheThreadsTheirStreamNeeds_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<int>("fewest");
        QTest::addColumn<int>("most");
        QTest::newRow("320 x 240 at 25 fps")
            << QString::fromStdString(clips::Path(clips::Mpeg4Mp3Avi)) << 1 << 1;
        QTest::newRow("640 x 480 at 240 fps, past 1080p30")
            << QString::fromStdString(clips::Path(clips::FastMpeg4Avi)) << 2 << 4;
    }

    // libav would start a thread per core, each holding pictures of its own; one thread is the
    // cheapest up to 1080p30.
    void decodersTakeTheThreadsTheirStreamNeeds()
    {
        QFETCH(QString, clip);
        QFETCH(int, fewest);
        QFETCH(int, most);
        QVERIFY(!clip.isEmpty());
        DecoderWatch watch;
        TFilterGraph graph;
        graph.SetActive(true);
        graph.RenderMediaFile(clip.toStdString());
        const auto decoders = watch.Decoders();
        QCOMPARE(decoders.size(), std::size_t(1));
        QCOMPARE(decoders.front().first, std::string("avdec_mpeg4"));
        const int threads = decoders.front().second;
        QVERIFY2(threads >= fewest && threads <= most, qPrintable(QString::number(threads)));
    }

private:
    // The lossless clip of the bars in `format`.
    static std::string barsClip(const QString& format)
    {
        return clips::Path(("bars-" + format + ".mkv").toUtf8().constData());
    }

    QImage m_reference;
};

QTEST_MAIN(VideoFramesTest)
#include "video_frames_test.moc"
