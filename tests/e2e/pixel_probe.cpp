// Reads screenshots for the end-to-end scripts.
//
//   pixel_probe stats IMAGE X Y W H
//     prints: yellow=N bbox=X0,Y0,X1,Y1 mean=R,G,B dark=N
//     (yellow: caption text; bbox of the yellow pixels, -1 when none; dark: pixels below 40 in
//     every channel)
//   pixel_probe maskdiff IMAGE1 IMAGE2 X Y W H
//     prints the share (0..1) of yellow pixels that differ between the two images, each mask
//     taken from the top-left corner of its own yellow bounding box
//
// Exit code 2 on bad arguments or an unreadable image.

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Region {
    int x, y, w, h;
};

bool isYellow(QRgb pixel)
{
    return qRed(pixel) > 170 && qGreen(pixel) > 170 && qBlue(pixel) < 110;
}

bool isDark(QRgb pixel)
{
    return qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) < 40;
}

// Ends the process when the image can't be read, so callers need no null check.
QImage load(const char* path)
{
    QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// Clamps both corners rather than the size, so a region hanging over an edge loses only its outer
// part: in an image 100 wide, x -10 with w 30 becomes x 0 with w 20. A region wholly outside gets
// an empty side, and the loops over it do nothing.
Region clipped(const QImage& image, Region region)
{
    const int x0 = std::clamp(region.x, 0, image.width());
    const int y0 = std::clamp(region.y, 0, image.height());
    const int x1 = std::clamp(region.x + region.w, 0, image.width());
    const int y1 = std::clamp(region.y + region.h, 0, image.height());
    return {x0, y0, x1 - x0, y1 - y0};
}

// The corners are inclusive and stay at -1 while count is 0.
struct Bounds {
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    long count = 0;
};

Bounds yellowBounds(const QImage& image, Region r)
{
    Bounds b;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            if (!isYellow(image.pixel(x, y)))
                continue;
            // The first hit replaces the whole struct, count included, because min against the
            // initial -1 would hold x0 and y0 at -1.
            if (b.count++ == 0) {
                b = {x, y, x, y, 1};
                continue;
            }
            b.x0 = std::min(b.x0, x);
            b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x);
            b.y1 = std::max(b.y1, y);
        }
    return b;
}

int stats(const char* path, Region region)
{
    const QImage image = load(path);
    const Region r = clipped(image, region);
    const Bounds b = yellowBounds(image, r);
    long dark = 0;
    double red = 0, green = 0, blue = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const QRgb pixel = image.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            dark += isDark(pixel);
        }
    // At least 1, so an empty region prints means of 0 instead of dividing by zero.
    const double n = std::max(1, r.w * r.h);
    std::printf("yellow=%ld bbox=%d,%d,%d,%d mean=%d,%d,%d dark=%ld\n", b.count, b.x0, b.y0, b.x1,
                b.y1, int(red / n), int(green / n), int(blue / n), dark);
    return 0;
}

int maskdiff(const char* first, const char* second, Region region)
{
    const QImage a = load(first);
    const QImage b = load(second);
    const Region ra = clipped(a, region);
    const Region rb = clipped(b, region);
    const Bounds ba = yellowBounds(a, ra);
    const Bounds bb = yellowBounds(b, rb);
    // Without a mask on both sides there is nothing to align, so the largest difference is
    // printed, even when both images lack yellow.
    if (ba.count == 0 || bb.count == 0) {
        std::printf("1\n");
        return 0;
    }
    // Covers the larger box, plus 1 for the inclusive corners: spans 10 to 19 and 40 to 52 give
    // max(9, 12) + 1 = 13.
    const int w = std::max(ba.x1 - ba.x0, bb.x1 - bb.x0) + 1;
    const int h = std::max(ba.y1 - ba.y0, bb.y1 - bb.y0) + 1;
    long differing = 0, total = 0;
    // Offsets count from each mask's own corner, so the same text at another place still matches.
    // Past its own box a mask counts as not yellow, which also keeps the reads inside the image.
    const auto yellowAt = [](const QImage& image, const Bounds& bounds, int dx, int dy) {
        const int x = bounds.x0 + dx, y = bounds.y0 + dy;
        return x <= bounds.x1 && y <= bounds.y1 && isYellow(image.pixel(x, y));
    };
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) {
            const bool inA = yellowAt(a, ba, dx, dy);
            const bool inB = yellowAt(b, bb, dx, dy);
            // Pixels yellow in neither mask don't count. Two masks of 4 pixels that share 3 give
            // total 5 and differing 2, printed as 0.400.
            total += inA || inB;
            differing += inA != inB;
        }
    std::printf("%.3f\n", total ? double(differing) / double(total) : 0.0);
    return 0;
}

Region regionFrom(char** args)
{
    return {std::atoi(args[0]), std::atoi(args[1]), std::atoi(args[2]), std::atoi(args[3])};
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    // regionFrom reads four entries unchecked, so argc must be tested first: program, command,
    // image and four numbers make 7.
    if (command == "stats" && argc == 7)
        return stats(argv[2], regionFrom(argv + 3));
    if (command == "maskdiff" && argc == 8)
        return maskdiff(argv[2], argv[3], regionFrom(argv + 4));
    std::fprintf(stderr, "usage: pixel_probe stats IMAGE X Y W H | maskdiff IMAGE1 IMAGE2 X Y W H\n");
    return 2;
}
