/*
 * Checks how a rewritten body is split into blocks of start time and text. Tables are built and
 * compared through two helpers that keep slot 0 as an empty filler, so block n sits at index n.
 * The tests start from filled tables where it matters, to show that a successful split replaces
 * the old blocks and a failed one changes nothing. The last group covers the limits on block count
 * and text length.
 */
#include "subtitles/errors.h"
#include "subtitles/sami_splitter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// No blocks at all still gives one slot, which is what a split of an empty body must leave.
SAMITable tableOf(const std::vector<SAMIData>& blocks)
{
    SAMITable table{SAMIData{}};
    table.insert(table.end(), blocks.begin(), blocks.end());
    return table;
}

MATCHER_P(IsTable, expected, "")
{
    // The sizes must agree before the loop, which indexes both tables by the size of arg.
    if (arg.size() != expected.size()) {
        *result_listener << "has " << arg.size() << " slots";
        return false;
    }
    for (std::size_t slot = 0; slot < arg.size(); ++slot) {
        if (arg[slot].Start != expected[slot].Start || arg[slot].Text != expected[slot].Text) {
            *result_listener << "slot " << slot << " holds " << arg[slot].Start << " \""
                             << arg[slot].Text << "\"";
            return false;
        }
    }
    return true;
}

struct Split {
    const char* label;
    std::string body;
    std::vector<SAMIData> blocks;
};

void PrintTo(const Split& split, std::ostream* out)
{
    *out << split.label;
}

class BlockSplitting : public testing::TestWithParam<Split> {};

TEST_P(BlockSplitting, StoresBlocks)
{
    // Five old blocks are more than any case below produces, so one left behind would show as an
    // extra slot.
    SAMITable items = tableOf({{7, "old"}, {8, "old"}, {9, "old"}, {10, "old"}, {11, "old"}});
    ParseSAMIBody(GetParam().body, items);
    EXPECT_THAT(items, IsTable(tableOf(GetParam().blocks)));
}

// A block begins only at an exact "<SYNC " tag, or at a lower-case boundary while an exact tag
// still follows; its text ends at the next tag in either case. So "<sync start=2>" gives a block
// when "<SYNC Start=3>" comes later and is dropped when nothing does. "<SYNC>" without a blank
// ends a text but starts no block.
INSTANTIATE_TEST_SUITE_P(Bodies, BlockSplitting, testing::Values(
    Split{"HeaderThreeBlocksClosingTags",
          "<SAMI><HEAD><TITLE>t</TITLE></HEAD><BODY><SYNC Start=0><P Class=KRCC>one"
          "<SYNC Start=250><P Class=KRCC>two<SYNC Start=500><P Class=KRCC>three</BODY></SAMI>",
          {{0, "<P Class=KRCC>one"}, {250, "<P Class=KRCC>two"},
           {500, "<P Class=KRCC>three</BODY></SAMI>"}}},
    Split{"OneBlock", "<SYNC Start=10>x", {{10, "x"}}},
    Split{"Empty", "", {}},
    Split{"NoSyncTag", "<SAMI><BODY>text</BODY></SAMI>", {}},
    Split{"AllLowerCase", "<sync start=1>a<sync start=2>b", {}},
    Split{"LowerCaseBoundaryInside", "<SYNC Start=1>a<sync start=2>b<SYNC Start=3>c",
          {{1, "a"}, {2, "b"}, {3, "c"}}},
    Split{"RestDroppedOnceNoExactTagFollows", "<SYNC Start=1>a<sync start=2>b", {{1, "a"}}},
    Split{"EmptyText", "<SYNC Start=1><SYNC Start=2>x", {{1, ""}, {2, "x"}}},
    Split{"TagWithoutBlankIsBoundaryNotStart", "<SYNCStart=1>a<SYNC Start=2>b<SYNC>c",
          {{2, "b"}}},
    Split{"AnyFiveLetterAttribute", "<SYNC start=250>a<SYNC Begin=260>b",
          {{250, "a"}, {260, "b"}}},
    Split{"HexAndBlankAndSign", "<SYNC Start=$FA>a<SYNC Start=0xfa>b<SYNC Start= 250>c"
                                "<SYNC Start=-250>d",
          {{250, "a"}, {250, "b"}, {250, "c"}, {-250, "d"}}},
    Split{"StartsStoredUnsorted", "<SYNC Start=9>a<SYNC Start=9>b<SYNC Start=3>c",
          {{9, "a"}, {9, "b"}, {3, "c"}}},
    // No "=" at all: the start text is cut from byte 13, beyond the tag's ">".
    Split{"NoEqualsTakesStartFromText", "<SYNC >12345678901<sync >", {{678901, "12345678901"}}},
    Split{"EqualsInTextDoesNotMatterOnceTagHasOne", "<SYNC Start=5>a=b>c<SYNC Start=6>d",
          {{5, "a=b>c"}, {6, "d"}}}),
    [](const auto& info) { return std::string(info.param.label); });

