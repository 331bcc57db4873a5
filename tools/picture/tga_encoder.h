// Writes TGA files: well-formed ones from pictures, and any header at all
// for files that must be refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"

using Bytes = std::vector<std::uint8_t>;

struct TgaHeader {
    std::uint8_t identificationLength = 0;
    std::uint8_t colourMapType = 0;
    std::uint8_t imageType = 2;  // uncompressed true colour
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t bitsPerPixel = 24;
    std::uint8_t descriptor = 0;  // bit 5 set: first stored row is the top one
};

constexpr std::uint8_t kTopLeftOriginBit = 0x20;

Bytes encodeHeader(const TgaHeader& header);  // the 18 header bytes

// The header alone of a width x height image; another image or colour-map
// type than 2 and 0 makes it one the loader must refuse.
Bytes encodeHeader(int width, int height, int bitsPerPixel, int imageType = 2,
                   int colourMapType = 0);

enum class RowOrder { bottomUp, topDown };

// A complete file: header, optional identification field, then B, G, R (, A) texels.
Bytes encodeTga(const Picture& picture, int bitsPerPixel, RowOrder order = RowOrder::bottomUp,
                const std::string& identification = "");

bool writeFile(const std::string& path, const Bytes& bytes);
