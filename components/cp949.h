#pragma once
// Code page 949 (Korean) and Unicode through iconv: the captions' own bytes are decoded where
// they are drawn, and typed characters are encoded into the bytes the window's key event hands on.
//
// Threads: an iconv descriptor keeps conversion state, so a converter serves one thread at a
// time. DecodeCP949 and EncodeCP949 keep one converter of each kind per thread, opened at its
// first use and closed when the thread ends; a Cp949Decoder object belongs to its owner's thread.

#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// One iconv descriptor, opened once and reused for many short pieces of text.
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

// One iconv descriptor the other way, likewise reused.
class Cp949Encoder {
public:
    Cp949Encoder();
    ~Cp949Encoder();
    Cp949Encoder(const Cp949Encoder&) = delete;
    Cp949Encoder& operator=(const Cp949Encoder&) = delete;

    // Each character as code page 949 holds it (one or two bytes); "?" for one it cannot hold.
    std::string Encode(const QString& text);

private:
    struct Converter;
    std::unique_ptr<Converter> m_converter;
};

// Through the calling thread's own converters.
QString DecodeCP949(std::string_view bytes);
std::string EncodeCP949(const QString& text);

// Byte length (1 or 2) of the character that text begins with; 0 for an empty text.
std::size_t CP949CharLength(std::string_view text);
