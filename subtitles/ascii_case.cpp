#include "subtitles/ascii_case.h"

#include <cstring>

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::size_t anchorOf(std::string_view pattern)
{
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (!isAsciiLetter(pattern[i]))
            return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::size_t FindIgnoringASCIICase(std::string_view text, std::string_view pattern, std::size_t from)
{
    if (from > text.size() || pattern.size() > text.size() - from)
        return std::string_view::npos;
    if (pattern.empty())
        return from;
    const std::size_t last = text.size() - pattern.size();
    // The first byte of the pattern that folds to nothing else anchors the search: memchr
    // jumps from one occurrence of it to the next far faster than a byte loop.
    const std::size_t anchor = anchorOf(pattern);
    for (std::size_t at = from; at <= last; ++at) {
        // memchr is only called from a byte that is no candidate, so a dense run of
        // candidates costs no call per byte.
        if (anchor != std::string_view::npos && text[at + anchor] != pattern[anchor]) {
            const void* hit =
                std::memchr(text.data() + at + anchor, pattern[anchor], last - at + 1);
            if (hit == nullptr)
                return std::string_view::npos;
            at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) - anchor;
        }
        if (EqualsIgnoringASCIICase(std::string_view(text.data() + at, pattern.size()), pattern))
            return at;
    }
    return std::string_view::npos;
}
