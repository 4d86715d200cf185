#pragma once
// The integer rules that a SYNC tag's start text must satisfy.

#include <cstdint>
#include <string_view>

// Reads the text up to its first zero byte: blanks (byte 32 only) may lead, then at most one
// "+" or "-", then either hexadecimal digits after "$", "x", "X" or "0x"/"0X" (at most 32 bits
// of value, taken as signed, negated after "-") or decimal digits within the signed 32-bit
// range. Nothing may follow the digits.
// Throws EConvertError "'<text>' is not a valid integer value", naming the whole text.
std::int32_t ParseInteger(std::string_view text);
