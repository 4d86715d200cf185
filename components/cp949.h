#pragma once
// Code page 949 (Korean, the captions' own bytes) to Unicode through iconv.

#include <QString>

#include <cstddef>
#include <memory>
#include <string_view>

// One iconv descriptor, reused for many short pieces of text. Not for use from two threads.
class Cp949Decoder {
public:
    Cp949Decoder();
    ~Cp949Decoder();
    Cp949Decoder(const Cp949Decoder&) = delete;
    Cp949Decoder& operator=(const Cp949Decoder&) = delete;

    // Appends the decoded bytes to out. A byte that starts no valid character becomes one
    // U+FFFD and decoding goes on after it; so does a character cut off at the end.
    void AppendDecoded(std::string_view bytes, QString& out);
    QString Decode(std::string_view bytes);

private:
    struct Converter;
    std::unique_ptr<Converter> m_converter;
};

QString DecodeCP949(std::string_view bytes);

// Byte length (1 or 2) of the character that text begins with; 0 for an empty text.
std::size_t CP949CharLength(std::string_view text);
