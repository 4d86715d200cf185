/*
 * Turns caption markup into a queue of tokens, reading no further than the next one asked for.
 * Next calls readSome, which looks at the byte at m_pos and hands over to the tag, ampersand or
 * plain text reader until m_ready holds something or the markup has ended. Decoded text gathers in
 * m_text and belongs to m_style, so it has to be flushed into a token before a tag may change that
 * style. The functions at the end turn colour and size attributes into values for the style.
 */
#include "components/caption_markup_parser.h"

#include "components/cp949.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

// Text comes in pieces of about this many characters, so that a reader stopped early has not
// decoded more. No line is as wide as a word this long.
constexpr qsizetype textPiece = 16384;

// Beyond this a glyph is taller than any screen; bigger sizes only cost time.
constexpr int maxPixelSize = 4096;
// Keeps the arithmetic inside a 32-bit long: at the cap, number * 10 + 9 is 10000009 and points *
// 96 is 96000000.
constexpr long maxPoints = 1000000;

// ASCII letters only, whatever the locale; bytes from 0x80 up pass unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // The size test has to come first, because std::equal is given no end for b and would read
    // past a shorter one.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

std::size_t findNoCase(std::string_view text, std::string_view what)
{
    const auto hit = std::search(text.begin(), text.end(), what.begin(), what.end(),
                                 [](char x, char y) { return upper(x) == upper(y); });
    return hit == text.end() ? std::string_view::npos : std::size_t(hit - text.begin());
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
    // A view into the markup, not a copy. Empty quotes give an empty view, which is not the same
    // as nullopt for a missing attribute.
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
    // Stays 0 when no digit follows, as in size="+2", and CaptionPixelSize reads 0 as the label's
    // own size.
    long number = 0;
    // Capping at each digit rather than at the end means that a very long number cannot overflow:
    // 9999999 becomes 1000000 and stays there however many digits follow.
    for (; pos < tag.size() && tag[pos] >= '0' && tag[pos] <= '9'; ++pos)
        number = std::min(maxPoints, number * 10 + (tag[pos] - '0'));
    return number;
}

struct Entity {
    std::string_view name;
    char16_t character;
    // False means lower case only: "&LT;" is no entity, so it draws an underlined L and then "T;".
    bool anyCase;
};

constexpr std::array<Entity, 12> entities{{
    {"amp", u'&', true},     {"quot", u'"', true},    {"sect", u'\u00A7', true},
    {"permil", u'\u2030', true}, {"reg", u'\u00AE', true}, {"copy", u'\u00A9', true},
    {"para", u'\u00B6', true}, {"trade", u'\u2122', true}, {"euro", u'\u20AC', true},
    {"nbsp", u'\u00A0', false}, {"lt", u'<', false},      {"gt", u'>', false},
}};

struct NamedColor {
    std::string_view name;
    TColor color;
};

