// The volume slider: its range and steps, and OnChange on every change of the position from
// the last one reported, whether the program or the user moved it.

#include "components/window/panel.h"
#include "components/window/volume_slider.h"

#include "tests/support/report_recorder.h"

#include <QTest>

#include <stdexcept>
#include <vector>

namespace {

// Counts the characters that reach it, to see that none passes the slider.
class KeyCounter : public TPanel {
public:
    using TPanel::TPanel;
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

struct Slider {
    Slider()
    {
        parent.resize(300, 60);
        slider->SetLeft(224);
        slider->SetTop(16);
        slider->SetWidth(73);
        slider->SetHeight(20);
        slider->OnChange = [this] { positions.push_back(slider->Position()); };
    }

    void show()
    {
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        slider->setFocus();
    }

    KeyCounter parent;
    TsuiTrackBar* slider = new TsuiTrackBar(&parent);
    std::vector<int> positions;
};

} // namespace

class VolumeSliderTest : public QObject {
    Q_OBJECT

    ReportRecorder m_reports;

private slots:
    void init() { m_reports.texts.clear(); }

    void settings()
    {
        Slider s;
        QCOMPARE(s.slider->Min(), 0);
        QCOMPARE(s.slider->Max(), 10000);
        QCOMPARE(s.slider->Position(), 0);
        QCOMPARE(s.slider->PageSize(), 2);
        QCOMPARE(s.slider->LineSize(), 1);
        QCOMPARE(s.slider->Frequency(), 1000);
        QCOMPARE(s.slider->orientation(), Qt::Horizontal);
        QVERIFY(s.slider->ParentColor());
        QVERIFY(!s.slider->autoFillBackground());
    }

    void programChanges()
    {
        Slider s;
        s.slider->SetPosition(0);
        s.slider->SetPosition(10000);
        s.slider->SetPosition(10000);
        s.slider->SetPosition(20000);
        s.slider->SetPosition(-3);
        s.slider->SetPosition(5000);
        s.slider->SetMax(4000);
        s.slider->SetMax(9000);
        QCOMPARE(s.positions, (std::vector<int>{10000, 0, 5000, 4000}));

        // Raised inside the setter: a failure leaves through it, unreported.
        s.slider->OnChange = [] { throw std::runtime_error("no"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.slider->SetPosition(10));
        QCOMPARE(s.slider->Position(), 10);
        QVERIFY(m_reports.texts.isEmpty());
    }

    void userChanges()
    {
        Slider s;
        s.show();
        s.slider->SetPosition(100);
        s.positions.clear();
        QTest::keyClick(s.slider, Qt::Key_Right);
        QTest::keyClick(s.slider, Qt::Key_PageUp);
        QTest::keyClick(s.slider, Qt::Key_Left);
        QTest::keyClick(s.slider, Qt::Key_Home);
        QTest::keyClick(s.slider, Qt::Key_Home);
        QCOMPARE(s.positions, (std::vector<int>{101, 103, 102, 0}));

        // A click beside the handle moves by a page.
        s.positions.clear();
        QTest::mouseClick(s.slider, Qt::LeftButton, {}, QPoint(s.slider->width() - 3, 10));
        QCOMPARE(s.positions, (std::vector<int>{2}));

        // Characters the slider has no use for stop at it.
        QTest::keyClick(s.slider, '.');
        QTest::keyClick(s.slider, 'a');
        QCOMPARE(s.parent.keys, 0);

        s.slider->OnChange = [] { throw std::runtime_error("Volume failed"); };
        QTest::keyClick(s.slider, Qt::Key_End);
        QCOMPARE(s.slider->Position(), 10000);
        QCOMPARE(m_reports.texts, QStringList{"Volume failed."});
    }
};

QTEST_MAIN(VolumeSliderTest)
#include "volume_slider_test.moc"
