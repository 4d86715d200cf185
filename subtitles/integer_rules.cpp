#include "subtitles/integer_rules.h"

#include "subtitles/errors.h"

#include <optional>
#include <string>

namespace {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Digits up to the end of `digits`; nullopt when there are none, one is not a digit of the
// base, or the magnitude passes `limit`. The accumulator stops growing past the limit, so any
// number of digits is read in one pass without overflow.
std::optional<std::uint64_t> readMagnitude(std::string_view digits, int base, std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (const char c : digits) {
        const int digit = base == 16 ? hexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        if (magnitude <= limit)
            magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    if (magnitude > limit)
        return std::nullopt;
    return magnitude;
}

std::optional<std::int32_t> tryParseInteger(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos)
        return std::nullopt;
    const bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+')
        ++at;
    std::string_view rest = text.substr(at);

    bool hex = false;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        hex = true;
        rest.remove_prefix(1);
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        hex = true;
        rest.remove_prefix(2);
    }

    if (hex) {
        const auto magnitude = readMagnitude(rest, 16, 0xFFFFFFFFu);
        if (!magnitude)
            return std::nullopt;
        // The 32 bits are a signed value; "-" negates it in 32-bit arithmetic.
        const auto bits = static_cast<std::uint32_t>(*magnitude);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    const auto magnitude = readMagnitude(rest, 10, limit);
    if (!magnitude)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*magnitude)
                                              : static_cast<std::int64_t>(*magnitude));
}

}  // namespace

std::int32_t ParseInteger(std::string_view text)
{
    if (const auto value = tryParseInteger(text))
        return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}
