#pragma once
// Reading the ".smi" file beside a media file into the subtitle body, with its tags rewritten.

#include "subtitles/color_table.h"  // ColorNameToHex

#include <cstdint>
#include <string>
#include <string_view>

// A new body built from the subtitle file beside mediaPath: every CR and LF byte left out,
// every tag rewritten, all other bytes as they stand. Empty, silently, when there is no
// readable subtitle file. surfaceHeight is the video surface's height, which sets the caption
// font size behind "</br>". Throws EOutOfMemory.
std::string LoadSAMIFile(const std::string& mediaPath, std::int32_t surfaceHeight);

// The byte loop of LoadSAMIFile over bytes already read, for a caption font size of sizeUnit.
// A tag still open at the end is dropped with its bytes.
std::string RewriteSAMIBytes(std::string_view fileBytes, std::int32_t sizeUnit);

// Rewrites a tag ("<", its bytes, its only ">") that has a colour attribute: the bytes up to
// the "=" of its first "color=" (letters in any case; bgcolor counts) stay, its value becomes
// ColorNameToHex of the bytes up to the closing ">", and whatever followed the value goes.
// Any other tag is left unchanged.
void ConvertColorAttr(std::string& tag);
