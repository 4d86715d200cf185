#pragma once
// When a block of the cue table is due. The cursor names the next block to show; slot 0 holds no
// block. Starts are compared with a position p in milliseconds on their exact values (as if
// widened to 64 bits), except that Start + 100 wraps as a signed 32-bit sum; all comparisons are
// strict.
//
// End of the table: neither function reads a slot outside the table, and a slot that does not
// exist (past the end, or at a negative index) or slot 0 counts as "no block". So the advance
// stops at the last block, as nothing after it can be overdue; once the last block has been
// shown the cursor names the slot past the end and nothing more is due; a table without slots
// or with slot 0 alone never has a block due and leaves a cursor of 1 where it is.

#include "subtitles/sami_data.h"

#include <cstdint>

// While the slot after index holds a block with Start + 100 < positionMs, ++index.
void AdvanceCursor(const SAMITable& items, std::int32_t& index, std::uint32_t positionMs);

// The slot at index holds a block with Start < positionMs.
bool BlockDue(const SAMITable& items, std::int32_t index, std::uint32_t positionMs);
