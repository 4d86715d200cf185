#include "components/base/cp949.h"

#include <QList>

#include <iconv.h>

#include <array>
#include <bit>
#include <string>

namespace {

constexpr bool LittleEndian = std::endian::native == std::endian::little;
constexpr const char* UTF16Native = LittleEndian ? "UTF-16LE" : "UTF-16BE";
constexpr const char* UTF32Native = LittleEndian ? "UTF-32LE" : "UTF-32BE";
constexpr char16_t ReplacementCharacter = 0xFFFD;

// An iconv descriptor, closed with its owner. Not valid when the C library has no tables for
// the pair.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (valid())
            iconv_close(m_handle);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool valid() const { return m_handle != iconv_t(-1); }
    // Converts as much as it can; the pointers and counts move past what was converted.
    std::size_t convert(char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft)
    {
        return iconv(m_handle, &in, &inLeft, &out, &outLeft);
    }
    // Back to the initial state, whatever the last conversion left.
    void reset() { iconv(m_handle, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_handle;
};

// Each byte pair that iconv turns into one character, with that character; 0 for the others,
// whose first byte is then a byte that starts no valid character. Single bytes below 0x80 are
// ASCII, and none from 0x80 up is a character alone. (Decoding pair by pair also keeps clear of
// iconv's one oddity here: it swallows A2 E8 without output and reports it after the pair.)
struct PairTable {
    bool converts = false; // else the bytes are read as Latin-1
    std::array<char16_t, 0x10000> pairs{};

    PairTable()
    {
        IconvHandle converter(UTF16Native, "CP949");
        if (!converter.valid())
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
                converter.reset();
                if (converter.convert(inPtr, inLeft, outPtr, outLeft) != std::size_t(-1) && inLeft == 0 &&
                    outLeft == sizeof(char16_t) && out[0] != ReplacementCharacter)
                    pairs[lead << 8 | trail] = out[0];
            }
        }
    }
};

const PairTable& pairTable()
{
    static const PairTable table;
    return table;
}

} // namespace

struct CP949Encoder::Converter : IconvHandle {
    Converter() : IconvHandle("CP949", UTF32Native) {}
};

CP949Character FirstCP949Character(std::string_view bytes)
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
    return {ReplacementCharacter, 1};
}

void AppendCP949(std::string_view bytes, QString& out)
{
    // Every byte gives at most one UTF-16 unit.
    const qsizetype start = out.size();
    out.resize(start + qsizetype(bytes.size()));
    QChar* next = out.data() + start;
    while (!bytes.empty()) {
        const CP949Character decoded = FirstCP949Character(bytes);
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

CP949Encoder::CP949Encoder() : m_converter(std::make_unique<Converter>()) {}

CP949Encoder::~CP949Encoder() = default;

std::string CP949Encoder::Encode(const QString& text)
{
    std::string out;
    for (const uint unit : text.toUcs4()) {
        char32_t codePoint = unit;
        if (codePoint < 0x80) {
            out += char(codePoint);
            continue;
        }
        if (!m_converter->valid()) {
            out += '?';
            continue;
        }
        // One character at a time, so that one it cannot hold becomes "?" and the rest go on.
        char* in = reinterpret_cast<char*>(&codePoint);
        std::size_t inLeft = sizeof codePoint;
        char bytes[8];
        char* outPtr = bytes;
        std::size_t outLeft = sizeof bytes;
        if (m_converter->convert(in, inLeft, outPtr, outLeft) == std::size_t(-1)) {
            out += '?';
            m_converter->reset();
        } else {
            out.append(bytes, std::size_t(outPtr - bytes));
        }
    }
    return out;
}

std::string EncodeCP949(const QString& text)
{
    thread_local CP949Encoder encoder;
    return encoder.Encode(text);
}
