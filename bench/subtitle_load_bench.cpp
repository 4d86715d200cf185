// Load + split of generated subtitle files: throughput in bytes of file per second and the
// peak heap in use during one load + split, as a multiple of the file size. The load reads
// the file from the page cache, as a player opening a recently copied file would.

#include "subtitles/sami_reader.h"
#include "subtitles/sami_splitter.h"
#include "subtitles/subtitle_file.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

namespace fs = std::filesystem;

// Heap accounting: every allocation counted at its usable size plus the allocator's header.
namespace {

std::atomic<std::size_t> heapInUse{0};
std::atomic<std::size_t> heapPeak{0};

void* countedAllocation(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    const std::size_t now = heapInUse += malloc_usable_size(block) + sizeof(std::size_t);
    std::size_t peak = heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return block;
}

void countedRelease(void* block) noexcept
{
    if (block == nullptr)
        return;
    heapInUse -= malloc_usable_size(block) + sizeof(std::size_t);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void operator delete(void* block) noexcept { countedRelease(block); }
void operator delete[](void* block) noexcept { countedRelease(block); }
void operator delete(void* block, std::size_t) noexcept { countedRelease(block); }
void operator delete[](void* block, std::size_t) noexcept { countedRelease(block); }

namespace {

constexpr std::size_t TenMegabytes = 10'000'000;

// CP949 text: two-byte Hangul syllables with blanks between words.
std::string koreanLine(unsigned seed, std::size_t bytes)
{
    std::string line;
    while (line.size() + 2 <= bytes) {
        seed = seed * 1103515245u + 12345u;
        if (seed % 5 == 0)
            line += ' ';
        line += static_cast<char>(0xB0 + (seed >> 8) % 0x18);
        line += static_cast<char>(0xA1 + (seed >> 16) % 0x5E);
    }
    return line;
}

// A typical Korean SAMI file: a head with styles, then 64999 blocks of one or two lines with
// an occasional coloured phrase, CR LF line ends, closing tags.
std::string realisticFile()
{
    std::string file =
        "<SAMI>\r\n<HEAD>\r\n<TITLE>Kestravel</TITLE>\r\n<STYLE TYPE=\"text/css\">\r\n<!--\r\n"
        "P { margin-left:8pt; margin-right:8pt; margin-bottom:2pt; margin-top:2pt;\r\n"
        "    text-align:center; font-size:20pt; font-family:Arial; color:white; }\r\n"
        ".KRCC { Name:Korean; lang:ko-KR; SAMIType:CC; }\r\n-->\r\n</STYLE>\r\n</HEAD>\r\n"
        "<BODY>\r\n";
    const std::size_t blocks = 64999;
    const std::size_t perBlock = (TenMegabytes - file.size() - 20) / blocks;
    for (std::size_t block = 0; block < blocks; ++block) {
        std::string entry = "<SYNC Start=" + std::to_string(block * 2500) + "><P Class=KRCC>\r\n";
        if (block % 8 == 0)
            entry += "<font color=\"yellow\">";
        const std::size_t textBytes = perBlock - entry.size() - (block % 8 == 0 ? 9 : 2) - 6;
        entry += koreanLine(static_cast<unsigned>(block), textBytes / 2) + "<br>\r\n" +
                 koreanLine(static_cast<unsigned>(block) + 7, textBytes - textBytes / 2);
        entry += block % 8 == 0 ? "</font>\r\n" : "\r\n";
        entry.resize(perBlock, ' ');
        file += entry;
    }
    return file + "</BODY>\r\n</SAMI>\r\n";
}

std::string oneBlockFile()
{
    std::string file = "<SAMI><BODY><SYNC Start=0><P Class=KRCC>";
    while (file.size() < TenMegabytes)
        file += koreanLine(static_cast<unsigned>(file.size()), 60) + "<br>\r\n";
    return file + "</BODY></SAMI>";
}

// No "=" anywhere, so every pass's "first '=' of the whole body" runs to the end; each start
// is cut from the text after the tag.
std::string syncTagsWithoutEquals()
{
    std::string file;
    while (file.size() < TenMegabytes)
        file += "<SYNC >12345678901";
    return file;
}

std::string longRunOfOpenAngles()
{
    return "<SYNC Start=1>" + std::string(TenMegabytes, '<') + ">";
}

std::string oneLongColourValue()
{
    std::string file = "<SYNC Start=1><font color=\"";
    while (file.size() < TenMegabytes)
        file += "lightgoldenrodyellowdarkslate";
    return file + "\">x";
}

class SubtitleFiles {
public:
    SubtitleFiles()
    {
        std::string pattern = (fs::temp_directory_path() / "kestravel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_dir = pattern;
    }
    ~SubtitleFiles() { fs::remove_all(m_dir); }

    // The media path whose subtitle file holds `content`, written on first use.
    std::string mediaFor(const std::string& name, std::string (*content)())
    {
        const fs::path subtitle = m_dir / (name + ".smi");
        if (!fs::exists(subtitle))
            std::ofstream(subtitle, std::ios::binary) << content();
        return (m_dir / (name + ".avi")).string();
    }

private:
    fs::path m_dir;
};

SubtitleFiles& files()
{
    static SubtitleFiles instance;
    return instance;
}

void loadAndSplit(benchmark::State& state, const std::string& name, std::string (*content)())
{
    const std::string media = files().mediaFor(name, content);
    const auto fileBytes = static_cast<double>(fs::file_size(SubtitlePathFor(media)));
    std::size_t peak = 0;
    std::size_t blocks = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse;
        heapPeak = before;
        // As the player does it: the body stays, the table is built from it.
        std::string body = LoadSAMIFile(media, 480);
        SAMITable items;
        ParseSAMIBody(body, items);
        benchmark::DoNotOptimize(items.data());
        peak = std::max(peak, heapPeak - before);
        blocks = items.size() - 1;
    }
    state.counters["file_bytes"] = benchmark::Counter(fileBytes, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_x_file"] = static_cast<double>(peak) / fileBytes;
    state.counters["blocks"] = static_cast<double>(blocks);
}

void BM_Realistic10MB64999Blocks(benchmark::State& state)
{
    loadAndSplit(state, "realistic", realisticFile);
}
void BM_OneBlockOf10MB(benchmark::State& state)
{
    loadAndSplit(state, "one-block", oneBlockFile);
}
void BM_SyncTagsWithoutEquals(benchmark::State& state)
{
    loadAndSplit(state, "no-equals", syncTagsWithoutEquals);
}
void BM_LongRunOfOpenAngles(benchmark::State& state)
{
    loadAndSplit(state, "open-angles", longRunOfOpenAngles);
}
void BM_OneLongColourValue(benchmark::State& state)
{
    loadAndSplit(state, "colour-value", oneLongColourValue);
}

}  // namespace

BENCHMARK(BM_Realistic10MB64999Blocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneBlockOf10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncTagsWithoutEquals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongRunOfOpenAngles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLongColourValue)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
