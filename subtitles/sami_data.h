#pragma once
// One timed subtitle block and the cue table that holds a file's blocks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SAMIData {
    std::int32_t Start = 0;  // milliseconds of playback, as written in the SYNC tag (may be negative)
    std::string Text;        // markup from the end of the SYNC tag up to the next one

    friend bool operator==(const SAMIData&, const SAMIData&) = default;
};

// Slot 0 is never filled; blocks occupy slots 1 upward in body order. Readers bound every
// look-up by size(): there is no sentinel after the last block.
using SAMITable = std::vector<SAMIData>;

// Slot 0 plus at most 64999 blocks.
constexpr std::size_t SAMICapacity = 65000;
