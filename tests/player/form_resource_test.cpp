// What the window shows and does at start, as a user meets it: the popup menu on the window, the
// frame and the video with its entries, marks and commands, the start view, the keys, the seek
// bar's range and thumb, the open dialog's file type, and the first file's ticks and letterbox.

#include "player_fixture.h"

#include "components/base/application.h"
#include "components/base/cp949.h"
#include "player/main_unit.h"
#include "subtitles/caption_font.h"
#include "tests/support/pixels.h"
#include "tests/support/test_clips.h"

#include <QFileDialog>
#include <QFontInfo>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

// The entries of a menu as they read: "-" for a separator, "✓ " before a checked entry, and a
// submenu's entries in braces behind the entry that opens it.
QStringList entriesOf(const QMenu& menu)
{
    QStringList entries;
    for (const QAction* entry : menu.actions()) {
        if (entry->isSeparator()) {
            entries << QStringLiteral("-");
            continue;
        }
        QString text = (entry->isChecked() ? QStringLiteral("✓ ") : QString()) + entry->text();
        if (entry->menu())
            text += QStringLiteral(" {") + entriesOf(*entry->menu()).join(QStringLiteral(", ")) +
                    QStringLiteral("}");
        entries << text;
    }
    return entries;
}

// Right-clicks the top-level window at `at` (its coordinates) and reads the popup menu that
// shows there; the menu is closed again. Empty when none shows.
QStringList menuShownAt(QWidget* window, QPoint at)
{
    QStringList entries;
    QTimer::singleShot(0, qApp, [&] {
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        entries = entriesOf(*menu);
        menu->close();
    });
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
    return entries;
}

// Chooses the entry of the window's menu that reads `text` (in a submenu too), as a click on it
// does.
void choose(TForm1& w, const QString& text)
{
    for (QAction* entry : w.suiPopupMenu1->findChildren<QAction*>()) {
        if (entry->text() == text && !entry->menu()) {
            entry->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no entry ") + text));
}

QPoint centreOf(const QWidget* widget, const QWidget* window)
{
    return widget->mapTo(window, widget->rect().center());
}

QImage shotOf(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

const QRgb Black = qRgb(0, 0, 0);

} // namespace

class FormResourceTest : public QObject {
    Q_OBJECT

private slots:
    void sameMenuOnTheWindowTheFrameAndTheVideo();
    void eachEntryRunsItsCommand();
    void startView();
    void keysGoToTheVideoAtStart();
    void seekBarRangeAndThumbAtStart();
    void openDialogOffersTheMediaFileType();
    void firstFileTicksInTenthsAndIsLetterboxed();
};

void FormResourceTest::sameMenuOnTheWindowTheFrameAndTheVideo()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    const QStringList expected{
        "파일 열기", "컨트롤박스 보이기", "풀스크린 전환", "자막관련 기능... {✓ 그림자 넣기}",
        "화면 2배 확대", "일시정지", "-", "종료"};
    QCOMPARE(menuShownAt(&w, centreOf(w.DSVideoWindowEx21, &w)), expected);
    // The window's own border.
    QCOMPARE(menuShownAt(&w, QPoint(1, w.height() / 2)), expected);
    // The frame's title bar, shown with the control box, whose entry is checked now.
    choose(w, "컨트롤박스 보이기");
    QStringList withTheBox = expected;
    withTheBox[1] = "✓ 컨트롤박스 보이기";
    const QPoint titleBar = w.suiForm1->mapTo(&w, QPoint(w.suiForm1->width() / 3, 5));
    QCOMPARE(menuShownAt(&w, titleBar), withTheBox);
    // And in full screen, on the video.
    choose(w, "풀스크린 전환");
    QWidget* fullScreen = w.DSVideoWindowEx21->window();
    QVERIFY(fullScreen != &w);
    QStringList inFullScreen = withTheBox;
    inFullScreen[2] = "✓ 풀스크린 전환";
    QCOMPARE(menuShownAt(fullScreen, QPoint(200, 200)), inFullScreen);
    choose(w, "풀스크린 전환");
    QVERIFY(fixture.Reports().isEmpty());
}

void FormResourceTest::eachEntryRunsItsCommand()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();

    int dialogs = 0;
    w.OD->ChooserForTests = [&]() -> std::optional<std::string> {
        ++dialogs;
        return std::nullopt;
    };
    choose(w, "파일 열기");
    QCOMPARE(dialogs, 1);

    choose(w, "컨트롤박스 보이기");
    QVERIFY(w.ControlPanel->isVisible());
    QVERIFY(w.suiForm1->TitleBarVisible());

    choose(w, "풀스크린 전환");
    QVERIFY(w.DSVideoWindowEx21->InFullScreen());
    choose(w, "풀스크린 전환");
    QVERIFY(!w.DSVideoWindowEx21->InFullScreen());

    // The switches show their new state in the menu.
    choose(w, "그림자 넣기");
    choose(w, "일시정지");
    choose(w, "화면 2배 확대");
    QCOMPARE(menuShownAt(&w, centreOf(w.DSVideoWindowEx21, &w)),
             QStringList({"파일 열기", "✓ 컨트롤박스 보이기", "풀스크린 전환",
                          "자막관련 기능... {그림자 넣기}", "✓ 화면 2배 확대", "✓ 일시정지", "-",
                          "종료"}));

    // Off the menu: the key command's action is the "." command, run with the last key.
    LastKey = '.';
    SAMIIndex = 0;
    PlayerFixture::Choose(w.ActKeyPress);
    QCOMPARE(SAMIIndex, 1); // its seek handling ran

    // "종료" closes the window and ends the message loop; an end queued first would give 7.
    int closes = 0;
    w.OnClose = [&closes, close = w.OnClose](TCloseAction& action) {
        ++closes;
        close(action);
    };
    QTimer::singleShot(0, qApp, [&w] {
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(7); }, Qt::QueuedConnection);
        choose(w, "종료");
    });
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(closes, 1);
    QVERIFY(fixture.Reports().isEmpty());
}

