/*
 * Tests the TGA loader against files built byte by byte: each case encodes a header and pixels,
 * writes them into the fixture's temporary folder, loads them into a fresh TGA and compares its
 * code, size and buffer with what the bytes imply. Parameterised suites cover accepted and refused
 * files, and single tests cover the identification field, row origin, read-only files and paths
 * that are no file. The last two tests need no file: they check the size rule over a range of
 * numbers and the fast red-blue exchange against a plain loop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "channel_swap.h"
#include "temporary_folder.h"
#include "tga.h"
#include "tga_encoder.h"

// The loader is a file-format library: its header brings in nothing of GL's.
#ifdef GL_RGB
#error "tga.h includes GL's headers"
#endif

namespace {

// Bytes that differ from pixel to pixel and channel to channel.
Bytes patternBytes(std::size_t size) {
    // The i / 3 term shifts the sequence at each third byte: 0, 7, 14, then 22, 29, 36. A swapped
    // channel or a pixel read from the wrong place therefore shows up in a comparison.
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 3) % 251);
    }
    return bytes;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The GL order of a file's B, G, R (, A) pixel block.
Bytes redBlueExchanged(Bytes bytes, int bytesPerPixel) {
    // Testing i + 2 against the size, not i against size - 2, keeps an empty block from wrapping
    // round to a huge unsigned bound. With 4 bytes per pixel the step passes over alpha.
    for (std::size_t i = 0; i + 2 < bytes.size(); i += static_cast<std::size_t>(bytesPerPixel)) {
        std::swap(bytes[i], bytes[i + 2]);
    }
    return bytes;
}

// Call this only after a successful load: it reads through pixels without a null check and relies
// on width and height for the length. The casts make the product a size_t before it can overflow
// an int.
Bytes bufferOf(const TGA& image, int bytesPerPixel) {
    return Bytes(image.pixels, image.pixels + static_cast<std::size_t>(image.width) *
                                                  static_cast<std::size_t>(image.height) *
                                                  static_cast<std::size_t>(bytesPerPixel));
}

class TgaLoad : public ::testing::Test {
protected:
    // A second call with the same name replaces the first file, so load one before writing the
    // next. A failed write is reported but the path is still returned.
    std::string file(const Bytes& bytes, const std::string& name = "image.tga") {
        const std::string path = folder_.file(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    TemporaryFolder folder_{"tga_test"};
};

struct LoadCase {
    const char* name;
    int width, height, bitsPerPixel;
};

void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class TgaLoadsImage : public TgaLoad, public ::testing::WithParamInterface<LoadCase> {};

// The expected buffer is the file's pixel block in the same row order, with only red and blue
// exchanged: the first pixel 0, 7, 14 must come out as 14, 7, 0.
TEST_P(TgaLoadsImage, ExchangesRedAndBlueAndKeepsGreenAndAlpha) {
    const LoadCase& c = GetParam();
    const int bytesPerPixel = c.bitsPerPixel / 8;
    const Bytes pixelBlock =
        patternBytes(static_cast<std::size_t>(c.width) * c.height * bytesPerPixel);
    TGA image;

    ASSERT_EQ(
        image.readTGA(
            file(concat(encodeHeader(c.width, c.height, c.bitsPerPixel), pixelBlock)).c_str()),
        TGA::loaded);

    EXPECT_EQ(image.format, bytesPerPixel == 4 ? TGA::rgba : TGA::rgb);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // Has to stop the test here, since bufferOf would read through the null pointer.
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(bufferOf(image, bytesPerPixel), redBlueExchanged(pixelBlock, bytesPerPixel));
}

// 2 and 512 are the ends of the accepted range, and 2 x 512 also catches a width and height that
// are mixed up.
INSTANTIATE_TEST_SUITE_P(Accepted, TgaLoadsImage,
                         ::testing::Values(LoadCase{"rgb_256x64", 256, 64, 24},
                                           LoadCase{"rgba_256x64", 256, 64, 32},
                                           LoadCase{"rgb_2x2", 2, 2, 24},
                                           LoadCase{"rgba_2x512", 2, 512, 32},
                                           LoadCase{"rgb_512x512", 512, 512, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    Bytes bytes;
    int code;
    // A type refusal leaves both at 0. A size refusal leaves both as the header gave them, even
    // when the width alone is bad: width_0 still ends with height 4.
    int width, height;  // as the object holds them after the refusal
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class TgaRefusesFile : public TgaLoad, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TgaRefusesFile, WithItsCodeAndNoPixels) {
    const RefusalCase& c = GetParam();
    TGA image;

    EXPECT_EQ(image.readTGA(file(c.bytes).c_str()), c.code);

    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.format, 0u);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
}

// The length must not exceed the size of bytes. A TGA header has 18 bytes with the width at 12,
// the height at 14 and the depth at 16, so 14 bytes keep the width and lose the height.
Bytes prefix(const Bytes& bytes, std::size_t length) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// The declared length and the bytes present are separate so that a file can contradict its header.
// With 10 and 21, a loader that counted the field as pixels would find enough data, but only 11
// bytes follow the field and a 2 x 2 image at 24 bits needs 12.
Bytes withIdentification(std::uint8_t length, std::size_t fieldBytesPresent) {
    TgaHeader h;
    h.width = 2;
    h.height = 2;
    h.identificationLength = length;
    return concat(encodeHeader(h), Bytes(fieldBytesPresent, 'x'));
}

// Passes the type, size and depth checks and calls for 4 * 8 * 3 = 96 bytes of pixels, so what a
// case cuts off or adds decides its code.
const Bytes kValidHeader = encodeHeader(4, 8, 24);

INSTANTIATE_TEST_SUITE_P(
    Refused, TgaRefusesFile,
    ::testing::Values(
        // Type is checked before anything else, whatever the size.
        RefusalCase{"run_length_encoded", encodeHeader(3, 3, 24, 10), 14, 0, 0},
        RefusalCase{"colour_mapped", encodeHeader(4, 4, 8, 1, 1), 14, 0, 0},
        RefusalCase{"colour_map_on_true_colour", encodeHeader(4, 4, 24, 2, 1), 14, 0, 0},
        // Size before depth; width before height.
        RefusalCase{"width_0", encodeHeader(0, 4, 24), 15, 0, 4},
        RefusalCase{"width_1", encodeHeader(1, 4, 24), 15, 1, 4},
        RefusalCase{"width_3", encodeHeader(3, 4, 24), 15, 3, 4},
        RefusalCase{"width_1024", encodeHeader(1024, 4, 24), 15, 1024, 4},
        RefusalCase{"height_0", encodeHeader(4, 0, 24), 15, 4, 0},
        RefusalCase{"height_1024", encodeHeader(4, 1024, 24), 15, 4, 1024},
        RefusalCase{"largest_header_size", encodeHeader(65535, 65535, 32), 15, 65535, 65535},
        RefusalCase{"depth_16_bad_size", encodeHeader(3, 4, 16), 15, 3, 4},
        RefusalCase{"depth_16", encodeHeader(4, 4, 16), 16, 4, 4},
        RefusalCase{"depth_8", encodeHeader(4, 4, 8), 16, 4, 4},
        // Missing header bytes read as zeros.
        RefusalCase{"empty", {}, 14, 0, 0},
        RefusalCase{"two_bytes", prefix(kValidHeader, 2), 14, 0, 0},
        RefusalCase{"ends_before_height", prefix(kValidHeader, 14), 15, 4, 0},
        RefusalCase{"ends_before_depth", prefix(kValidHeader, 16), 16, 4, 8},
        // Short pixel data; the identification field comes before it.
        RefusalCase{"no_pixels", kValidHeader, 17, 4, 8},
        RefusalCase{"one_byte_short", concat(kValidHeader, Bytes(4 * 8 * 3 - 1)), 17, 4, 8},
        RefusalCase{"rgba_one_byte_short", concat(encodeHeader(4, 8, 32), Bytes(4 * 8 * 4 - 1)), 17,
                    4, 8},
        RefusalCase{"ends_inside_identification", withIdentification(200, 100), 17, 2, 2},
        RefusalCase{"pixels_counted_from_identification", withIdentification(10, 10 + 11), 17, 2,
                    2}),
    [](const auto& info) { return std::string(info.param.name); });

// 255 is the longest field that the header's one length byte can declare. One pixel differs from
// the rest, so a wrong starting point or row order changes the buffer.
TEST_F(TgaLoad, SkipsTheIdentificationField) {
    Picture picture(2, 2, Rgba{10, 20, 30, 255});
    picture.at(1, 0) = Rgba{200, 100, 50, 255};
    TGA image;

    ASSERT_EQ(image.readTGA(
                  file(encodeTga(picture, 24, RowOrder::bottomUp, std::string(255, 'i'))).c_str()),
              TGA::loaded);

    // Bottom row first: (10, 20, 30) twice, then the top row (10, 20, 30), (200, 100, 50).
    EXPECT_EQ(bufferOf(image, 3), (Bytes{10, 20, 30, 10, 20, 30, 10, 20, 30, 200, 100, 50}));
}

TEST_F(TgaLoad, BufferStartsWithTheBottomRowWhateverTheFileOrigin) {
    Picture picture(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Red holds x, green holds y and blue combines both, so each texel tells where it came
            // from.
            picture.at(x, y) = Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                    static_cast<std::uint8_t>(16 * y + x), 128};
        }
    }
    for (int bits : {24, 32}) {
        TGA bottomUp;
        TGA topDown;
        ASSERT_EQ(bottomUp.readTGA(file(encodeTga(picture, bits, RowOrder::bottomUp)).c_str()), 1);
        ASSERT_EQ(topDown.readTGA(file(encodeTga(picture, bits, RowOrder::topDown)).c_str()), 1);

        const int bytesPerPixel = bits / 8;
        const Bytes buffer = bufferOf(topDown, bytesPerPixel);
        EXPECT_EQ(buffer, bufferOf(bottomUp, bytesPerPixel)) << bits << "-bit";
        // The first texel is the picture's bottom-left corner: x 0, y 3.
        EXPECT_EQ(buffer[0], 0);
        EXPECT_EQ(buffer[1], 3);
        // Blue at x 0, y 3 is 16 * 3 + 0 = 48, and it comes third because the buffer is in RGB
        // order.
        EXPECT_EQ(buffer[2], 48);
    }
}

TEST_F(TgaLoad, OpensFilesForReadingOnly) {
    const std::string readOnly = file(concat(kValidHeader, Bytes(4 * 8 * 3)), "read_only.tga");
    // With the write bits gone, an ordinary user's attempt to open the file for writing as well
    // would be refused.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
    TGA image;
    EXPECT_EQ(image.readTGA(readOnly.c_str()), TGA::loaded);
}

TEST_F(TgaLoad, GivesCannotOpenForWhatIsNotAFile) {
    std::filesystem::create_directory(folder_.file("folder.tga"));
    // POSIX systems let a folder be opened for reading, so a successful open alone does not prove
    // that the path names a file.
    for (const char* name : {"missing.tga", "folder.tga"}) {
        TGA image;
        EXPECT_EQ(image.readTGA(folder_.file(name).c_str()), TGA::cannotOpen) << name;
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 0) << name;
    }
}

TEST(TgaCheckSize, AcceptsPowersOfTwoFrom2To512) {
    for (int dimension = -1; dimension <= 1100; ++dimension) {
        // The range test comes first because 0 and 1 also pass the bit test. Subtracting 1 flips
        // the lowest set bit and those below it: 512 & 511 is 0, but 96 & 95 is 64.
        const bool powerOfTwo =
            dimension >= 2 && dimension <= 512 && (dimension & (dimension - 1)) == 0;
        EXPECT_EQ(TGA().checkSize(dimension), powerOfTwo ? 1 : 0) << dimension;
    }
}

// The fast exchange works in blocks of 32 or 96 bytes; every size up to a few
// blocks, at every alignment, must give what the plain loop gives.
TEST(SwapRedBlue, MatchesThePlainLoopOnEverySizeAndAlignment) {
    for (int bytesPerPixel : {3, 4}) {
        for (std::size_t pixels = 0; pixels <= 100; ++pixels) {
            // Sixteen consecutive offsets reach every alignment within 16 bytes, wherever the
            // vector's storage begins.
            for (std::size_t offset = 0; offset < 16; ++offset) {
                const std::size_t size = pixels * static_cast<std::size_t>(bytesPerPixel);
                // The offset bytes before the range and the 16 after it belong to the comparison
                // too, so a write outside the range fails the test. This matters most at 0 pixels,
                // where nothing may change.
                Bytes fast = patternBytes(offset + size + 16);
                Bytes reference = fast;
                swapRedBlue(fast.data() + offset, size, bytesPerPixel);
                swapRedBlueReference(reference.data() + offset, size, bytesPerPixel);
                ASSERT_EQ(fast, reference) << bytesPerPixel << " bytes per pixel, " << pixels
                                           << " pixels at offset " << offset;
            }
        }
    }
}

}  // namespace
