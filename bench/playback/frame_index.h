#pragma once
// Reads the frame number of the benchmark clip (make_clips.sh) from one row of its picture as the
// screen shows it, at any size: the colour bars scroll 4 source pixels a frame to the left, and a
// fixed black strip centred at source x 960 tells where the picture is and, with the bars' own
// spacing, how much it is scaled.
#include <cstdint>
#include <optional>
#include <vector>

// pixels: one screen row across the window, 0xRRGGBB each, crossing the strip (source rows
// 300..599 above the lower bars). Nothing when the row does not show the clip's bars and strip.
std::optional<int> ClipFrameIndex(const std::vector<std::uint32_t>& pixels);
