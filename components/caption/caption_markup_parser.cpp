#include "components/caption/caption_markup_parser.h"

#include "components/base/cp949.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

// Text comes in pieces of about this many characters, so that a reader stopped early has not
// decoded more. No line is as wide as a word this long.
constexpr qsizetype TextPiece = 16384;

// Beyond this a glyph is taller than any screen; bigger sizes only cost time.
constexpr int MaxPixelSize = 4096;
constexpr long MaxPoints = 1000000;

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

std::size_t findNoCase(std::string_view text, std::string_view what)
{
    if (what.empty() || what.size() > text.size())
        return what.empty() ? 0 : std::string_view::npos;
    const char first = upper(what[0]);
    for (std::size_t at = 0; at + what.size() <= text.size(); ++at) {
        if (upper(text[at]) == first && equalsNoCase(text.substr(at, what.size()), what))
            return at;
    }
    return std::string_view::npos;
}

// The text between the first double quote after the attribute's name and the next one.
std::optional<std::string_view> quotedValue(std::string_view tag, std::string_view name)
{
    const std::size_t at = findNoCase(tag, name);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t open = tag.find('"', at + name.size());
    if (open == std::string_view::npos)
        return std::nullopt;
    const std::size_t close = tag.find('"', open + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    return tag.substr(open + 1, close - open - 1);
}

// The number after the first double quote that follows "=", or right after "=" without one.
std::optional<long> sizeValue(std::string_view tag)
{
    const std::size_t at = findNoCase(tag, "size");
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t equals = tag.find('=', at + 4);
    if (equals == std::string_view::npos)
        return std::nullopt;
    const std::size_t quote = tag.find('"', equals + 1);
    std::size_t pos = quote == std::string_view::npos ? equals + 1 : quote + 1;
    while (pos < tag.size() && tag[pos] == ' ')
        ++pos;
    long number = 0;
    for (; pos < tag.size() && tag[pos] >= '0' && tag[pos] <= '9'; ++pos)
        number = std::min(MaxPoints, number * 10 + (tag[pos] - '0'));
    return number;
}

struct Entity {
    std::string_view name;
    char16_t character;
    bool anyCase;
};

constexpr std::array<Entity, 12> Entities{{
    {"amp", u'&', true},     {"quot", u'"', true},    {"sect", u'\u00A7', true},
    {"permil", u'\u2030', true}, {"reg", u'\u00AE', true}, {"copy", u'\u00A9', true},
    {"para", u'\u00B6', true}, {"trade", u'\u2122', true}, {"euro", u'\u20AC', true},
    {"nbsp", u'\u00A0', false}, {"lt", u'<', false},      {"gt", u'>', false},
}};

struct NamedColor {
    std::string_view name;
    TColor color;
};

constexpr std::array<NamedColor, 16> StandardColors{{
    {"clblack", RGBColor(0, 0, 0)},        {"clmaroon", RGBColor(128, 0, 0)},
    {"clgreen", RGBColor(0, 128, 0)},      {"clolive", RGBColor(128, 128, 0)},
    {"clnavy", RGBColor(0, 0, 128)},       {"clpurple", RGBColor(128, 0, 128)},
    {"clteal", RGBColor(0, 128, 128)},     {"clgray", RGBColor(128, 128, 128)},
    {"clsilver", RGBColor(192, 192, 192)}, {"clred", RGBColor(255, 0, 0)},
    {"cllime", RGBColor(0, 255, 0)},       {"clyellow", RGBColor(255, 255, 0)},
    {"clblue", RGBColor(0, 0, 255)},       {"clfuchsia", RGBColor(255, 0, 255)},
    {"claqua", RGBColor(0, 255, 255)},     {"clwhite", RGBColor(255, 255, 255)},
}};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The longest start of bytes that ends between two characters: after the last byte that no
// character continues from (below 0x41, never the second byte of a pair), else by walking.
std::size_t whole949Characters(std::string_view bytes)
{
    for (std::size_t end = bytes.size(); end > 0; --end) {
        if (static_cast<unsigned char>(bytes[end - 1]) < 0x41)
            return end;
    }
    std::size_t end = 0;
    while (end < bytes.size()) {
        const std::size_t length = CP949CharLength(bytes.substr(end));
        // A first byte at the very end may pair with the byte after the range.
        if (end + length == bytes.size() && length == 1 && static_cast<unsigned char>(bytes[end]) >= 0x81)
            break;
        end += length;
    }
    return end > 0 ? end : bytes.size();
}

// The length of the plain text that bytes begin with: up to the first "<" or "&".
std::size_t plainLength(std::string_view bytes)
{
    std::size_t length = 0;
    while (length < bytes.size() && bytes[length] != '<' && bytes[length] != '&')
        ++length;
    return length;
}

// The ">" that closes the tag opened at open; most tags are short.
std::size_t tagEnd(std::string_view markup, std::size_t open)
{
    const std::size_t near = std::min(markup.size(), open + 16);
    for (std::size_t pos = open + 1; pos < near; ++pos) {
        if (markup[pos] == '>')
            return pos;
    }
    return markup.find('>', near);
}

// Tabs and the other control characters are white space, drawn as blanks and dividing words,
// not stops of the font's tab grid.
void blankControls(QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i].unicode() < 0x20)
            text[i] = u' ';
    }
}

} // namespace

