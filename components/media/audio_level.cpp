#include "components/media/audio_level.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr std::int32_t Silence = -10000;
}

std::int32_t LinearVolume(std::int32_t volume)
{
    const double scaled = std::log(double(std::clamp(volume, 0, 10000)) + 1.0) * 1085.73;
    // nearbyint rounds in the current mode, which is to nearest with halves to even.
    const auto level = std::int32_t(std::nearbyint(scaled)) - 10000;
    return std::clamp(level, Silence, std::int32_t(0));
}

double GstVolumeForLevel(std::int32_t level)
{
    if (level <= Silence)
        return 0.0;
    return std::pow(10.0, double(std::min(level, std::int32_t(0))) / 2000.0);
}
