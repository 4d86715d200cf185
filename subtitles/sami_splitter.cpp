#include "subtitles/sami_splitter.h"

#include "subtitles/ascii_case.h"
#include "subtitles/errors.h"
#include "subtitles/integer_rules.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

// The body is consumed from its front, one tag and one text per pass. Instead of deleting
// bytes, `front` moves on: the remaining body is always body.substr(front), so every rule
// stated for the remaining body holds as stated, and each byte is looked at a bounded number
// of times however the body is made.

namespace {

constexpr std::size_t NotFound = std::string_view::npos;
constexpr std::size_t LastTextLimit = 65000;

// The first occurrence of a byte at or after a front that only moves forward. A found
// occurrence is reused until the front passes it; none found means none further on either.
class NextByte {
public:
    explicit NextByte(char byte) : m_byte(byte) {}

    std::size_t at(std::string_view body, std::size_t front)
    {
        if (!m_searched || (m_position != NotFound && m_position < front)) {
            m_position = body.find(m_byte, front);
            m_searched = true;
        }
        return m_position;
    }

private:
    char m_byte;
    bool m_searched = false;
    std::size_t m_position = NotFound;
};

// 1-based position of a byte in the remaining body, 0 when it does not occur.
std::int64_t positionInRemaining(std::size_t absolute, std::size_t front)
{
    return absolute == NotFound ? 0 : static_cast<std::int64_t>(absolute - front) + 1;
}

// `count` bytes of `text` from 1-based `start`: a start below 1 counts as 1; empty when the
// start lies past the end or the count is negative; the count shortened to what is left.
std::string_view cut(std::string_view text, std::int64_t start, std::int64_t count)
{
    start = std::max<std::int64_t>(start, 1);
    if (start > static_cast<std::int64_t>(text.size()) || count < 0)
        return {};
    return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

std::size_t countTagsFrom(std::string_view body, std::size_t from)
{
    std::size_t count = 0;
    for (std::size_t at = FindIgnoringASCIICase(body, "<SYNC", from); at != NotFound;
         at = FindIgnoringASCIICase(body, "<SYNC", at + 1))
        ++count;
    return count;
}

SAMITable splitBlocks(std::string_view body)
{
    SAMITable table;
    const std::size_t first = FindIgnoringASCIICase(body, "<SYNC ");
    if (first == NotFound) {
        table.emplace_back();
        return table;
    }
    // Each pass stores one block and consumes one tag: this bounds the table exactly.
    table.reserve(std::min(SAMICapacity, 1 + countTagsFrom(body, first)));
    table.emplace_back();

    const std::size_t lastExactTag = body.rfind("<SYNC ");
    NextByte closeAngle('>');
    NextByte equalsSign('=');
    std::size_t front = first;  // the remaining body begins with "<SYNC", letters in any case
    while (table.size() < SAMICapacity && lastExactTag != NotFound && lastExactTag >= front) {
        const std::size_t close = closeAngle.at(body, front);
        const std::int64_t g = positionInRemaining(close, front);
        const std::int64_t e = positionInRemaining(equalsSign.at(body, front), front);
        SAMIData block;
        block.Start = ParseInteger(cut(body.substr(front), 13, g - e - 1));
        // Accepted start text: g - e - 1 >= 1, so the tag has its ">" and goes up to it.
        front = close + 1;
        const std::size_t next = FindIgnoringASCIICase(body, "<SYNC", front);
        if (next == NotFound) {
            block.Text = body.substr(front, LastTextLimit);
            table.push_back(std::move(block));
            break;
        }
        block.Text = body.substr(front, next - front);
        table.push_back(std::move(block));
        front = next;
    }
    return table;
}

}  // namespace

void ParseSAMIBody(std::string_view body, SAMITable& items)
{
    try {
        // Built aside: a failed split leaves the table that was there.
        SAMITable fresh = splitBlocks(body);
        items.swap(fresh);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}