CaptionMarkupReader::CaptionMarkupReader(std::string_view markup, const CaptionStyle& ownStyle)
    : m_markup(markup), m_own(ownStyle), m_style(ownStyle)
{
}

bool CaptionMarkupReader::Next(CaptionToken& token)
{
    readSome();
    if (m_ready.empty())
        return false;
    token = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}

void CaptionMarkupReader::readSome()
{
    while (m_ready.empty() && !m_ended) {
        if (m_pos >= m_markup.size()) {
            flushText();
            m_ended = true;
        } else if (m_markup[m_pos] == '<') {
            const std::size_t close = tagEnd(m_markup, m_pos);
            flushText();
            if (close == std::string_view::npos) {
                m_ended = true; // an unclosed "<" ends the text
            } else {
                const std::string_view tag = m_markup.substr(m_pos + 1, close - m_pos - 1);
                const Tag kind = classify(tag);
                if (kind == Tag::LineEnd) {
                    endLine();
                } else if (const auto alignment = apply(kind, tag)) {
                    CaptionToken token;
                    token.kind = CaptionToken::Kind::Alignment;
                    token.alignment = *alignment;
                    m_ready.push_back(std::move(token));
                }
                m_pos = close + 1;
            }
        } else if (m_markup[m_pos] == '&') {
            handleAmpersand();
        } else {
            readPlainText();
        }
    }
}

void CaptionMarkupReader::readPlainText()
{
    const std::string_view rest = m_markup.substr(m_pos, std::size_t(TextPiece));
    std::size_t length = plainLength(rest);
    if (length == rest.size() && m_pos + length < m_markup.size())
        length = whole949Characters(rest);
    const std::string_view bytes = rest.substr(0, length);
    const qsizetype start = m_text.size();
    if (isAscii(bytes))
        m_text += QLatin1StringView(bytes.data(), qsizetype(bytes.size()));
    else
        AppendCP949(bytes, m_text);
    blankControls(m_text, start);
    m_pos += length;
    if (m_text.size() >= TextPiece)
        flushWholeWords();
}

CaptionMarkupReader::Ampersand CaptionMarkupReader::readAmpersand() const
{
    const std::string_view rest = m_markup.substr(m_pos + 1);
    for (const Entity& entity : Entities) {
        const std::string_view written = rest.substr(0, entity.name.size());
        if (rest.size() > entity.name.size() && rest[entity.name.size()] == ';' &&
            (entity.anyCase ? equalsNoCase(written, entity.name) : written == entity.name))
            return {entity.character, entity.name.size() + 1};
    }
    return {std::nullopt, CP949CharLength(rest)};
}

