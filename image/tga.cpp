#include "tga.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include <sys/stat.h>

#include "channel_swap.h"

namespace {

constexpr std::size_t kInfoOffset = 12;  // width, height, depth, descriptor
constexpr std::size_t kHeaderSize = 18;
constexpr unsigned char kTopLeftOrigin = 0x20;  // image descriptor, bit 5

class FileCloser {
public:
    explicit FileCloser(FILE* stream) : stream_(stream) {}
    ~FileCloser() { std::fclose(stream_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    FILE* stream_;
};

// Asked before opening: opening a named pipe or a device for reading can wait
// forever for a writer, and neither holds an image.
bool isRegularFile(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

TGA::~TGA() {
    delete[] pixels;
}

int TGA::readTGA(const char* path) {
    delete[] pixels;
    pixels = nullptr;

    if (!isRegularFile(path)) {
        return cannotOpen;
    }
    FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        return cannotOpen;
    }
    FileCloser closer(stream);

    // The header and the pixels are each read in one call straight into our
    // own memory; a stdio buffer would only add a copy and a seek.
    std::setvbuf(stream, nullptr, _IONBF, 0);

    // A file that ends inside the header reads as zeros there, so the count
    // of bytes read is not needed.
    unsigned char header[kHeaderSize] = {};
    [[maybe_unused]] const std::size_t headerBytes = std::fread(header, 1, sizeof header, stream);
    const unsigned char* info = header + kInfoOffset;

    const int colourMapType = header[1];
    const int imageType = header[2];
    if (colourMapType != 0 || imageType != 2) {
        return notTrueColour;
    }

    width = info[0] + info[1] * 256;
    height = info[2] + info[3] * 256;
    const int bitsPerPixel = info[4];
    const int descriptor = info[5];
    if (checkSize(width) == 0 || checkSize(height) == 0) {
        return badSize;
    }
    if (bitsPerPixel != 32 && bitsPerPixel != 24) {
        return badDepth;
    }

    const int identificationLength = header[0];
    if (identificationLength > 0) {
        std::fseek(stream, static_cast<long>(kHeaderSize) + identificationLength, SEEK_SET);
    }
    pixels = getData(stream, width * height, bitsPerPixel);
    if (pixels == nullptr) {
        return pixelsUnreadable;
    }
    if ((descriptor & kTopLeftOrigin) != 0) {
        flipRows();
    }
    return loaded;
}

int TGA::checkSize(int dimension) {
    switch (dimension) {
        case 2:
        case 4:
        case 8:
        case 16:
        case 32:
        case 64:
        case 128:
        case 256:
        case 512:
            return 1;
        default:
            return 0;
    }
}

unsigned char* TGA::getData(FILE* stream, int pixelCount, int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 32:
            return getRGBA(stream, pixelCount);
        case 24:
            return getRGB(stream, pixelCount);
        default:
            return nullptr;
    }
}

unsigned char* TGA::getRGBA(FILE* stream, int pixelCount) {
    unsigned char* data = readPixels(stream, pixelCount, 4);
    if (data != nullptr) {
        format = rgba;
    }
    return data;
}

unsigned char* TGA::getRGB(FILE* stream, int pixelCount) {
    unsigned char* data = readPixels(stream, pixelCount, 3);
    if (data != nullptr) {
        format = rgb;
    }
    return data;
}

// One read of the whole pixel block, then one in-place pass from BGR(A) to RGB(A).
unsigned char* TGA::readPixels(FILE* stream, int pixelCount, int bytesPerPixel) {
    const std::size_t size = static_cast<std::size_t>(pixelCount) * bytesPerPixel;
    auto* data = new (std::nothrow) unsigned char[size];
    if (data == nullptr) {
        return nullptr;
    }
    if (std::fread(data, 1, size, stream) != size) {
        delete[] data;
        return nullptr;
    }
    swapRedBlue(data, size, bytesPerPixel);
    return data;
}

// GL takes the first row as the bottom one; a top-left file stores it last.
void TGA::flipRows() {
    const std::size_t rowSize = static_cast<std::size_t>(width) * (format == rgba ? 4 : 3);
    unsigned char* top = pixels;
    unsigned char* bottom = pixels + rowSize * static_cast<std::size_t>(height - 1);
    for (; top < bottom; top += rowSize, bottom -= rowSize) {
        std::swap_ranges(top, top + rowSize, bottom);
    }
}
