#include "subtitles/caption_markup.h"

#include "subtitles/caption_font.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

bool isLetter(char c, char lower) { return (c | 0x20) == lower; }

bool inBreak(char c) { return c == '<' || c == '>' || isLetter(c, 'b') || isLetter(c, 'r'); }

// The next "<" from pos on; most are near.
std::size_t nextOpening(std::string_view text, std::size_t pos)
{
    for (const std::size_t near = std::min(text.size(), pos + 16); pos < near; ++pos) {
        if (text[pos] == '<')
            return pos;
    }
    return text.find('<', pos);
}

// How many times "<br>" can be deleted until none is left, each deletion possibly joining its
// neighbours into a new one. A left-to-right scan that pops a completed "<br>" off its stack
// deletes exactly the leftmost one of the current text each time, so it finds the same deletions
// as the repeated search. A character that no "<br>" holds, or one at the bottom of the stack
// other than "<", is never popped and nothing under it is: the stack keeps only what lies above
// the last of them, and while it is empty the scan leaps to the next "<". This runs over
// megabytes of text.
std::size_t deletableBreaks(std::string_view text)
{
    std::vector<char> kept;
    std::size_t deleted = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (kept.empty()) {
            pos = nextOpening(text, pos);
            if (pos == std::string_view::npos)
                break;
            if (text.size() - pos >= 4 && isLetter(text[pos + 1], 'b') && isLetter(text[pos + 2], 'r') &&
                text[pos + 3] == '>') {
                ++deleted;
                pos += 4;
                continue;
            }
            if (pos + 1 < text.size() && !inBreak(text[pos + 1])) {
                pos += 2; // as most tags begin
                continue;
            }
        }
        const char c = text[pos++];
        if (!inBreak(c)) {
            kept.clear();
            continue;
        }
        kept.push_back(c);
        const std::size_t size = kept.size();
        if (c == '>' && size >= 4 && kept[size - 4] == '<' && isLetter(kept[size - 3], 'b') &&
            isLetter(kept[size - 2], 'r')) {
            kept.resize(size - 4);
            ++deleted;
        }
    }
    return deleted;
}

// Whether text holds "<p " in any letter case. It leaps with memchr between the "<" and the " "
// that must stand two apart, so it takes about as many steps as the rarer of the two holds:
// few in long texts of tags or of words.
bool holdsParagraphOpening(std::string_view text)
{
    constexpr std::size_t none = std::string_view::npos;
    std::size_t open = text.find('<');
    std::size_t blank = open == none ? none : text.find(' ', open + 2);
    while (open != none && blank != none) {
        if (blank == open + 2) {
            if (isLetter(text[open + 1], 'p'))
                return true;
            open = text.find('<', open + 1);
        } else if (blank < open + 2) {
            blank = text.find(' ', open + 2);
        } else {
            open = text.find('<', blank - 2);
        }
    }
    return false;
}

} // namespace

std::int32_t CountCaptionLines(std::string_view text)
{
    // Without "<p " the count stops before any deletion, so a "<p " that deletions would create
    // never counts. With one, it survives every deletion: "<p " and "<br>" cannot overlap.
    if (!holdsParagraphOpening(text))
        return 1;
    const std::size_t lines = 1 + deletableBreaks(text);
    return static_cast<std::int32_t>(
        std::min<std::size_t>(lines, std::numeric_limits<std::int32_t>::max()));
}

std::string CaptionMarkup(std::int32_t sizeUnit, bool shadow, std::string_view text)
{
    std::string markup = CaptionFontTags(sizeUnit);
    markup.append("<P align=\"center\">");
    if (shadow)
        markup.append("<SHAD>");
    markup.append(text);
    return markup;
}

std::int32_t CaptionPanelHeight(std::int32_t sizeUnit, std::int32_t lines)
{
    const std::int64_t height = std::int64_t{sizeUnit} * (std::int64_t{lines} + 3);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        height, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
