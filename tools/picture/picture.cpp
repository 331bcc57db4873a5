/*
 * Sets up a picture's texels, fills boxes in it and puts colours into words.
 */
#include "picture.h"

#include <algorithm>

std::string describe(const Rgba& colour) {
    return "(" + std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " +
           std::to_string(colour.b) + ")";
}

Picture::Picture(int width, int height, Rgba fill)
    : width_(width),
      height_(height),
      texels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void Picture::fillRect(int x0, int y0, int x1, int y1, Rgba colour) {
    // Clipping here matters because at() checks nothing. A box wholly outside, empty or reversed
    // paints nothing.
    for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) {
            at(x, y) = colour;
        }
    }
}
