// The panel paints its whole area in its colour, or lets a background painter take its place.

#include "components/base/application.h"
#include "components/window/panel.h"

#include "tests/support/pixels.h"

#include <QTest>

#include <stdexcept>

// Renders a panel off screen with grab and checks the pixels after each change of colour or
// painter. The painter's answer steers the result: true keeps what it drew, while false or an
// exception leaves the panel filled with its own colour. The steps build on one another, so the
// key colour set early is the fallback expected later.
class PanelTest : public QObject {
    Q_OBJECT

private slots:
    void paintsItsColourOrTheBackgroundPainter()
    {
        QStringList reports;
        TApplication::SetReportForTests(
            [&](const QString&, const QString& text) { reports << text; });
        TPanel parent;
        parent.resize(300, 100);
        parent.SetColor(clBlack);
        auto* panel = new TPanel(&parent);
        panel->SetAlign(TAlign::alBottom);
        // Aligned to the bottom of a parent 100 high, 47 rows start at 53.
        panel->SetHeight(47);
        QCOMPARE(panel->geometry(), QRect(0, 53, 300, 47));
        QCOMPARE(panel->Color(), clBlack); // the parent's, until set

        const TColor key = RGBColor(16, 0, 16);
        panel->SetColor(key);
        QVERIFY(!panel->ParentColor());
        QVERIFY(FilledWith(panel->grab().toImage(), ToQColor(key).rgb()));

        QRect asked;
        bool videoShown = true;
        // Both locals are captured by reference, so flipping videoShown changes the next grab
        // without installing a new painter.
        panel->BackgroundPainter = [&](QPainter& painter, const QRect& area) {
            asked = area;
            if (videoShown)
                painter.fillRect(area, Qt::red);
            return videoShown;
        };
        QVERIFY(FilledWith(panel->grab().toImage(), QColor(Qt::red).rgb()));
        QCOMPARE(asked, panel->rect());
        videoShown = false;
        QVERIFY(FilledWith(panel->grab().toImage(), ToQColor(key).rgb()));

        panel->BackgroundPainter = [](QPainter&, const QRect&) -> bool {
            throw std::runtime_error("no frame");
        };
        QVERIFY(FilledWith(panel->grab().toImage(), ToQColor(key).rgb()));
        // One failed paint gives exactly one report, with a full stop added to the message.
        QCOMPARE(reports, QStringList{"no frame."});
    }
};

QTEST_MAIN(PanelTest)
#include "panel_test.moc"
