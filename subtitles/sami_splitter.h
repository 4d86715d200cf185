#pragma once
// Cutting the subtitle body into timed blocks at its SYNC tags.

#include "subtitles/sami_data.h"

#include <string_view>

// Rebuilds `items` from the body: slot 0 holds the empty block, slots 1 upward the blocks in
// body order. The split starts at the first "<SYNC " (any case) and runs while the exact bytes
// "<SYNC " occur at or after the tag at its front; each block's start text is taken from byte
// 13 of its tag, as long as the first ">" minus the first "=" minus 1, and must pass
// ParseInteger; the text runs to the next "<SYNC" in any case, or at most 65000 bytes for the
// last block. At most 64999 blocks: the split stops there and leaves the rest of the body out.
// Throws EConvertError for a rejected start text and EOutOfMemory; then `items` is exactly as
// it was. The body is only read: the caller keeps it whole.
void ParseSAMIBody(std::string_view body, SAMITable& items);
