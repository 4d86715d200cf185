// View modes: the control box on clicks and from the menu, the double click, full screen and back,
// and the colours of the three controls on the surface's colour-key events.

#include "player_fixture.h"

#include "components/base/application.h"
#include "player/main_unit.h"
#include "tests/support/test_clips.h"

#include <QScreen>
#include <QTest>

namespace {

bool controlBoxShown(const TForm1& w)
{
    return w.ActControl->Checked() && w.suiForm1->TitleBarVisible() && w.ControlPanel->Visible();
}

bool controlBoxHidden(const TForm1& w)
{
    return !w.ActControl->Checked() && !w.suiForm1->TitleBarVisible() &&
           !w.ControlPanel->Visible();
}

// A point on the video that no child covers, below the control box also once the title bar
// has pushed the surface down, and above the caption strip.
QPoint uncoveredPoint(const TForm1& w)
{
    return {w.DSVideoWindowEx21->Width() / 2,
            w.ControlPanel->Height() + TsuiForm::TitleBarHeight + 10};
}

struct Colours {
    TColor control, caption, label;
};

Colours coloursOf(const TForm1& w)
{
    return {w.ControlPanel->Color(), w.CaptionPanel->Color(), w.SAMILabel->Color()};
}

} // namespace

class ViewModesTest : public QObject {
    Q_OBJECT

private slots:
    void clickOnTheVideoTogglesTheControlBox();
    void clicksOnTheStripAndTheBoxToggleNothing();
    void doubleClickTogglesTheBoxOnceAndPauseOnce();
    void fullScreenCoversTheScreenAndReturns();
    void colourKeyEventsWithAndWithoutOverlay();
};

void ViewModesTest::clickOnTheVideoTogglesTheControlBox()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    QVERIFY(controlBoxHidden(w));
    const int videoHeight = w.DSVideoWindowEx21->Height();

    QTest::mouseClick(w.DSVideoWindowEx21, Qt::LeftButton, {}, uncoveredPoint(w));
    QVERIFY(controlBoxShown(w));
    // The title bar takes its height from the surface; the box stays at the surface's top.
    QCOMPARE(w.DSVideoWindowEx21->Height(), videoHeight - TsuiForm::TitleBarHeight);
    QCOMPARE(w.ControlPanel->Top(), 0);

    QTest::mouseClick(w.DSVideoWindowEx21, Qt::LeftButton, {}, uncoveredPoint(w));
    QVERIFY(controlBoxHidden(w));

    PlayerFixture::Choose(w.ActControl);
    QVERIFY(controlBoxShown(w));
    PlayerFixture::Choose(w.ActControl);
    QVERIFY(controlBoxHidden(w));
    QVERIFY(fixture.Reports().isEmpty());
}

void ViewModesTest::clicksOnTheStripAndTheBoxToggleNothing()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    PlayerFixture::Choose(w.ActControl);

    QTest::mouseClick(w.SAMILabel, Qt::LeftButton, {}, w.SAMILabel->rect().center());
    QTest::mouseClick(w.CaptionPanel, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseClick(w.ControlPanel, Qt::LeftButton, {}, QPoint(100, 8));
    QTest::mouseDClick(w.ControlPanel, Qt::LeftButton, {}, QPoint(100, 8));
    QVERIFY(controlBoxShown(w));
    QVERIFY(!w.ActPause->Checked());
}

void ViewModesTest::doubleClickTogglesTheBoxOnceAndPauseOnce()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    // Through the window, as X delivers it: press, release, double click, release.
    const QPoint at = w.DSVideoWindowEx21->mapTo(&w, uncoveredPoint(w));
    QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, at);
    QVERIFY(controlBoxShown(w));
    QVERIFY(w.ActPause->Checked());
}

void ViewModesTest::fullScreenCoversTheScreenAndReturns()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    const QSize windowSize = w.size();
    PlayerFixture::Choose(w.ActControl);
    w.ControlPanel->SetTop(5);

    PlayerFixture::Choose(w.ActFullScr);
    QVERIFY(w.DSVideoWindowEx21->InFullScreen());
    QVERIFY(w.ActFullScr->Checked());
    QWidget* fullScreen = w.DSVideoWindowEx21->window();
    QVERIFY(fullScreen != &w);
    QCOMPARE(fullScreen->geometry(), w.screen()->geometry());
    QCOMPARE(w.DSVideoWindowEx21->size(), w.screen()->geometry().size());
    // The box went along, at the top edge; the window stays behind with its size.
    QCOMPARE(w.ControlPanel->window(), fullScreen);
    QCOMPARE(w.ControlPanel->Top(), 0);
    QCOMPARE(w.size(), windowSize);
    // The window's own commands still size it behind the full-screen view.
    w.FilterGraphGraphVideoSizeChanged(400, 300);
    QCOMPARE(w.ClientWidth(), 364);
    QCOMPARE(fullScreen->geometry(), w.screen()->geometry());

    PlayerFixture::Choose(w.ActFullScr);
    QVERIFY(!w.DSVideoWindowEx21->InFullScreen());
    QVERIFY(!w.ActFullScr->Checked());
    QCOMPARE(w.DSVideoWindowEx21->parentWidget(), static_cast<QWidget*>(w.suiForm1));
    QCOMPARE(w.DSVideoWindowEx21->width(), w.suiForm1->width());
    QVERIFY(controlBoxShown(w));
    QVERIFY(fixture.Reports().isEmpty());
}

void ViewModesTest::colourKeyEventsWithAndWithoutOverlay()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    const TColor key = w.DSVideoWindowEx21->OverlayColorKey();

    // No file: full screen raises no colour-key event; the three stay black.
    PlayerFixture::Choose(w.ActFullScr);
    PlayerFixture::Choose(w.ActFullScr);
    QCOMPARE(coloursOf(w).control, clBlack);
    QCOMPARE(coloursOf(w).label, clBlack);
    QVERIFY(w.SAMILabel->ParentColor());

    // A playing video: the graph's new clock makes the surface report its key, which the
    // three take; entering full screen reports it again.
    fixture.OpenByDialog(clips::Path(clips::MjpegMp3Avi));
    QVERIFY(fixture.WaitForPosition(0));
    QTRY_COMPARE(coloursOf(w).caption, key);
    QCOMPARE(coloursOf(w).control, key);
    QCOMPARE(coloursOf(w).label, key);
    w.ControlPanel->SetColor(clWhite);
    PlayerFixture::Choose(w.ActFullScr);
    QCOMPARE(coloursOf(w).control, key);
    QCOMPARE(coloursOf(w).caption, key);
    QCOMPARE(coloursOf(w).label, key);

    // Stopped: the overlay is hidden, so the next event gives the surface's own black.
    w.FilterGraph->StopGraph();
    QVERIFY(!w.DSVideoWindowEx21->OverlayShown());
    w.DSVideoWindowEx21ColorKeyChanged();
    QCOMPARE(coloursOf(w).control, clBlack);
    QCOMPARE(coloursOf(w).caption, clBlack);
    QCOMPARE(coloursOf(w).label, clBlack);
    QVERIFY(!w.SAMILabel->ParentColor());

    // Leaving full screen tests the overlay state from before the move (hidden), then shows it.
    PlayerFixture::Choose(w.ActFullScr);
    QCOMPARE(coloursOf(w).control, clBlack);
    QVERIFY(w.DSVideoWindowEx21->OverlayShown());
    QVERIFY(fixture.Reports().isEmpty());
}

PLAYER_TEST_MAIN(ViewModesTest)
#include "view_modes_test.moc"
