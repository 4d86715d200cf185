// The main window's form resource: every component with its settings, the popup menu, the
// actions, and the complete table of event bindings. Nothing else in the program sets up the
// window; the handlers live in their own files.

#include "player/main_window.h"

#include "components/base/cp949.h"
#include "subtitles/caption_font.h"

#include <QFont>

namespace {

const QString ProgramTitle = QStringLiteral("Kestravel");

// The window's own font; the frame's children and the caption label take it through their parents.
QFont windowFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

// Design bounds; alignment replaces them where a control is aligned.
template <class Control>
void place(Control* control, int left, int top, int width, int height)
{
    control->SetLeft(left);
    control->SetTop(top);
    control->SetWidth(width);
    control->SetHeight(height);
}

} // namespace

void TForm1::loadFormResource()
{
    buildComponents();
    buildMenu();
    bindEvents();
}

void TForm1::buildComponents()
{
    // The window: outer bounds in screen coordinates.
    SetCaption(ProgramTitle);
    SetColor(clBtnFace);
    Constraints().SetMinHeight(50);
    Constraints().SetMinWidth(130);
    setFont(windowFont());
    place(this, 450, 236, 326, 244);

    suiForm1 = new TsuiForm(this);
    suiForm1->SetAlign(TAlign::alClient);
    place(suiForm1, 0, 0, 320, 240);
    suiForm1->SetCaption(ProgramTitle);
    suiForm1->SetTitleBarVisible(false);
    suiForm1->SetColor(RGBColor(231, 231, 231));

    DSVideoWindowEx21 = new TDSVideoWindowEx2(suiForm1);
    DSVideoWindowEx21->SetAlign(TAlign::alClient);
    place(DSVideoWindowEx21, 0, 20, 320, 220);
    DSVideoWindowEx21->SetColor(clBlack);
    DSVideoWindowEx21->SetAspectRatio(TAspectRatio::rmLetterBox);
    DSVideoWindowEx21->FullScreenTopMost = true;

    CaptionPanel = new TPanel(DSVideoWindowEx21);
    place(CaptionPanel, 0, 160, 320, 60);
    CaptionPanel->SetAlign(TAlign::alBottom);
    CaptionPanel->SetColor(clBlack);

    SAMILabel = new THTMLStaticText(CaptionPanel);
    // The captions name their face in code page 949; Debian's Korean font draws it.
    QFont::insertSubstitution(DecodeCP949(CaptionFace), QStringLiteral("NanumGothic"));
    SAMILabel->SetAlign(TAlign::alClient);
    SAMILabel->VAlignment = TVAlignment::tvaCenter;
    SAMILabel->ShadowOffset = 1;

    ControlPanel = new TPanel(DSVideoWindowEx21);
    place(ControlPanel, 0, 0, 300, 60);
    ControlPanel->SetVisible(false);
    ControlPanel->SetColor(clBlack);

    DSTrackBar1 = new TDSTrackBar(ControlPanel);
    place(DSTrackBar1, 0, 40, 300, 20);
    DSTrackBar1->SetAlign(TAlign::alBottom);
    DSTrackBar1->SetTimerInterval(100);
    DSTrackBar1->SetThumbLength(10);

    SoundLevel = new TsuiTrackBar(ControlPanel);
    place(SoundLevel, 224, 16, 73, 20);
    SoundLevel->SetMin(0);
    SoundLevel->SetMax(10000);
    SoundLevel->SetPosition(0);
    SoundLevel->SetPageSize(2);
    SoundLevel->SetLineSize(1);
    SoundLevel->SetFrequency(1000);

    // Not active and not created automatically: the first PlayFile makes the first graph.
    FilterGraph = new TFilterGraph(this);
    DSVideoWindowEx21->SetFilterGraph(FilterGraph);
    DSTrackBar1->SetFilterGraph(FilterGraph);

    DropFileTarget1 = new TDropFileTarget(this);
    DropFileTarget1->SetTarget(DSVideoWindowEx21);

    OD = std::make_unique<TOpenDialog>();
    OD->Filter = QStringLiteral("동영상 파일|*.avi;*.wmv;*.asf;*.mpg");

    // The control box, the caption strip and the label, painted in the overlay's key colour,
    // show the video under them, as the overlay would through a key-coloured window.
    ControlPanel->BackgroundPainter = DSVideoWindowEx21->SeeThroughPainter(ControlPanel);
    CaptionPanel->BackgroundPainter = DSVideoWindowEx21->SeeThroughPainter(CaptionPanel);
    SAMILabel->BackgroundPainter = DSVideoWindowEx21->SeeThroughPainter(SAMILabel);

    // The video surface is the first tab stop; the seek bar and the volume slider follow.
    setTabOrder(DSVideoWindowEx21, DSTrackBar1);
    setTabOrder(DSTrackBar1, SoundLevel);
}

