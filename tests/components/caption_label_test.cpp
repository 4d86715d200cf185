// The caption label painted on the offscreen platform: layout, colours, shadow, Hangul glyphs,
// and how it takes its markup.
#include "components/base/cp949.h"
#include "components/caption/caption_label.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QtTest>

namespace {

constexpr TColor Yellow = RGBColor(255, 255, 0);
constexpr TColor Grey = RGBColor(128, 128, 128);
const QByteArray Gulim = "\xB1\xBC\xB8\xB2"; // "굴림" in code page 949

std::string bytes(const QByteArray& markup) { return {markup.constData(), std::size_t(markup.size())}; }

// On white by default, where the default text colour, black, shows.
QImage render(const QByteArray& markup, QSize size = {200, 40}, TColor background = clWhite)
{
    THTMLStaticText label;
    label.resize(size);
    label.SetColor(background);
    label.SetHTMLText(bytes(markup));
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb rgb(TColor color) { return ToQColor(color).rgb(); }

// Bounds of the pixels that differ from the background (the top-left pixel's colour).
QRect inkBounds(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Runs of rows holding ink: one per drawn line of text without descenders.
int inkBands(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = image.pixel(x, y) != background;
        bands += ink && !inBand;
        inBand = ink;
    }
    return bands;
}

// Bounds of the dark pixels (black text, not red, not its light anti-aliased fringe).
QRect darkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) < 100 && qGreen(image.pixel(x, y)) < 100)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

int countPixels(const QImage& image, QRgb color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == color;
    return count;
}

// Lines are as tall as their font's pixel size.
int ownLineHeight() { return 11; }

