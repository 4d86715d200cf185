#pragma once
// The graph's audio level for a stored volume.

#include <cstdint>

// The level for a volume of 0 to 10000 (clamped into that range): ln(volume + 1) x 1085.73, rounded to the nearest
// integer with halves to the even neighbour, minus 10000; in hundredths of a decibel, where
// -10000 is silence and 0 full level.
std::int32_t LinearVolume(std::int32_t volume);

// GStreamer's linear volume for a level: 0 for silence (-10000 and below), else 10^(level/2000).
double GstVolumeForLevel(std::int32_t level);
