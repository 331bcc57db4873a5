/*
 * Paints three square pictures: a landscape and two tiling surfaces. The landscape is built from
 * back to front, each step painting over the one before, so the order of the calls decides what
 * hides what. The brick and plank painters instead work out every texel from its place in a grid,
 * with a hash to vary whole pieces and noise to vary the surface within them. Seeds are fixed
 * numbers, and distances scale mostly with the size passed in.
 */
#include "scenery.h"

#include <cmath>
#include <string>

#include "paint.h"

namespace {

constexpr float kPi = 3.14159265f;

// 5 x 7 glyphs, one string per row, '#' for ink.
const char* glyph(char letter) {
    switch (letter) {
        case 'T':
            return "#####..#....#....#....#....#....#..";
        case 'E':
            return "######....####.#....#....#....#####";
        case 'X':
            return "#...##...#.#.#...#...#.#.#...##...#";
        case 'U':
            return "#...##...##...##...##...##...#.###.";
        case 'R':
            return "####.#...##...#####.#.#..#..#.#...#";
        default:
            // Any other character is a blank of the same 35 cells, so drawText() can read it like
            // a letter and it still takes up a letter's room.
            return "...................................";
    }
}

void drawText(Picture& picture, const std::string& text, int left, int top, int dot, Rgba ink) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* rows = glyph(text[i]);
        // Each letter moves on by six dots, five for the glyph and one for the gap. With a dot of
        // 2, the third letter starts 24 texels from the left.
        const int x0 = left + static_cast<int>(i) * 6 * dot;
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (rows[row * 5 + column] == '#') {
                    const int x = x0 + column * dot;
                    const int y = top + row * dot;
                    picture.fillRect(x, y, x + dot, y + dot, ink);
                }
            }
        }
    }
}

void drawDisc(Picture& picture, float cx, float cy, float radius, Colour colour) {
    // The box reaches one texel past the radius on each side, because the soft rim extends half a
    // texel beyond it.
    for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1; ++y) {
        for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1;
             ++x) {
            const float distance = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Measured from texel centres, coverage falls from 1 to 0 over one texel across the
            // rim. For a radius of 10, a distance of 9.5 gives 1, 10 gives 0.5 and 10.5 gives 0.
            blend(picture, x, y, colour, clamp01(radius - distance + 0.5f));
        }
    }
}

void drawSky(Picture& picture, int horizon) {
    const int size = picture.width();
    const Colour zenith{0.12f, 0.30f, 0.72f};
    const Colour haze{0.72f, 0.85f, 0.96f};
    const Colour sunColour{1.0f, 0.93f, 0.55f};
    const float sunX = size * 0.22f;
    const float sunY = size * 0.2f;
    for (int y = 0; y < horizon; ++y) {
        for (int x = 0; x < size; ++x) {
            // The power above 1 holds the deep blue longer near the top: halfway down, the haze
            // has a share of about 0.38 instead of 0.5.
            Colour sky = mix(zenith, haze, std::pow(static_cast<float>(y) / horizon, 1.4f));
            // The glow fades exponentially with distance from the sun. Its share is 0.55 at the
            // centre and about 0.20 at 0.12 of the picture's size away.
            const float glow = std::exp(-std::hypot(x - sunX, y - sunY) / (size * 0.12f));
            sky = mix(sky, sunColour, 0.55f * glow);
            // Fewer cells across than down make each noise cell wider than it is tall, which
            // stretches the clouds sideways.
            const float cloud = tileableFractal(x / static_cast<float>(size),
                                                y / static_cast<float>(size), 10, 28, 4, 7);
            // Clouds fade in over the top quarter of the sky, are full from 0.25 to 0.45 of the
            // way down and are gone by 0.8, which leaves the haze at the horizon clear.
            const float band = smoothstep(0.0f, 0.25f, static_cast<float>(y) / horizon) *
                               (1.0f - smoothstep(0.45f, 0.8f, static_cast<float>(y) / horizon));
            sky = mix(sky, Colour{1.0f, 1.0f, 1.0f}, smoothstep(0.55f, 0.75f, cloud) * band * 0.9f);
            picture.at(x, y) = toRgba(sky);
        }
    }
    // The disc comes after the loop so that no cloud covers the sun.
    drawDisc(picture, sunX, sunY, size * 0.07f, Colour{1.0f, 0.97f, 0.8f});
}

