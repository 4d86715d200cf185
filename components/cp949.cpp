#include "components/cp949.h"

#include <QList>

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <string>

namespace {

constexpr bool littleEndian = std::endian::native == std::endian::little;
constexpr const char* utf16Native = littleEndian ? "UTF-16LE" : "UTF-16BE";
constexpr const char* utf32Native = littleEndian ? "UTF-32LE" : "UTF-32BE";
constexpr char16_t replacementCharacter = 0xFFFD;

bool isLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

bool isTrailByte(unsigned char byte)
{
    return (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A) ||
           (byte >= 0x81 && byte <= 0xFE);
}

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

} // namespace

struct Cp949Decoder::Converter : IconvHandle {
    Converter() : IconvHandle(utf16Native, "CP949") {}
};

struct Cp949Encoder::Converter : IconvHandle {
    Converter() : IconvHandle("CP949", utf32Native) {}
};

Cp949Decoder::Cp949Decoder() : m_converter(std::make_unique<Converter>()) {}

Cp949Decoder::~Cp949Decoder() = default;

void Cp949Decoder::AppendDecoded(std::string_view bytes, QString& out)
{
    if (bytes.empty())
        return;
    if (!m_converter->valid()) { // no CP949 tables in this C library: keep the text readable
        out += QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
        return;
    }
    // Every byte gives at most one UTF-16 unit: single bytes map into the BMP, pairs to one unit.
    const qsizetype start = out.size();
    out.resize(start + qsizetype(bytes.size()));
    char* outPtr = reinterpret_cast<char*>(out.data() + start);
    std::size_t outLeft = bytes.size() * sizeof(char16_t);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    m_converter->reset();
    while (inLeft > 0) {
        if (m_converter->convert(in, inLeft, outPtr, outLeft) != std::size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break; // E2BIG cannot happen given the size above
        *reinterpret_cast<char16_t*>(outPtr) = replacementCharacter;
        outPtr += sizeof(char16_t);
        outLeft -= sizeof(char16_t);
        ++in;
        --inLeft;
    }
    out.truncate(start + qsizetype((outPtr - reinterpret_cast<char*>(out.data() + start)) /
                                   qsizetype(sizeof(char16_t))));
}

QString Cp949Decoder::Decode(std::string_view bytes)
{
    QString text;
    AppendDecoded(bytes, text);
    return text;
}

Cp949Encoder::Cp949Encoder() : m_converter(std::make_unique<Converter>()) {}

Cp949Encoder::~Cp949Encoder() = default;

std::string Cp949Encoder::Encode(const QString& text)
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

QString DecodeCP949(std::string_view bytes)
{
    thread_local Cp949Decoder decoder;
    return decoder.Decode(bytes);
}

std::string EncodeCP949(const QString& text)
{
    thread_local Cp949Encoder encoder;
    return encoder.Encode(text);
}

std::size_t CP949CharLength(std::string_view text)
{
    if (text.empty())
        return 0;
    if (text.size() >= 2 && isLeadByte(static_cast<unsigned char>(text[0])) &&
        isTrailByte(static_cast<unsigned char>(text[1])))
        return 2;
    return 1;
}
