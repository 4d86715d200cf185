#pragma once
// Behind VideoFrame: what a picture must do to be painted, and the nearest-pixel sampling that
// every kind of picture shares. For the component layer's own frame makers, not for the window.

#include "components/frames/video_frame.h"

#include <cstdint>
#include <vector>

// The pixels a picture paints into: 32-bit RGB rows, stride bytes apart.
struct Canvas {
    uchar* bits;
    qsizetype stride;
};

class VideoFrame::Picture {
public:
    Picture(QSize size, QSize pictureAspect) : m_size(size), m_pictureAspect(pictureAspect) {}
    virtual ~Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    QSize Size() const { return m_size; }
    QSize PictureAspect() const { return m_pictureAspect; }

    // Paints rect of the picture scaled to target into canvas, each pixel from the source pixel
    // nearest its centre; rect lies inside the canvas and target. Any thread.
    virtual void Paint(const Canvas& canvas, const QRect& target, const QRect& rect) const = 0;

private:
    QSize m_size;
    QSize m_pictureAspect;
};

// Where `count` pixels from `first` on, of `shownCount` showing `sourceCount` source pixels,
// take their colour: each the source pixel under its centre.
std::vector<int> NearestIndex(int first, int count, int shownCount, int sourceCount);

// Gathers lines of units (1, 2 or 4 bytes: a pixel, or a pair of chroma samples) from source
// lines by one index, made once for all the lines of a paint. Painting a picture a little
// smaller than itself, as the window's native size does, keeps runs of neighbouring units that
// are copied whole.
class LineSampler {
public:
    LineSampler(std::vector<int> index, int unitBytes);

    // The sampled line: a pointer into the source line itself where the index is one span of
    // it, else into the sampler's own line, valid until the next call.
    const std::uint8_t* Sample(const std::uint8_t* source);
    // Writes the sampled line to out.
    void SampleInto(const std::uint8_t* source, std::uint8_t* out) const;

private:
    struct Run {
        int from;  // source unit
        int count; // units, in the line one after the other
    };

    std::vector<int> m_index;
    int m_unit;
    std::vector<Run> m_runs; // empty when they are too short to copy one by one
    bool m_everyOther = false; // single bytes, every other one
    std::vector<std::uint8_t> m_line;
};
