#pragma once
// The caption's font opening, written by the reader behind every "</br>" and by the caption
// display in front of every block.

#include <cstdint>
#include <string>

// The caption font size N: the video surface's height divided by 25, remainder dropped.
std::int32_t CaptionSizeUnit(std::int32_t surfaceHeight);

// "<B><FONT color=\"#FFFF00\"><FONT  size=\"" (38 bytes, two blanks before size) followed by N in
// decimal; the caller closes the size attribute and adds the face.
std::string CaptionFontOpening(std::int32_t sizeUnit);
