/*
 * Turns a picture into the bytes of an uncompressed TGA file and writes bytes to disk. Both ways
 * of making a header end in the same 18-byte layout, which encodeTga() follows with the
 * identification text and the texels.
 */
#include "tga_encoder.h"

#include <fstream>

Bytes encodeHeader(const TgaHeader& header) {
    // Starting from zeros leaves bytes 3 to 11, the colour-map layout and the origin, at 0.
    Bytes bytes(18, 0);
    bytes[0] = header.identificationLength;
    bytes[1] = header.colourMapType;
    bytes[2] = header.imageType;
    // Low byte first: a width of 300 is stored as 2c 01.
    bytes[12] = static_cast<std::uint8_t>(header.width & 0xFF);
    bytes[13] = static_cast<std::uint8_t>(header.width >> 8);
    bytes[14] = static_cast<std::uint8_t>(header.height & 0xFF);
    bytes[15] = static_cast<std::uint8_t>(header.height >> 8);
    bytes[16] = header.bitsPerPixel;
    bytes[17] = header.descriptor;
    return bytes;
}

Bytes encodeHeader(int width, int height, int bitsPerPixel, int imageType, int colourMapType) {
    TgaHeader header;
    // The cast keeps 16 bits, so 65536 would be stored as 0.
    header.width = static_cast<std::uint16_t>(width);
    header.height = static_cast<std::uint16_t>(height);
    header.bitsPerPixel = static_cast<std::uint8_t>(bitsPerPixel);
    header.imageType = static_cast<std::uint8_t>(imageType);
    header.colourMapType = static_cast<std::uint8_t>(colourMapType);
    return encodeHeader(header);
}

Bytes encodeTga(const Picture& picture, int bitsPerPixel, RowOrder order,
                const std::string& identification) {
    // Depths other than 32 get three bytes a texel, so 24 is the one that matches them.
    const bool withAlpha = bitsPerPixel == 32;
    TgaHeader header;
    // The text must fit in 255 bytes, as its length has one byte here.
    header.identificationLength = static_cast<std::uint8_t>(identification.size());
    header.width = static_cast<std::uint16_t>(picture.width());
    header.height = static_cast<std::uint16_t>(picture.height());
    header.bitsPerPixel = static_cast<std::uint8_t>(bitsPerPixel);
    header.descriptor = static_cast<std::uint8_t>(
        (withAlpha ? 8 : 0) | (order == RowOrder::topDown ? kTopLeftOriginBit : 0));

    Bytes bytes = encodeHeader(header);
    bytes.insert(bytes.end(), identification.begin(), identification.end());
    for (int row = 0; row < picture.height(); ++row) {
        // Bottom-up order stores the last row first: with 3 rows, y runs 2, 1, 0.
        const int y = order == RowOrder::topDown ? row : picture.height() - 1 - row;
        for (int x = 0; x < picture.width(); ++x) {
            const Rgba& texel = picture.at(x, y);
            bytes.insert(bytes.end(), {texel.b, texel.g, texel.r});
            if (withAlpha) {
                bytes.push_back(texel.a);
            }
        }
    }
    return bytes;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open also makes the write fail, so this one test covers both.
    return static_cast<bool>(out);
}
