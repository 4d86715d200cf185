/*
 * Checks how the path of a subtitle file is derived from a media path, and how that file is found,
 * read and rewritten. The disk tests share a fixture that gives each test its own temporary
 * directory. They write subtitle files there and pass the path of a media file that is never
 * created, since only its name matters. Where nothing can be read the load gives an empty string,
 * while a buffer that cannot be had raises an exception, checked in a child process.
 */
#include "subtitles/errors.h"
#include "subtitles/sami_reader.h"
#include "subtitles/subtitle_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct PathCase {
    std::string media;
    std::string subtitle;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PathCase.
void PrintTo(const PathCase& path, std::ostream* out)
{
    *out << path.media;
}

class SubtitlePath : public testing::TestWithParam<PathCase> {};

TEST_P(SubtitlePath, ReplacesTheExtension)
{
    EXPECT_EQ(SubtitlePathFor(GetParam().media), GetParam().subtitle);
}

// The extension starts at the last dot after the last slash, so the dot in "/film.old/clip" stays
// and ".smi" is appended. A name that is nothing but ".avi" counts as an extension too, where
// std::filesystem's replace_extension would give "/film/.avi.smi".
INSTANTIATE_TEST_SUITE_P(Rules, SubtitlePath, testing::Values(
    PathCase{"/film/clip.avi", "/film/clip.smi"},
    PathCase{"clip.tar.avi", "clip.tar.smi"},
    PathCase{"/film.old/clip", "/film.old/clip.smi"},
    PathCase{"clip.", "clip.smi"},
    PathCase{"CLIP.AVI", "CLIP.smi"},
    PathCase{"/film/.avi", "/film/.smi"},
    PathCase{"/film/", "/film/.smi"},
    PathCase{"", ".smi"},
    PathCase{"D:\\film.old\\clip", "D:\\film.smi"}));  // a backslash is a name byte here

class SubtitleFiles : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kestravel-reader-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so pattern must be a writable
        // buffer and is the real directory only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    fs::path m_dir;
};

TEST_F(SubtitleFiles, ReadsTheFileBesideTheMedia)
{
    write("clip.smi", "<SYNC Start=1>\r\n<font color=red>hi</font>\r\n");
    // The line breaks are dropped, "red" becomes its hex value and the closing font tag becomes a
    // yellow opening one.
    EXPECT_EQ(LoadSAMIFile(path("clip.avi"), 220),
              "<SYNC Start=1><font color=\"#FF0000\">hi<FONT color=\"#FFFF00\">");
}

TEST_F(SubtitleFiles, LineBreakUsesTheSurfaceHeight)
{
    write("clip.smi", "</br>");
    // 220 / 25 gives size 8 in integer division, and 24 / 25 gives 0.
    EXPECT_EQ(LoadSAMIFile(path("clip.avi"), 220), RewriteSAMIBytes("</br>", 8));
    EXPECT_EQ(LoadSAMIFile(path("clip.avi"), 24), RewriteSAMIBytes("</br>", 0));
}

TEST_F(SubtitleFiles, NothingReadableGivesAnEmptyBody)
{
    write("empty.smi", "");
    fs::create_directory(path("folder.smi"));
    // A plain open for reading waits for a writer; none exists here, so such a load would hang the
    // test.
    ASSERT_EQ(mkfifo(path("pipe.smi").c_str(), 0600), 0);  // must not block the open
    EXPECT_EQ(LoadSAMIFile(path("absent.avi"), 220), "");
    EXPECT_EQ(LoadSAMIFile(path("empty.avi"), 220), "");
    EXPECT_EQ(LoadSAMIFile(path("folder.avi"), 220), "");
    EXPECT_EQ(LoadSAMIFile(path("pipe.avi"), 220), "");
}

TEST_F(SubtitleFiles, UnreadableFileGivesAnEmptyBody)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their mode";
    write("locked.smi", "text");
    // TearDown can still delete the file, as that needs rights on the directory and not on the
    // file.
    fs::permissions(path("locked.smi"), fs::perms::none);
    EXPECT_EQ(LoadSAMIFile(path("locked.avi"), 220), "");
}

