// Caption path of the label: a new caption markup (as the player builds it at a 1080-pixel
// surface) plus one paint of the 1920 x 215 label; also the repaint of an unchanged caption.
#include "components/caption_label.h"

#include <QApplication>
#include <QFont>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string prefix = "<B><FONT color=\"#FFFF00\"><FONT  size=\"43\" face=\"\xB1\xBC\xB8\xB2\">"
                           "<P align=\"center\"><SHAD>";

std::string twoLineBlock()
{
    return "<P Class=KRCC>\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4, \xC0\xDA\xB8\xB7 "
           "\xBD\xC3\xC7\xE8\xC0\xD4\xB4\xCF\xB4\xD9<br>\xB5\xCE \xB9\xF8\xC2\xB0 \xC1\xD9\xC0\xC7 "
           "\xC0\xDA\xB8\xB7\xC0\xD4\xB4\xCF\xB4\xD9";
}

std::string blockOf(const std::string& unit)
{
    std::string block = "<P Class=KRCC>";
    while (block.size() + unit.size() <= 65000)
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
        const auto start = std::chrono::steady_clock::now();
        label.SetHTMLText(markups[std::size_t(i) % markups.size()]);
        label.repaint();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (i >= 3) // the first rounds load fonts
            ms.push_back(took.count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void report(THTMLStaticText& label, const char* name, const std::string& block, int rounds)
{
    // Two markups in turn, so every round lays out anew, as a new block does.
    const std::vector<std::string> changing{prefix + block, prefix + block + " "};
    const Figures fresh = measure(label, changing, rounds);
    const Figures same = measure(label, {prefix + block}, rounds);
    std::printf("%-34s %6zu bytes  new caption + paint: median %7.3f ms, worst %7.3f ms;"
                "  unchanged repaint: median %7.3f ms\n",
                name, block.size(), fresh.median, fresh.worst, same.median);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The caption face mapped to Debian's Korean font, as the window does.
    QFont::insertSubstitution(QString::fromUtf8("굴림"), QStringLiteral("NanumGothic"));
    THTMLStaticText label;
    label.resize(1920, 215);
    label.SetColor(RGBColor(16, 0, 16));
    label.show();
    QApplication::processEvents();

    report(label, "two-line caption", twoLineBlock(), 200);
    report(label, "65000 bytes of tags, with breaks",
           blockOf("<FONT color=\"#FF8000\">\xB0\xA1\xB3\xAA </FONT><br><B>\xB4\xD9</B> <I>x</I>&amp;"), 30);
    report(label, "65000 bytes of tags, one word",
           blockOf("<FONT color=\"#00FF00\">\xB0\xA1</FONT><U>x</U><FONT size=\"3\">&quot;</FONT>"), 30);
    report(label, "65000 bytes of tags, no text",
           blockOf("<FONT color=\"#FF0000\" size=\"5\" face=\"Serif\"><SHAD></SHAD>"), 30);
    std::printf("goals: two-line caption under 2 ms, largest block under 50 ms\n");
    return 0;
}
