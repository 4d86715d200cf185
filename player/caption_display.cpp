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
    const std::string& text = SAMIItems[std::size_t(SAMIIndex)].Text;
    const std::int32_t sizeUnit = CaptionSizeUnit(DSVideoWindowEx21->Height());
    const bool shadow = ActShadow->Checked();
    // Most ticks show the caption that the label holds already: the same text of the same table
    // in the same size and shadow, the label's markup untouched since. Its line count and markup
    // are then those of last time, and neither is made again: a block may be megabytes long.
    const ShownCaption shown{SAMILabel->HTMLTextSerial(), text.data(), text.size(), sizeUnit, shadow};
    const bool shownAlready = shown == m_shownCaption;
    const std::int32_t lines = shownAlready ? m_shownLines : CountCaptionLines(text);
    CaptionPanel->SetHeight(CaptionPanelHeight(sizeUnit, lines));
    CaptionPanel->SetTop(DSVideoWindowEx21->Height() - CaptionPanel->Height());
    if (shownAlready) {
        SAMILabel->RepeatHTMLText();
    } else {
        SAMILabel->SetHTMLText(CaptionMarkup(sizeUnit, shadow, text));
        m_shownCaption = {SAMILabel->HTMLTextSerial(), text.data(), text.size(), sizeUnit, shadow};
        m_shownLines = lines;
    }
    ++SAMIIndex;
}

std::int32_t TForm1::CountCaptionLines(const std::string& text) const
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
