/*
 * Makes the fonts of caption styles and measures text in them with few calls to Qt. CaptionFonts
 * finds or builds one CaptionMeasuredFont per style, and CaptionTextWidth fills that object's
 * tables as texts come in, so later calls with the same object get cheaper. Long texts are
 * measured by prefixes that double in length.
 */
#include "components/caption/caption_fonts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Texts up to this long are measured once per font and remembered; longer ones only as far as
// the line needs them.
constexpr std::size_t RememberedLength = 32;
constexpr std::size_t FirstMeasuredLength = 256;

// Wraps the characters without copying them, so the result must not outlive the memory behind
// text.
QString rawString(std::u16string_view text)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

} // namespace

QFont CaptionFont(const CaptionStyle& style)
{
    QFont font(style.face);
    // Qt rejects a pixel size of zero or less, so 1 is the smallest passed on.
    font.setPixelSize(std::max(1, style.pixelSize));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    return font;
}

std::size_t CaptionWordHash::operator()(std::u16string_view text) const noexcept
{
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (text.size() >= 4) {
        std::memcpy(&first, text.data(), sizeof first);
        std::memcpy(&last, text.data() + text.size() - 4, sizeof last);
    } else {
        for (std::size_t at = 0; at < text.size(); ++at)
            first |= std::uint64_t(text[at]) << (16 * at);
    }
    // Texts of four to seven characters overlap in first and last, which does no harm. The shift
    // below folds the high bits into the low ones, which pick the slot in recentWidths.
    const std::uint64_t value = (first ^ (last * 0x9E3779B97F4A7C15) ^ text.size()) * 0xFF51AFD7ED558CCD;
    return value ^ (value >> 32);
}

CaptionMeasuredFont& CaptionFonts::lookUp(const CaptionStyle& style)
{
    auto key = std::make_tuple(style.face, style.pixelSize, style.bold, style.italic,
                               style.underline, style.strikeOut);
    auto found = m_fonts.find(key);
    if (found == m_fonts.end()) {
        const QFont font = CaptionFont(style);
        const QFontMetrics metrics(font);
        const int em = font.pixelSize();
        // Half of the line box's excess over the em comes off the ascent: with em 11, ascent 12
        // and height 15 it is 12 - 2 = 10.
        const int ascent = metrics.ascent() - (metrics.height() - em) / 2;
        found = m_fonts.emplace(std::move(key), CaptionMeasuredFont{font, metrics, em, ascent, {}, {}, {}, {}, {}}).first;
    }
    // A std::map does not move its elements, so this pointer stays valid while more fonts are
    // added.
    m_last = &found->second;
    m_lastStyle = style;
    return *m_last;
}

int CaptionTextWidth(CaptionMeasuredFont& font, std::u16string_view text, int limit)
{
    if (text.size() == 1 && text[0] < font.latinWidths.size()) {
        int& known = font.latinWidths[text[0]];
        // Stored plus one, so that a measured width of 0 differs from "not measured": a width of 6
        // is kept as 7.
        if (known == 0)
            known = font.metrics.horizontalAdvance(rawString(text)) + 1;
        return known - 1;
    }
    if (text.size() <= RememberedLength) {
        CaptionMeasuredFont::RecentWidth& recent =
            font.recentWidths[CaptionWordHash{}(text) % font.recentWidths.size()];
        // An unused slot holds an empty text; its width of -1 keeps it from answering for one.
        if (recent.width >= 0 && recent.text == text)
            return recent.width;
        const auto known = font.widths.find(text);
        const int width = known != font.widths.end() ? known->second
                                                     : font.metrics.horizontalAdvance(rawString(text));
        if (known == font.widths.end())
            font.widths.emplace(text, width);
        recent.text = text;
        recent.width = width;
        return width;
    }
    // A text of 1000 characters is measured at 256, then 512, then whole, stopping early once a
    // prefix is wider than limit by more than an em.
    for (std::size_t length = FirstMeasuredLength;; length *= 2) {
        if (length >= text.size())
            return font.metrics.horizontalAdvance(rawString(text));
        const int width = font.metrics.horizontalAdvance(rawString(text.substr(0, length)));
        if (width > limit + font.font.pixelSize())
            return width;
    }
}

QString CaptionTextCovering(CaptionMeasuredFont& font, const QString& text, int width)
{
    for (qsizetype length = FirstMeasuredLength; length < text.size(); length *= 2) {
        if (font.metrics.horizontalAdvance(text.left(length)) > width + 2 * font.font.pixelSize())
            return text.left(length);
    }
    return text;
}