// Names are in lower case here but compared without regard to case, so "clRed" finds its entry.
constexpr std::array<NamedColor, 16> standardColors{{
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
    // Without the cast, a signed char from 0x80 up would be negative and pass as ASCII.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The longest start of bytes that ends between two characters: after the last byte that no
// character continues from (below 0x41, never the second byte of a pair), else by walking.
std::size_t whole949Characters(std::string_view bytes)
{
    // Usually ends at a nearby blank. With the bytes B0 A1 20 B0 the scan skips the last B0, finds
    // 20 and returns 3, leaving B0 to be read with the byte that follows it.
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
    // A zero for bytes that are not empty would leave m_pos where it is, and readSome would loop
    // forever.
    return end > 0 ? end : bytes.size();
}

// Tabs and the other control characters are white space, drawn as blanks and dividing words,
// not stops of the font's tab grid.
void blankControls(QString& text, qsizetype from)
{
    // Starts at from because the text before it has been through here already. Line feeds in the
    // markup become blanks too, so lines end at tags alone.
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

// Tokens left in the queue go out first, as readSome does nothing while there are some. The whole
// of token is overwritten, so a caller may pass one it has moved from.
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
    // A step may yield no token (a "<b>" with no text before it) or two (text, then a line end),
    // hence a loop and a queue.
    while (m_ready.empty() && !m_ended) {
        if (m_pos >= m_markup.size()) {
            flushText();
            m_ended = true;
        } else if (m_markup[m_pos] == '<') {
            // The first ">" closes the tag, even one inside a quoted value.
            const std::size_t close = m_markup.find('>', m_pos + 1);
            // Must come before handleTag, or the text already read would take on the style the tag
            // sets. It also keeps the text before an unclosed "<".
            flushText();
            if (close == std::string_view::npos) {
                m_ended = true; // an unclosed "<" ends the text
            } else {
                handleTag(m_markup.substr(m_pos + 1, close - m_pos - 1));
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
    const std::string_view rest = m_markup.substr(m_pos, std::size_t(textPiece));
    // Searching bytes is enough: "<" and "&" lie below 0x41, so neither can be the second byte of
    // a pair. When neither is found, npos is cut down to the size of rest.
    std::size_t length = std::min(rest.find_first_of("<&"), rest.size());
    // The piece was stopped by its size limit, not by a tag or the end, so its last byte may be
    // half of a character.
    if (length == rest.size() && m_pos + length < m_markup.size())
        length = whole949Characters(rest);
    const std::string_view bytes = rest.substr(0, length);
    const qsizetype start = m_text.size();
    // ASCII bytes mean the same in Latin-1, which spares them the pair table.
    if (isAscii(bytes))
        m_text += QLatin1StringView(bytes.data(), qsizetype(bytes.size()));
    else
        m_decoder.AppendDecoded(bytes, m_text);
    blankControls(m_text, start);
    m_pos += length;
    // Counts characters, not bytes: 16384 bytes of two-byte characters give 8192, so the text may
    // gather over several pieces before it is handed on.
    if (m_text.size() >= textPiece)
        flushWholeWords();
}

void CaptionMarkupReader::handleAmpersand()
{
    const std::string_view rest = m_markup.substr(m_pos + 1);
    for (const Entity& entity : entities) {
        const std::string_view written = rest.substr(0, entity.name.size());
        if (rest.size() > entity.name.size() && rest[entity.name.size()] == ';' &&
            (entity.anyCase ? equalsNoCase(written, entity.name) : written == entity.name)) {
            // Goes straight into the text and is not read again as markup, so "&amp;lt;" draws
            // "&lt;". It joins the run around it, so "a&lt;b" stays one word.
            m_text += QChar(entity.character);
            m_pos += 1 + entity.name.size() + 1;
            if (m_text.size() >= textPiece)
                flushWholeWords();
            return;
        }
    }
    // Any other "&" is not drawn and underlines the character after it.
    const std::size_t length = CP949CharLength(rest);
    // Zero when "&" is the last byte; then nothing is drawn. The character is taken as it stands,
    // even "<" or "&": "&&" draws one underlined "&".
    if (length > 0) {
        // Text before the mark has to be queued first to keep its place: "Save &As" gives "Save ",
        // an underlined "A", then "s".
        flushText();
        // A copy, so that the underline ends with this one character.
        CaptionStyle marked = m_style;
        marked.underline = true;
        QString character = m_decoder.Decode(rest.substr(0, length));
        blankControls(character, 0);
        pushText(marked, std::move(character));
    }
    m_pos += 1 + length;
}

// Two letters decide: "<B>" is bold and "<BR>" a line end, while "<B >" is neither, since its name
// is longer than one letter. "<>" and "</>" do nothing.
void CaptionMarkupReader::handleTag(std::string_view tag)
{
    const bool closing = !tag.empty() && tag[0] == '/';
    const std::string_view name = closing ? tag.substr(1) : tag;
    if (name.empty())
        return;
    const char first = upper(name[0]);
    const char second = name.size() > 1 ? upper(name[1]) : '\0';
    const bool alone = name.size() == 1; // the letter, then ">"
    if (closing)
        handleClosingTag(first, second, alone);
    else
        handleOpeningTag(tag, first, second, alone);
}

void CaptionMarkupReader::handleOpeningTag(std::string_view tag, char first, char second, bool alone)
{
    switch (first) {
    case 'B':
        if (alone)
            m_style.bold = true;
        else if (second == 'R')
            endLine();
        break;
    case 'I':
        if (alone)
            m_style.italic = true;
        break;
    case 'U':
        // "<U>" underlines, but a longer name such as "<UL>" ends the line.
        if (alone)
            m_style.underline = true;
        else
            endLine();
        break;
    case 'S':
        if (alone)
            m_style.strikeOut = true;
        else if (second == 'H')
            m_style.shadow = true;
        break;
    case 'H':
        if (second == 'R')
            endLine();
        break;
    case 'F':
        applyFontAttributes(tag);
        break;
    // An opening "<P>" sets the alignment and starts no new line; the line ends at "</P>".
    case 'P':
        applyAlignment(tag);
        break;
    default:
        break;
    }
}

void CaptionMarkupReader::handleClosingTag(char first, char second, bool alone)
{
    switch (first) {
    case 'B':
        if (alone)
            m_style.bold = false;
        break;
    case 'I':
        m_style.italic = false;
        break;
    case 'U':
        if (alone)
            m_style.underline = false;
        break;
    case 'S':
        // "</SUB>" and "</SUP>" leave the strike-out as it is, while "</S>" and "</STRIKE>" end
        // it.
        if (second == 'H')
            m_style.shadow = false;
        else if (second != 'U')
            m_style.strikeOut = false;
        break;
    case 'F':
        // There is no stack of fonts: after an inner "</FONT>" the text has the label's own face,
        // size and colour, not those of the outer tag. Bold, italic and the like stay.
        m_style.face = m_own.face;
        m_style.pixelSize = m_own.pixelSize;
        m_style.color = m_own.color;
        break;
    case 'P':
    case 'L':
        endLine();
        break;
    default:
        break;
    }
}

void CaptionMarkupReader::applyFontAttributes(std::string_view tag)
{
    // An attribute that is missing leaves its part of the style alone, so nested font tags add up.
    if (const auto face = quotedValue(tag, "face"))
        m_style.face = m_decoder.Decode(*face);
    // Only with a blank before it, so that bgcolor is not taken for color.
    if (const auto color = quotedValue(tag, " color"); color && !color->empty())
        m_style.color = CaptionColorValue(*color);
    // Size 0 falls back on the label's own size, not on the one in effect.
    if (const auto size = sizeValue(tag))
        m_style.pixelSize = CaptionPixelSize(*size, m_own.pixelSize);
}

void CaptionMarkupReader::applyAlignment(std::string_view tag)
{
    const auto value = quotedValue(tag, "align");
    if (!value)
        return;
    CaptionToken token;
    token.kind = CaptionToken::Kind::Alignment;
    // Other values, "left" and "justify" among them, mean Left; a tag without the attribute has
    // returned above and changes nothing.
    token.alignment = equalsNoCase(*value, "center")  ? CaptionAlignment::Center
                      : equalsNoCase(*value, "right") ? CaptionAlignment::Right
                                                      : CaptionAlignment::Left;
    m_ready.push_back(std::move(token));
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
    // No token is made for empty text, and the exchange leaves m_text empty for the next style.
    if (!m_text.isEmpty())
        pushText(m_style, std::exchange(m_text, QString()));
}

// Hands on the text up to the last word that follows a blank, so that no word and no run of
// blanks is split; a text without such a word (one long word) goes whole.
void CaptionMarkupReader::flushWholeWords()
{
    // Needs text that is not empty. In "ab  cd" the scan stops at cut 4, so "ab  " is handed on
    // and "cd" waits for the rest of its word. U+00A0 is not a blank here, so no cut is made after
    // it.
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

// The style is a parameter because an underlined "&" character differs from m_style.
void CaptionMarkupReader::pushText(const CaptionStyle& style, QString text)
{
    CaptionToken token;
    token.style = style;
    token.text = std::move(text);
    m_ready.push_back(std::move(token));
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
        // Characters after the seventh are ignored.
        if (value.size() < 7)
            return clBlack;
        int channels[3];
        for (int i = 0; i < 3; ++i) {
            const int high = hexDigit(value[1 + 2 * i]);
            const int low = hexDigit(value[2 + 2 * i]);
            if (high < 0 || low < 0)
                return clBlack;
            // "#FF8000" gives 255, 8 * 16 + 0 = 128, and 0.
            channels[i] = high * 16 + low;
        }
        return RGBColor(std::uint8_t(channels[0]), std::uint8_t(channels[1]), std::uint8_t(channels[2]));
    }
    for (const NamedColor& named : standardColors) {
        if (equalsNoCase(value, named.name))
            return named.color;
    }
    return clBlack;
}

int CaptionPixelSize(long points, int defaultPixels)
{
    static constexpr int scale[] = {8, 10, 12, 14, 16};
    if (points == 0)
        return defaultPixels;
    // Size 3 is 12 points, (1152 + 36) / 72 = 16 pixels. From 6 on the number itself is the
    // points, so size 6 gives 8 pixels, less than the 21 of size 5.
    if (points >= 1 && points <= 5)
        points = scale[points - 1];
    // Points to pixels at 96 per inch, rounded to nearest.
    return int(std::min<long>(maxPixelSize, (points * 96 + 36) / 72));
}