void drawLand(Picture& picture, int horizon) {
    const int size = picture.width();
    for (int x = 0; x < size; ++x) {
        const float u = static_cast<float>(x) / size;
        // The two waves add up to at most 0.09, less than the 0.10 they vary around, so the ridge
        // stays above the horizon. The land therefore starts no lower than the row where drawSky()
        // stopped, and no unpainted gap is left. Larger waves would need a larger base.
        const float ridge = horizon - size * (0.10f + 0.06f * std::sin(u * 2 * kPi * 1.5f + 0.7f) +
                                              0.03f * std::sin(u * 2 * kPi * 4.0f));
        // At its highest the hill is 0.005 of the size above the horizon, still below the lowest
        // ridge at 0.01, so every column has some mountain above its grass.
        const float hill = horizon + size * (0.03f + 0.035f * std::sin(u * 2 * kPi + 2.0f));
        for (int y = static_cast<int>(ridge); y < size; ++y) {
            Colour colour;
            if (y < hill) {
                // The edges are given in falling order: snow is full at the ridge and fades out
                // six texels below it, whatever the picture's size.
                const float snow = smoothstep(ridge + 6.0f, ridge, static_cast<float>(y));
                colour = mix(Colour{0.42f, 0.48f, 0.62f}, Colour{0.93f, 0.95f, 1.0f}, snow * 0.8f);
            } else {
                // Runs from 0 at the hill's edge towards 1 at the bottom, darkening the grass as
                // it comes nearer.
                const float depth = (y - hill) / (size - hill);
                const float grass = tileableFractal(x / static_cast<float>(size),
                                                    y / static_cast<float>(size), 40, 80, 3, 11);
                colour = mix(Colour{0.45f, 0.70f, 0.25f}, Colour{0.18f, 0.45f, 0.12f}, depth);
                colour = scale(colour, 0.85f + 0.3f * grass);
            }
            picture.at(x, y) = toRgba(colour);
        }
    }
}

void drawTree(Picture& picture, float x, float ground, float height) {
    const Rgba bark = toRgba(Colour{0.40f, 0.26f, 0.13f});
    // The trunk goes first so that the crown covers its top: the trunk ends 0.45 of the height up,
    // while the main disc reaches down to 0.32.
    picture.fillRect(static_cast<int>(x - height * 0.06f),
                     static_cast<int>(ground - height * 0.45f),
                     static_cast<int>(x + height * 0.06f), static_cast<int>(ground), bark);
    const Colour leaves{0.12f, 0.42f, 0.16f};
    drawDisc(picture, x, ground - height * 0.62f, height * 0.30f, leaves);
    drawDisc(picture, x - height * 0.16f, ground - height * 0.50f, height * 0.22f,
             scale(leaves, 0.9f));
    drawDisc(picture, x + height * 0.17f, ground - height * 0.52f, height * 0.21f,
             scale(leaves, 1.15f));
}

void drawSign(Picture& picture, const std::string& text, int centreX, int top, int dot) {
    // The last letter has no gap after it, hence the minus one. "TEXTURE" is 7 * 6 - 1 = 41 dots
    // wide, or 82 texels with a dot of 2.
    const int textWidth = (static_cast<int>(text.size()) * 6 - 1) * dot;
    const int left = centreX - textWidth / 2;
    const int padding = 2 * dot;
    const int boardBottom = top + 7 * dot + padding;
    const Rgba post = toRgba(Colour{0.36f, 0.22f, 0.10f});
    picture.fillRect(left, boardBottom, left + dot * 2, boardBottom + 10 * dot, post);
    picture.fillRect(left + textWidth - dot * 2, boardBottom, left + textWidth,
                     boardBottom + 10 * dot, post);
    // A dark board one texel larger on every side, painted before the light one, leaves a thin
    // frame showing. The other order would hide the light board.
    picture.fillRect(left - padding - 1, top - padding - 1, left + textWidth + padding + 1,
                     boardBottom + 1, toRgba(Colour{0.30f, 0.18f, 0.08f}));
    picture.fillRect(left - padding, top - padding, left + textWidth + padding, boardBottom,
                     toRgba(Colour{0.96f, 0.90f, 0.74f}));
    drawText(picture, text, left, top, dot, toRgba(Colour{0.70f, 0.10f, 0.10f}));
}

}  // namespace

Picture drawLandscape(int size) {
    Picture picture(size, size);
    const int horizon = size * 5 / 8;
    drawSky(picture, horizon);
    drawLand(picture, horizon);
    drawTree(picture, size * 0.86f, size * 0.80f, size * 0.36f);
    // The dot is one texel for each full 128 of size, so the letters need a size of at least 128
    // to show.
    drawSign(picture, "TEXTURE", size * 3 / 8, size * 3 / 4, size / 128);
    return picture;
}