void CaptionMarkupReader::handleAmpersand()
{
    const Ampersand ampersand = readAmpersand();
    if (ampersand.entity) {
        m_text += QChar(*ampersand.entity);
        if (m_text.size() >= TextPiece)
            flushWholeWords();
    } else if (ampersand.markLength > 0) {
        // Any other "&" is not drawn and underlines the character after it.
        flushText();
        CaptionStyle marked = m_style;
        marked.underline = true;
        QString character = DecodeCP949(m_markup.substr(m_pos + 1, ampersand.markLength));
        blankControls(character, 0);
        pushText(marked, std::move(character));
    }
    m_pos += 1 + ampersand.markLength;
}

CaptionMarkupReader::Tag CaptionMarkupReader::classify(std::string_view tag)
{
    const bool closing = !tag.empty() && tag[0] == '/';
    const std::string_view name = closing ? tag.substr(1) : tag;
    if (name.empty())
        return Tag::Other;
    const char first = upper(name[0]);
    const char second = name.size() > 1 ? upper(name[1]) : '\0';
    const bool alone = name.size() == 1; // the letter, then ">"
    if (closing) {
        switch (first) {
        case 'B':
            return alone ? Tag::BoldOff : Tag::Other;
        case 'I':
            return Tag::ItalicOff;
        case 'U':
            return alone ? Tag::UnderlineOff : Tag::Other;
        case 'S':
            return second == 'H' ? Tag::ShadowOff : second != 'U' ? Tag::StrikeOutOff : Tag::Other;
        case 'F':
            return Tag::FontOff;
        case 'P':
        case 'L':
            return Tag::LineEnd;
        default:
            return Tag::Other;
        }
    }
    switch (first) {
    case 'B':
        return alone ? Tag::Bold : second == 'R' ? Tag::LineEnd : Tag::Other;
    case 'I':
        return alone ? Tag::Italic : Tag::Other;
    case 'U':
        return alone ? Tag::Underline : Tag::LineEnd;
    case 'S':
        return alone ? Tag::StrikeOut : second == 'H' ? Tag::Shadow : Tag::Other;
    case 'H':
        return second == 'R' ? Tag::LineEnd : Tag::Other;
    case 'F':
        return Tag::Font;
    case 'P':
        return Tag::Paragraph;
    default:
        return Tag::Other;
    }
}

std::optional<CaptionAlignment> CaptionMarkupReader::apply(Tag kind, std::string_view tag)
{
    switch (kind) {
    case Tag::Bold:
    case Tag::BoldOff:
        m_style.bold = kind == Tag::Bold;
        break;
    case Tag::Italic:
    case Tag::ItalicOff:
        m_style.italic = kind == Tag::Italic;
        break;
    case Tag::Underline:
    case Tag::UnderlineOff:
        m_style.underline = kind == Tag::Underline;
        break;
    case Tag::StrikeOut:
    case Tag::StrikeOutOff:
        m_style.strikeOut = kind == Tag::StrikeOut;
        break;
    case Tag::Shadow:
    case Tag::ShadowOff:
        m_style.shadow = kind == Tag::Shadow;
        break;
    case Tag::Font:
        applyFontAttributes(tag);
        break;
    case Tag::FontOff:
        m_style.face = m_own.face;
        m_style.pixelSize = m_own.pixelSize;
        m_style.emThirds = m_own.emThirds;
        m_style.color = m_own.color;
        break;
    case Tag::Paragraph:
        if (const auto value = quotedValue(tag, "align")) {
            return equalsNoCase(*value, "center")  ? CaptionAlignment::Center
                   : equalsNoCase(*value, "right") ? CaptionAlignment::Right
                                                   : CaptionAlignment::Left;
        }
        break;
    case Tag::LineEnd:
    case Tag::Other:
        break;
    }
    return std::nullopt;
}

