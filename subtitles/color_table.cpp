/*
 * Turns the colour names found in an attribute value into one quoted hex text. A trie is built
 * once from ColorTable; ColorNameToHex walks it from each position of the value, marks every name
 * that has an occurrence not covered by a longer one, then takes the marked name with the highest
 * table index. Reordering ColorTable therefore changes results, and its names must stay lower-case
 * ASCII letters because the trie picks children by letter.
 */
#include "subtitles/color_table.h"

#include "subtitles/ascii_case.h"

#include <cstdint>
#include <vector>

// CSS Color Module Level 3 values; four entries a line keep the table order visible.
const std::array<ColorTableEntry, 140> ColorTable = {{
    {"aliceblue", "\"#F0F8FF\""}, {"darkslategray", "\"#2F4F4F\""}, {"lightsalmon", "\"#FFA07A\""}, {"palevioletred", "\"#DB7093\""},
    {"antiquewhite", "\"#FAEBD7\""}, {"darkturquoise", "\"#00CED1\""}, {"lightseagreen", "\"#20B2AA\""}, {"papayawhip", "\"#FFEFD5\""},
    {"aqua", "\"#00FFFF\""}, {"darkviolet", "\"#9400D3\""}, {"lightskyblue", "\"#87CEFA\""}, {"peachpuff", "\"#FFDAB9\""},
    {"aquamarine", "\"#7FFFD4\""}, {"deeppink", "\"#FF1493\""}, {"lightslategray", "\"#778899\""}, {"peru", "\"#CD853F\""},
    {"azure", "\"#F0FFFF\""}, {"deepskyblue", "\"#00BFFF\""}, {"lightsteelblue", "\"#B0C4DE\""}, {"pink", "\"#FFC0CB\""},
    {"beige", "\"#F5F5DC\""}, {"dimgray", "\"#696969\""}, {"lightyellow", "\"#FFFFE0\""}, {"plum", "\"#DDA0DD\""},
    {"bisque", "\"#FFE4C4\""}, {"dodgerblue", "\"#1E90FF\""}, {"lime", "\"#00FF00\""}, {"powderblue", "\"#B0E0E6\""},
    {"black", "\"#000000\""}, {"firebrick", "\"#B22222\""}, {"limegreen", "\"#32CD32\""}, {"purple", "\"#800080\""},
    {"blanchedalmond", "\"#FFEBCD\""}, {"floralwhite", "\"#FFFAF0\""}, {"linen", "\"#FAF0E6\""}, {"red", "\"#FF0000\""},
    {"blue", "\"#0000FF\""}, {"forestgreen", "\"#228B22\""}, {"magenta", "\"#FF00FF\""}, {"rosybrown", "\"#BC8F8F\""},
    {"blueviolet", "\"#8A2BE2\""}, {"fuchsia", "\"#FF00FF\""}, {"maroon", "\"#800000\""}, {"royalblue", "\"#4169E1\""},
    {"brown", "\"#A52A2A\""}, {"gainsboro", "\"#DCDCDC\""}, {"mediumaquamarine", "\"#66CDAA\""}, {"saddlebrown", "\"#8B4513\""},
    {"burlywood", "\"#DEB887\""}, {"ghostwhite", "\"#F8F8FF\""}, {"mediumblue", "\"#0000CD\""}, {"salmon", "\"#FA8072\""},
    {"cadetblue", "\"#5F9EA0\""}, {"gold", "\"#FFD700\""}, {"mediumorchid", "\"#BA55D3\""}, {"sandybrown", "\"#F4A460\""},
    {"chartreuse", "\"#7FFF00\""}, {"goldenrod", "\"#DAA520\""}, {"mediumpurple", "\"#9370DB\""}, {"seagreen", "\"#2E8B57\""},
    {"chocolate", "\"#D2691E\""}, {"gray", "\"#808080\""}, {"mediumseagreen", "\"#3CB371\""}, {"seashell", "\"#FFF5EE\""},
    {"coral", "\"#FF7F50\""}, {"green", "\"#008000\""}, {"mediumslateblue", "\"#7B68EE\""}, {"sienna", "\"#A0522D\""},
    {"cornflowerblue", "\"#6495ED\""}, {"greenyellow", "\"#ADFF2F\""}, {"mediumspringgreen", "\"#00FA9A\""}, {"silver", "\"#C0C0C0\""},
    {"cornsilk", "\"#FFF8DC\""}, {"honeydew", "\"#F0FFF0\""}, {"mediumturquoise", "\"#48D1CC\""}, {"skyblue", "\"#87CEEB\""},
    {"crimson", "\"#DC143C\""}, {"hotpink", "\"#FF69B4\""}, {"mediumvioletred", "\"#C71585\""}, {"slateblue", "\"#6A5ACD\""},
    {"cyan", "\"#00FFFF\""}, {"indianred", "\"#CD5C5C\""}, {"midnightblue", "\"#191970\""}, {"slategray", "\"#708090\""},
    {"darkblue", "\"#00008B\""}, {"indigo", "\"#4B0082\""}, {"mintcream", "\"#F5FFFA\""}, {"snow", "\"#FFFAFA\""},
    {"darkcyan", "\"#008B8B\""}, {"ivory", "\"#FFFFF0\""}, {"mistyrose", "\"#FFE4E1\""}, {"springgreen", "\"#00FF7F\""},
    {"darkgoldenrod", "\"#B8860B\""}, {"khaki", "\"#F0E68C\""}, {"moccasin", "\"#FFE4B5\""}, {"steelblue", "\"#4682B4\""},
    {"darkgray", "\"#A9A9A9\""}, {"lavender", "\"#E6E6FA\""}, {"navajowhite", "\"#FFDEAD\""}, {"tan", "\"#D2B48C\""},
    {"darkgreen", "\"#006400\""}, {"lavenderblush", "\"#FFF0F5\""}, {"navy", "\"#000080\""}, {"teal", "\"#008080\""},
    {"darkkhaki", "\"#BDB76B\""}, {"lawngreen", "\"#7CFC00\""}, {"oldlace", "\"#FDF5E6\""}, {"thistle", "\"#D8BFD8\""},
    {"darkmagenta", "\"#8B008B\""}, {"lemonchiffon", "\"#FFFACD\""}, {"olive", "\"#808000\""}, {"tomato", "\"#FF6347\""},
    {"darkolivegreen", "\"#556B2F\""}, {"lightblue", "\"#ADD8E6\""}, {"olivedrab", "\"#6B8E23\""}, {"turquoise", "\"#40E0D0\""},
    {"darkorange", "\"#FF8C00\""}, {"lightcoral", "\"#F08080\""}, {"orange", "\"#FFA500\""}, {"violet", "\"#EE82EE\""},
    {"darkorchid", "\"#9932CC\""}, {"lightcyan", "\"#E0FFFF\""}, {"orangered", "\"#FF4500\""}, {"wheat", "\"#F5DEB3\""},
    {"darkred", "\"#8B0000\""}, {"lightgoldenrodyellow", "\"#FAFAD2\""}, {"orchid", "\"#DA70D6\""}, {"white", "\"#FFFFFF\""},
    {"darksalmon", "\"#E9967A\""}, {"lightgreen", "\"#90EE90\""}, {"palegoldenrod", "\"#EEE8AA\""}, {"whitesmoke", "\"#F5F5F5\""},
    {"darkseagreen", "\"#8FBC8F\""}, {"lightgrey", "\"#D3D3D3\""}, {"palegreen", "\"#98FB98\""}, {"yellow", "\"#FFFF00\""},
    {"darkslateblue", "\"#483D8B\""}, {"lightpink", "\"#FFB6C1\""}, {"paleturquoise", "\"#AFEEEE\""}, {"yellowgreen", "\"#9ACD32\""},
}};

