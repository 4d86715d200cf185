#pragma once
// The caption a block becomes on screen: its line count, the markup handed to the caption label
// and the height of the strip it sits in. Pure functions over bytes in code page 949.

#include <cstdint>
#include <string>
#include <string_view>

// 1 plus the number of "<br>" tags (any letter case) when the text holds "<p " (any case),
// else 1. Counts like repeatedly deleting the first "<br>" while "<br>" and "<p " remain, so a
// "<br>" that only appears once an inner one is gone ("<b<br>r>") counts as well. Linear time;
// the text is taken byte for byte (NUL bytes included). Never below 1.
std::int32_t CountCaptionLines(std::string_view text);

// The font opening for size unit sizeUnit, the centred paragraph, "<SHAD>" when shadow is set,
// then the block's text unchanged. No closing tags.
std::string CaptionMarkup(std::int32_t sizeUnit, bool shadow, std::string_view text);

// sizeUnit * (lines + 3) pixels, held inside the int32 range instead of wrapping.
std::int32_t CaptionPanelHeight(std::int32_t sizeUnit, std::int32_t lines);
