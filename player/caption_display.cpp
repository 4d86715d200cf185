#include "player/main_window.h"

#include "player/main_unit.h"
#include "subtitles/caption_font.h"
#include "subtitles/caption_markup.h"
#include "subtitles/caption_timing.h"

void TForm1::ShowCaption()
{
    // Callers only come with a cursor on an existing slot; anything else shows nothing.
    if (SAMIIndex < 0 || std::size_t(SAMIIndex) >= SAMIItems.size())
        return;
    const std::int32_t lines = CountCaptionLines(SAMIItems[std::size_t(SAMIIndex)].Text);
    const std::int32_t sizeUnit = CaptionSizeUnit(DSVideoWindowEx21->Height());
    CaptionPanel->SetHeight(CaptionPanelHeight(sizeUnit, lines));
    CaptionPanel->SetTop(DSVideoWindowEx21->Height() - CaptionPanel->Height());
    SAMILabel->SetHTMLText(CaptionMarkup(CaptionSizeUnit(DSVideoWindowEx21->Height()),
                                         ActShadow->Checked(),
                                         SAMIItems[std::size_t(SAMIIndex)].Text));
    ++SAMIIndex;
}

std::int32_t TForm1::CountCaptionLines(std::string text) const
{
    return ::CountCaptionLines(text);
}

void TForm1::ActShadowExecute()
{
    // Only the next caption takes the new state; the one on screen stays as drawn.
    ActShadow->SetChecked(!ActShadow->Checked());
}

void TForm1::DSTrackBar1Timer(std::uint32_t CurrentPos, std::uint32_t /*StopPos*/)
{
    AdvanceCursor(SAMIItems, SAMIIndex, CurrentPos);
    if (BlockDue(SAMIItems, SAMIIndex, CurrentPos))
        ShowCaption();
}

void TForm1::DSTrackBar1Exit()
{
    SAMIIndex = 1;
    // The thumb's position in milliseconds, as an unsigned 32-bit product.
    const std::uint32_t position =
        std::uint32_t(DSTrackBar1->Position()) * DSTrackBar1->TimerInterval();
    AdvanceCursor(SAMIItems, SAMIIndex, position);
    if (BlockDue(SAMIItems, SAMIIndex, position))
        ShowCaption();
}