namespace {

// One walk from any position of a value finds every name starting there, so a value is
// scanned once however long it is.
class ColorNameTrie {
public:
    // Bounds both the match array and the backward look in ColorNameToHex, so a longer name in
    // ColorTable needs a larger value here.
    static constexpr std::size_t LongestName = 20;  // lightgoldenrodyellow

    ColorNameTrie()
    {
        // The root must exist as node 0 before the first insert, since every insertion and walk
        // starts there.
        m_nodes.emplace_back();
        for (std::size_t index = 0; index < ColorTable.size(); ++index)
            insert(ColorTable[index].name, static_cast<std::int16_t>(index));
    }

    struct Match {
        std::size_t tableIndex, length;
    };
    struct Matches {
        // A walk passes one node per length, so it can find at most one name of each length and
        // LongestName slots are enough. Entries from count onward are uninitialised.
        std::array<Match, LongestName> match;
        std::size_t count = 0;
    };

    // Every name that starts at `at`, shortest first.
    Matches namesStartingAt(std::string_view text, std::size_t at) const
    {
        Matches found;
        std::size_t node = 0;
        for (std::size_t i = at; i < text.size(); ++i) {
            const char c = FoldASCIILower(text[i]);
            // Folding leaves digits, blanks and double-byte halves alone, so this test ends the
            // walk at them and also keeps the child index within 0 to 25.
            if (c < 'a' || c > 'z')
                break;
            node = m_nodes[node].next[static_cast<std::size_t>(c - 'a')];
            if (node == 0)
                break;
            // The walk goes on after a hit because a name may begin a longer one: "aquamarine"
            // yields aqua with length 4, then aquamarine with length 10.
            if (m_nodes[node].tableIndex >= 0)
                found.match[found.count++] = {static_cast<std::size_t>(m_nodes[node].tableIndex),
                                              i - at + 1};
        }
        return found;
    }

private:
    struct Node {
        std::array<std::uint16_t, 26> next{};  // 0: no child (the root is never a child)
        // Stays -1 on a node that is only a prefix of names, which tells it apart from table index
        // 0.
        std::int16_t tableIndex = -1;
    };

