// usage: tga_seed_corpus FOLDER
// Writes the fuzzer's starting files: small valid images of both depths and
// both row orders, and one of each kind of refusal.
#include <iostream>
#include <string>

#include "tga_encoder.h"

namespace {

Picture gradient(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each channel follows its own formula, so exchanged channels or rows change the
            // bytes: pixel (3, 1) is 48, 16, 2, 4. The casts wrap larger values modulo 256.
            picture.at(x, y) =
                Rgba{static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16),
                     static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(x + y)};
        }
    }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tga_seed_corpus FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    const Bytes valid = encodeTga(gradient(4, 2), 24);
    // Bare headers are enough for the refusals that readTGA makes before it reaches the pixels.
    // header_cut keeps 15 bytes, up to the height's low byte; the loader reads the rest as zeros
    // and refuses depth 0. pixels_cut lacks one byte of the last pixel, so the header passes and
    // the pixel read comes up short.
    const struct {
        const char* name;
        Bytes bytes;
    } seeds[] = {
        {"rgb_bottom_up", valid},
        {"rgba_bottom_up", encodeTga(gradient(2, 4), 32)},
        {"rgb_top_down", encodeTga(gradient(8, 4), 24, RowOrder::topDown)},
        {"rgba_top_down", encodeTga(gradient(4, 8), 32, RowOrder::topDown)},
        {"identification", encodeTga(gradient(2, 2), 24, RowOrder::bottomUp, "seed")},
        {"run_length", encodeHeader(4, 4, 24, 10)},
        {"colour_mapped", encodeHeader(4, 4, 8, 1, 1)},
        {"odd_width", encodeHeader(3, 4, 24)},
        {"too_tall", encodeHeader(4, 1024, 32)},
        {"sixteen_bit", encodeHeader(4, 4, 16)},
        {"header_cut", Bytes(valid.begin(), valid.begin() + 15)},
        {"pixels_cut", Bytes(valid.begin(), valid.end() - 1)},
    };
    for (const auto& seed : seeds) {
        // The first failed write ends the run with status 1, leaving the seeds already written in
        // place; status 2 is kept for wrong usage.
        if (!writeFile(folder + "/" + seed.name + ".tga", seed.bytes)) {
            std::cerr << "cannot write " << folder << "/" << seed.name << ".tga\n";
            return 1;
        }
    }
    return 0;
}
