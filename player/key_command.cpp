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
    FilterGraph->RunGraph();
}
