#include "subtitles/errors.h"
#include "subtitles/integer_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace std::string_literals;

namespace {

struct Accepted {
    std::string text;
    std::int32_t value;
};

// Printable names for ctest: zero bytes and blanks shown as escapes.
std::string visible(const std::string& text)
{
    std::string shown;
    for (const char c : text)
        shown += c == '\0' ? std::string("\\0") : c == ' ' ? std::string("_") : std::string(1, c);
    return shown;
}

void PrintTo(const Accepted& accepted, std::ostream* out)
{
    *out << visible(accepted.text);
}

class IntegerAccepted : public testing::TestWithParam<Accepted> {};

TEST_P(IntegerAccepted, GivesValue)
{
    EXPECT_EQ(ParseInteger(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Rules, IntegerAccepted, testing::Values(
    Accepted{"0", 0},
    Accepted{"250", 250},
    Accepted{"+250", 250},
    Accepted{"-250", -250},
    Accepted{"-0", 0},
    Accepted{" 250", 250},
    Accepted{"   -7", -7},
    Accepted{"007", 7},
    Accepted{"0000000000002147483647", INT_MAX},
    Accepted{"2147483647", INT_MAX},
    Accepted{"-2147483648", INT_MIN},
    Accepted{"$FA", 250},
    Accepted{"0xfa", 250},
    Accepted{"0XFA", 250},
    Accepted{"xFa", 250},
    Accepted{"XFA", 250},
    Accepted{"-$FA", -250},
    Accepted{"+0x10", 16},
    Accepted{"0x0", 0},
    Accepted{"$000000001", 1},              // leading zeros do not count towards 32 bits
    Accepted{"$FFFFFFFF", -1},              // the 32 bits are a signed value
    Accepted{"$80000000", INT_MIN},
    Accepted{"-$80000000", INT_MIN},        // negated in 32 bits
    Accepted{"-$FFFFFFFF", 1},
    Accepted{"12\0junk"s, 12}));            // a zero byte ends the text

class IntegerRejected : public testing::TestWithParam<std::string> {};

TEST_P(IntegerRejected, NamesTheWholeText)
{
    try {
        ParseInteger(GetParam());
        FAIL() << "accepted '" << GetParam() << "'";
    } catch (const EConvertError& error) {
        // what() ends at a zero byte, as any message text does.
        EXPECT_STREQ(error.what(), ("'" + GetParam() + "' is not a valid integer value").c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, IntegerRejected, testing::Values(
    ""s, " "s, "+"s, "-"s, "\0"s, "\0" "12"s,
    "\t5"s,                // only the blank byte 32 is skipped
    "5 "s, "250 End=300"s, "\"250\""s, "=25"s,
    "2147483648"s, "-2147483649"s, "99999999999999999999"s,
    "- 5"s, "+-1"s, "--1"s, "1.5"s, "1e3"s,
    "$"s, "0x"s, "x"s, "$G"s, "$-1"s, "0x-1"s, "$100000000"s, "0x1FFFFFFFF"s));

}  // namespace