void FormResourceTest::startView()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    QCOMPARE(Form1, &w);
    QCOMPARE(w.windowTitle(), QString("Kestravel"));
    // No title bar: the black video starts right under the window's border.
    const QImage window = shotOf(&w);
    QCOMPARE(window.pixel(w.width() / 2, w.FrameThickness() + 1), Black);
    QVERIFY(!w.ControlPanel->isVisible());
    // Nothing plays, and the volume slider stands at 0.
    QCOMPARE(fixture.Position(), -1);
    QVERIFY(!w.DSTrackBar1->TimerArmed());
    QCOMPARE(w.SoundLevel->Position(), 0);
    // An empty caption strip, black like the video.
    QVERIFY(FilledWith(shotOf(w.CaptionPanel), Black));
    // The label takes the strip's colour.
    w.CaptionPanel->SetColor(RGBColor(255, 0, 0));
    QVERIFY(FilledWith(shotOf(w.SAMILabel), qRgb(255, 0, 0)));
    w.CaptionPanel->SetColor(clBlack);
    // The control box is black too, around its controls.
    choose(w, "컨트롤박스 보이기");
    QCOMPARE(shotOf(w.ControlPanel).pixel(5, 5), Black);
    // The face the captions name is drawn in the Korean font.
    CaptionStyle caption;
    caption.face = DecodeCP949(CaptionFace);
    QCOMPARE(QFontInfo(CaptionFont(caption)).family(), QStringLiteral("NanumGothic"));
    QVERIFY(fixture.Reports().isEmpty());
}

void FormResourceTest::keysGoToTheVideoAtStart()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    int surfaceKeys = 0;
    int formKeys = 0;
    w.DSVideoWindowEx21->OnKeyPress = [&, bound = w.DSVideoWindowEx21->OnKeyPress](char& key) {
        ++surfaceKeys;
        bound(key);
    };
    w.OnKeyPress = [&, bound = w.OnKeyPress](char& key) {
        ++formKeys;
        bound(key);
    };
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.DSVideoWindowEx21));
    QTest::keyClick(w.windowHandle(), 'x');
    QCOMPARE(surfaceKeys, 1);
    QCOMPARE(formKeys, 0);
    QCOMPARE(LastKey, 'x');
}

void FormResourceTest::seekBarRangeAndThumbAtStart()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    choose(w, "컨트롤박스 보이기");
    TDSTrackBar* bar = w.DSTrackBar1;
    QVERIFY(bar->isVisible());
    // Ten steps before the first file: End puts the thumb on the tenth.
    bar->setFocus();
    QTRY_VERIFY(bar->hasFocus());
    QTest::keyClick(bar, Qt::Key_End);
    QCOMPARE(bar->Position(), 10);
    QTest::keyClick(bar, Qt::Key_Home);
    QCOMPARE(bar->Position(), 0);
    // The thumb is 10 pixels long: standing at 0, it is dragged from 9 pixels in but not from 10.
    for (const int grip : {9, 10}) {
        const QPoint at(grip, bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
        QTest::mouseMove(bar, at + QPoint(150, 0));
        const bool dragged = bar->Position() > 0;
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at + QPoint(150, 0));
        QCOMPARE(dragged, grip < 10);
        bar->SetPosition(0);
    }
    QVERIFY(fixture.Reports().isEmpty());
}

void FormResourceTest::openDialogOffersTheMediaFileType()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    QStringList types;
    QTimer::singleShot(0, qApp, [&] {
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())));
        types = dialog->nameFilters();
        dialog->reject();
    });
    choose(w, "파일 열기");
    QCOMPARE(types, QStringList{"동영상 파일 (*.avi *.wmv *.asf *.mpg)"});
    QCOMPARE(w.windowTitle(), QString("Kestravel")); // cancelled: nothing opened
    QVERIFY(fixture.Reports().isEmpty());
}

void FormResourceTest::firstFileTicksInTenthsAndIsLetterboxed()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    fixture.OpenByDialog(clips::Path(clips::MjpegMp3Avi));
    std::int64_t duration = 0;
    QVERIFY(w.FilterGraph->Duration(duration));
    // The thumb counts steps of 100 ms once the file ticks.
    QTRY_COMPARE(w.DSTrackBar1->Max(), int(duration / 1'000'000));
    // The 4:3 picture in the window fitted to its size less 36 in width: bars above and below.
    TDSVideoWindowEx2* surface = w.DSVideoWindowEx21;
    QTRY_VERIFY(surface->FramesShown() > 0);
    const QRect video = surface->VideoRect();
    QCOMPARE(video.width(), surface->width());
    QVERIFY(video.top() > 0);
    QVERIFY(video.bottom() < surface->height() - 1);
    QVERIFY(fixture.Reports().isEmpty());
}

PLAYER_TEST_MAIN(FormResourceTest)
#include "form_resource_test.moc"
