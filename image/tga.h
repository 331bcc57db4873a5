// Loader for uncompressed true-colour TGA images, delivering pixels ready for
// a GL texture upload: rows bottom-up, bytes in RGB or RGBA order.
#pragma once

#include "opengl.h"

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

    GLenum format = 0;  // GL_RGB or GL_RGBA once the pixels are read in full
    int width = 0;
    int height = 0;
    unsigned char* pixels = nullptr;

private:
    unsigned char* readPixels(FILE* stream, int pixelCount, int bytesPerPixel);
    void flipRows();
};
