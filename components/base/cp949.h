#pragma once
// Code page 949 (Korean) and Unicode: the captions' own bytes are decoded where they are drawn,
// through a table of every byte pair that iconv fills once per process; typed characters are
// encoded into the bytes the window's key event hands on, through iconv.
//
// Threads: the decoding table is read-only once filled. An iconv descriptor keeps conversion
// state, so an encoder serves one thread at a time; EncodeCP949 keeps one per thread, opened at
// its first use and closed when the thread ends.

#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Appends the decoded bytes to out. A byte that starts no valid character becomes one U+FFFD and
// decoding goes on after it; so does a character cut off at the end.
void AppendCP949(std::string_view bytes, QString& out);
QString DecodeCP949(std::string_view bytes);

struct CP949Character {
    char16_t character;
    std::size_t length; // bytes taken, 1 or 2
};

// The first character of bytes (not empty). Stepping from one character to the next this way
// yields exactly what AppendCP949 yields for the whole text.
CP949Character FirstCP949Character(std::string_view bytes);

// Byte length (1 or 2) of the character that text begins with; 0 for an empty text.
std::size_t CP949CharLength(std::string_view text);

// One iconv descriptor from Unicode, opened once and reused for many short pieces of text.
class CP949Encoder {
public:
    CP949Encoder();
    ~CP949Encoder();
    CP949Encoder(const CP949Encoder&) = delete;
    CP949Encoder& operator=(const CP949Encoder&) = delete;

    // Each character as code page 949 holds it (one or two bytes); "?" for one it cannot hold.
    std::string Encode(const QString& text);

private:
    struct Converter;
    std::unique_ptr<Converter> m_converter;
};

// Through the calling thread's own encoder.
std::string EncodeCP949(const QString& text);
