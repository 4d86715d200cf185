#include "subtitles/sami_reader.h"

#include "subtitles/ascii_case.h"
#include "subtitles/caption_font.h"
#include "subtitles/errors.h"
#include "subtitles/subtitle_file.h"

#include <array>
#include <new>
#include <optional>

namespace {

// Bytes that the loop treats on their own; runs of other bytes are copied in one go. Inside
// a tag a "<" changes nothing.
using ByteSet = std::array<bool, 256>;

constexpr ByteSet byteSet(std::string_view bytes)
{
    ByteSet set{};
    for (const char c : bytes)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

constexpr ByteSet SpecialInText = byteSet("\n\r<>");
constexpr ByteSet SpecialInTag = byteSet("\n\r>");

std::size_t nextSpecialByte(std::string_view bytes, std::size_t from, const ByteSet& special)
{
    while (from < bytes.size() && !special[static_cast<unsigned char>(bytes[from])])
        ++from;
    return from;
}

constexpr std::string_view YellowFontOpening = "<FONT color=\"#FFFF00\">";

// The tag with its colour attribute's value mapped; nullopt when it has none.
std::optional<std::string> convertedColorAttr(std::string_view tag)
{
    if (tag.find('<') == std::string_view::npos)
        return std::nullopt;
    const std::size_t color = FindIgnoringASCIICase(tag, "color=");
    if (color == std::string_view::npos)
        return std::nullopt;
    const std::size_t equals = color + 5;
    const std::size_t close = tag.find('>', equals + 1);
    const std::string_view value =
        tag.substr(equals + 1, close == std::string_view::npos ? close : close - equals - 1);
    std::string converted(tag.substr(0, equals + 1));
    converted += ColorNameToHex(value);
    converted += '>';
    return converted;
}

// The tag gathered at the end of the body, from tagStart on, is rewritten there. Tags that no
// rule touches, nearly all of them, are never copied.
void endTag(std::string& body, std::size_t tagStart, std::string_view lineBreakOpening)
{
    const std::string_view gathered = std::string_view(body).substr(tagStart);
    std::optional<std::string> replacement = convertedColorAttr(gathered);
    // A gathered tag ends at its only ">", and a colour rewrite keeps it so; a pattern that
    // ends in ">" can therefore only occur as the tag's last bytes.
    const auto endsWith = [&](std::string_view pattern) {
        const std::string_view tag = replacement ? std::string_view(*replacement) : gathered;
        return tag.size() >= pattern.size() &&
               FindIgnoringASCIICase(tag, pattern, tag.size() - pattern.size()) !=
                   std::string_view::npos;
    };
    if (endsWith("</font>"))
        replacement = std::string(YellowFontOpening);
    if (endsWith("</br>"))
        replacement = std::string(lineBreakOpening);
    if (replacement) {
        body.resize(tagStart);
        body += *replacement;
    }
}

}  // namespace

std::string LoadSAMIFile(const std::string& mediaPath, std::int32_t surfaceHeight)
{
    const std::string fileBytes = ReadSubtitleFile(FindSubtitleFile(mediaPath));
    try {
        return RewriteSAMIBytes(fileBytes, CaptionSizeUnit(surfaceHeight));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

std::string RewriteSAMIBytes(std::string_view fileBytes, std::int32_t sizeUnit)
{
    const std::string lineBreakOpening = "<BR>" + CaptionFontTags(sizeUnit);
    std::string body;
    // Rewritten tags may grow the text a little; the slack spares a doubling reallocation.
    body.reserve(fileBytes.size() + fileBytes.size() / 16);
    // A tag is gathered at the end of the body itself and rewritten there when it ends.
    constexpr std::size_t noTag = std::string::npos;
    std::size_t tagStart = noTag;
    std::size_t at = 0;
    while (at < fileBytes.size()) {
        const std::size_t special =
            nextSpecialByte(fileBytes, at, tagStart == noTag ? SpecialInText : SpecialInTag);
        body.append(fileBytes.substr(at, special - at));
        if (special == fileBytes.size())
            break;
        const char byte = fileBytes[special];
        at = special + 1;
        if (byte == '\n' || byte == '\r')
            continue;
        if (byte == '<' && tagStart == noTag)
            tagStart = body.size();
        body += byte;
        if (byte == '>' && tagStart != noTag) {
            endTag(body, tagStart, lineBreakOpening);
            tagStart = noTag;
        }
        // A ">" outside a tag is text: the empty tag that it ends adds nothing.
    }
    if (tagStart != noTag)
        body.resize(tagStart);  // a tag still open at the end is dropped
    return body;
}

void ConvertColorAttr(std::string& tag)
{
    if (std::optional<std::string> converted = convertedColorAttr(tag))
        tag = std::move(*converted);
}
