/*
 * Checks the colour table and the search that turns an attribute value into a quoted hex colour.
 * The table's order is tested because it decides the result: among the names found in a value, the
 * one latest in the table wins, unless it occurs only inside longer names. Fixed cases show that
 * rule, and bruteForceColorNameToHex then states it plainly for comparison on generated values.
 */
#include "subtitles/color_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <vector>

namespace {

std::string valueOf(std::string_view name)
{
    for (const ColorTableEntry& entry : ColorTable) {
        if (entry.name == name)
            return std::string(entry.value);
    }
    // The failure does not stop the test; the empty string returned then fails the caller's
    // comparison too.
    ADD_FAILURE() << "no colour " << name;
    return {};
}

TEST(ColorTable, HoldsTheNamesInFourColumnsReadRowByRow)
{
    std::vector<std::string_view> names;
    for (const ColorTableEntry& entry : ColorTable)
        names.push_back(entry.name);
    std::vector<std::string_view> alphabetical = names;
    std::sort(alphabetical.begin(), alphabetical.end());
    // 140 names are 4 columns of 35. An assertion is needed, since the indexes below would leave a
    // shorter list.
    ASSERT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 140u);
    for (std::size_t row = 0; row < 35; ++row) {
        // Each column runs alphabetically downwards while the table is stored by rows: row 1,
        // column 2 is entry 6 of the table and entry 71 of the sorted names.
        for (std::size_t column = 0; column < 4; ++column)
            EXPECT_EQ(names[row * 4 + column], alphabetical[column * 35 + row]);
    }
    // Just one spelling of each grey is held, and not always the same one: "lightgrey" is in the
    // table, "lightgray" is not.
    for (const char* leftOut : {"grey", "darkgrey", "darkslategrey", "dimgrey", "lightgray",
                                 "lightslategrey", "slategrey"})
        EXPECT_EQ(std::count(names.begin(), names.end(), leftOut), 0) << leftOut;
}

TEST(ColorTable, ValuesAreQuotedUpperCaseHex)
{
    for (const ColorTableEntry& entry : ColorTable) {
        // Two quotes, the hash and six digits make 9. The checks below rely on this length, so a
        // wrong one ends the test.
        ASSERT_EQ(entry.value.size(), 9u) << entry.name;
        EXPECT_EQ(entry.value.substr(0, 2), "\"#") << entry.name;
        EXPECT_EQ(entry.value.back(), '"') << entry.name;
        for (const char digit : entry.value.substr(2, 6))
            EXPECT_TRUE(std::isdigit(digit) || (digit >= 'A' && digit <= 'F')) << entry.name;
    }
    // The CSS values that differ from older X11 colour tables.
    EXPECT_EQ(valueOf("gray"), "\"#808080\"");
    EXPECT_EQ(valueOf("green"), "\"#008000\"");
    EXPECT_EQ(valueOf("maroon"), "\"#800000\"");
    EXPECT_EQ(valueOf("purple"), "\"#800080\"");
    EXPECT_EQ(valueOf("lightgrey"), "\"#D3D3D3\"");
}

// Many names contain shorter ones, as "aliceblue" contains "blue", so this also shows that the
// shorter name does not take over.
TEST(ColorNameToHex, EachNameAloneGivesItsOwnColour)
{
    for (const ColorTableEntry& entry : ColorTable) {
        std::string upper(entry.name);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(ColorNameToHex(std::string(entry.name)), entry.value);
        EXPECT_EQ(ColorNameToHex("\"" + upper + "\""), entry.value) << upper;
    }
    EXPECT_EQ(ColorNameToHex("aliceblue"), "\"#F0F8FF\"");
    EXPECT_EQ(ColorNameToHex("darkslategray"), "\"#2F4F4F\"");
    EXPECT_EQ(ColorNameToHex("lightgoldenrodyellow"), "\"#FAFAD2\"");
    EXPECT_EQ(ColorNameToHex("blue"), "\"#0000FF\"");
}

struct Mapping {
    const char* label;
    std::string value;
    std::string result;
};

void PrintTo(const Mapping& mapping, std::ostream* out)
{
    *out << mapping.label;
}

class ColorValue : public testing::TestWithParam<Mapping> {};

TEST_P(ColorValue, Maps)
{
    EXPECT_EQ(ColorNameToHex(GetParam().value), GetParam().result);
}