struct Rejection {
    const char* label;
    std::string body;
    std::string startText;
};

void PrintTo(const Rejection& rejection, std::ostream* out)
{
    *out << rejection.label;
}

class RejectedStart : public testing::TestWithParam<Rejection> {};

TEST_P(RejectedStart, NamesTheStartTextAndKeepsTheTable)
{
    const SAMITable before = tableOf({{1, "kept"}, {2, "kept too"}});
    SAMITable items = before;
    try {
        ParseSAMIBody(GetParam().body, items);
        FAIL() << "split succeeded";
    } catch (const EConvertError& error) {
        // The right side is a std::string, so the characters are compared and not two pointers.
        EXPECT_EQ(error.what(), "'" + GetParam().startText + "' is not a valid integer value");
    }
    EXPECT_THAT(items, IsTable(before));
}

// The start text is cut from byte 13, the first after "<SYNC Start=", and is as long as the
// stretch between the first "=" and the first ">". With two blanks the "=" itself is byte 13, and
// the three bytes of "250" become "=25". Without a ">", or with the "=" behind it, the length
// comes to nothing and the empty text is rejected.
INSTANTIATE_TEST_SUITE_P(Bodies, RejectedStart, testing::Values(
    Rejection{"TrailingBlank", "<SYNC Start=250 >x", "250 "},
    Rejection{"Quoted", "<SYNC Start=\"250\">x", "\"250\""},
    Rejection{"TwoBlanks", "<SYNC  Start=250>x", "=25"},
    Rejection{"SecondAttribute", "<SYNC Start=250 End=300>x", "250 End=300"},
    Rejection{"TooLarge", "<SYNC Start=2147483648>x", "2147483648"},
    Rejection{"NoCloseAngle", "<SYNC Start=250", ""},
    Rejection{"EqualsOnlyAfterTag", "<SYNC Start>x=1", ""},
    Rejection{"LaterBlock", "<SYNC Start=1>a<SYNC Start=2>b<SYNC Start=3x>c", "3x"}),
    [](const auto& info) { return std::string(info.param.label); });

// The starts run from first to first + count - 1, and each text repeats its start, so a misplaced
// block can be recognised.
std::string blocks(int first, int count)
{
    std::string body;
    for (int start = first; start < first + count; ++start)
        body += "<SYNC Start=" + std::to_string(start) + "><P>line " + std::to_string(start);
    return body;
}

TEST(FailedSplit, LeavesThePreviousFileBlocksUntouched)
{
    SAMITable items;
    ParseSAMIBody(blocks(1, 10), items);
    ASSERT_EQ(items.size(), 11u);
    const SAMITable tenBlocks = items;
    // The bad start comes after three good blocks, so a split that stored blocks as it went would
    // have overwritten slots 1 to 3 by then.
    EXPECT_THROW(ParseSAMIBody(blocks(100, 3) + "<SYNC Start=bad>x" + blocks(200, 3), items),
                 EConvertError);
    EXPECT_THAT(items, IsTable(tenBlocks));
    ParseSAMIBody(blocks(300, 5), items);
    // Five blocks and slot 0 make 6, fewer than the 11 before; the last start is 300 + 4.
    EXPECT_EQ(items.size(), 6u);
    EXPECT_EQ(items[5].Start, 304);
}

TEST(SplitLimits, StopsAfter64999Blocks)
{
    SAMITable items;
    ParseSAMIBody(blocks(0, 70000), items);
    // The capacity of 65000 includes slot 0, which leaves room for 64999 blocks. As the starts
    // count from 0, slot 64999 holds start 64998.
    ASSERT_EQ(items.size(), SAMICapacity);
    EXPECT_EQ(items[64999].Start, 64998);
    EXPECT_EQ(items[64999].Text, "<P>line 64998");  // the next tag still ends its text

    // The split stops before a tag past the limit is even read.
    ParseSAMIBody(blocks(0, 64999) + "<SYNC Start=bad>", items);
    EXPECT_EQ(items.size(), SAMICapacity);
}

TEST(SplitLimits, LastBlockKeepsItsFirst65000Bytes)
{
    SAMITable items;
    const std::string text(70000, 'x');
    ParseSAMIBody("<SYNC Start=1>a<SYNC Start=2>" + text, items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].Text, text.substr(0, 65000));
    // The closing tag forms a block of its own with empty text, so the long text is no longer the
    // last.
    ParseSAMIBody("<SYNC Start=1>" + text + "<SYNC Start=2>", items);
    EXPECT_EQ(items[1].Text, text);  // only the last block is cut
}

TEST(SplitLimits, CallerKeepsTheWholeBody)
{
    const std::string body = blocks(1, 3);
    const std::string copy = body;
    SAMITable items;
    ParseSAMIBody(body, items);
    EXPECT_EQ(body, copy);
}

}  // namespace
