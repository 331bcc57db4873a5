// An 8-bit RGBA picture held top row first, as a person reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One texel, opaque black by default. Alpha counts in comparisons, although describe() leaves it
// out.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    friend bool operator==(const Rgba& x, const Rgba& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend bool operator!=(const Rgba& x, const Rgba& y) { return !(x == y); }
};

std::string describe(const Rgba& colour);  // "(r, g, b)" for messages

// Owns its texels, so a copy is independent. A default picture is 0 by 0 and has none to read.
class Picture {
public:
    Picture() = default;
    Picture(int width, int height, Rgba fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    // The caller keeps x and y in range. In a picture 4 wide, x = 4 in row 0 would reach the first
    // texel of row 1.
    Rgba& at(int x, int y) { return texels_[index(x, y)]; }
    const Rgba& at(int x, int y) const { return texels_[index(x, y)]; }

    void fillRect(int x0, int y0, int x1, int y1, Rgba colour);  // half-open box

    friend bool operator==(const Picture& a, const Picture& b) {
        return a.width_ == b.width_ && a.height_ == b.height_ && a.texels_ == b.texels_;
    }
    friend bool operator!=(const Picture& a, const Picture& b) { return !(a == b); }

private:
    std::size_t index(int x, int y) const {
        // Widening before multiplying keeps large pictures from overflowing int.
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<Rgba> texels_;
};