// In "gold red" gold wins by its place in the table, not in the value. "blue aliceblue" gives
// blue, because one of its two occurrences stands alone. In "violetred" neither violet nor red
// lies inside a longer name, so the later entry, violet, wins. Without a name, a value holding a
// hash comes back whole, and any other gives an empty string.
INSTANTIATE_TEST_SUITE_P(Candidates, ColorValue, testing::Values(
    Mapping{"NoNameNoHash", "\"mauve\"", ""},
    Mapping{"Empty", "", ""},
    Mapping{"HashKeptWithEverythingAfterIt", "\"#ff0000\" size=3", "\"#ff0000\" size=3"},
    Mapping{"NameOverridesHash", "\"#123456\" face=red", "\"#FF0000\""},
    Mapping{"LaterInTableOrderWins", "\"red\" face=\"gold\"", "\"#FFD700\""},
    Mapping{"OrderOfTableNotOfValue", "gold red", "\"#FFD700\""},
    Mapping{"InsideLongerIsPassedOver", "aliceblue", "\"#F0F8FF\""},
    Mapping{"NestedTwice", "darkslategray", "\"#2F4F4F\""},
    Mapping{"PrefixAndSuffixInside", "orangered", "\"#FF4500\""},
    Mapping{"AloneAsWellAsInsideStays", "blue aliceblue", "\"#0000FF\""},
    Mapping{"AloneAsWellAsInsideStaysEitherOrder", "aliceblue blue", "\"#0000FF\""},
    Mapping{"LongerFoundAloneStillCounts", "slategray darkslategray", "\"#708090\""},
    Mapping{"OverlapIsNotInside", "violetred", "\"#EE82EE\""},
    Mapping{"FoldedBeforeSearch", "\"DarkSlateGray\"", "\"#2F4F4F\""}),
    [](const auto& info) { return std::string(info.param.label); });

// Every occurrence of every name, and a candidate passed over only when each of its
// occurrences lies inside an occurrence of a longer name: the rule written out plainly.
std::string bruteForceColorNameToHex(const std::string& value)
{
    std::string folded = value;
    // The cast to unsigned char is needed for bytes such as 0xB1, since tolower is undefined for
    // negative values other than EOF.
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Occurrence {
        std::size_t at, length;
    };
    // The occurrences of all names are gathered first, because a name may be covered by one that
    // stands anywhere in the table.
    std::vector<Occurrence> all;
    for (const ColorTableEntry& entry : ColorTable) {
        for (std::size_t at = folded.find(entry.name); at != std::string::npos;
             at = folded.find(entry.name, at + 1))
            all.push_back({at, entry.name.size()});
    }
    // Counts down from the last entry to 0, so the first name accepted is the latest in table
    // order. The decrement sits in the condition because an unsigned index cannot go below zero.
    for (std::size_t index = ColorTable.size(); index-- > 0;) {
        const std::string_view name = ColorTable[index].name;
        for (std::size_t at = folded.find(name); at != std::string::npos;
             at = folded.find(name, at + 1)) {
            const bool inside = std::any_of(all.begin(), all.end(), [&](const Occurrence& other) {
                // Only a strictly longer name can cover this one; otherwise each occurrence would
                // cover itself and no name would be accepted.
                return other.length > name.size() && other.at <= at &&
                       other.at + other.length >= at + name.size();
            });
            if (!inside)
                return std::string(ColorTable[index].value);
        }
    }
    // Returns the value as it was given, not the folded copy, so its letter case is kept.
    return value.find('#') != std::string::npos ? value : "";
}

TEST(ColorNameToHex, AgreesWithTheRuleWrittenOutOnGeneratedValues)
{
    // Holds parts of names next to whole ones, so that joining them, as "alice" and "blue", builds
    // nested names often. Capitals and a high byte test the folding.
    const std::vector<std::string> pieces = {
        "blue", "alice", "aliceblue", "dark", "slate", "gray", "light", "golden", "rod", "yellow",
        "green", "red", "orange", "violet", "medium", "sea", "tan", "lime", "gold", "Aqua",
        "marine", "\"", "#", " ", "=", "x", "\xB1", "E"};
    std::mt19937 random(20240501);
    for (int round = 0; round < 3000; ++round) {
        std::string value;
        const int count = std::uniform_int_distribution<int>(0, 10)(random);
        for (int i = 0; i < count; ++i)
            value += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        ASSERT_EQ(ColorNameToHex(value), bruteForceColorNameToHex(value)) << value;
    }
}

}  // namespace
