// Markup rules of the caption label: entities, "&" marks, tags by their first letters,
// attributes, colours, sizes and the code page 949 text, read as styled runs.
#include "components/base/cp949.h"
#include "components/caption/caption_markup_parser.h"

#include <QtTest>

namespace {

// The baseline that describe compares against and that closing FONT returns to. Its 11 pixels are
// 33 thirds, the value expected again in exactEmHeights. The colour keeps its default.
CaptionStyle ownStyle()
{
    CaptionStyle own;
    own.face = QStringLiteral("MS Sans Serif");
    own.pixelSize = 11;
    return own;
}

// "[flags]text" for each run whose style differs from the label's own; "|" a line end, "@c",
// "@r", "@l" an alignment.
QString describe(const std::vector<CaptionToken>& tokens)
{
    const CaptionStyle own = ownStyle();
    QString out;
    for (const CaptionToken& token : tokens) {
        switch (token.kind) {
        case CaptionToken::Kind::LineEnd:
            out += u'|';
            // Inside the switch, continue moves on to the next token, so only text tokens reach
            // the style part. The style of a line end is not printed; lineEndCarriesTheFont checks
            // it directly.
            continue;
        case CaptionToken::Kind::Alignment:
            out += token.alignment == CaptionAlignment::Center  ? u"@c"
                   : token.alignment == CaptionAlignment::Right ? u"@r"
                                                                : u"@l";
            continue;
        case CaptionToken::Kind::Text:
            break;
        }
        const CaptionStyle& style = token.style;
        QString flags;
        // Flags are written in a fixed order: b, i, u, s, h, colour, size, face. Expected strings
        // must follow it, as in "[b#ff0000:21'Serif']a".
        flags += style.bold ? u"b" : u"";
        flags += style.italic ? u"i" : u"";
        flags += style.underline ? u"u" : u"";
        flags += style.strikeOut ? u"s" : u"";
        flags += style.shadow ? u"h" : u"";
        if (style.color != own.color)
            flags += ToQColor(style.color).name();
        if (style.pixelSize != own.pixelSize)
            flags += u':' + QString::number(style.pixelSize);
        if (style.face != own.face)
            flags += u'\'' + style.face + u'\'';
        // Brackets belong to one run and are repeated for the next, as in "[s]x[s]yz". A run in
        // the label's own style gets none, so the output does not mark where a style ends.
        if (!flags.isEmpty())
            out += u'[' + flags + u']';
        out += token.text;
    }
    return out;
}

} // namespace

