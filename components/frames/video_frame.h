#pragma once
// One decoded video picture, as the media graph hands it to the video surface. It stays in the
// decoder's own format: only the part that is painted is sampled to the size it is shown at
// (nearest pixel) and converted to RGB, in one pass, straight into the image the paint goes to.
// So each frame is read once on its way to the screen, at any size, and needs no size agreed
// beforehand.
//
// Copies share the picture, which never changes: any thread may hold and paint one.

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <chrono>
#include <memory>
#include <optional>

class VideoFrame {
public:
    VideoFrame() = default;

    // A picture that is in 32-bit RGB already (QImage::Format_RGB32 or Format_ARGB32*, else
    // converted to RGB32 here). pictureAspect: width to height as shown; empty: its pixels'.
    static VideoFrame FromImage(QImage image, QSize pictureAspect = QSize());

    using Clock = std::chrono::steady_clock;

    bool IsNull() const { return !m_picture; }
    QSize Size() const;
    // The aspect the stream gives the picture (width : height); empty when it gives none.
    QSize PictureAspect() const;

    // Paints the picture scaled to `target` into image, each pixel from the picture's pixel under
    // its centre, within area only; both in image pixels, and target may reach outside the
    // image. False, painting nothing, when the image is not 32-bit RGB.
    bool PaintInto(QImage& image, const QRect& target, const QRegion& area) const;
    // The picture at that size, for tests and for paint devices that are not images.
    QImage ToImage(QSize size) const;

    // When the frame is to reach the screen; none for a frame to show at once (a paused
    // picture, or one from a picture alone).
    std::optional<Clock::time_point> Due() const { return m_due; }
    void SetDue(Clock::time_point due) { m_due = due; }

    // What the frame holds: made by the media graph's video sink, or from an image here.
    class Picture;
    explicit VideoFrame(std::shared_ptr<const Picture> picture) : m_picture(std::move(picture)) {}

private:
    std::shared_ptr<const Picture> m_picture;
    std::optional<Clock::time_point> m_due;
};
