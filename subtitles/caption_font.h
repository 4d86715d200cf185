#pragma once
// The caption's font opening, written by the reader behind every "</br>" and by the caption
// display in front of every block.

#include <cstdint>
#include <string>
#include <string_view>

// The caption font size N: the video surface's height divided by 25, remainder dropped.
std::int32_t CaptionSizeUnit(std::int32_t surfaceHeight);

// The caption's face "굴림", in the code-page-949 bytes that the markup names it with. The window
// maps it to an installed Korean font for the caption label.
inline constexpr std::string_view CaptionFace = "\xB1\xBC\xB8\xB2";

// "<B><FONT color=\"#FFFF00\"><FONT  size=\"" (38 bytes, two blanks before size) followed by N in
// decimal: the opening up to the size's digits.
std::string CaptionFontOpening(std::int32_t sizeUnit);

// The whole font opening: CaptionFontOpening, the size attribute closed, then the face
// CaptionFace ("\" face=\"굴림\">").
std::string CaptionFontTags(std::int32_t sizeUnit);
