#pragma once
// The block split written out step by step, as slowly as it reads: 1-based positions, bytes
// deleted from the front of the body, a fresh upper-case copy for every case-insensitive
// search and the first "=" of the whole body searched anew at every pass. Tests and the fuzz
// target hold the fast splitter against it.

#include "subtitles/sami_data.h"

#include <optional>
#include <string>

struct LiteralSplit {
    SAMITable table;                   // after a split that runs to its end
    std::optional<std::string> error;  // the EConvertError message of a rejected start
};

LiteralSplit SplitLiterally(std::string body, SAMITable table);
