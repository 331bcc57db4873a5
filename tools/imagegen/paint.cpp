/*
 * Supplies colour arithmetic and repeatable noise for painting texel by texel. Colours are
 * computed as floats and clamped only on conversion to Rgba. Noise builds up from hash01's value
 * per lattice point, through tileableNoise's interpolation, to tileableFractal's weighted octaves,
 * and depends on the arguments alone.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scale(Colour c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

Rgba toRgba(Colour c) {
    auto channel = [](float v) {
        // Clamping first keeps the rounded value within a byte; 0.5 becomes 128.
        return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f));
    };
    return {channel(c.r), channel(c.g), channel(c.b), 255};
}

Colour fromRgba(Rgba c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
}

float smoothstep(float edge0, float edge1, float v) {
    // The edges must differ; edge0 above edge1 gives a falling ramp.
    const float t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

void blend(Picture& picture, int x, int y, Colour colour, float coverage) {
    // Shapes may overhang the picture: texels outside it are skipped.
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height() || coverage <= 0.0f) {
        return;
    }
    Rgba& texel = picture.at(x, y);
    texel = toRgba(mix(fromRgba(texel), colour, clamp01(coverage)));
}

float hash01(int x, int y, int seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates hash too.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // A float holds 24 bits exactly, so the result stays below 1.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

float tileableNoise(float u, float v, int cellsX, int cellsY, int seed) {
    const float x = u * cellsX;
    const float y = v * cellsY;
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    auto lattice = [&](int i, int j) {
        // The double remainder also wraps negative indices: with 4 cells, -1 becomes 3 and 4
        // becomes 0, so opposite edges match.
        return hash01(((i % cellsX) + cellsX) % cellsX, ((j % cellsY) + cellsY) % cellsY, seed);
    };
    const float tx = smoothstep(0.0f, 1.0f, x - fx);
    const float ty = smoothstep(0.0f, 1.0f, y - fy);
    const float top = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * tx;
    const float bottom = lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

float tileableFractal(float u, float v, int cellsX, int cellsY, int octaves, int seed) {
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += weight * tileableNoise(u, v, cellsX, cellsY, seed + octave);
        total += weight;
        // Doubling keeps the cell counts whole, so each octave still tiles.
        cellsX *= 2;
        cellsY *= 2;
        weight *= 0.5f;
    }
    // Three octaves weigh 0.875 together; dividing by that restores the 0 to 1 range. Zero octaves
    // would give 0/0.
    return sum / total;
}
