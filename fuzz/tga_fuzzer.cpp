// Feeds any bytes to readTGA as a file and checks the result against an
// independent reading of the same bytes: a load gives exactly the pixels the
// file holds, bottom row first, red and blue exchanged; a refusal gives one of
// the refusal codes, no buffer, and no format.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tga.h"

namespace {

void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "readTGA broke its contract: %s\n", what);
        std::abort();
    }
}

const std::string& scratchPath() {
    static const std::string path = "/tmp/tga_fuzzer_" + std::to_string(getpid()) + ".tga";
    return path;
}

bool isAcceptedSide(int side) {
    return side >= 2 && side <= 512 && (side & (side - 1)) == 0;
}

// The texel at (x, row) of GL's bottom-up buffer, as the file stores it.
const std::uint8_t* fileTexel(const std::uint8_t* pixels, int x, int row, int width, int height,
                              bool topDown, int bytesPerPixel) {
    const int fileRow = topDown ? height - 1 - row : row;
    return pixels + (static_cast<std::size_t>(fileRow) * width + x) * bytesPerPixel;
}

void checkLoaded(const TGA& image, const std::uint8_t* data, std::size_t size) {
    check(image.pixels != nullptr, "loaded without a buffer");
    check(isAcceptedSide(image.width) && isAcceptedSide(image.height), "loaded a refused size");
    check(image.format == TGA::rgb || image.format == TGA::rgba, "loaded with no GL format");
    check(size >= 18, "loaded a file shorter than its header");
    const int bytesPerPixel = image.format == TGA::rgba ? 4 : 3;
    check(data[16] == bytesPerPixel * 8, "format does not match the depth");
    const std::size_t start = 18 + data[0];
    const std::size_t pixelBytes =
        static_cast<std::size_t>(image.width) * image.height * bytesPerPixel;
    check(size >= start + pixelBytes, "loaded more pixels than the file holds");

    const bool topDown = (data[17] & 0x20) != 0;
    const std::uint8_t* out = image.pixels;
    for (int row = 0; row < image.height; ++row) {
        for (int x = 0; x < image.width; ++x, out += bytesPerPixel) {
            const std::uint8_t* in =
                fileTexel(data + start, x, row, image.width, image.height, topDown, bytesPerPixel);
            const bool same = out[0] == in[2] && out[1] == in[1] && out[2] == in[0] &&
                              (bytesPerPixel == 3 || out[3] == in[3]);
            check(same, "a texel differs from the file's");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FILE* file = std::fopen(scratchPath().c_str(), "wb");
    check(file != nullptr, "cannot write the scratch file");
    check(std::fwrite(data, 1, size, file) == size, "cannot write the scratch file");
    std::fclose(file);

    TGA image;
    const int result = image.readTGA(scratchPath().c_str());
    if (result == TGA::loaded) {
        checkLoaded(image, data, size);
    } else {
        check(result >= TGA::notTrueColour && result <= TGA::pixelsUnreadable,
              "a result code outside 14 to 17 for an existing file");
        check(image.pixels == nullptr, "a refusal left a buffer");
        check(image.format == 0, "a refusal set the format");
    }
    return 0;
}
