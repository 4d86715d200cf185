/*
 * Cuts a caption body into table slots by consuming it from the front, one sync tag and its text
 * per pass. The helpers count from 1, and a search that finds nothing gives 0; deleting with a
 * count below 1 does nothing, so a failed search can feed a deletion directly. Filling starts at
 * slot 1 and leaves slot 0 as passed in.
 */
#include "tests/literal_splitter/literal_splitter.h"

#include "subtitles/errors.h"
#include "subtitles/integer_rules.h"

#include <cstdint>

namespace {

using Position = std::int64_t;

Position length(const std::string& s)
{
    return static_cast<Position>(s.size());
}

Position pos(const std::string& pattern, const std::string& s)
{
    const std::size_t at = s.find(pattern);
    return at == std::string::npos ? 0 : static_cast<Position>(at) + 1;
}

std::string copy(const std::string& s, Position index, Position count)
{
    if (index < 1)
        index = 1;
    if (index > length(s) || count < 0)
        return {};
    count = std::min(count, length(s) - index + 1);
    return s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

void del(std::string& s, Position index, Position count)
{
    if (index < 1 || index > length(s) || count < 1)
        return;
    count = std::min(count, length(s) - index + 1);
    s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

// Changes only a to z and keeps the length, so a position found in the copy fits the original.
std::string upperCase(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    return s;
}

}  // namespace

LiteralSplit SplitLiterally(std::string body, SAMITable table)
{
    // Step 1 grows the table to its full capacity at once; growing it slot by slot gives the
    // same table after a split that runs to its end and keeps the comparisons fast.
    del(body, 1, pos("<SYNC ", upperCase(body)) - 1);
    std::size_t k = 1;
    while (pos("<SYNC ", body) > 0 && k < SAMICapacity) {
        const Position g = pos(">", body);
        const Position e = pos("=", body);
        const Position t = pos("<SYNC", upperCase(body));
        // For "<SYNC Start=500>" at the front, t is 1, e is 12 and g is 16: three bytes from
        // position 13, "500".
        const std::string startText = copy(body, t + 12, g - e - 1);
        SAMIData block;
        try {
            block.Start = ParseInteger(startText);
        } catch (const EConvertError& error) {
            return {std::move(table), error.what()};
        }
        del(body, t, pos(">", body) - pos("<", body) + 1);
        const Position p = pos("<SYNC", upperCase(body));
        if (p == 0) {
            block.Text = copy(body, 1, 65000);
            del(body, 1, 65000);
        } else {
            block.Text = copy(body, 1, pos("<SYNC", upperCase(body)) - 1);
            del(body, 1, pos("<SYNC", upperCase(body)) - 1);
        }
        if (k >= table.size())
            table.resize(k + 1);
        table[k] = std::move(block);
        ++k;
    }
    // k is one past the last filled slot, so leftover slots of the passed table go; with no tag
    // found only slot 0 stays.
    table.resize(k);
    return {std::move(table), std::nullopt};
}
