#include "frame_index.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int SourceWidth = 1920;
constexpr double StripCentre = 960;     // source x
constexpr int ScrollPerFrame = 8;       // source pixels
constexpr int Bars = 7;
static_assert(SourceWidth / ScrollPerFrame == ClipFramesPerCycle);

// Each channel on or off; the bars are full-intensity colours.
int colourCode(std::uint32_t pixel)
{
    return (((pixel >> 16) & 0xFF) > 128 ? 4 : 0) | (((pixel >> 8) & 0xFF) > 128 ? 2 : 0)
        | ((pixel & 0xFF) > 128 ? 1 : 0);
}

// Left to right: white, yellow, cyan, green, magenta, red, blue; black is no bar.
int barOrder(int code)
{
    constexpr std::array<int, 8> order{-1, 6, 3, 2, 5, 4, 1, 0};
    return order[std::size_t(code)];
}

struct Run {
    int code, begin, end;   // pixels [begin, end)
    int Length() const { return end - begin; }
};

// The right edge of bar k in the unscrolled picture, in source pixels.
int barEdge(int k) { return k == Bars - 1 ? 0 : (k + 1) * SourceWidth / Bars; }

} // namespace

std::optional<int> ClipFrameIndex(const std::vector<std::uint32_t>& pixels)
{
    std::vector<Run> runs;
    for (int x = 0; x < int(pixels.size()); ++x) {
        const int code = colourCode(pixels[std::size_t(x)]);
        if (runs.empty() || runs.back().code != code)
            runs.push_back({code, x, x});
        runs.back().end = x + 1;
    }
    // Long runs only: scaling and chroma blur leave a pixel or two of mixed colour at each edge.
    constexpr int shortRun = 3;
    std::vector<Run> solid;
    for (const Run& run : runs)
        if (run.Length() > shortRun)
            solid.push_back(run);

    // The strip: a black run between two bars, the one nearest the row's middle.
    const double middle = double(pixels.size()) / 2;
    std::optional<double> strip;
    for (std::size_t i = 1; i + 1 < solid.size(); ++i) {
        if (solid[i].code != 0 || barOrder(solid[i - 1].code) < 0 || barOrder(solid[i + 1].code) < 0)
            continue;
        const double centre = (solid[i].begin + solid[i].end) / 2.0;
        if (!strip || std::abs(centre - middle) < std::abs(*strip - middle))
            strip = centre;
    }
    // Bar edges: neighbouring solid runs of bars next to each other in the pattern.
    struct Edge { int bar; double x; };
    std::vector<Edge> edges;
    for (std::size_t i = 0; i + 1 < solid.size(); ++i) {
        const int left = barOrder(solid[i].code), right = barOrder(solid[i + 1].code);
        if (left >= 0 && right == (left + 1) % Bars)
            edges.push_back({left, (solid[i].end + solid[i + 1].begin) / 2.0});
    }
    if (!strip || edges.size() < 2)
        return std::nullopt;

    int barsSpanned = 0;
    for (std::size_t i = 1; i < edges.size(); ++i)
        barsSpanned += (edges[i].bar - edges[i - 1].bar + Bars) % Bars;
    if (barsSpanned == 0)
        return std::nullopt;
    const double screenPerSource =
        (edges.back().x - edges.front().x) / (barsSpanned * double(SourceWidth) / Bars);

    // Each edge says how far the pattern has scrolled; they agree to a pixel or two.
    std::optional<double> firstScroll;
    double scrollSum = 0;
    for (const Edge& edge : edges) {
        const double sourceX = StripCentre + (edge.x - *strip) / screenPerSource;
        double scroll = std::fmod(barEdge(edge.bar) - sourceX + 2 * SourceWidth, SourceWidth);
        if (firstScroll && scroll - *firstScroll > SourceWidth / 2) scroll -= SourceWidth;
        if (firstScroll && *firstScroll - scroll > SourceWidth / 2) scroll += SourceWidth;
        if (!firstScroll)
            firstScroll = scroll;
        if (std::abs(scroll - *firstScroll) > 2 * ScrollPerFrame)
            return std::nullopt;   // not our bars after all
        scrollSum += scroll;
    }
    const double scroll = scrollSum / double(edges.size());
    const int frames = ClipFramesPerCycle;
    return (int(std::lround(scroll / ScrollPerFrame)) % frames + frames) % frames;
}