TEST_F(SubtitleFiles, EveryLoadStartsAfresh)
{
    write("one.smi", "<p>one <font");  // ends inside a tag
    EXPECT_EQ(LoadSAMIFile(path("one.avi"), 220), "<p>one ");
    write("two.smi", "two>");
    // The text has a closing angle but no opening one, so a tag kept from the first load would
    // show up in it.
    EXPECT_EQ(LoadSAMIFile(path("two.avi"), 220), "two>");  // no tag carried over
    EXPECT_EQ(LoadSAMIFile(path("three.avi"), 220), "");
}

TEST_F(SubtitleFiles, FindsASiblingDifferingInLetterCase)
{
    write("CLIP.SMI", "upper");
    EXPECT_EQ(FindSubtitleFile(path("CLIP.AVI")), path("CLIP.SMI"));
    EXPECT_EQ(LoadSAMIFile(path("CLIP.AVI"), 220), "upper");
    EXPECT_EQ(LoadSAMIFile(path("clip.avi"), 220), "upper");
    // The whole name must match apart from case, not just its beginning.
    EXPECT_EQ(LoadSAMIFile(path("CLIPS.AVI"), 220), "");
}

TEST_F(SubtitleFiles, ExactNameWinsThenTheBytewiseSmallestSibling)
{
    write("Clip.SMI", "Clip.SMI");
    write("clip.SMI", "clip.SMI");
    write("CLIP.smi", "CLIP.smi");
    // Capitals sort before small letters, so "CLIP.smi" comes before "Clip.SMI" and "clip.SMI".
    // The exact "clip.smi" written next sorts last of the four and still wins.
    EXPECT_EQ(LoadSAMIFile(path("clip.avi"), 220), "CLIP.smi");
    write("clip.smi", "exact");
    EXPECT_EQ(LoadSAMIFile(path("clip.avi"), 220), "exact");
}

TEST_F(SubtitleFiles, SiblingFoundForARelativePath)
{
    write("REL.SMI", "relative");
    const fs::path before = fs::current_path();
    fs::current_path(m_dir);
    const std::string body = LoadSAMIFile("rel.avi", 220);
    // The working directory belongs to the whole process, so it is put back before the check and
    // before TearDown removes the directory.
    fs::current_path(before);
    EXPECT_EQ(body, "relative");
}

TEST_F(SubtitleFiles, TwoGibibytesOrMoreCountsAsAbsent)
{
    write("huge.smi", "");
    fs::resize_file(path("huge.smi"), std::uintmax_t{1} << 31);  // sparse: no disk used
    EXPECT_EQ(LoadSAMIFile(path("huge.avi"), 220), "");
}

#if defined(__SANITIZE_ADDRESS__)
#define KESTRAVEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// This test needs its own #if, because a compiler without __has_feature could not parse the call
// inside the #elif line.
#define KESTRAVEL_ASAN 1
#endif
#endif

// Runs in the death-test child: with 1 GiB of address space no 2 GiB buffer can be had.
[[noreturn]] void loadUnderOneGibibyte(const std::string& media)
{
    const rlimit limit{std::uintmax_t{1} << 30, std::uintmax_t{1} << 30};
    setrlimit(RLIMIT_AS, &limit);
    try {
        LoadSAMIFile(media, 220);
    } catch (const EOutOfMemory& error) {
        // The exit code tells the outcomes apart: 0 for the expected message, 2 for another
        // message, 1 when the load returns.
        std::exit(std::string(error.what()) == "Out of memory" ? 0 : 2);
    }
    std::exit(1);
}

TEST_F(SubtitleFiles, NoMemoryForTheBufferRaisesOutOfMemory)
{
#ifdef KESTRAVEL_ASAN
    GTEST_SKIP() << "address space limits do not mix with the address sanitizer";
#endif
    write("big.smi", "");
    // 2147483647 bytes is one below the size that counts as absent, so the load goes on to ask for
    // the buffer.
    fs::resize_file(path("big.smi"), (std::uintmax_t{1} << 31) - 1);
    EXPECT_EXIT(loadUnderOneGibibyte(path("big.avi")), testing::ExitedWithCode(0), "");
}

}  // namespace