void CaptionMarkupReader::applyFontAttributes(std::string_view tag)
{
    if (const auto face = quotedValue(tag, "face")) {
        if (*face != m_faceBytes) {
            m_faceBytes = *face;
            m_face = DecodeCP949(*face);
        }
        m_style.face = m_face;
    }
    // Only with a blank before it, so that bgcolor is not taken for color.
    if (const auto color = quotedValue(tag, " color"); color && !color->empty())
        m_style.color = CaptionColorValue(*color);
    if (const auto size = sizeValue(tag)) {
        m_style.pixelSize = CaptionPixelSize(*size, m_own.pixelSize);
        m_style.emThirds = CaptionEmThirds(*size, m_own.emThirds);
    }
}

void CaptionMarkupReader::endLine()
{
    CaptionToken token;
    token.kind = CaptionToken::Kind::LineEnd;
    token.style = m_style;
    m_ready.push_back(std::move(token));
}

void CaptionMarkupReader::flushText()
{
    if (!m_text.isEmpty())
        pushText(m_style, std::exchange(m_text, QString()));
}

// Hands on the text up to the last word that follows a blank, so that no word and no run of
// blanks is split; a text without such a word (one long word) goes whole.
void CaptionMarkupReader::flushWholeWords()
{
    qsizetype cut = m_text.size() - 1;
    while (cut > 0 && !(m_text[cut - 1] == u' ' && m_text[cut] != u' '))
        --cut;
    if (cut <= 0) {
        flushText();
        return;
    }
    pushText(m_style, m_text.left(cut));
    m_text.remove(0, cut);
}

void CaptionMarkupReader::pushText(const CaptionStyle& style, QString text)
{
    CaptionToken token;
    token.style = style;
    token.text = std::move(text);
    m_ready.push_back(std::move(token));
}

std::u16string_view CaptionMarkupReader::decodeDrawn(std::string_view bytes)
{
    std::size_t size = 0;
    while (!bytes.empty()) {
        const auto byte = static_cast<unsigned char>(bytes[0]);
        if (byte < 0x80) {
            m_skimmed[size++] = byte < 0x20 ? u' ' : char16_t(byte);
            bytes.remove_prefix(1);
        } else {
            const CP949Character decoded = FirstCP949Character(bytes);
            m_skimmed[size++] = decoded.character;
            bytes.remove_prefix(decoded.length);
        }
    }
    return {m_skimmed.data(), size};
}