class CaptionLabelMarkupTest : public QObject {
    Q_OBJECT

private slots:
    void runs_data()
    {
        QTest::addColumn<QByteArray>("markup");
        QTest::addColumn<QString>("expected");

        // The parameter types matter: Qt Test streams a bare literal as a QString, which would not
        // match the QByteArray column.
        auto row = [](const char* name, QByteArray markup, const QString& expected) {
            QTest::newRow(name) << markup << expected;
        };
        // Entities and the "&" mark.
        row("ampersand underlines the next character", "Q&A", "Q[u]A");
        row("amp entity", "Q&amp;A", "Q&A");
        row("symbol entities in any case", "&AMP;&Quot;&SECT;&permil;&Reg;&copy;&para;&trade;&euro;",
            QString::fromUtf8("&\"§‰®©¶™€"));
        row("lower-case-only entities", "&nbsp;&lt;b&gt;", QString::fromUtf8("\u00A0<b>"));
        row("upper-case nbsp is a mark", "&NBSP;", "[u]NBSP;");
        row("entity without semicolon is a mark", "&amp x", "[u]amp x");
        row("mark on a Hangul character", "&\xB0\xA1x", QString::fromUtf8("[u]가x"));
        row("ampersand at the end draws nothing", "a&", "a");
        // Tags by their first letters.
        row("unclosed less-than ends the text", "a < b", "a ");
        row("styles on and off", "<b>B</b><i>I</i><u>U</u><s>S</s>.", "[b]B[i]I[u]U[s]S.");
        // Neither tag has its bracket right after the B, so nothing turns bold.
        row("B needs the closing bracket", "<BODY>x<Bx>y", "xy");
        row("closing I alone", "<I>x</IMG>y", "[i]xy");
        // Closing SUB leaves the strike-out on but splits the text there, so x and y are two runs
        // with the same flag; closing STRIKE ends it.
        row("closing S unless SH or SU", "<S>x</SUB>y</STRIKE>z", "[s]x[s]yz");
        row("shadow on and off", "<SHAD>x</Shadow>y", "[h]xy");
        row("line ends", "a<br>b<BR >c<br/>d<br />e</P>f</li>g<HR>h<UL>i",
            "a|b|c|d|e|f|g|h|i");
        row("closing BR and opening P do not end lines", "a</BR>b<P>c", "abc");
        row("U followed by more than the bracket ends the line", "<U >x", "|x");
        // For "justify" the parser still gives an alignment token; describe writes "@l" for
        // whatever is neither centre nor right.
        row("alignment", "<P align=\"Center\">a<P x align=\"RIGHT\">b<P align=\"justify\">c",
            "@ca@rb@lc");
        row("alignment needs quotes", "<P align=right>a", "a");
        // Font attributes and colours.
        row("hex colour in either case", "<FONT color=\"#ffff00\">x<FONT COLOR=\"#00FF80\">y",
            "[#ffff00]x[#00ff80]y");
        row("unquoted colour changes nothing", "<FONT color=#FFFF00>x", "x");
        row("bgcolor is not color", "<FONT bgcolor=\"#FF0000\">x", "x");
        // The second tag leaves the red of the first in place, unlike the unknown names below,
        // which replace it.
        row("empty colour changes nothing", "<FONT color=\"#FF0000\"><FONT color=\"\">x",
            "[#ff0000]x");
        row("colour names", "<FONT color=\"clRed\">a<FONT color=\"CLNAVY\">b", "[#ff0000]a[#000080]b");
        // Red is set first so that the fall to black shows. Black is also the own colour, hence no
        // brackets.
        row("unknown names and bad hex are black",
            "<FONT color=\"#FF0000\"><FONT color=\"purple\">a<FONT color=\"#FF0000\"><FONT color=\"#12\">b",
            "ab");
        // Step 3 stands for 12 points: 48 thirds of a pixel, so 16 pixels. Step 1 comes out at the
        // label's own 11 pixels and prints no flag.
        row("sizes 1 to 5 are steps", "<FONT size=\"1\">a<FONT size=\"3\">b<FONT size=\"5\">c",
            "a[:16]b[:21]c");
        // 43 points are 172 thirds, and (172 + 1) / 3 gives 57 pixels; 7 points give 9 and 6 give
        // 8. The quotes may be missing here, and blanks before the number are skipped.
        row("other sizes are points", "<FONT  size=\"43\">a<FONT size=7>b<FONT size= \" 6\">c",
            "[:57]a[:9]b[:8]c");
        row("size without a number is the default", "<FONT size=\"7\"><FONT size=\"x\">a", "a");
        // The second size, face and colour go, and the green of the first FONT tag does not come
        // back. Bold has its own tag and stays.
        row("closing FONT returns to the label's own font",
            "<FONT color=\"#00FF00\"><B><FONT size=\"5\" face=\"Serif\" color=\"#FF0000\">a</FONT>b",
            "[b#ff0000:21'Serif']a[b]b");
        row("face in code page 949", "<FONT face=\"\xB1\xBC\xB8\xB2\">x", QString::fromUtf8("['굴림']x"));
        row("face needs quotes", "<FONT face=Serif>x", "x");
        // Text bytes.
        row("Hangul", "\xB0\xA1\xB3\xAA", QString::fromUtf8("가나"));
        row("CP949 extension character", "\x8C\x63", QString::fromUtf8("똠"));
        // The literal is split because a hex escape takes every hex digit that follows, and b is
        // one.
        row("bytes that start no character", "a\xFF" "b\x80", QString::fromUtf8("a\uFFFDb\uFFFD"));
        // The lead byte does not swallow the "<" as its second half, so the tag still works.
        row("lead byte before a tag", "\xB0<b>x", QString::fromUtf8("\uFFFD[b]x"));
        // A2 E8 is no character; iconv alone takes both bytes and reports it after them.
        row("the pair A2 E8", "\xA2\xE8 b", QString::fromUtf8("\uFFFD\uFFFD b"));
        row("the pair A2 E8 at the end", "x\xA2\xE8", QString::fromUtf8("x\uFFFD\uFFFD"));
        row("tab is a blank", "\ta\tb", " a b");
        row("control bytes are blanks", "a\x01\x1F" "b\x1B", "a  b ");
        row("marked tab is an underlined blank", "&\tx", "[u] x");
        row("tab beside Hangul", "\xB0\xA1\t\xB3\xAA", QString::fromUtf8("가 나"));
    }

    void runs()
    {
        QFETCH(QByteArray, markup);
        QFETCH(QString, expected);
        const std::string bytes(markup.constData(), std::size_t(markup.size()));
        QCOMPARE(describe(ParseCaptionMarkup(bytes, ownStyle())), expected);
    }

    // Line ends carry the font in effect after them: the next line is at least that tall.
    void lineEndCarriesTheFont()
    {
        // Size 20 is in points: 80 thirds, and (80 + 1) / 3 gives 27 pixels. The text is token 0,
        // the line end token 1.
        const auto tokens = ParseCaptionMarkup("<FONT size=\"20\">a<br>", ownStyle());
        QCOMPARE(tokens.size(), std::size_t(2));
        QCOMPARE(tokens[1].kind, CaptionToken::Kind::LineEnd);
        QCOMPARE(tokens[1].style.pixelSize, 27);
    }

    // Lines are laid at the exact em height: a size in points is four thirds of a pixel a point.
    void exactEmHeights()
    {
        const auto tokens = ParseCaptionMarkup("<FONT size=\"8\">a<FONT size=\"3\">b<FONT size=\"0\">c</FONT>d", ownStyle());
        // A failed QCOMPARE leaves the slot, so the loop below cannot run past the four expected
        // values.
        QCOMPARE(tokens.size(), std::size_t(4));
        const int expected[] = {32, 48, 33, 33}; // size 0 is the default: the own font
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            QCOMPARE(tokens[i].style.emThirds, expected[i]);
            // Adding 1 before dividing by 3 rounds to the nearest pixel: 32 thirds give 11, 48
            // give 16 and 33 give 11.
            QCOMPARE((tokens[i].style.emThirds + 1) / 3, tokens[i].style.pixelSize);
        }
    }

    void hugeSizesAreBounded()
    {
        // Twenty nines exceed any 64-bit integer, so the number cannot be read as it stands; the
        // pixel size must still come out at 4096 or less.
        const auto tokens = ParseCaptionMarkup("<FONT size=\"99999999999999999999\">a", ownStyle());
        QVERIFY(tokens.at(0).style.pixelSize <= 4096);
    }
};

// Starts only a QCoreApplication, so the test needs no display; a case that creates widgets would
// not run under it.
QTEST_GUILESS_MAIN(CaptionLabelMarkupTest)
#include "caption_label_markup_test.moc"