class PressRecorder : public TControl<QWidget> {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

class CaptionLabelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The caption face mapped to Debian's Korean font, as the window does.
        QFont::insertSubstitution(QString::fromUtf8("굴림"), QStringLiteral("NanumGothic"));
    }

    void horizontalAlignment_data()
    {
        QTest::addColumn<QByteArray>("markup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left by default") << QByteArray("<FONT size=\"20\">H") << "left";
        QTest::newRow("centred") << QByteArray("<P align=\"center\"><FONT size=\"20\">H") << "centre";
        QTest::newRow("right") << QByteArray("<P align=\"right\"><FONT size=\"20\">H") << "right";
        QTest::newRow("taken at the line's end")
            << QByteArray("<FONT size=\"20\">H<P align=\"right\">") << "right";
        QTest::newRow("caption prefix")
            << QByteArray("<B><FONT color=\"#FFFF00\"><FONT  size=\"8\" face=\"" + Gulim +
                          "\"><P align=\"center\"><SHAD>H")
            << "centre";
    }

    void horizontalAlignment()
    {
        QFETCH(QByteArray, markup);
        QFETCH(QString, expected);
        const QImage image = render(markup);
        const QRect ink = inkBounds(image);
        QVERIFY(!ink.isEmpty());
        const int leftFree = ink.left() - 1; // lines start one pixel in from the left edge
        const int rightFree = image.width() - 1 - ink.right();
        if (expected == "left")
            QVERIFY2(leftFree <= 3, qPrintable(QString::number(leftFree)));
        else if (expected == "right")
            QVERIFY2(rightFree <= 3, qPrintable(QString::number(rightFree)));
        else
            QVERIFY2(qAbs(leftFree - rightFree) <= 3, qPrintable(QStringLiteral("%1 %2").arg(leftFree).arg(rightFree)));
    }

    // Free height split in two, the upper half rounded down; taller blocks start at the top.
    void verticalCentring()
    {
        const int line = ownLineHeight();
        const int topAtOwnHeight = inkBounds(render("x", {100, line})).top();
        for (int height : {line + 1, line + 2, line + 7, 3 * line + 1}) {
            const int top = inkBounds(render("x", {100, height})).top();
            QCOMPARE(top - topAtOwnHeight, (height - line) / 2);
        }
        const int twoLinesTop = inkBounds(render("x<br>x", {100, 3 * line})).top();
        QCOMPARE(twoLinesTop - topAtOwnHeight, line / 2);
    }

    void linesAndWrapping_data()
    {
        const int wordWidth = [] {
            QFont own(QStringLiteral("MS Sans Serif"));
            own.setPixelSize(11);
            return QFontMetrics(own).horizontalAdvance(QStringLiteral("xxxx"));
        }();
        const int line = ownLineHeight();
        QTest::addColumn<QByteArray>("markup");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("bands");
        const QSize wide(300, 5 * line);
        QTest::newRow("one line") << QByteArray("xxxx xxxx xxxx") << wide << 1;
        QTest::newRow("br breaks") << QByteArray("xxxx<br>xxxx") << wide << 2;
        QTest::newRow("other line ends")
            << QByteArray("x<br/>x</P>x<HR>x") << QSize(300, 6 * line) << 4;
        QTest::newRow("P opening does not break") << QByteArray("x<P align=\"center\">x") << wide << 1;
        QTest::newRow("wrap at blanks")
            << QByteArray("xxxx xxxx xxxx") << QSize(wordWidth + 8, 5 * line) << 3;
        QTest::newRow("wrap at tabs")
            << QByteArray("xxxx\txxxx\txxxx") << QSize(wordWidth + 8, 5 * line) << 3;
        QTest::newRow("lines past the bottom are not drawn")
            << QByteArray("x<br>x<br>x") << QSize(100, 2 * line + 3) << 2;
        QTest::newRow("the first line is drawn even if it does not fit")
            << QByteArray("x<br>x") << QSize(100, line - 3) << 1;
    }

    void linesAndWrapping()
    {
        QFETCH(QByteArray, markup);
        QFETCH(QSize, size);
        QFETCH(int, bands);
        QCOMPARE(inkBands(render(markup, size)), bands);
    }

    // A word's pieces on either side of a tag move to the next line together; a word wider than
    // the whole line stays on its line.
    void wrappingKeepsWordsWhole()
    {
        CaptionStyle own;
        own.face = QStringLiteral("MS Sans Serif");
        const QFontMetrics metrics(CaptionFont(own));
        const int width = metrics.horizontalAdvance(QStringLiteral("xxxx xx")) + 4;
        auto baselines = [&](const char* markup) {
            const CaptionLayout layout = LayoutCaption(markup, own, {width, 100}, TVAlignment::tvaTop);
            QList<QPoint> points;
            for (const CaptionLine& line : layout.lines)
                for (const CaptionPiece& piece : line.pieces)
                    points << piece.baseline;
            return points;
        };
        const QList<QPoint> split = baselines("xxxx xx<B>xx</B>");
        QCOMPARE(split.size(), 3);
        QVERIFY(split[1].y() > split[0].y());
        QCOMPARE(split[1], QPoint(1, split[1].y()));
        QCOMPARE(split[2].y(), split[1].y());

        const QList<QPoint> wide = baselines("ab WWWWWWWWWWWWWWWW");
        QCOMPARE(wide.size(), 3); // "ab", the blank, the wide word
        QCOMPARE(wide[2].y(), wide[0].y());
    }

    // The part of a word past the right edge is not drawn, but its font still sets the height.
    void hiddenRestOfAWordSetsTheLineHeight()
    {
        CaptionStyle own;
        own.face = QStringLiteral("MS Sans Serif");
        const QByteArray markup = "<FONT size=\"2\">" + QByteArray(300, 'W') + "&amp;<B>W</B><FONT size=\"30\">W<br>x";
        const CaptionLayout layout = LayoutCaption(bytes(markup), own, {100, 200}, TVAlignment::tvaTop);
        QCOMPARE(layout.lines.size(), std::size_t(2));
        QCOMPARE(layout.lines[0].height, CaptionPixelSize(30, 11));
    }

    void wordWiderThanTheLineIsCutAtTheRightEdge()
    {
        const QImage image = render("<FONT size=\"20\">WWWWWWWWWW", {60, 40});
        QCOMPARE(inkBands(image), 1);
        QCOMPARE(inkBounds(image).right(), image.width() - 1);
        QVERIFY(inkBounds(image).left() <= 2);
    }

    // Markups that must paint exactly alike (on white, so black text shows).
    void samePixels_data()
    {
        QTest::addColumn<QByteArray>("markup");
        QTest::addColumn<QByteArray>("same");
        QTest::newRow("& underlines the next character") << QByteArray("Q&A") << QByteArray("Q<U>A</U>");
        QTest::newRow("&amp; in any case") << QByteArray("Q&amp;A") << QByteArray("Q&AMP;A");
        QTest::newRow("unclosed < ends the text") << QByteArray("a < b") << QByteArray("a");
        QTest::newRow("NUL ends the text") << QByteArray("ab\0cd", 5) << QByteArray("ab");
        QTest::newRow("hex colour in either case")
            << QByteArray("<FONT color=\"#ffff00\">H") << QByteArray("<FONT color=\"#FFFF00\">H");
        QTest::newRow("unquoted colour changes nothing") << QByteArray("<FONT color=#FFFF00>H") << QByteArray("H");
        QTest::newRow("</FONT> returns to the own font, not the one before")
            << QByteArray("<FONT color=\"#00FF00\" size=\"2\"><FONT size=\"7\" face=\"Serif\" color=\"#FF0000\">"
                          "</FONT>H")
            << QByteArray("H");
        QTest::newRow("face in any letter case")
            << QByteArray("<FONT face=\"dejavu serif\">H") << QByteArray("<FONT face=\"DejaVu SERIF\">H");
        QTest::newRow("CR and LF carry no meaning") << QByteArray("a\r\nb\rc\nd") << QByteArray("abcd");
        QTest::newRow("tab draws as a blank") << QByteArray("a\tb") << QByteArray("a b");
        QTest::newRow("tab-indented caption centred as with a blank")
            << QByteArray("<P align=\"center\">\t\tab cd") << QByteArray("<P align=\"center\">  ab cd");
        QTest::newRow("control bytes draw as blanks") << QByteArray("a\x01\x1F" "b") << QByteArray("a  b");
        QTest::newRow("anchors draw only their text")
            << QByteArray("<A href=\"file:///etc\">x</A>") << QByteArray("x");
    }

    void samePixels()
    {
        QFETCH(QByteArray, markup);
        QFETCH(QByteArray, same);
        const QImage image = render(markup);
        QVERIFY(!inkBounds(image).isEmpty());
        QCOMPARE(image, render(same));
    }

    void marksAndFacesChangeThePixels()
    {
        const QImage plain = render("QA");
        QVERIFY(render("Q&A") != plain);
        QVERIFY(render("Q&amp;A") != plain);
        QVERIFY(render("<FONT face=\"dejavu serif\">QA") != plain);
    }

    void yellowText()
    {
        const QImage image = render("<B><FONT color=\"#ffff00\" size=\"20\">H", {200, 40}, clBlack);
        QVERIFY(countPixels(image, rgb(Yellow)) > 20);
    }

    // Fully covered text pixels in white; where the pixel one down and right is background
    // without the shadow, the shadow puts grey there.
    void shadowInGreyOneDownAndRight()
    {
        const QByteArray text = "<B><FONT color=\"#FFFFFF\" size=\"20\">HE";
        const QImage plain = render(text, {200, 40}, clBlack);
        const QImage shadowed = render("<SHAD>" + text, {200, 40}, clBlack);
        int checked = 0;
        for (int y = 0; y + 1 < plain.height(); ++y)
            for (int x = 0; x + 1 < plain.width(); ++x) {
                if (plain.pixel(x, y) == rgb(clWhite) && plain.pixel(x + 1, y + 1) == rgb(clBlack)) {
                    QCOMPARE(shadowed.pixel(x + 1, y + 1), rgb(Grey));
                    ++checked;
                }
                if (plain.pixel(x, y) == rgb(clWhite))
                    QCOMPARE(shadowed.pixel(x, y), rgb(clWhite));
            }
        QVERIFY(checked > 10);
        // Nothing grey where no text lies up and to the left.
        for (int y = 0; y < plain.height(); ++y)
            QCOMPARE(shadowed.pixel(0, y), rgb(clBlack));
    }

    void ownFontAfterClosingFont()
    {
        // The black H after </FONT> is the label's own font: as big as a lone H.
        const QImage mixed = render("<FONT size=\"7\" color=\"#FF0000\">H</FONT>H");
        const QRect lone = darkBounds(render("H"));
        QVERIFY(!lone.isEmpty());
        QCOMPARE(darkBounds(mixed).size(), lone.size());
    }

    void hangulDrawsRealGlyphs()
    {
        CaptionStyle style;
        style.face = DecodeCP949(bytes(Gulim));
        style.pixelSize = 20;
        QCOMPARE(style.face, QString::fromUtf8("굴림"));
        const QFont font = CaptionFont(style);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("NanumGothic"));
        for (char32_t syllable : {U'가', U'나', U'똠'})
            QVERIFY(QFontMetrics(font).inFontUcs4(uint(syllable)));

        // Two different syllables give two different pictures (missing glyphs would be alike).
        const QByteArray prefix = "<FONT size=\"20\" face=\"" + Gulim + "\">";
        const QImage ga = render(prefix + "\xB0\xA1", {100, 40});
        const QImage na = render(prefix + "\xB3\xAA", {100, 40});
        QVERIFY(!inkBounds(ga).isEmpty());
        QVERIFY(ga != na);
    }

    void backgroundFollowsParentUntilSet()
    {
        TControl<QWidget> panel;
        panel.resize(50, 20);
        panel.SetColor(RGBColor(200, 0, 0));
        THTMLStaticText label(&panel);
        label.resize(50, 20);
        QVERIFY(label.ParentColor());
        QCOMPARE(label.grab().toImage().pixel(10, 10), rgb(RGBColor(200, 0, 0)));
        label.SetColor(RGBColor(0, 0, 200));
        QVERIFY(!label.ParentColor());
        QCOMPARE(label.grab().toImage().pixel(10, 10), rgb(RGBColor(0, 0, 200)));
    }

    void backgroundPainterReplacesTheFill()
    {
        THTMLStaticText label;
        label.resize(50, 20);
        label.SetColor(clBlack);
        label.SetHTMLText("<B><FONT color=\"#FFFFFF\" size=\"20\">H");
        bool paints = true;
        QRect seen;
        label.BackgroundPainter = [&](QPainter& painter, const QRect& rect) {
            seen = rect;
            if (paints)
                painter.fillRect(rect, Qt::green);
            return paints;
        };
        QImage image = label.grab().toImage();
        QCOMPARE(seen, QRect(0, 0, 50, 20));
        QCOMPARE(image.pixel(0, 0), QColor(Qt::green).rgb());
        QVERIFY(countPixels(image.convertToFormat(QImage::Format_RGB32), rgb(clWhite)) > 0);
        paints = false;
        QCOMPARE(label.grab().toImage().pixel(0, 0), rgb(clBlack));
    }

    void markupListFromOneString_data()
    {
        QTest::addColumn<QByteArray>("markup");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one line") << QByteArray("<B>a") << QStringList{"<B>a"};
        QTest::newRow("CR, LF and CR LF") << QByteArray("a\r\nb\rc\nd") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("trailing break adds no line") << QByteArray("a\r\n") << QStringList{"a"};
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("empty") << QByteArray("") << QStringList{};
        QTest::newRow("stops at NUL") << QByteArray("x\0y\nz", 5) << QStringList{"x"};
    }

    void markupListFromOneString()
    {
        QFETCH(QByteArray, markup);
        QFETCH(QStringList, lines);
        THTMLStaticText label;
        label.SetHTMLText("old\nlines");
        label.SetHTMLText(bytes(markup));
        QStringList actual;
        for (const std::string& line : label.Lines())
            actual << QString::fromLatin1(line.data(), qsizetype(line.size()));
        QCOMPARE(actual, lines);
        QCOMPARE(label.HTMLText(), bytes(lines.join(QString()).toLatin1()));
    }

    // One change per call; the paint comes later from the event loop, never inside the call.
    void changeSignalledOnceAndPaintedLater()
    {
        THTMLStaticText label;
        label.resize(100, 30);
        int paints = 0;
        struct PaintCounter : QObject {
            int& count;
            explicit PaintCounter(int& c) : count(c) {}
            bool eventFilter(QObject*, QEvent* event) override
            {
                count += event->type() == QEvent::Paint;
                return false;
            }
        } counter(paints);
        label.installEventFilter(&counter);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QTRY_VERIFY(paints > 0);
        const int before = paints;
        int changes = 0;
        label.OnChange = [&] { ++changes; };
        label.SetHTMLText("a\nb\r\nc");
        QCOMPARE(changes, 1);
        QCOMPARE(paints, before);
        QTRY_VERIFY(paints > before);
        // The same markup again, given or repeated: signalled and painted alike.
        const std::uint64_t serial = label.HTMLTextSerial();
        for (const bool repeated : {false, true}) {
            const int painted = paints;
            if (repeated)
                label.RepeatHTMLText();
            else
                label.SetHTMLText("a\nb\r\nc");
            QCOMPARE(changes, repeated ? 3 : 2);
            QCOMPARE(paints, painted);
            QTRY_VERIFY(paints > painted);
        }
        QCOMPARE(label.HTMLTextSerial(), serial);
        QVERIFY(label.HTMLTextIs("a\nb", "\r\nc"));
        QVERIFY(!label.HTMLTextIs("a\nb", "\r\n"));
        label.SetHTMLText("abc");
        QVERIFY(label.HTMLTextSerial() != serial);
    }

    void clickStopsAtTheLabel()
    {
        PressRecorder surface;
        surface.resize(100, 50);
        THTMLStaticText label(&surface);
        label.setGeometry(0, 20, 100, 30);
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        QTest::mouseClick(&label, Qt::LeftButton);
        QTest::mouseDClick(&label, Qt::LeftButton);
        QCOMPARE(surface.presses, 0);
    }

    // The caption as the display builds it, in a strip of N x (counted lines + 3) pixels. Lines
    // are laid at the exact em height of the caption's size in points (N points, 4N/3 pixels),
    // so nine counted lines, or three written with "<br/>" in the strip of one, fit at every N
    // from 8 up, whatever N's remainder by 3. The first line is at least as tall as the label's
    // own 11-pixel font: at N 6 and 7 (4N/3 below 11) the last of eight or nine counted lines, and
    // the third one not counted, do not fit.
    void captionLinesFitTheirStrip_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("stripLines"); // the count the strip was sized for
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<int>("drawn");
        for (int unit = 6; unit <= 43; ++unit) {
            const QByteArray n = QByteArray::number(unit);
            for (int lines = 1; lines <= 9; ++lines) {
                const int drawn = (unit == 6 && lines >= 8) || (unit == 7 && lines == 9) ? lines - 1 : lines;
                QTest::newRow(QByteArray::number(lines) + " counted, N " + n) << unit << lines << lines << QByteArray("<br>") << drawn;
            }
            for (int lines = 2; lines <= 4; ++lines)
                QTest::newRow(QByteArray::number(lines) + " not counted, N " + n)
                    << unit << lines << 1 << QByteArray("<br/>") << std::min(lines, unit >= 8 ? 3 : 2);
        }
    }

    void captionLinesFitTheirStrip()
    {
        QFETCH(int, unit);
        QFETCH(int, lines);
        QFETCH(int, stripLines);
        QFETCH(QByteArray, lineEnd);
        QFETCH(int, drawn);
        QByteArray markup = "<B><FONT color=\"#FFFF00\"><FONT  size=\"" + QByteArray::number(unit) + "\" face=\"" +
                            Gulim + "\"><P align=\"center\"><P Class=KRCC>";
        for (int i = 0; i < lines; ++i)
            markup += (i > 0 ? lineEnd : QByteArray()) + "x"; // short glyphs: a gap between lines
        const QImage image = render(markup, {400, unit * (stripLines + 3)}, clBlack);
        QCOMPARE(inkBands(image), drawn);
    }

    // Laid out for some rows only, a caption has exactly the lines of the whole layout that reach
    // into those rows; the count of drawn lines is the whole one.
    void layoutForSomeRows_data()
    {
        QTest::addColumn<QByteArray>("markup");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("rowsTop");
        QTest::addColumn<int>("rowsBottom");
        QByteArray many = "<P Class=X>";
        for (int i = 0; i < 200; ++i)
            many += "line <FONT size=\"" + QByteArray::number(i % 7 + 1) + "\">" + QByteArray::number(i) + "<br>";
        const int centred = int(TVAlignment::tvaCenter);
        QTest::newRow("taller block, bottom rows") << many << QSize(300, 3000) << centred << 2900 << 3000;
        QTest::newRow("taller block, middle rows") << many << QSize(300, 3000) << centred << 1000 << 1013;
        QTest::newRow("centred block, rows inside it") << many << QSize(300, 9000) << centred << 4000 << 4100;
        QTest::newRow("centred block, rows above it") << many << QSize(300, 9000) << centred << 0 << 10;
        QTest::newRow("block at the bottom, last rows")
            << many << QSize(300, 9000) << int(TVAlignment::tvaBottom) << 8990 << 9000;
        QByteArray mixed = "<P Class=X>";
        for (int i = 0; i < 300; ++i) {
            // A blank counts towards the height only with a word after it on the line.
            mixed += QByteArray("x &amp;y&z\t\xB0\xA1 <U>u </U>&nbsp;<S> </S>") +
                     (i % 2 ? "<FONT size=\"30\"> </FONT>v" : "w&x<FONT size=\"26\">  </FONT>") +
                     (i % 3 ? "<br>" : i % 2 ? "<P align=\"right\"></P>" : "<HR><P align=\"center\">") +
                     (i % 5 ? QByteArray("") : "<FONT size=\"9\">" + QByteArray(300, 'W') + " w<B>w</B>W</FONT><br>");
        }
        QTest::newRow("lines of every kind, bottom rows") << mixed << QSize(300, 5000) << centred << 4900 << 5000;
        QTest::newRow("lines of every kind, centred, middle rows")
            << mixed << QSize(300, 20000) << centred << 9000 << 9100;
        QTest::newRow("wrapped words, rows cut a line")
            << QByteArray("xxxx xxxx xxxx xxxx xxxx xxxx xxxx xxxx xxxx") << QSize(50, 200) << centred << 101 << 102;
    }

    void layoutForSomeRows()
    {
        QFETCH(QByteArray, markup);
        QFETCH(QSize, size);
        QFETCH(int, alignment);
        QFETCH(int, rowsTop);
        QFETCH(int, rowsBottom);
        CaptionStyle own;
        own.face = QStringLiteral("MS Sans Serif");
        const auto valign = TVAlignment(alignment);
        const CaptionLayout whole = LayoutCaption(bytes(markup), own, size, valign);
        const CaptionLayout some = LayoutCaption(bytes(markup), own, size, valign, {rowsTop, rowsBottom});
        QCOMPARE(some.linesDrawn, whole.linesDrawn);
        auto describe = [&](const CaptionLayout& layout, bool onlyRows) {
            QStringList lines;
            for (const CaptionLine& line : layout.lines) {
                if (onlyRows && (line.top >= rowsBottom || line.top + line.height <= rowsTop))
                    continue;
                QString text = QStringLiteral("%1+%2:").arg(line.top).arg(line.height);
                for (const CaptionPiece& piece : line.pieces)
                    text += QStringLiteral(" %1,%2 %3 %4").arg(piece.baseline.x()).arg(piece.baseline.y())
                                .arg(piece.font.pixelSize()).arg(piece.text);
                lines << text;
            }
            return lines;
        };
        QVERIFY(whole.linesDrawn > 0);
        QCOMPARE(describe(some, true), describe(whole, true));
    }

    // A label far taller than the strip it shows through paints there what the whole label has.
    void tallLabelPaintsItsVisibleRows()
    {
        QByteArray markup = "<P Class=X>";
        for (int i = 0; i < 400; ++i)
            markup += "line " + QByteArray::number(i) + "<br>";
        TControl<QWidget> strip;
        strip.resize(200, 60);
        THTMLStaticText label(&strip);
        label.setGeometry(0, 60 - 4000, 200, 4000);
        label.SetColor(clWhite);
        label.SetHTMLText(bytes(markup));
        const QImage shown = strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = label.RenderForTests(label.size()).copy(0, 4000 - 60, 200, 60);
        QVERIFY(!inkBounds(whole).isEmpty());
        QCOMPARE(shown, whole);
    }

    // A tag-heavy block of the largest size, and absurd sizes, paint without trouble.
    void largeAndOddInputPaints()
    {
        QByteArray block;
        while (block.size() < 65000)
            block += "<FONT color=\"#FF0000\" size=\"3\">\xB0\xA1 &amp;x</FONT><br>";
        QVERIFY(!inkBounds(render(block, {1920, 215}, clBlack)).isEmpty());
        QCOMPARE(render("<FONT size=\"999999999\">H", {300, 100}).size(), QSize(300, 100));
        QVERIFY(render("<FONT size=\"0\">H<", {0, 0}).isNull());
    }
};

QTEST_MAIN(CaptionLabelTest)
#include "caption_label_test.moc"
