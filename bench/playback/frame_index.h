#pragma once
// Reads the frame number of the benchmark clip (make_clips.sh) from one row of its picture as the
// screen shows it, at any size: the colour bars scroll 8 source pixels a frame to the left, and a
// fixed black strip centred at source x 960 tells where the picture is and, with the bars' own
// spacing, how much it is scaled. A frame's scroll is read to within about 2 source pixels at
// half size (scaling and compression blur each edge), well inside half a frame's step. The
// picture repeats every ClipFramesPerCycle frames, so what is read is the frame number modulo
// that; the caller tells the cycles apart by when the frame is shown.
#include <cstdint>
#include <optional>
#include <vector>

constexpr int ClipFramesPerCycle = 240;

// pixels: one screen row across the window, 0xRRGGBB each, crossing the strip (source rows
// 300..599 above the lower bars). Nothing when the row does not show the clip's bars and strip.
std::optional<int> ClipFrameIndex(const std::vector<std::uint32_t>& pixels);
