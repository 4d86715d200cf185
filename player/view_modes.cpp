#include "player/main_window.h"

void TForm1::ActFullScrExecute()
{
    // The surface's own flag decides, not the check mark.
    if (DSVideoWindowEx21->InFullScreen())
        DSVideoWindowEx21->LeaveFullScreen();
    else
        DSVideoWindowEx21->EnterFullScreen();
    ControlPanel->SetTop(0);
    ActFullScr->SetChecked(!ActFullScr->Checked());
    // Applies letterboxing to the video's new place and repaints.
    DSVideoWindowEx21->SetAspectRatio(TAspectRatio::rmLetterBox);
}

void TForm1::ActControlExecute()
{
    ActControl->SetChecked(!ActControl->Checked());
    const bool shown = ActControl->Checked();
    // Title bar first, then the box.
    suiForm1->SetTitleBarVisible(shown);
    ControlPanel->SetVisible(shown);
}

void TForm1::DSVideoWindowEx21ColorKeyChanged()
{
    // The overlay state is taken once; the colour itself is read afresh for each control.
    const bool overlayShown = DSVideoWindowEx21->OverlayShown();
    const auto colour = [&] {
        return overlayShown ? DSVideoWindowEx21->OverlayColorKey() : DSVideoWindowEx21->Color();
    };
    ControlPanel->SetColor(colour());
    CaptionPanel->SetColor(colour());
    SAMILabel->SetColor(colour());
}