Picture drawBrickWall(int size) {
    constexpr int kRows = 8;
    constexpr int kBricksPerRow = 4;
    // The size should be a multiple of 8, so that whole bricks fill the picture and the pattern
    // meets itself at the edges. At 256 a brick is 64 by 32, with joints 4 wide.
    const int brickHeight = size / kRows;
    const int brickWidth = size / kBricksPerRow;
    const int mortar = std::max(1, size / 64);
    const Colour mortarColour{0.72f, 0.70f, 0.64f};
    const Colour clay{0.62f, 0.25f, 0.16f};
    Picture picture(size, size);
    for (int y = 0; y < size; ++y) {
        const int row = y / brickHeight;
        // The number of rows is even, so the shifted last row meets an unshifted first row when
        // the tile repeats.
        const int shift = (row % 2) * brickWidth / 2;  // running bond
        for (int x = 0; x < size; ++x) {
            // Wrapping gives a brick cut by the right edge the same number and tone on the left.
            // At size 256 in row 1, x = 255 becomes 31 and x = 0 becomes 32, both in brick 0.
            const int shiftedX = (x + shift) % size;
            const int brick = shiftedX / brickWidth;
            const int inX = shiftedX % brickWidth;
            const int inY = y % brickHeight;
            const float grit =
                tileableFractal(x / static_cast<float>(size), y / static_cast<float>(size),
                                size / 4, size / 4, 3, 3);
            // Each brick carries mortar on its left and top only; its neighbours supply the other
            // two joints. Mortar on all four sides would double their width.
            const bool isMortar = inX < mortar || inY < mortar;
            Colour colour;
            if (isMortar) {
                colour = scale(mortarColour, 0.85f + 0.3f * grit);
            } else {
                // Tone and soot use different seeds, so a light brick is not bound to be a clean
                // or a dirty one.
                const float tone = hash01(brick, row, 5);
                colour = mix(clay, Colour{0.78f, 0.40f, 0.24f}, tone * 0.6f);
                colour = mix(colour, Colour{0.30f, 0.24f, 0.22f}, hash01(brick, row, 9) * 0.25f);
                colour = scale(colour, 0.8f + 0.35f * grit);
                // Light from above: bright top edge, shadowed bottom edge.
                if (inY == mortar) {
                    colour = scale(colour, 1.15f);
                } else if (inY == brickHeight - 1) {
                    colour = scale(colour, 0.8f);
                }
            }
            picture.at(x, y) = toRgba(colour);
        }
    }
    return picture;
}

Picture drawPlankFloor(int size) {
    constexpr int kPlanks = 4;
    // The size should be a multiple of 4, or the columns left over would form a fifth, narrow
    // plank.
    const int plankWidth = size / kPlanks;
    const Colour light{0.78f, 0.56f, 0.33f};
    const Colour dark{0.52f, 0.32f, 0.16f};
    Picture picture(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int plank = x / plankWidth;
            const int inX = x % plankWidth;
            // Each plank ends at its own height; wrapping keeps the tile seamless.
            const int seamY = static_cast<int>(hash01(plank, 0, 21) * size);
            // Adding the size keeps the left side of the remainder from going negative. At size
            // 256 with a seam at 200, y = 10 gives 66, y = 200 gives 0 and y = 72 gives 128, the
            // plank's second joint.
            const int alongPlank = (y - seamY + size) % size;
            const int piece = alongPlank < size / 2 ? 0 : 1;
            const float tone = hash01(plank, piece, 23);
            const float grain =
                tileableFractal(x / static_cast<float>(size), y / static_cast<float>(size),
                                size / 16, size / 2, 3, 29 + plank);
            // The lines repeat about every 7 texels across the plank, and the noise shifts them
            // sideways so that they waver.
            const float rings = 0.5f + 0.5f * std::sin((inX + 12.0f * grain) * 0.9f);
            Colour colour = mix(light, dark, 0.25f + 0.35f * rings * grain + 0.25f * tone);
            // Joints are tested first, so a texel on a joint in the last column gets the darker
            // shade alone, not both.
            if (inX == 0 || alongPlank == 0 || alongPlank == size / 2) {
                colour = scale(colour, 0.45f);
            } else if (inX == plankWidth - 1) {
                colour = scale(colour, 0.75f);
            }
            picture.at(x, y) = toRgba(colour);
        }
    }
    return picture;
}
