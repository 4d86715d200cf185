// Window geometry: FormCreate on frames of several thicknesses, the size report and double size,
// and which requests run FormResize.

#include "player_fixture.h"

#include "components/base/application.h"
#include "player/main_unit.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Counts FormResize runs by wrapping the bound handler.
struct ResizeCounter {
    explicit ResizeCounter(TForm1& w)
    {
        w.OnResize = [this, bound = w.OnResize] {
            ++runs;
            bound();
        };
    }
    int runs = 0;
};

} // namespace

class GeometryTest : public QObject {
    Q_OBJECT

private slots:
    void formCreateFitsTheFrame_data();
    void formCreateFitsTheFrame();
    void sizeReportAndDoubleSize_data();
    void sizeReportAndDoubleSize();
    void eachClientRequestRunsFormResizeWhenItChangesTheSize();
};

void GeometryTest::formCreateFitsTheFrame_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("outerWidth");
    QTest::addColumn<int>("outerHeight");
    QTest::addColumn<int>("captionHeight");
    QTest::addColumn<int>("controlBoxWidth");

    // The resource's window is 326 x 244 outside; FormCreate gives the window the surface's
    // size, so the window shrinks by the frame once. The control box is narrowed only when the
    // window ends up narrower than its 300.
    QTest::newRow("no frame") << 0 << 326 << 244 << 244 / 5 << 300;
    QTest::newRow("default frame") << 4 << 318 << 236 << 228 / 5 << 300;
    QTest::newRow("thick frame narrows the box") << 20 << 286 << 204 << 164 / 5 << 286;
}

void GeometryTest::formCreateFitsTheFrame()
{
    QFETCH(int, frame);
    QFETCH(int, outerWidth);
    QFETCH(int, outerHeight);
    QFETCH(int, captionHeight);
    QFETCH(int, controlBoxWidth);

    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    // Back to the resource's state with this frame, then FormCreate as at start.
    w.SetFrameThickness(frame);
    w.SetWidth(326);
    w.SetHeight(244);
    w.ControlPanel->SetWidth(300);
    w.FormCreate();

    QCOMPARE(w.Width(), outerWidth);
    QCOMPARE(w.Height(), outerHeight);
    QCOMPARE(w.suiForm1->Width(), outerWidth - 2 * frame);
    QCOMPARE(w.suiForm1->Height(), outerHeight - 2 * frame);
    QCOMPARE(w.DSVideoWindowEx21->Width(), w.suiForm1->Width());
    QCOMPARE(w.DSVideoWindowEx21->Height(), w.suiForm1->Height());
    QCOMPARE(w.CaptionPanel->Height(), captionHeight);
    QCOMPARE(w.CaptionPanel->Top() + w.CaptionPanel->Height(), w.DSVideoWindowEx21->Height());
    QCOMPARE(w.ControlPanel->Width(), controlBoxWidth);
    // Above the caption strip.
    QVERIFY(w.DSVideoWindowEx21->children().indexOf(w.ControlPanel) >
            w.DSVideoWindowEx21->children().indexOf(w.CaptionPanel));
    QVERIFY(fixture.Reports().isEmpty());
}

// Each row: a sequence of size reports ("r W H") and double-size commands ("d"), with the client
// size and the double-size mark after each step. The window's minimum client area is 125 x 50.
void GeometryTest::sizeReportAndDoubleSize_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("expected"); // width, height, checked per step

    QTest::newRow("640x480, double, once")
        << QStringList{"r 640 480", "d", "d"}
        << QList<int>{604, 480, 0, 1208, 960, 1, 604, 480, 0};
    QTest::newRow("width 36 gives the minimum width")
        << QStringList{"r 36 200", "d", "d"} << QList<int>{125, 200, 0, 125, 400, 1, 125, 200, 0};
    QTest::newRow("width 20 gives the minimum width")
        << QStringList{"r 20 30", "d"} << QList<int>{125, 50, 0, 125, 60, 1};
    QTest::newRow("report while doubled gives the once size and keeps the mark")
        << QStringList{"r 640 480", "d", "r 320 240", "d", "d"}
        << QList<int>{604, 480, 0, 1208, 960, 1, 284, 240, 1, 284, 240, 0, 568, 480, 1};
    QTest::newRow("no report yet: the minimum in both states")
        << QStringList{"d", "d"} << QList<int>{125, 50, 1, 125, 50, 0};
}

void GeometryTest::sizeReportAndDoubleSize()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, expected);

    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList parts = steps[i].split(' ');
        if (parts[0] == "r")
            w.FilterGraphGraphVideoSizeChanged(std::uint16_t(parts[1].toInt()),
                                               std::uint16_t(parts[2].toInt()));
        else
            PlayerFixture::Choose(w.ActDouble);
        const QString step = QStringLiteral("step %1 (%2)").arg(i + 1).arg(steps[i]);
        QVERIFY2(w.ClientWidth() == expected[3 * i], qPrintable(step));
        QVERIFY2(w.ClientHeight() == expected[3 * i + 1], qPrintable(step));
        QVERIFY2(w.ActDouble->Checked() == bool(expected[3 * i + 2]), qPrintable(step));
        // FormResize keeps the frame on the window's client area and the box at the top.
        QVERIFY2(w.suiForm1->Width() == w.ClientWidth(), qPrintable(step));
        QVERIFY2(w.suiForm1->Height() == w.ClientHeight(), qPrintable(step));
    }
    if (!steps.filter(QRegularExpression("^r")).isEmpty()) {
        const QStringList last = steps.filter(QRegularExpression("^r")).last().split(' ');
        QCOMPARE(VideoHeight, last[2].toInt());
        QCOMPARE(VideoWidth, last[1].toInt() - 36);
    }
    QVERIFY(fixture.Reports().isEmpty());
}

void GeometryTest::eachClientRequestRunsFormResizeWhenItChangesTheSize()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    ResizeCounter counter(w);
    const int* runs = &counter.runs;

    w.ControlPanel->SetTop(17);
    w.FilterGraphGraphVideoSizeChanged(640, 480);
    QCOMPARE(*runs, 2); // height, then width
    QCOMPARE(w.ControlPanel->Top(), 0);

    w.FilterGraphGraphVideoSizeChanged(640, 300);
    QCOMPARE(*runs, 3); // the width was already right

    w.FilterGraphGraphVideoSizeChanged(640, 300);
    QCOMPARE(*runs, 3); // nothing changed
    QCOMPARE(w.ClientWidth(), 604);
    QCOMPARE(w.ClientHeight(), 300);

    // A resize from outside runs it too.
    w.resize(w.Width() + 10, w.Height());
    QTRY_COMPARE(*runs, 4);
    QCOMPARE(w.suiForm1->Width(), w.ClientWidth());
}

PLAYER_TEST_MAIN(GeometryTest)
#include "geometry_test.moc"
