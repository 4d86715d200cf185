/*
 * CaptionFontTags extends the unfinished string from CaptionFontOpening, so both agree up to the
 * size digits; a height of 480 gives size 19.
 */
#include "subtitles/caption_font.h"

std::int32_t CaptionSizeUnit(std::int32_t surfaceHeight)
{
    return surfaceHeight / 25;
}

std::string CaptionFontOpening(std::int32_t sizeUnit)
{
    return "<B><FONT color=\"#FFFF00\"><FONT  size=\"" + std::to_string(sizeUnit);
}

std::string CaptionFontTags(std::int32_t sizeUnit)
{
    std::string tags = CaptionFontOpening(sizeUnit);
    tags.append("\" face=\"").append(CaptionFace).append("\">");
    return tags;
}
