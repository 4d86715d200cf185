/*
 * Checks the rewriting of subtitle bytes into the body that is shown, along with the caption size
 * and font tag that the rewriting inserts for a closing break. A table of inputs runs with the
 * fixed size 8, and plain tests then vary the size. The colour conversion is also called directly,
 * on strings it must leave as they are.
 */
#include "subtitles/caption_font.h"
#include "subtitles/sami_reader.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

const std::string YellowFont = "<FONT color=\"#FFFF00\">";
// The face name is spelled as byte escapes, so the encoding of the source file cannot change it.
const std::string LineBreakAt8 =
    "<BR><B><FONT color=\"#FFFF00\"><FONT  size=\"8\" face=\"\xB1\xBC\xB8\xB2\">";

struct Rewrite {
    const char* label;
    std::string bytes;
    std::string body;
};

void PrintTo(const Rewrite& rewrite, std::ostream* out)
{
    *out << rewrite.label;
}

class TagRewriting : public testing::TestWithParam<Rewrite> {};

TEST_P(TagRewriting, GivesBody)
{
    // The size shows only in the cases with a closing break; the others would give the same body
    // for another size.
    EXPECT_EQ(RewriteSAMIBytes(GetParam().bytes, 8), GetParam().body);
}

// Labels become test names, so they must be unique and hold only letters and digits. In the colour
// cases the value runs from the first equals sign to the end of the tag and is searched as a
// whole: in color="red" face="gold" both names are found, the one later in the colour table wins,
// and the rest of the tag is lost. A value with a hash is left alone with all that follows it.
INSTANTIATE_TEST_SUITE_P(ByteLoop, TagRewriting, testing::Values(
    Rewrite{"LineBreaksDropped", "A\r\nB", "AB"},
    Rewrite{"TagJoinedOverLines", "<font\ncolor=red>", "<fontcolor=\"#FF0000\">"},
    Rewrite{"NameAndClosingFont", "<font color=red>x</font>",
            "<font color=\"#FF0000\">x" + YellowFont},
    Rewrite{"PrefixKeepsLetterCase", "<FONT COLOR=\"Red\">", "<FONT COLOR=\"#FF0000\">"},
    Rewrite{"QuotedHashUnchanged", "<font color=\"#00ff00\">", "<font color=\"#00ff00\">"},
    Rewrite{"BareHashUnchanged", "<font color=#00ff00>", "<font color=#00ff00>"},
    Rewrite{"AttributeBeforeColourStays", "<font face=\"x\" color=\"red\">",
            "<font face=\"x\" color=\"#FF0000\">"},
    Rewrite{"RestAfterValueGoes", "<font color=\"red\" size=3>", "<font color=\"#FF0000\">"},
    Rewrite{"HashValueKeepsRest", "<font color=\"#ff0000\" size=3>",
            "<font color=\"#ff0000\" size=3>"},
    Rewrite{"UnknownNameEmptied", "<font color=\"mauve\">", "<font color=>"},
    Rewrite{"LaterTableNameWins", "<font color=\"red\" face=\"gold\">", "<font color=\"#FFD700\">"},
    Rewrite{"BgColor", "<body bgcolor=white>", "<body bgcolor=\"#FFFFFF\">"},
    Rewrite{"BgColorBeforeColorTakesItsEquals", "<td bgcolor=red color=blue>",
            "<td bgcolor=\"#0000FF\">"},
    Rewrite{"ClosingFontUpperCase", "</FONT>", YellowFont},
    Rewrite{"ClosingBreak", "</br>", LineBreakAt8},
    Rewrite{"ClosingBreakAnyCase", "a</Br>b", "a" + LineBreakAt8 + "b"},
    Rewrite{"BreaksPassUnchanged", "<br><BR>", "<br><BR>"},
    Rewrite{"LoneCloseAngleIsText", "1 > 0", "1 > 0"},
    Rewrite{"CloseAnglesOutsideTags", ">>", ">>"},
    Rewrite{"LoneOpenAngleOpensTag", "x < y </font>", "x " + YellowFont},
    Rewrite{"OpenAngleInsideTagStays", "a<b<c>d", "a<b<c>d"},
    Rewrite{"OpenTagAtEndDropped", "text<P", "text"},
    Rewrite{"ColourRewriteComesFirst", "<font color=</font>", "<font color=>"},
    Rewrite{"OtherBytesCopied", "\xEF\xBB\xBF<p>\0\xB1\xBC"s, "\xEF\xBB\xBF<p>\0\xB1\xBC"s},
    Rewrite{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// The table above runs as ByteLoop/TagRewriting, so this plain suite can bear the same name.
TEST(TagRewriting, LineBreakCarriesTheCaptionSize)
{
    EXPECT_EQ(RewriteSAMIBytes("</br>", CaptionSizeUnit(220)), LineBreakAt8);
    EXPECT_EQ(RewriteSAMIBytes("</br>", CaptionSizeUnit(24)),
              "<BR><B><FONT color=\"#FFFF00\"><FONT  size=\"0\" face=\"\xB1\xBC\xB8\xB2\">");
    // CaptionFontOpening stops right after the digits of the size, so the quote that closes the
    // attribute has to come first here.
    EXPECT_EQ(RewriteSAMIBytes("</br>", 123), "<BR>" + CaptionFontOpening(123) +
                                                  "\" face=\"\xB1\xBC\xB8\xB2\">");
}

TEST(CaptionFont, SizeIsHeightOverTwentyFive)
{
    EXPECT_EQ(CaptionSizeUnit(220), 8);
    EXPECT_EQ(CaptionSizeUnit(24), 0);
    EXPECT_EQ(CaptionSizeUnit(25), 1);
    EXPECT_EQ(CaptionSizeUnit(0), 0);
    EXPECT_EQ(CaptionFontOpening(8), "<B><FONT color=\"#FFFF00\"><FONT  size=\"8");
    // 3 bytes for the bold tag, 22 for the colour tag and 14 for the opened size tag, its two
    // blanks included. A size of two digits would make it 40.
    EXPECT_EQ(CaptionFontOpening(8).size(), 39u);
}

TEST(ConvertColorAttr, LeavesTagsWithoutColourOrOpeningAlone)
{
    // Each tag is a copy, because the conversion edits its argument in place. "colour" does not
    // contain "color", so that tag has no attribute to convert.
    for (std::string tag : {"<p class=x>"s, "color=red>"s, "<colour=red>"s, ""s}) {
        const std::string before = tag;
        ConvertColorAttr(tag);
        EXPECT_EQ(tag, before);
    }
}

}  // namespace
