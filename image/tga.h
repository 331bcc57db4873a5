// Loader for uncompressed true-colour TGA images, delivering pixels ready for
// a GL texture upload: rows bottom-up, bytes in RGB or RGBA order. A file-format
// reader: it knows GL's two pixel-format values, not GL itself, so it builds
// and is tested where no GL is installed.
#pragma once

#include <cstdint>
#include <cstdio>

class TGA {
public:
    // Result codes of readTGA; every failure is greater than loaded.
    static constexpr int loaded = 1;
    static constexpr int cannotOpen = 13;
    static constexpr int notTrueColour = 14;
    static constexpr int badSize = 15;
    static constexpr int badDepth = 16;
    static constexpr int pixelsUnreadable = 17;

    // Values of format: GL_RGB and GL_RGBA, which the programs check against GL's.
    static constexpr std::uint32_t rgb = 0x1907;
    static constexpr std::uint32_t rgba = 0x1908;

    TGA() = default;
    ~TGA();
    TGA(const TGA&) = delete;
    TGA& operator=(const TGA&) = delete;

    int readTGA(const char* path);

    // 1 for a power of two from 2 to 512, else 0.
    int checkSize(int dimension);
    unsigned char* getData(FILE* stream, int pixelCount, int bitsPerPixel);
    unsigned char* getRGBA(FILE* stream, int pixelCount);
    unsigned char* getRGB(FILE* stream, int pixelCount);

    std::uint32_t format = 0;  // rgb or rgba once the pixels are read in full
    int width = 0;
    int height = 0;
    unsigned char* pixels = nullptr;

private:
    unsigned char* readPixels(FILE* stream, int pixelCount, int bytesPerPixel);
    void flipRows();
};
