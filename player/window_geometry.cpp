#include "player/main_window.h"

#include "player/main_unit.h"

void TForm1::FormCreate()
{
    // Each step reads the sizes as the steps before it (and the FormResize runs they set off)
    // left them.
    SetHeight(DSVideoWindowEx21->Height());
    SetWidth(DSVideoWindowEx21->Width());
    suiForm1->SetHeight(DSVideoWindowEx21->Height());
    suiForm1->SetWidth(DSVideoWindowEx21->Width());
    DSVideoWindowEx21->SetAspectRatio(TAspectRatio::rmLetterBox);
    CaptionPanel->SetHeight(DSVideoWindowEx21->Height() / 5);
    ControlPanel->BringToFront();
    // The control box is only ever narrowed, never widened.
    if (Width() < ControlPanel->Width())
        ControlPanel->SetWidth(Width());
}

void TForm1::FormResize()
{
    suiForm1->SetClientHeight(ClientHeight());
    suiForm1->SetClientWidth(ClientWidth());
    ControlPanel->SetTop(0);
}

void TForm1::FilterGraphGraphVideoSizeChanged(std::uint16_t Width, std::uint16_t height)
{
    VideoHeight = height;
    // The native width less 36, not the native width.
    VideoWidth = std::int32_t(Width) - 36;
    // Two separate requests; each that changes the size lays out and runs FormResize.
    SetClientHeight(VideoHeight);
    SetClientWidth(VideoWidth);
}

void TForm1::ActDoubleExecute()
{
    ActDouble->SetChecked(!ActDouble->Checked());
    FilterGraph->PauseGraph();
    const std::int32_t factor = ActDouble->Checked() ? 2 : 1;
    SetClientHeight(factor * VideoHeight);
    SetClientWidth(factor * VideoWidth);
    // Runs also when playback was paused before; ActPause keeps its mark.
    FilterGraph->RunGraph();
}
