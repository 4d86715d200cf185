/*
 * Checks when a caption block becomes due and how the cursor moves through the table. The first
 * suite calls AdvanceCursor and BlockDue once each at the limits of index, start and position. The
 * second plays ticks and drags through CaptionClock, which joins the two functions as the seek bar
 * and the timer would, and compares the recorded caption changes and the final cursor.
 */
#include "subtitles/caption_timing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::uint32_t UInt32Max = std::numeric_limits<std::uint32_t>::max();

// Slot 0 plus one block per start.
SAMITable blocks(std::initializer_list<std::int32_t> starts)
{
    // Slot 0 is a placeholder, so the first start given lands at index 1, where the cursor starts.
    SAMITable items(1);
    for (std::int32_t start : starts)
        items.push_back({start, "block"});
    return items;
}

struct LimitCase {
    const char* name;
    SAMITable items;
    std::int32_t index;
    std::uint32_t position;
    std::int32_t indexAfterAdvance;
    bool due;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class CursorLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(CursorLimitTest, AdvancesAndTestsWithinTable)
{
    const LimitCase& c = GetParam();
    std::int32_t index = c.index;
    AdvanceCursor(c.items, index, c.position);
    EXPECT_EQ(index, c.indexAfterAdvance);
    EXPECT_EQ(BlockDue(c.items, index, c.position), c.due);
}

// The cursor moves on when the next start plus 100 is below the position: with a next start of
// 2000 it stays at 2100. A block is due when its start is strictly below the position. The sum
// wraps in 32 bits, so Int32Max - 50 plus 100 turns negative and is passed even at position 0.
// Indexes outside the table are left as they are.
INSTANTIATE_TEST_SUITE_P(Cursor, CursorLimitTest, testing::Values(
    LimitCase{"NoSlots", SAMITable{}, 1, UInt32Max, 1, false},
    LimitCase{"SlotZeroAlone", blocks({}), 1, UInt32Max, 1, false},
    LimitCase{"SlotZeroIsNoBlock", blocks({}), 0, UInt32Max, 0, false},
    LimitCase{"StopsAtLastBlock", blocks({1000, 2000}), 1, UInt32Max, 2, true},
    LimitCase{"PastTheEnd", blocks({1000, 2000}), 3, UInt32Max, 3, false},
    LimitCase{"NegativeIndex", blocks({1000}), -1, 5000, -1, false},
    LimitCase{"SmallestIndex", blocks({1000}), Int32Min, 5000, Int32Min, false},
    LimitCase{"LargestIndex", blocks({1000}), Int32Max, 5000, Int32Max, false},
    LimitCase{"FromSlotZero", blocks({1000, 2000}), 0, 1500, 1, true},
    LimitCase{"AdvanceIsStrict", blocks({1000, 2000}), 1, 2100, 1, true},
    LimitCase{"DueIsStrict", blocks({1000}), 1, 1000, 1, false},
    LimitCase{"NegativeStartDueAtZero", blocks({-500}), 1, 0, 1, true},
    LimitCase{"WrappedSumLiesBelowZero", blocks({1000, Int32Max - 50}), 1, 0, 2, false},
    LimitCase{"LargestStartBelowLargestPosition", blocks({Int32Max}), 1, UInt32Max, 1, true}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// The seek bar and the window's two handlers around the cursor functions: a tick sets the thumb
// to C / 100, which runs the seek handling when the step changes, then the timer handling runs
// with C. A drag moves the thumb and runs the seek handling alone.
class CaptionClock {
public:
    explicit CaptionClock(const SAMITable& items) : m_items(items) {}

    void tick(std::uint32_t currentPos)
    {
        // The division drops the rest, so 1010 and 1050 both belong to step 10 and only the first
        // of them runs the seek handling.
        const auto step = static_cast<std::int32_t>(currentPos / 100);
        if (step != m_thumb)
            drag(step);
        // Runs even after a drag, and so can show a second block in one tick. At 2100 with starts
        // 1000 and 2000, the drag finds block 1 due and this call then finds block 2.
        showDue(currentPos);
    }

    void drag(std::int32_t step)
    {
        m_thumb = step;
        // The cursor functions only move forward, so a seek, above all one backwards, has to begin
        // again at the first block.
        m_index = 1;
        // The step is made unsigned before multiplying: step 30000000 gives 3000000000, which a
        // signed 32-bit value cannot hold.
        showDue(static_cast<std::uint32_t>(step) * 100);
    }

    std::int32_t index() const { return m_index; }
    // (position p, slot) each time the caption on screen changed.
    const std::vector<std::pair<std::uint32_t, std::int32_t>>& changes() const { return m_changes; }

private:
    void showDue(std::uint32_t p)
    {
        AdvanceCursor(m_items, m_index, p);
        if (!BlockDue(m_items, m_index, p))
            return;
        // Each new step finds the current block again after the restart; without this test it
        // would be recorded as a change every time.
        if (m_changes.empty() || m_changes.back().second != m_index)
            m_changes.emplace_back(p, m_index);
        // Moves past the block just shown, so the next call within the same step looks at the one
        // after it.
        ++m_index;
    }

    // Held by reference: the table must outlive the clock.
    const SAMITable& m_items;
    std::int32_t m_index = 1;
    std::int32_t m_thumb = 0;
    std::vector<std::pair<std::uint32_t, std::int32_t>> m_changes;
};

// A tick at a position in ms, or a drag of the thumb to a step.
struct Event {
    bool drag;
    std::uint32_t value;
};
using Events = std::vector<Event>;

Event at(std::uint32_t currentPos) { return {false, currentPos}; }
Event dragTo(std::int32_t step) { return {true, static_cast<std::uint32_t>(step)}; }

// Ticks every 100 ms from `from` to `to`, then the events of `then`.
Events ticks(std::uint32_t from, std::uint32_t to, Events then = {})
{
    Events events;
    // The end is included, so ticks(0, 4000) makes 41 events.
    for (std::uint32_t pos = from; pos <= to; pos += 100)
        events.push_back(at(pos));
    events.insert(events.end(), then.begin(), then.end());
    return events;
}

struct TimingCase {
    const char* name;
    SAMITable items;
    Events events;
    // Holds changes only, not each time a block was found due.
    std::vector<std::pair<std::uint32_t, std::int32_t>> shown;
    std::int32_t indexAfter;
};
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class CaptionTimingTest : public testing::TestWithParam<TimingCase> {};

TEST_P(CaptionTimingTest, ShowsBlocksWhenDue)
{
    const TimingCase& c = GetParam();
    CaptionClock clock(c.items);
    for (const Event& event : c.events) {
        if (event.drag)
            clock.drag(static_cast<std::int32_t>(event.value));
        else
            clock.tick(event.value);
    }
    EXPECT_EQ(clock.changes(), c.shown);
    EXPECT_EQ(clock.index(), c.indexAfter);
}

// With starts 5000, 3000 and 8000, block 1 is skipped: at 3200 the next start plus 100 is 3100, so
// the cursor moves to block 2 before block 1 is ever due. In "EndOfMedia" the position stays at
// 3000, which is not above the start of block 2, so that block does not appear however many ticks
// follow.
INSTANTIATE_TEST_SUITE_P(Playback, CaptionTimingTest, testing::Values(
    TimingCase{"TicksOnWholeSteps", blocks({1000, 2000, 3000}), ticks(0, 4000),
        {{1100, 1}, {2100, 2}, {3100, 3}}, 4},
    TimingCase{"TickBetweenSteps", blocks({1000, 2000, 3000}), ticks(0, 1000, {at(1050)}),
        {{1050, 1}}, 2},
    TimingCase{"ThumbAtStep25", blocks({1000, 2000, 3000}), {dragTo(25)}, {{2500, 2}}, 3},
    TimingCase{"ThumbAtStep21", blocks({1000, 2000, 3000}), {dragTo(21)}, {{2100, 1}}, 2},
    TimingCase{"OutOfOrderSeek", blocks({5000, 3000, 8000}), {dragTo(40)}, {{4000, 2}}, 3},
    TimingCase{"OutOfOrderPlayed", blocks({5000, 3000, 8000}), ticks(0, 9000),
        {{3200, 2}, {8100, 3}}, 4},
    TimingCase{"NegativeStart", blocks({-500, 1000}), ticks(0, 1500), {{0, 1}, {1100, 2}}, 3},
    TimingCase{"SlotZeroAlone", blocks({}), ticks(0, 1000, {dragTo(5)}), {}, 1},
    TimingCase{"NoSlots", SAMITable{}, {dragTo(3)}, {}, 1},
    TimingCase{"NoSlotsPlayed", SAMITable{}, ticks(0, 500), {}, 1},
    TimingCase{"TwoTicksInOneStep", blocks({1000, 1020}), {at(1010), at(1050)}, {{1010, 1}, {1050, 2}}, 3},
    TimingCase{"EndOfMedia", blocks({1000, 3000}), ticks(0, 3000, {at(3000), at(3000), at(3000)}),
        {{1100, 1}}, 2},
    TimingCase{"WrappedStartPassedOver", blocks({1000, Int32Max - 50, 3000}), ticks(0, 3500),
        {{3200, 3}}, 4},
    TimingCase{"StartNearLimitPlayedPastIt", blocks({Int32Max - 20}), {at(2147483600), at(3000000000)},
        {{3000000000u, 1}}, 2}),
    [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

} // namespace
