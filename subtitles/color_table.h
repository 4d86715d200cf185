#pragma once
// The 140 colour names that colour attributes may use, and the mapping of an attribute value.

#include <array>
#include <string>
#include <string_view>

struct ColorTableEntry {
    std::string_view name;   // lower-case ASCII letters
    std::string_view value;  // nine bytes: a double quote, "#", six upper-case hex digits, a quote
};

// In table order, which decides between names found in one value: the names in alphabetical
// order laid out in four columns of 35 and read row by row.
extern const std::array<ColorTableEntry, 140> ColorTable;

// The text that replaces a colour attribute's value. The value itself when it contains "#";
// overridden by the colour of a name found in the case-folded value. A name whose every
// occurrence lies inside an occurrence of a longer name found there is passed over ("blue"
// in "aliceblue"), but one that also occurs on its own stays a candidate ("blue aliceblue"
// gives blue). Of the candidates left, the last in table order wins. Neither "#" nor a name:
// the empty string.
std::string ColorNameToHex(std::string_view value);
