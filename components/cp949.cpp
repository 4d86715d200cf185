#include "components/cp949.h"

#include <iconv.h>

#include <bit>
#include <cerrno>

namespace {

constexpr const char* utf16Native = std::endian::native == std::endian::little ? "UTF-16LE"
                                                                               : "UTF-16BE";
constexpr char16_t replacementCharacter = 0xFFFD;

bool isLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

bool isTrailByte(unsigned char byte)
{
    return (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A) ||
           (byte >= 0x81 && byte <= 0xFE);
}

} // namespace

struct Cp949Decoder::Converter {
    iconv_t handle = iconv_open(utf16Native, "CP949");
    Converter() = default;
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter()
    {
        if (valid())
            iconv_close(handle);
    }
    bool valid() const { return handle != iconv_t(-1); }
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
    iconv(m_converter->handle, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (iconv(m_converter->handle, &in, &inLeft, &outPtr, &outLeft) != std::size_t(-1))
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

QString DecodeCP949(std::string_view bytes)
{
    return Cp949Decoder().Decode(bytes);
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
