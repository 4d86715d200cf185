#pragma once
// State shared by the main window's handlers. Lives as long as the process; touched on the GUI
// thread only.

#include "subtitles/sami_data.h"

#include <cstdint>
#include <string>

class TForm1;

// The one main window; set by its constructor before anything of it is built.
extern TForm1* Form1;

// The cue table of the open file (no slots before the first file) and the next block to show.
extern SAMITable SAMIItems;
extern std::int32_t SAMIIndex;
// The subtitle file's rewritten text, kept between loading and splitting.
extern std::string SAMIBody;

// The last character typed on the window or the video surface; NUL until the first one.
extern char LastKey;

// The native video size of the last size report, the width less 36; 0 until the first report.
extern std::int32_t VideoHeight;
extern std::int32_t VideoWidth;