    // Follows the nodes that earlier names already made and adds only the missing tail, so blue
    // and blueviolet share their first four nodes.
    void insert(std::string_view name, std::int16_t tableIndex)
    {
        std::size_t node = 0;
        for (const char c : name) {
            std::uint16_t& child = m_nodes[node].next[static_cast<std::size_t>(c - 'a')];
            if (child == 0) {
                child = static_cast<std::uint16_t>(m_nodes.size());
                m_nodes.emplace_back();  // may move the vector: `child` is not used after this
            }
            node = m_nodes[node].next[static_cast<std::size_t>(c - 'a')];
        }
        // If a name stood in the table twice, the later index would replace the earlier one, in
        // line with the rule that the last entry wins.
        m_nodes[node].tableIndex = tableIndex;
    }

    std::vector<Node> m_nodes;
};

const ColorNameTrie& colorNameTrie()
{
    // Built on the first call and only read afterwards, so later calls pay nothing for
    // construction.
    static const ColorNameTrie trie;
    return trie;
}

}  // namespace

std::string ColorNameToHex(std::string_view value)
{
    // An occurrence lies inside a longer one when that one starts at most LongestName - 1
    // bytes before it and reaches as far; remembering the longest name starting at each of
    // the last few positions is enough to tell.
    const ColorNameTrie& trie = colorNameTrie();
    // A ring indexed by position modulo 32. The check below looks back at most 19 positions, so
    // the entries it reads have not yet been overwritten.
    constexpr std::size_t window = 32;
    static_assert(window >= ColorNameTrie::LongestName);
    std::array<std::size_t, window> longestAt{};
    std::array<bool, ColorTable.size()> candidate{};
    for (std::size_t at = 0; at < value.size(); ++at) {
        const ColorNameTrie::Matches found = trie.namesStartingAt(value, at);
        // Matches come shortest first, so the last one is the longest.
        const std::size_t longestHere = found.count == 0 ? 0 : found.match[found.count - 1].length;
        // Stored even when it is 0, because the slot may still hold the length from 32 positions
        // earlier. A zero reaches no further than its own position and so covers nothing.
        longestAt[at % window] = longestHere;
        for (std::size_t i = 0; i < found.count; ++i) {
            const auto [tableIndex, length] = found.match[i];
            // A longer name from the same start covers this one, as aquamarine covers aqua.
            bool inside = longestHere > length;
            const std::size_t reach = at + length;
            // Looks for an earlier start whose longest name reaches at least as far. In
            // "aliceblue", blue starts at 5 and reaches 9; five bytes back, aliceblue also reaches
            // 9, so blue is passed over. A name that merely overlaps the start does not cover: in
            // "violetan", violet ends at 6 but tan reaches 8, and both stay. The test back <= at
            // keeps the look-up from going before the first byte.
            for (std::size_t back = 1; !inside && back < ColorNameTrie::LongestName && back <= at;
                 ++back)
                inside = at - back + longestAt[(at - back) % window] >= reach;
            // The mark is never cleared, so one uncovered occurrence is enough whatever the others
            // are.
            if (!inside)
                candidate[tableIndex] = true;
        }
    }
    // Position in the value plays no part: "red blue" and "blue red" both give blue, whose index
    // 36 lies above red's 35. Decrementing inside the condition lets the unsigned index reach 0
    // without wrapping in the body.
    for (std::size_t index = ColorTable.size(); index-- > 0;) {
        if (candidate[index])
            return std::string(ColorTable[index].value);
    }
    // Reached only when no name was marked, so a value with both "#" and a name has already
    // returned the name's colour. The value goes back with its letter case and any quotes of its
    // own untouched, since folding happens only inside the trie walk.
    return value.find('#') != std::string_view::npos ? std::string(value) : std::string();
}
