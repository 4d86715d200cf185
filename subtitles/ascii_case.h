#pragma once
// Case folding as the subtitle rules use it: only the ASCII letters fold; every other byte,
// the halves of double-byte characters included, compares as it is.

#include <cstddef>
#include <string_view>

constexpr char FoldASCIILower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal but for the case of ASCII letters.
constexpr bool EqualsIgnoringASCIICase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldASCIILower(a[i]) != FoldASCIILower(b[i]))
            return false;
    }
    return true;
}

// First occurrence of `pattern` starting at or after `from`, letters compared without regard
// to case; npos when there is none. Linear in the searched span for the short patterns used.
std::size_t FindIgnoringASCIICase(std::string_view text, std::string_view pattern,
                                  std::size_t from = 0);

inline bool ContainsIgnoringASCIICase(std::string_view text, std::string_view pattern)
{
    return FindIgnoringASCIICase(text, pattern) != std::string_view::npos;
}
