/*
 * Checks the line count, the markup and the panel height of a caption. CountCaptionLines is held
 * against countLinesByDeleting, a slow model that carries out each deletion literally, first on
 * chosen texts and then on random ones. The markup is compared byte for byte, and the height by
 * worked numbers that include one overflow.
 */
#include "subtitles/caption_markup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Only ASCII letters change and the length stays the same, so a position found in the lowered copy
// is valid in the original too.
std::string asciiLowered(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The line count written the slow way, step by step: the copy keeps its letter case, each test
// looks at a lower-cased version of it, and the first "<br>" is deleted while "<p " remains.
std::int32_t countLinesByDeleting(std::string copy)
{
    // A text without a break, even an empty one, is one line.
    std::int32_t count = 1;
    for (;;) {
        const std::size_t br = asciiLowered(copy).find("<br>");
        if (br == std::string::npos)
            return count;
        // The paragraph is looked for before the deletion, not after it. In "<<br>p <br>" the "<p
        // " would appear only once the break is gone, so the count stays 1.
        if (asciiLowered(copy).find("<p ") == std::string::npos)
            return count;
        // Erasing can join the text on both sides into a new break: "<p x<b<br>r>" becomes "<p
        // x<br>", whose break is then counted as well, giving 3.
        copy.erase(br, 4);
        ++count;
    }
}

struct LineCase {
    const char* name;
    std::string text;
    std::int32_t lines;
};
// Makes GoogleTest print the case's name in place of its raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CountCaptionLinesTest : public testing::TestWithParam<LineCase> {};

TEST_P(CountCaptionLinesTest, CountsLikeTheDeletingLoop)
{
    EXPECT_EQ(CountCaptionLines(GetParam().text), GetParam().lines);
    EXPECT_EQ(countLinesByDeleting(GetParam().text), GetParam().lines);
}

using namespace std::string_literals;

// The expected numbers are checked against both the function and the model. The NUL case needs the
// s suffix, since a plain literal would end at the first NUL when made into a string.
INSTANTIATE_TEST_SUITE_P(Blocks, CountCaptionLinesTest, testing::Values(
    LineCase{"BreaksInAnyCase", "<P Class=X>one<br>two<BR>three", 3},
    LineCase{"MixedCaseTags", "<p CLASS=x>a<Br>b<bR>c", 3},
    LineCase{"SlashBreakNotCounted", "<P Class=X>one<br/>two", 1},
    LineCase{"OtherBreakFormsNotCounted", "<p x>a<br />b<BR >c</P>d", 1},
    LineCase{"NoParagraph", "one<br>two", 1},
    LineCase{"ParagraphWithoutBlank", "<P>one<br>two", 1},
    LineCase{"ParagraphWithTab", "<p\tx>one<br>two", 1},
    LineCase{"OnlyEntity", "<P Class=X>&nbsp;", 1},
    LineCase{"Empty", "", 1},
    LineCase{"BreakBeforeParagraph", "a<br><p x>b", 2},
    LineCase{"DeletionJoinsNewBreak", "<p x<b<br>r>", 3},
    LineCase{"NestedJoins", "<p <<<br>br>br>", 4},
    LineCase{"ParagraphOnlyAfterDeletion", "<<br>p <br>", 1},
    LineCase{"NulBytesAreText", "<p \0<br>\0<br>"s, 3}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(CountCaptionLines, AgreesWithDeletingLoopOnRandomTexts)
{
    // Pieces rather than single bytes, so that nested and split breaks come up often.
    const std::vector<std::string> pieces = {"<", "b", "r", ">", "<b", "br>", "<Br>", "<p ",
                                             "P", " ", "R", "x"};
    // A fixed seed repeats the same texts on each run with the same library, so a failure can be
    // reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 16);
    for (int round = 0; round < 50000; ++round) {
        std::string text;
        for (std::size_t n = length(random); n > 0; --n)
            text += pieces[pick(random)];
        ASSERT_EQ(CountCaptionLines(text), countLinesByDeleting(text)) << '"' << text << '"';
    }
}

// The text is 3 + 16000 + 48000 = 64003 bytes long and holds 16000 nested breaks, hence 16001
// lines. The model is left out here because it copies and searches the whole text again for each
// deletion.
TEST(CountCaptionLines, DeeplyNestedBreaksInLargestBlock)
{
    // Every "br>" closes a "<br>" only once the one inside it is gone.
    const std::size_t depth = 16000;
    std::string text = "<p " + std::string(depth, '<');
    for (std::size_t i = 0; i < depth; ++i)
        text += "br>";
    EXPECT_EQ(CountCaptionLines(text), static_cast<std::int32_t>(depth + 1));
}

struct MarkupCase {
    const char* name;
    std::int32_t sizeUnit;
    bool shadow;
    std::string text;
    std::string markup;
};
void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.name; }

class CaptionMarkupTest : public testing::TestWithParam<MarkupCase> {};

TEST_P(CaptionMarkupTest, BuildsExactBytes)
{
    const MarkupCase& c = GetParam();
    EXPECT_EQ(CaptionMarkup(c.sizeUnit, c.shadow, c.text), c.markup);
}

// The shadow flag adds just "<SHAD>" between the paragraph tag and the text. The text follows
// unchanged, with its own tags, NUL and high bytes, and a size of 0 is written like any other.
INSTANTIATE_TEST_SUITE_P(Markup, CaptionMarkupTest, testing::Values(
    MarkupCase{"Shadow", 8, true, "<P Class=X>one<br>two",
        "<B><FONT color=\"#FFFF00\"><FONT  size=\"8\" face=\"\xB1\xBC\xB8\xB2\">"
        "<P align=\"center\"><SHAD><P Class=X>one<br>two"},
    MarkupCase{"Plain", 43, false, "x",
        "<B><FONT color=\"#FFFF00\"><FONT  size=\"43\" face=\"\xB1\xBC\xB8\xB2\">"
        "<P align=\"center\">x"},
    MarkupCase{"ZeroSizeEmptyText", 0, true, "",
        "<B><FONT color=\"#FFFF00\"><FONT  size=\"0\" face=\"\xB1\xBC\xB8\xB2\">"
        "<P align=\"center\"><SHAD>"},
    MarkupCase{"TextBytesUntouched", 5, false, "a\0\xB0\xA1<BR>"s,
        "<B><FONT color=\"#FFFF00\"><FONT  size=\"5\" face=\"\xB1\xBC\xB8\xB2\">"
        "<P align=\"center\">a\0\xB0\xA1<BR>"s}),
    [](const testing::TestParamInfo<MarkupCase>& info) { return std::string(info.param.name); });

TEST(CaptionPanelHeight, SizeUnitTimesLinesPlusThree)
{
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    struct Case { std::int32_t sizeUnit, lines, height; };
    // 8 x (3 + 3) gives 48 and 43 x (2 + 3) gives 215. In the last case both the sum and the
    // product exceed 32 bits, and the result has to stop at the largest value.
    for (const Case& c : {Case{8, 3, 48}, Case{5, 1, 20}, Case{0, 7, 0}, Case{43, 2, 215},
                          Case{1000, max, max}}) {
        EXPECT_EQ(CaptionPanelHeight(c.sizeUnit, c.lines), c.height)
            << c.sizeUnit << " x (" << c.lines << " + 3)";
    }
}

} // namespace
