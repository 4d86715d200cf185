// What the window shows at start: the popup menu with its eight entries and the submenu, the
// actions with their captions and check marks, and the start state a user sees.

#include "player_fixture.h"

#include "components/application.h"
#include "components/cp949.h"
#include "player/main_unit.h"
#include "subtitles/caption_font.h"

#include <QFontInfo>
#include <QTest>

class FormResourceTest : public QObject {
    Q_OBJECT

private slots:
    void popupMenuEntries();
    void actionsAtStart();
    void startState();
};

void FormResourceTest::popupMenuEntries()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    const QList<QAction*> entries = w.suiPopupMenu1->actions();
    const QList<QAction*> expected{w.N4, w.N6, w.N1, w.N7, w.N21, w.N2, w.N5, w.N3};
    QCOMPARE(entries, expected);

    const struct {
        TMenuItem* item;
        TAction* action;
    } bound[] = {{w.N4, w.ActFileOpen}, {w.N6, w.ActControl}, {w.N1, w.ActFullScr},
                 {w.N21, w.ActDouble},  {w.N2, w.ActPause},   {w.N3, w.ActClose},
                 {w.N8, w.ActShadow}};
    for (const auto& entry : bound)
        QCOMPARE(entry.item->Action(), entry.action);

    QVERIFY(w.N5->isSeparator());
    QCOMPARE(w.N7->Action(), nullptr);
    QCOMPARE(w.N7->text(), QString("자막관련 기능..."));
    QVERIFY(w.N7->menu() != nullptr);
    QCOMPARE(w.N7->menu()->actions(), QList<QAction*>{w.N8});
    // The same menu serves the window, the frame and the surface's full-screen view.
    QCOMPARE(w.PopupMenu, w.suiPopupMenu1);
    QCOMPARE(w.suiForm1->PopupMenu, w.suiPopupMenu1);
    QCOMPARE(w.DSVideoWindowEx21->PopupMenu, w.suiPopupMenu1);
}

void FormResourceTest::actionsAtStart()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    const struct {
        TAction* action;
        const char* caption;
        bool checked;
    } actions[] = {
        {w.ActFullScr, "풀스크린 전환", false}, {w.ActPause, "일시정지", false},
        {w.ActClose, "종료", false},            {w.ActFileOpen, "파일 열기", false},
        {w.ActControl, "컨트롤박스 보이기", false}, {w.ActShadow, "그림자 넣기", true},
        {w.ActKeyPress, "ActKeyPress", false},  {w.ActDouble, "화면 2배 확대", false},
    };
    QCOMPARE(w.ActionList1->Actions().size(), qsizetype(std::size(actions)));
    for (const auto& expected : actions) {
        QCOMPARE(expected.action->Caption, QString::fromUtf8(expected.caption));
        QCOMPARE(expected.action->Checked(), expected.checked);
        QVERIFY(expected.action->OnExecute);
    }
}

void FormResourceTest::startState()
{
    PlayerFixture fixture;
    TForm1& w = fixture.NewWindow();
    QCOMPARE(Form1, &w);
    QCOMPARE(w.windowTitle(), QString("Kestravel"));
    QVERIFY(!w.suiForm1->TitleBarVisible());
    QVERIFY(!w.ControlPanel->Visible());
    QVERIFY(!w.FilterGraph->Active());
    QCOMPARE(w.FilterGraph->GraphVolume(), 10000);
    QCOMPARE(w.SoundLevel->Position(), 0);
    QCOMPARE(w.DSTrackBar1->TimerInterval(), 100u);
    QCOMPARE(w.DSTrackBar1->Max(), 10);
    QCOMPARE(w.DSTrackBar1->ThumbLength(), 10);
    QCOMPARE(w.DSVideoWindowEx21->AspectRatio(), TAspectRatio::rmLetterBox);
    QVERIFY(w.SAMILabel->HTMLText().empty());
    // Every control starts black; the label follows the caption strip.
    QCOMPARE(w.ControlPanel->Color(), clBlack);
    QCOMPARE(w.CaptionPanel->Color(), clBlack);
    QVERIFY(w.SAMILabel->ParentColor());
    QCOMPARE(w.SAMILabel->Color(), clBlack);
    // Right after start the keys go to the video surface.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.DSVideoWindowEx21));
    QCOMPARE(w.OD->Filter, QString("동영상 파일|*.avi;*.wmv;*.asf;*.mpg"));
    // The face the captions name is drawn in the Korean font.
    CaptionStyle caption;
    caption.face = DecodeCP949(CaptionFace);
    QCOMPARE(QFontInfo(CaptionFont(caption)).family(), QStringLiteral("NanumGothic"));
}

PLAYER_TEST_MAIN(FormResourceTest)
#include "form_resource_test.moc"
