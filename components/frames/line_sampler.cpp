/*
 * Picks the nearest source pixel for each shown one along a line. NearestIndex works out which
 * source positions to take; a LineSampler studies that list once, when built, and then serves line
 * after line by the cheapest way that fits: a pointer into the source, block copies of runs, every
 * other byte, or unit by unit.
 */
#include "components/frames/video_picture.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace {

// A run is a few dozen bytes: copied in 16-byte moves inline, the last one overlapping the one
// before, rather than through a call per run.
void copyRun(std::uint8_t* out, const std::uint8_t* source, std::size_t bytes)
{
    // A shorter run has no earlier move for the last one to overlap. 40 bytes are moved at 0 and
    // 16, then at 24, which covers bytes 24 to 39.
    if (bytes < 16) {
        std::memcpy(out, source, bytes);
        return;
    }
    std::size_t done = 0;
    for (; done + 16 <= bytes; done += 16)
        std::memcpy(out + done, source + done, 16);
    if (done < bytes)
        std::memcpy(out + bytes - 16, source + bytes - 16, 16);
}

// Every other byte, as a shrink to half takes them: 16 at a time where SSE2 is there (every
// x86-64), never reading past the last byte taken.
void everyOtherByte(const std::uint8_t* source, std::uint8_t* out, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi16(0x00FF);
    // Each round loads 32 source bytes for 16 taken. With just 16 left, the last byte wanted is 30
    // but the load would reach 31, hence 17.
    for (; i + 17 <= count; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
    }
#endif
    for (; i < count; ++i)
        out[i] = source[2 * i];
}

template <class Unit>
void gather(const std::uint8_t* source, std::uint8_t* out, const std::vector<int>& index)
{
    const auto* from = reinterpret_cast<const Unit*>(source);
    auto* to = reinterpret_cast<Unit*>(out);
    for (std::size_t i = 0; i < index.size(); ++i)
        to[i] = from[index[i]];
}

} // namespace

// Covers shown pixels first to first + count - 1 of a line scaled to shownCount. 4 source pixels
// shown as 8 start with 4/16, 12/16 and 20/16, so 0, 0, 1. The clamp gives positions outside the
// line its edge pixels; a source or shown length of zero yields zeros.
std::vector<int> NearestIndex(int first, int count, int shownCount, int sourceCount)
{
    std::vector<int> index(std::size_t(std::max(count, 0)));
    if (shownCount <= 0 || sourceCount <= 0)
        return index;
    for (int i = 0; i < count; ++i) {
        const std::int64_t centre = 2 * std::int64_t(first + i) + 1;
        index[std::size_t(i)] =
            int(std::clamp<std::int64_t>(centre * sourceCount / (2 * std::int64_t(shownCount)), 0,
                                         sourceCount - 1));
    }
    return index;
}

LineSampler::LineSampler(std::vector<int> index, int unitBytes)
    : m_index(std::move(index)), m_unit(unitBytes)
{
    for (std::size_t i = 0; i < m_index.size(); ++i) {
        if (!m_runs.empty() && m_index[i] == m_runs.back().from + m_runs.back().count)
            ++m_runs.back().count;
        else
            m_runs.push_back({m_index[i], 1});
    }
    // A copy per run pays where runs are long; a shrink to half or less has runs of one.
    constexpr std::size_t shortestWorthCopying = 8;
    // A single run is kept however short, since Sample needs it to return a pointer. 1920 to 960
    // makes 960 runs of one, and 960 < 7680 clears them.
    if (m_runs.size() > 1 && m_index.size() < m_runs.size() * shortestWorthCopying)
        m_runs.clear();
    m_everyOther = m_unit == 1 && m_runs.empty() && m_index.size() > 1;
    for (std::size_t i = 1; m_everyOther && i < m_index.size(); ++i)
        m_everyOther = m_index[i] == m_index[i - 1] + 2;
    if (m_runs.size() != 1)
        m_line.resize(m_index.size() * std::size_t(m_unit));
}

// The result points into source or into m_line, so it lasts no longer than source does, and the
// next call may overwrite it.
const std::uint8_t* LineSampler::Sample(const std::uint8_t* source)
{
    if (m_runs.size() == 1)
        return source + std::ptrdiff_t(m_runs.front().from) * m_unit;
    SampleInto(source, m_line.data());
    return m_line.data();
}


void LineSampler::SampleInto(const std::uint8_t* source, std::uint8_t* out) const
{
    if (!m_runs.empty()) {
        for (const Run& run : m_runs) {
            copyRun(out, source + std::ptrdiff_t(run.from) * m_unit,
                    std::size_t(run.count) * std::size_t(m_unit));
            out += std::ptrdiff_t(run.count) * m_unit;
        }
        return;
    }
    if (m_everyOther) {
        // Starting at the first index puts the wanted bytes at even offsets: 1, 3, 5 become 0, 2,
        // 4.
        everyOtherByte(source + m_index.front(), out, m_index.size());
        return;
    }
    switch (m_unit) {
    case 1: gather<std::uint8_t>(source, out, m_index); break;
    case 2: gather<std::uint16_t>(source, out, m_index); break;
    case 4: gather<std::uint32_t>(source, out, m_index); break;
    default:
        for (std::size_t i = 0; i < m_index.size(); ++i)
            std::memcpy(out + i * std::size_t(m_unit),
                        source + std::ptrdiff_t(m_index[i]) * m_unit, std::size_t(m_unit));
    }
}