void TForm1::buildMenu()
{
    ActionList1 = new TActionList(this);
    const auto action = [this](const char* caption, bool checked) {
        auto* created = new TAction(ActionList1);
        created->Caption = QString::fromUtf8(caption);
        created->SetChecked(checked);
        return created;
    };
    ActFullScr = action("풀스크린 전환", false);
    ActPause = action("일시정지", false);
    ActClose = action("종료", false);
    ActFileOpen = action("파일 열기", false);
    ActControl = action("컨트롤박스 보이기", false);
    ActShadow = action("그림자 넣기", true);
    ActKeyPress = action("ActKeyPress", false);
    ActDouble = action("화면 2배 확대", false);

    suiPopupMenu1 = new TsuiPopupMenu(this);
    N4 = suiPopupMenu1->Add(ActFileOpen);
    N6 = suiPopupMenu1->Add(ActControl);
    N1 = suiPopupMenu1->Add(ActFullScr);
    TsuiPopupMenu* captionMenu = suiPopupMenu1->AddSubmenu(QStringLiteral("자막관련 기능..."));
    N7 = captionMenu->OpeningItem();
    N8 = captionMenu->Add(ActShadow);
    N21 = suiPopupMenu1->Add(ActDouble);
    N2 = suiPopupMenu1->Add(ActPause);
    N5 = suiPopupMenu1->AddSeparator();
    N3 = suiPopupMenu1->Add(ActClose);

    PopupMenu = suiPopupMenu1;
    suiForm1->PopupMenu = suiPopupMenu1;
    DSVideoWindowEx21->PopupMenu = suiPopupMenu1;
}

// The complete binding table: no other event of any component is handled (the end of the
// media included). The surface lays out its own panels and raises no resize event, so
// FormCreate is bound to nothing and runs once, from the constructor.
void TForm1::bindEvents()
{
    OnResize = [this] { FormResize(); };
    OnClose = [this](TCloseAction& action) { FormClose(action); };
    OnKeyPress = [this](char& key) { DSVideoWindowEx21KeyPress(key); };

    DSVideoWindowEx21->OnClick = [this] { ActControlExecute(); };
    DSVideoWindowEx21->OnDblClick = [this] { ActPauseExecute(); };
    DSVideoWindowEx21->OnKeyPress = [this](char& key) { DSVideoWindowEx21KeyPress(key); };
    DSVideoWindowEx21->OnColorKeyChanged = [this] { DSVideoWindowEx21ColorKeyChanged(); };

    DSTrackBar1->OnChange = [this] { DSTrackBar1Exit(); };
    DSTrackBar1->OnExit = [this] { DSTrackBar1Exit(); };
    DSTrackBar1->OnTimer = [this](std::uint32_t current, std::uint32_t stop) {
        DSTrackBar1Timer(current, stop);
    };

    SoundLevel->OnChange = [this] { SoundLevelChange(); };

    FilterGraph->OnGraphVideoSizeChanged = [this](std::uint16_t width, std::uint16_t height) {
        FilterGraphGraphVideoSizeChanged(width, height);
    };

    DropFileTarget1->OnDrop = [this] { DropFileTarget1Drop(); };

    ActFullScr->OnExecute = [this] { ActFullScrExecute(); };
    ActPause->OnExecute = [this] { ActPauseExecute(); };
    ActClose->OnExecute = [this] { ActCloseExecute(); };
    ActFileOpen->OnExecute = [this] { ActFileOpenExecute(); };
    ActControl->OnExecute = [this] { ActControlExecute(); };
    ActShadow->OnExecute = [this] { ActShadowExecute(); };
    ActKeyPress->OnExecute = [this] { ActKeyPressExecute(); };
    ActDouble->OnExecute = [this] { ActDoubleExecute(); };
}
