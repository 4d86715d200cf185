#include "subtitles/caption_timing.h"

namespace {

// The block at slot, or nullptr where the table has none. Takes 64 bits so that the slot after
// the largest index does not overflow.
const SAMIData* blockAt(const SAMITable& items, std::int64_t slot)
{
    if (slot < 1 || slot >= static_cast<std::int64_t>(items.size()))
        return nullptr;
    return &items[static_cast<std::size_t>(slot)];
}

// Start + 100 in signed 32-bit arithmetic: a start within 100 of the limit wraps to a negative
// sum, which lies below every position.
std::int32_t wrappedStartPlus100(std::int32_t start)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + 100u);
}

} // namespace

void AdvanceCursor(const SAMITable& items, std::int32_t& index, std::uint32_t positionMs)
{
    while (const SAMIData* next = blockAt(items, std::int64_t{index} + 1)) {
        if (std::int64_t{wrappedStartPlus100(next->Start)} >= std::int64_t{positionMs})
            return;
        ++index;
    }
}

bool BlockDue(const SAMITable& items, std::int32_t index, std::uint32_t positionMs)
{
    const SAMIData* block = blockAt(items, index);
    return block != nullptr && std::int64_t{block->Start} < std::int64_t{positionMs};
}
