#include "subtitles/caption_markup.h"

#include "subtitles/ascii_case.h"
#include "subtitles/caption_font.h"

#include <algorithm>
#include <limits>

namespace {

bool endsWith(const std::string& s, std::string_view tail)
{
    return s.size() >= tail.size() && std::string_view(s).substr(s.size() - tail.size()) == tail;
}

// How many times "<br>" can be deleted until none is left, each deletion possibly joining its
// neighbours into a new one. A left-to-right scan that pops a completed "<br>" off its stack
// deletes exactly the leftmost one of the current text each time, so it finds the same deletions
// as the repeated search.
std::size_t deletableBreaks(std::string_view text)
{
    std::string kept;
    kept.reserve(text.size());
    std::size_t deleted = 0;
    for (char c : text) {
        kept.push_back(foldAsciiLower(c));
        if (c == '>' && endsWith(kept, "<br>")) {
            kept.resize(kept.size() - 4);
            ++deleted;
        }
    }
    return deleted;
}

} // namespace

std::int32_t CountCaptionLines(std::string_view text)
{
    // Without "<p " the count stops before any deletion, so a "<p " that deletions would create
    // never counts. With one, it survives every deletion: "<p " and "<br>" cannot overlap.
    if (!containsIgnoringAsciiCase(text, "<p "))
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
