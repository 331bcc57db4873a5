#include "room_plan.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfSide = 15;      // the walls stand at x and z = +-15
constexpr double kWalkingBound = 13;  // the farthest the eye walks along z
constexpr double kHalfField = 22.5;   // degrees either side of the line of sight
constexpr int kScale = 12;            // pixels per world unit
constexpr int kWallWidth = 8;         // pixels
constexpr int kFloorRepeats = 16;
constexpr int kWallRepeats = 12;

const Rgba kStartEye{255, 255, 255, 255};
const Rgba kBoundEye{255, 220, 40, 255};
const Rgba kOutline{20, 20, 20, 255};
const Rgba kRepeatMark{90, 220, 255, 255};  // where one copy of an image ends and the next begins

// The texel at (u, v) of an image repeated across the unit square.
const Rgba& sample(const Picture& image, double u, double v) {
    const auto wrap = [](double t, int size) {
        const double inside = t - std::floor(t);
        return std::min(static_cast<int>(inside * size), size - 1);
    };
    return image.at(wrap(u, image.width()), wrap(v, image.height()));
}

// Whether a pixel, at texture coordinate t across `pixels` pixels that hold
// `repeats` copies, is the first column of a copy after the first.
bool isSeam(double t, int repeats, int pixels) {
    const double perPixel = static_cast<double>(repeats) / pixels;
    const double intoCopy = t - std::floor(t);
    return t > 1 && intoCopy < perPixel;
}

Rgba mixed(const Rgba& under, const Rgba& over, double coverage) {
    const auto channel = [&](int a, int b) {
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * coverage));
    };
    return {channel(under.r, over.r), channel(under.g, over.g), channel(under.b, over.b), 255};
}

struct Plan {
    int margin;
    int side;

    // World x and z at a pixel's centre; +z runs up the page, and with the eye
    // facing +z its right hand is -x.
    double worldX(int px) const { return kHalfSide - (px + 0.5 - margin) / kScale; }
    double worldZ(int py) const { return kHalfSide - (py + 0.5 - margin) / kScale; }
    int pixelY(double z) const {
        return margin + static_cast<int>(std::lround((kHalfSide - z) * kScale));
    }
    int pixelX(double x) const {
        return margin + static_cast<int>(std::lround((kHalfSide - x) * kScale));
    }
};

// What the eye at (0, eyeZ) sees of the floor: the wedge of its field of view
// up to the facing wall.
void shadeView(Picture& picture, const Plan& plan, double eyeZ, const Rgba& colour) {
    const double slope = std::tan(kHalfField * kPi / 180);
    for (int py = 0; py < picture.height(); ++py) {
        const double ahead = plan.worldZ(py) - eyeZ;
        if (ahead <= 0 || plan.worldZ(py) > kHalfSide) {
            continue;
        }
        for (int px = 0; px < picture.width(); ++px) {
            if (std::abs(plan.worldX(px)) <= ahead * slope &&
                std::abs(plan.worldX(px)) < kHalfSide) {
                picture.at(px, py) = mixed(picture.at(px, py), colour, 0.45);
            }
        }
    }
}

void drawEye(Picture& picture, const Plan& plan, double eyeZ, const Rgba& colour) {
    const int cx = plan.pixelX(0);
    const int cy = plan.pixelY(eyeZ);
    for (int y = cy - 8; y <= cy + 8; ++y) {
        for (int x = cx - 8; x <= cx + 8; ++x) {
            const double distance = std::hypot(x - cx, y - cy);
            if (distance <= 7.5) {
                picture.at(x, y) = distance > 5.5 ? kOutline : colour;
            }
        }
    }
}

}  // namespace

Picture drawRoomPlan(const Picture& floor, const Picture& wall) {
    const Plan plan{kWallWidth + 12, static_cast<int>(2 * kHalfSide * kScale)};
    const int size = plan.side + 2 * plan.margin;
    Picture picture(size, size, Rgba{245, 245, 245, 255});

    // The floor, 16 repeats each way; the walls, 12 repeats along each.
    for (int py = plan.margin; py < plan.margin + plan.side; ++py) {
        for (int px = plan.margin; px < plan.margin + plan.side; ++px) {
            const double u = (px - plan.margin + 0.5) / plan.side * kFloorRepeats;
            const double v = (py - plan.margin + 0.5) / plan.side * kFloorRepeats;
            const bool seam =
                isSeam(u, kFloorRepeats, plan.side) || isSeam(v, kFloorRepeats, plan.side);
            picture.at(px, py) =
                seam ? mixed(sample(floor, u, v), kRepeatMark, 0.6) : sample(floor, u, v);
        }
    }
    const int inner0 = plan.margin;
    const int inner1 = plan.margin + plan.side;
    for (int py = inner0 - kWallWidth; py < inner1 + kWallWidth; ++py) {
        for (int px = inner0 - kWallWidth; px < inner1 + kWallWidth; ++px) {
            const bool inside = px >= inner0 && px < inner1 && py >= inner0 && py < inner1;
            if (inside) {
                continue;
            }
            const bool alongX = py < inner0 || py >= inner1;  // the walls at z = +-15
            const double along = (alongX ? px - inner0 : py - inner0) + 0.5;
            const double across = (alongX ? (py < inner0 ? inner0 - py : py - inner1)
                                          : (px < inner0 ? inner0 - px : px - inner1)) +
                                  0.5;
            picture.at(px, py) =
                sample(wall, along / plan.side * kWallRepeats, across / kWallWidth);
        }
    }

    shadeView(picture, plan, 0, kStartEye);
    shadeView(picture, plan, kWalkingBound, kBoundEye);
    drawEye(picture, plan, 0, kStartEye);
    drawEye(picture, plan, kWalkingBound, kBoundEye);
    return picture;
}

Picture drawWallStrip(const Picture& wall) {
    constexpr int kHeight = 48;
    const int width = static_cast<int>(kHeight * kHalfSide);  // 30 units long, 2 high
    Picture strip(width, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            // Image rows run bottom-up in texture space; the picture's top-down.
            const double u = (x + 0.5) / width * kWallRepeats;
            const Rgba& texel = sample(wall, u, (y + 0.5) / kHeight);
            strip.at(x, y) =
                isSeam(u, kWallRepeats, width) ? mixed(texel, kRepeatMark, 0.8) : texel;
        }
    }
    return strip;
}

Picture enlarged(const Picture& picture, int factor) {
    Picture big(picture.width() * factor, picture.height() * factor);
    for (int y = 0; y < big.height(); ++y) {
        for (int x = 0; x < big.width(); ++x) {
            big.at(x, y) = picture.at(x / factor, y / factor);
        }
    }
    return big;
}
