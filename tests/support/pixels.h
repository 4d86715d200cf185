#pragma once
// Pixel checks shared by the widget tests.

#include <QImage>

// True when QImage::pixel gives the colour everywhere.
inline bool FilledWith(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != colour)
                return false;
        }
    }
    return true;
}
