// The video rectangle arithmetic and the full-screen window's choice of monitor, as tables.

#include "components/surface/full_screen_window.h"
#include "components/surface/letterbox.h"

#include <QTest>

// Feeds plain sizes and rectangles to the fitting and monitor-choosing functions and compares the
// exact result, so no window or screen is needed. Qt Test calls a _data method first, then runs
// the method of the same name once for each row. The two halves share nothing but the column names
// and types, which have to match between addColumn and QFETCH. Expected rectangles are left, top,
// width, height; expected monitors are indexes into the list of screens.
class LetterboxTest : public QObject {
    Q_OBJECT

private slots:
    void letterboxRect_data();
    void letterboxRect();
    void otherModesUseTheWholeArea();
    void monitorFor_data();
    void monitorFor();
};

void LetterboxTest::letterboxRect_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("aspect");
    QTest::addColumn<QRect>("expected");

    // 320 * 3 and 240 * 4 are both 960, so neither direction has anything to spare.
    QTest::newRow("same aspect: height branch on equality") << QSize(320, 240) << QSize(4, 3)
                                                              << QRect(0, 0, 320, 240);
    // The full width gives a height of 320 * 9 / 16 = 180; the 60 spare rows split into 30 above
    // and 30 below.
    QTest::newRow("wide picture: bars above and below") << QSize(320, 240) << QSize(16, 9)
                                                        << QRect(0, 30, 320, 180);
    QTest::newRow("square picture: bars beside") << QSize(320, 240) << QSize(1, 1)
                                                 << QRect(40, 0, 240, 240);
    // 1920 * 100 / 235 is 817.02, so 817 rows; half of the 263 spare ones is 131.5, cut to 131.
    QTest::newRow("2.35:1 in 1080p, top halves down") << QSize(1920, 1080) << QSize(235, 100)
                                                      << QRect(0, 131, 1920, 817);
    // Sizes round to the nearest pixel with halves going up, while offsets are cut: 1 * 3 / 2 =
    // 1.5 becomes 2, and (10 - 2) / 2 = 4.
    QTest::newRow("width 1.5 rounds up") << QSize(10, 1) << QSize(3, 2) << QRect(4, 0, 2, 1);
    QTest::newRow("height 1.5 rounds up") << QSize(3, 10) << QSize(2, 1) << QRect(0, 4, 3, 2);
    QTest::newRow("width 13.33 rounds down") << QSize(100, 10) << QSize(4, 3)
                                             << QRect(43, 0, 13, 10);
    QTest::newRow("width 1.67 rounds up") << QSize(9, 1) << QSize(5, 3) << QRect(3, 0, 2, 1);
    QTest::newRow("odd spare pixel: left halves down") << QSize(321, 240) << QSize(4, 3)
                                                       << QRect(0, 0, 320, 240);
    // 200000 * 1999999999 is about 4 * 10^14, so cross products held in 32 bits would overflow and
    // spoil the choice of branch or the size.
    QTest::newRow("products beyond 32 bits") << QSize(200000, 100000)
                                             << QSize(2000000000, 1999999999)
                                             << QRect(50000, 0, 100000, 100000);
    // 604 * 576 / 768 = 453 exactly; the 27 spare rows put the top at 13.
    QTest::newRow("anamorphic PAL 4:3 from 768:576") << QSize(604, 480) << QSize(768, 576)
                                                      << QRect(0, 13, 604, 453);
    QTest::newRow("empty client") << QSize(0, 0) << QSize(16, 9) << QRect(0, 0, 0, 0);
    // No width gives no height either, yet the empty rectangle is still centred: 100 / 2 = 50.
    QTest::newRow("zero width client") << QSize(0, 100) << QSize(16, 9) << QRect(0, 50, 0, 0);
    // A zero or negative aspect has no usable ratio, so the client area comes back unchanged.
    QTest::newRow("aspect without width: whole area") << QSize(320, 240) << QSize(0, 3)
                                                       << QRect(0, 0, 320, 240);
    QTest::newRow("aspect without height: whole area") << QSize(320, 240) << QSize(4, 0)
                                                        << QRect(0, 0, 320, 240);
    QTest::newRow("negative aspect: whole area") << QSize(320, 240) << QSize(-4, 3)
                                                 << QRect(0, 0, 320, 240);
}

void LetterboxTest::letterboxRect()
{
    QFETCH(QSize, client);
    QFETCH(QSize, aspect);
    QFETCH(QRect, expected);
    // Both entry points must agree on each row.
    QCOMPARE(LetterboxRect(client.width(), client.height(), aspect.width(), aspect.height()),
             expected);
    QCOMPARE(VideoRectFor(TAspectRatio::rmLetterBox, client, aspect), expected);
}

void LetterboxTest::otherModesUseTheWholeArea()
{
    // The same sizes get bars of 30 rows in letterbox mode.
    QCOMPARE(VideoRectFor(TAspectRatio::rmStretch, QSize(320, 240), QSize(16, 9)),
             QRect(0, 0, 320, 240));
}

void LetterboxTest::monitorFor_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<int>("expected");

    // Side by side: the second screen starts at x = 1920, ends before 3200 and is 56 rows shorter.
    const QList<QRect> pair{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    QTest::newRow("inside the first") << QRect(100, 100, 320, 240) << pair << 0;
    QTest::newRow("inside the second") << QRect(2000, 100, 320, 240) << pair << 1;
    // Columns 1820 to 2139: 100 lie on the first screen and 220 on the second.
    QTest::newRow("straddling, most on the second") << QRect(1820, 0, 320, 240) << pair << 1;
    QTest::newRow("straddling, most on the first") << QRect(1700, 0, 320, 240) << pair << 0;
    // 160 columns on each side; a tie goes to the earlier screen.
    QTest::newRow("straddling evenly: the first") << QRect(1760, 0, 320, 240) << pair << 0;
    QTest::newRow("off to the right: nearest") << QRect(5000, 0, 320, 240) << pair << 1;
    QTest::newRow("below the first: nearest") << QRect(100, 2000, 320, 240) << pair << 0;
    // An empty area overlaps no screen, so its position has to decide.
    QTest::newRow("empty area on the second") << QRect(2000, 10, 0, 0) << pair << 1;
    QTest::newRow("no screens") << QRect(0, 0, 10, 10) << QList<QRect>{} << -1;
}

void LetterboxTest::monitorFor()
{
    QFETCH(QRect, area);
    QFETCH(QList<QRect>, screens);
    QFETCH(int, expected);
    QCOMPARE(MonitorFor(area, screens), expected);
}

QTEST_APPLESS_MAIN(LetterboxTest)
#include "letterbox_test.moc"
