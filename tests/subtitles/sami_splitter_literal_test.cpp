/*
 * Holds the split against a second implementation that carries out the same steps literally. Both
 * get the same body and previous table, and must give equal tables or equal error messages. Random
 * bodies cover odd tag shapes, and one fixed body covers texts around the length limit.
 */
#include "tests/literal_splitter/literal_splitter.h"

#include "subtitles/errors.h"
#include "subtitles/sami_splitter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Random mixes of SYNC tags in various cases and of the bytes the split looks for.
std::string generatedBody(std::mt19937& random)
{
    // The angles and the equals sign are listed twice to be drawn twice as often, since they
    // decide where a tag and its start value end.
    static const std::vector<std::string> pieces = {
        "<SYNC Start=1>", "<SYNC Start=20>", "<SYNC START=-3>", "<Sync Start=4>", "<sync start=5>",
        "<SYNC ", "<sync ", "<SyNc ", "<SYNC", "<sync", "Start=", "=", "=", ">", ">", "<", "<",
        " ", "1", "25", "-", "$", "x", "F", "0", "text", "<P>", "<br>", std::string(1, '\0')};
    std::string body;
    const int count = std::uniform_int_distribution<int>(0, 24)(random);
    for (int i = 0; i < count; ++i)
        body += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    return body;
}

TEST(SplitAgainstTheLiteralSteps, AgreeOnGeneratedBodies)
{
    const SAMITable previous = {SAMIData{}, SAMIData{7, "old"}, SAMIData{8, "older"}};
    // The fixed seed repeats the same bodies in every run, so a failing one can be met again.
    std::mt19937 random(7001);
    int multiBlock = 0;
    int rejected = 0;
    for (int round = 0; round < 50000; ++round) {
        const std::string body = generatedBody(random);
        const LiteralSplit literal = SplitLiterally(body, previous);
        SAMITable items = previous;
        try {
            ParseSAMIBody(body, items);
            ASSERT_FALSE(literal.error) << "literal steps rejected: " << body;
            ASSERT_TRUE(items == literal.table) << body;
            // Slot 0 holds no block, so more than two slots means at least two blocks.
            multiBlock += items.size() > 2;
        } catch (const EConvertError& error) {
            ASSERT_TRUE(literal.error) << "only the fast split rejected: " << body;
            ASSERT_EQ(error.what(), *literal.error) << body;
            ASSERT_TRUE(items == previous) << body;  // the mend: nothing changed
            ++rejected;
        }
    }
    // The generator must reach both outcomes often enough to mean something.
    EXPECT_GT(multiBlock, 2500);
    EXPECT_GT(rejected, 2500);
}

TEST(SplitAgainstTheLiteralSteps, AgreeOnLongTexts)
{
    // The first two texts exceed 65000 bytes but are not last, so they stay whole; the last is one
    // byte over and gets cut.
    std::string body = "<SYNC Start=1>" + std::string(70000, 'a') + "<sync start=2>" +
                       std::string(66000, 'b') + "<SYNC Start=3>" + std::string(65001, 'c');
    SAMITable items;
    ParseSAMIBody(body, items);
    const LiteralSplit literal = SplitLiterally(body, {});
    ASSERT_FALSE(literal.error);
    EXPECT_TRUE(items == literal.table);
}

}  // namespace
