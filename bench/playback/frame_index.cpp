#include "frame_index.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kSourceWidth = 1920;
constexpr double kStripCentre = 960;     // source x
constexpr int kScrollPerFrame = 8;       // source pixels
constexpr int kBars = 7;
static_assert(kSourceWidth / kScrollPerFrame == ClipFramesPerCycle);

// Each channel on or off; the bars are full-intensity colours.
int ColourCode(std::uint32_t pixel)
{
    return (((pixel >> 16) & 0xFF) > 128 ? 4 : 0) | (((pixel >> 8) & 0xFF) > 128 ? 2 : 0)
        | ((pixel & 0xFF) > 128 ? 1 : 0);
}

// Left to right: white, yellow, cyan, green, magenta, red, blue; black is no bar.
int BarOrder(int code)
{
    constexpr std::array<int, 8> order{-1, 6, 3, 2, 5, 4, 1, 0};
    return order[std::size_t(code)];
}

struct Run {
    int code, begin, end;   // pixels [begin, end)
    int Length() const { return end - begin; }
};

// The right edge of bar k in the unscrolled picture, in source pixels.
int BarEdge(int k) { return k == kBars - 1 ? 0 : (k + 1) * kSourceWidth / kBars; }

} // namespace

std::optional<int> ClipFrameIndex(const std::vector<std::uint32_t>& pixels)
{
    std::vector<Run> runs;
    for (int x = 0; x < int(pixels.size()); ++x) {
        const int code = ColourCode(pixels[std::size_t(x)]);
        if (runs.empty() || runs.back().code != code)
            runs.push_back({code, x, x});
        runs.back().end = x + 1;
    }
    // Long runs only: scaling and chroma blur leave a pixel or two of mixed colour at each edge.
    constexpr int kShortRun = 3;
    std::vector<Run> solid;
    for (const Run& run : runs)
        if (run.Length() > kShortRun)
            solid.push_back(run);

    // The strip: a black run between two bars, the one nearest the row's middle.
    const double middle = double(pixels.size()) / 2;
    std::optional<double> strip;
    for (std::size_t i = 1; i + 1 < solid.size(); ++i) {
        if (solid[i].code != 0 || BarOrder(solid[i - 1].code) < 0 || BarOrder(solid[i + 1].code) < 0)
            continue;
        const double centre = (solid[i].begin + solid[i].end) / 2.0;
        if (!strip || std::abs(centre - middle) < std::abs(*strip - middle))
            strip = centre;
    }
    // Bar edges: neighbouring solid runs of bars next to each other in the pattern.
    struct Edge { int bar; double x; };
    std::vector<Edge> edges;
    for (std::size_t i = 0; i + 1 < solid.size(); ++i) {
        const int left = BarOrder(solid[i].code), right = BarOrder(solid[i + 1].code);
        if (left >= 0 && right == (left + 1) % kBars)
            edges.push_back({left, (solid[i].end + solid[i + 1].begin) / 2.0});
    }
    if (!strip || edges.size() < 2)
        return std::nullopt;

    int barsSpanned = 0;
    for (std::size_t i = 1; i < edges.size(); ++i)
        barsSpanned += (edges[i].bar - edges[i - 1].bar + kBars) % kBars;
    if (barsSpanned == 0)
        return std::nullopt;
    const double screenPerSource =
        (edges.back().x - edges.front().x) / (barsSpanned * double(kSourceWidth) / kBars);

    // Each edge says how far the pattern has scrolled; they agree to a pixel or two.
    std::optional<double> firstScroll;
    double scrollSum = 0;
    for (const Edge& edge : edges) {
        const double sourceX = kStripCentre + (edge.x - *strip) / screenPerSource;
        double scroll = std::fmod(BarEdge(edge.bar) - sourceX + 2 * kSourceWidth, kSourceWidth);
        if (firstScroll && scroll - *firstScroll > kSourceWidth / 2) scroll -= kSourceWidth;
        if (firstScroll && *firstScroll - scroll > kSourceWidth / 2) scroll += kSourceWidth;
        if (!firstScroll)
            firstScroll = scroll;
        if (std::abs(scroll - *firstScroll) > 2 * kScrollPerFrame)
            return std::nullopt;   // not our bars after all
        scrollSum += scroll;
    }
    const double scroll = scrollSum / double(edges.size());
    const int frames = ClipFramesPerCycle;
    return (int(std::lround(scroll / kScrollPerFrame)) % frames + frames) % frames;
}