CaptionSkimResult CaptionMarkupReader::SkimLines(CaptionLineVisitor& visitor)
{
    CaptionSkimResult result;
    if (!betweenTokens())
        return result;
    std::size_t lineStart = m_pos;
    std::optional<CaptionStyle> startStyle; // taken before the line's first change of style
    const auto stop = [&] {
        m_pos = lineStart;
        if (startStyle)
            m_style = std::move(*startStyle);
        return CaptionSkimResult{};
    };
    for (;;) {
        if (m_pos >= m_markup.size()) {
            m_ended = true;
            result.textEnded = true;
            return result;
        }
        const char first = m_markup[m_pos];
        if (first == '<') {
            const std::size_t close = tagEnd(m_markup, m_pos);
            if (close == std::string_view::npos) {
                m_ended = true; // an unclosed "<" ends the text
                result.textEnded = true;
                return result;
            }
            const std::string_view tag = m_markup.substr(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            const Tag kind = classify(tag);
            if (kind == Tag::LineEnd) {
                const bool more = visitor.LineEnded(m_style, std::exchange(result.alignment, std::nullopt));
                lineStart = m_pos;
                startStyle.reset();
                if (!more)
                    return result;
                continue;
            }
            if (kind != Tag::Other && !startStyle)
                startStyle = m_style;
            if (const auto alignment = apply(kind, tag))
                result.alignment = alignment;
        } else if (first == '&') {
            const Ampersand ampersand = readAmpersand();
            bool go = true;
            if (ampersand.entity) {
                const char16_t character = *ampersand.entity;
                go = visitor.Characters(m_style, std::u16string_view(&character, 1));
            } else if (ampersand.markLength > 0) {
                CaptionStyle marked = m_style;
                marked.underline = true;
                go = visitor.Characters(marked, decodeDrawn(m_markup.substr(m_pos + 1, ampersand.markLength)));
            }
            if (!go)
                return stop();
            m_pos += 1 + ampersand.markLength;
        } else {
            const std::string_view rest = m_markup.substr(m_pos, SkimPiece);
            std::size_t length = plainLength(rest);
            if (length == rest.size() && m_pos + length < m_markup.size())
                length = whole949Characters(rest);
            if (!visitor.Characters(m_style, decodeDrawn(rest.substr(0, length))))
                return stop();
            m_pos += length;
        }
    }
}

CaptionMarkupReader::SkippedText CaptionMarkupReader::SkipRestOfWord()
{
    SkippedText skipped;
    if (!betweenTokens())
        return skipped;
    const auto passText = [&] {
        skipped.any = true;
        skipped.emThirds = std::max(skipped.emThirds, m_style.emThirds);
    };
    while (m_pos < m_markup.size()) {
        const char first = m_markup[m_pos];
        if (static_cast<unsigned char>(first) <= 0x20)
            break; // a blank or a control character, drawn as one
        if (first == '<') {
            const std::size_t close = tagEnd(m_markup, m_pos);
            if (close == std::string_view::npos)
                break;
            const std::string_view tag = m_markup.substr(m_pos + 1, close - m_pos - 1);
            const Tag kind = classify(tag);
            if (kind == Tag::LineEnd)
                break;
            if (const auto alignment = apply(kind, tag))
                skipped.alignment = alignment;
            m_pos = close + 1;
        } else if (first == '&') {
            const Ampersand ampersand = readAmpersand();
            if (!ampersand.entity && (ampersand.markLength == 0 ||
                                      static_cast<unsigned char>(m_markup[m_pos + 1]) <= 0x20))
                break;
            passText();
            m_pos += 1 + ampersand.markLength;
        } else {
            // Bytes of a word: none is a blank, and no trail byte of a pair is one either.
            std::size_t end = m_pos;
            while (end < m_markup.size() && static_cast<unsigned char>(m_markup[end]) > 0x20 &&
                   m_markup[end] != '<' && m_markup[end] != '&')
                ++end;
            passText();
            m_pos = end;
        }
    }
    return skipped;
}

std::vector<CaptionToken> ParseCaptionMarkup(std::string_view markup, const CaptionStyle& ownStyle)
{
    CaptionMarkupReader reader(markup, ownStyle);
    std::vector<CaptionToken> tokens;
    CaptionToken token;
    while (reader.Next(token))
        tokens.push_back(std::move(token));
    return tokens;
}

TColor CaptionColorValue(std::string_view value)
{
    if (!value.empty() && value[0] == '#') {
        if (value.size() < 7)
            return clBlack;
        int channels[3];
        for (int i = 0; i < 3; ++i) {
            const int high = hexDigit(value[1 + 2 * i]);
            const int low = hexDigit(value[2 + 2 * i]);
            if (high < 0 || low < 0)
                return clBlack;
            channels[i] = high * 16 + low;
        }
        return RGBColor(std::uint8_t(channels[0]), std::uint8_t(channels[1]), std::uint8_t(channels[2]));
    }
    for (const NamedColor& named : StandardColors) {
        if (equalsNoCase(value, named.name))
            return named.color;
    }
    return clBlack;
}

namespace {

long scaledPoints(long points)
{
    static constexpr int scale[] = {8, 10, 12, 14, 16};
    return points >= 1 && points <= 5 ? scale[points - 1] : points;
}

} // namespace

int CaptionPixelSize(long points, int defaultPixels)
{
    if (points == 0)
        return defaultPixels;
    // Points to pixels at 96 per inch, rounded to nearest.
    return int(std::min<long>(MaxPixelSize, (scaledPoints(points) * 96 + 36) / 72));
}

int CaptionEmThirds(long points, int defaultThirds)
{
    if (points == 0)
        return defaultThirds;
    return int(std::min<long>(3 * MaxPixelSize, scaledPoints(points) * 4));
}
