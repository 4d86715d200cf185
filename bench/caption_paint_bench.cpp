// Caption path of the label: a new caption markup (as the player builds it at a 1080-pixel
// surface) plus one paint of the 1920 x 215 label; also the repaint of an unchanged caption.
// Then hostile blocks through the main window's own caption handling on a 1920 x 1080 surface:
// the first display (the seek handling's ShowCaption, then the label's paint) and one tick
// after it with the same block current (seek and timer handling, then the paint).
#include "components/base/application.h"
#include "components/caption/caption_label.h"
#include "player/main_unit.h"
#include "player/main_window.h"

#include <QApplication>
#include <QFont>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const std::string Prefix = "<B><FONT color=\"#FFFF00\"><FONT  size=\"43\" face=\"\xB1\xBC\xB8\xB2\">"
                           "<P align=\"center\"><SHAD>";

std::string twoLineBlock()
{
    return "<P Class=KRCC>\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4, \xC0\xDA\xB8\xB7 "
           "\xBD\xC3\xC7\xE8\xC0\xD4\xB4\xCF\xB4\xD9<br>\xB5\xCE \xB9\xF8\xC2\xB0 \xC1\xD9\xC0\xC7 "
           "\xC0\xDA\xB8\xB7\xC0\xD4\xB4\xCF\xB4\xD9";
}

std::string blockOf(const std::string& head, const std::string& unit, std::size_t bytes)
{
    std::string block = head;
    block.reserve(bytes + unit.size());
    while (block.size() + unit.size() <= bytes)
        block += unit;
    return block;
}

struct Figures {
    double median, worst;
};

Figures measure(THTMLStaticText& label, const std::vector<std::string>& markups, int rounds)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds + 3; ++i) {
        const auto start = Clock::now();
        label.SetHTMLText(markups[std::size_t(i) % markups.size()]);
        label.repaint();
        if (i >= 3) // the first rounds load fonts
            ms.push_back(msSince(start));
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void report(THTMLStaticText& label, const char* name, const std::string& block, int rounds)
{
    // Two markups in turn, so every round lays out anew, as a new block does.
    const std::vector<std::string> changing{Prefix + block, Prefix + block + " "};
    const Figures fresh = measure(label, changing, rounds);
    const Figures same = measure(label, {Prefix + block}, rounds);
    std::printf("%-36s %6zu bytes  new caption + paint: median %7.3f ms, worst %7.3f ms;"
                "  unchanged repaint: median %7.3f ms\n",
                name, block.size(), fresh.median, fresh.worst, same.median);
}

void labelFigures()
{
    // The caption face mapped to Debian's Korean font, as the window does.
    QFont::insertSubstitution(QString::fromUtf8("굴림"), QStringLiteral("NanumGothic"));
    THTMLStaticText label;
    label.resize(1920, 215);
    label.SetColor(RGBColor(16, 0, 16));
    label.show();
    QApplication::processEvents();

    report(label, "two-line caption", twoLineBlock(), 200);
    report(label, "65000 bytes of tags, with breaks",
           blockOf("<P Class=KRCC>",
                   "<FONT color=\"#FF8000\">\xB0\xA1\xB3\xAA </FONT><br><B>\xB4\xD9</B> <I>x</I>&amp;", 65000),
           30);
    report(label, "65000 bytes of tags, one word",
           blockOf("<P Class=KRCC>", "<FONT color=\"#00FF00\">\xB0\xA1</FONT><U>x</U><FONT size=\"3\">&quot;</FONT>",
                   65000),
           30);
    report(label, "65000 bytes of tags, no text",
           blockOf("<P Class=KRCC>", "<FONT color=\"#FF0000\" size=\"5\" face=\"Serif\"><SHAD></SHAD>", 65000), 30);
}

// Block 1 is due at every position; block 2 never comes within the ticks below.
void loadBlock(const std::string& text)
{
    SAMIItems = {SAMIData{}, SAMIData{-1000, text}, SAMIData{1000000000, "x"}};
}

// The seek handling at the thumb's position, then the timer handling, as a tick that moves the
// thumb runs them, then the label's paint.
void tick(TForm1& window, std::uint32_t position)
{
    window.DSTrackBar1Exit();
    window.DSTrackBar1Timer(position, position + 60000);
    window.SAMILabel->repaint();
}

void hostileFigures(TForm1& window, const char* name, const std::string& block)
{
    loadBlock(block);
    // First display: the block was not current before.
    window.SAMILabel->SetHTMLText("");
    window.SAMILabel->repaint();
    auto start = Clock::now();
    tick(window, 5000);
    const double first = msSince(start);

    std::vector<double> ms;
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i) {
        start = Clock::now();
        tick(window, 5100 + 100 * std::uint32_t(i));
        ms.push_back(msSince(start));
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-36s %9zu bytes  first display %9.3f ms;  each tick after: median %8.3f ms, worst %8.3f ms"
                "  (strip %d px)\n",
                name, block.size(), first, ms[ms.size() / 2], ms.back(), window.CaptionPanel->Height());
}

void windowFigures()
{
    TForm1 window;
    window.show();
    window.SetClientHeight(1080);
    window.SetClientWidth(1920);
    QApplication::processEvents();
    std::printf("hostile blocks on a %d x %d surface:\n", window.DSVideoWindowEx21->Width(),
                window.DSVideoWindowEx21->Height());

    const std::size_t tenMB = 10u << 20;
    hostileFigures(window, "two-line caption", twoLineBlock());
    const std::string breaks = "x<br>";
    hostileFigures(window, "100 000 breaks, counted", blockOf("<P Class=KRCC>", [&] {
                       std::string s;
                       for (int i = 0; i < 100000; ++i)
                           s += breaks;
                       return s;
                   }(), 100000 * breaks.size() + 14));
    hostileFigures(window, "1 048 576 breaks, counted", blockOf("<P Class=KRCC>", breaks, (1u << 20) * breaks.size() + 14));
    hostileFigures(window, "2 097 152 breaks, counted", blockOf("<P Class=KRCC>", breaks, (2u << 20) * breaks.size() + 14));
    hostileFigures(window, "2 097 152 breaks, not counted", blockOf("", breaks, (2u << 20) * breaks.size()));
    hostileFigures(window, "10 MB of plain words", blockOf("<P Class=KRCC>", "caption \xB0\xA1\xB3\xAA words ", tenMB));
    hostileFigures(window, "10 MB of one word", blockOf("<P Class=KRCC>", "x\xB0\xA1", tenMB));
    hostileFigures(window, "10 MB of tags, no text",
                   blockOf("<P Class=KRCC>", "<FONT color=\"#FF0000\" size=\"5\"><SHAD></SHAD>", tenMB));
    hostileFigures(window, "10 MB of words and counted breaks",
                   blockOf("<P Class=KRCC>", "two words \xB0\xA1\xB3\xAA<br>", tenMB));
    hostileFigures(window, "10 MB of tags and counted breaks",
                   blockOf("<P Class=KRCC>", "<FONT color=\"#FF0000\" size=\"5\">x<br>", tenMB));
    hostileFigures(window, "10 MB of wrapping lines, counted",
                   blockOf("<P Class=KRCC>", "a much longer caption line of many words, as wide as the strip or wider<br>",
                           tenMB));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    labelFigures();
    windowFigures();
    std::printf("goals: two-line caption under 2 ms; every block on screen within 50 ms of being due,"
                " then under 2 ms a tick\n");
    return 0;
}
