#include "player/main_window.h"

#include "player/main_unit.h"

void TForm1::DSVideoWindowEx21KeyPress(char& Key)
{
    // Key is read, never consumed.
    LastKey = Key;
    ActKeyPressExecute();
}

void TForm1::ActKeyPressExecute()
{
    if (LastKey != '.')
        return;
    FilterGraph->PauseGraph();
    // The thumb stays where it is: pushing it to the end of its range would flash the caption
    // of a block near the end of the media until the next tick brought it back.
    DSTrackBar1Exit();
    // The thumb holds the step of the last tick, up to 200 ms behind playback, so the seek
    // handling may pick the block before one that has just begun; the timer handling moves on
    // to the block due at the playback position, as the next tick would.
    std::uint32_t position = 0;
    std::uint32_t duration = 0;
    if (DSTrackBar1->GraphTimes(position, duration))
        DSTrackBar1Timer(position, duration);
    FilterGraph->RunGraph();
}
