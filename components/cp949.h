#pragma once
// Code page 949 (Korean, the captions' own bytes) to Unicode, through a table of every byte pair
// that iconv fills once per process.

#include <QString>

#include <cstddef>
#include <string_view>

// Appends the decoded bytes to out. A byte that starts no valid character becomes one U+FFFD and
// decoding goes on after it; so does a character cut off at the end.
void AppendCP949(std::string_view bytes, QString& out);
QString DecodeCP949(std::string_view bytes);

struct Cp949Character {
    char16_t character;
    std::size_t length; // bytes taken, 1 or 2
};

// The first character of bytes (not empty). Stepping from one character to the next this way
// yields exactly what AppendCP949 yields for the whole text.
Cp949Character FirstCP949Character(std::string_view bytes);

// Byte length (1 or 2) of the character that text begins with; 0 for an empty text.
std::size_t CP949CharLength(std::string_view text);
