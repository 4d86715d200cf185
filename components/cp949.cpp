#include "components/cp949.h"

#include <iconv.h>

#include <array>
#include <bit>

namespace {

constexpr const char* utf16Native = std::endian::native == std::endian::little ? "UTF-16LE"
                                                                               : "UTF-16BE";
constexpr char16_t replacementCharacter = 0xFFFD;

// Each byte pair that iconv turns into one character, with that character; 0 for the others,
// whose first byte is then a byte that starts no valid character. Single bytes below 0x80 are
// ASCII, and none from 0x80 up is a character alone. (Decoding pair by pair also keeps clear of
// iconv's one oddity here: it swallows A2 E8 without output and reports it after the pair.)
struct PairTable {
    bool converts = false; // else the bytes are read as Latin-1
    std::array<char16_t, 0x10000> pairs{};

    PairTable()
    {
        const iconv_t handle = iconv_open(utf16Native, "CP949");
        if (handle == iconv_t(-1))
            return; // no CP949 tables in this C library: keep the text readable
        converts = true;
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0; trail <= 0xFF; ++trail) {
                char in[] = {char(lead), char(trail)};
                char16_t out[2] = {};
                char* inPtr = in;
                std::size_t inLeft = sizeof in;
                char* outPtr = reinterpret_cast<char*>(out);
                std::size_t outLeft = sizeof out;
                iconv(handle, nullptr, nullptr, nullptr, nullptr);
                if (iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft) != std::size_t(-1) && inLeft == 0 &&
                    outLeft == sizeof(char16_t) && out[0] != replacementCharacter)
                    pairs[lead << 8 | trail] = out[0];
            }
        }
        iconv_close(handle);
    }
};

const PairTable& pairTable()
{
    static const PairTable table;
    return table;
}

} // namespace

Cp949Character FirstCP949Character(std::string_view bytes)
{
    const auto first = static_cast<unsigned char>(bytes[0]);
    const PairTable& table = pairTable();
    if (first < 0x80 || !table.converts)
        return {char16_t(first), 1};
    if (bytes.size() >= 2) {
        const char16_t pair = table.pairs[first << 8 | static_cast<unsigned char>(bytes[1])];
        if (pair != 0)
            return {pair, 2};
    }
    return {replacementCharacter, 1};
}

void AppendCP949(std::string_view bytes, QString& out)
{
    // Every byte gives at most one UTF-16 unit.
    const qsizetype start = out.size();
    out.resize(start + qsizetype(bytes.size()));
    QChar* next = out.data() + start;
    while (!bytes.empty()) {
        const Cp949Character decoded = FirstCP949Character(bytes);
        *next++ = QChar(decoded.character);
        bytes.remove_prefix(decoded.length);
    }
    out.truncate(next - out.data());
}

QString DecodeCP949(std::string_view bytes)
{
    QString text;
    AppendCP949(bytes, text);
    return text;
}

std::size_t CP949CharLength(std::string_view text)
{
    return text.empty() ? 0 : FirstCP949Character(text).length;
}
