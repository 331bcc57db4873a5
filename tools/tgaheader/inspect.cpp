// usage: tgainspect FILE
// What the loader makes of a file, for a page's script to read: one line per
// header field, then the loader's verdict, tab-separated:
//   row     OFFSETS  BYTES  FIELD  VALUE      (ten of them, in file order)
//   loads   WIDTH  HEIGHT  BITS  RGB|RGBA  stored|turned over
//   refused CODE                              (13 to 17, as the programs report it)
// A file that the loader cannot open (13) gets the verdict alone: it has no
// header to show. Exit status 0 with a verdict, 2 for a usage error.
#include <cstdio>
#include <string>

#include "header_table.h"
#include "tga.h"

namespace {

constexpr unsigned char kTopLeftOrigin = 0x20;  // image descriptor, bit 5

struct Header {
    unsigned char bytes[kTgaHeaderSize] = {};
    std::size_t size = 0;
};

Header readHeader(const char* path) {
    Header header;
    if (FILE* file = std::fopen(path, "rb")) {
        header.size = std::fread(header.bytes, 1, sizeof header.bytes, file);
        std::fclose(file);
    }
    return header;
}

std::string verdict(const TGA& image, int result, const Header& header) {
    char line[64];
    if (result != TGA::loaded) {
        std::snprintf(line, sizeof line, "refused\t%d", result);
        return line;
    }
    // The loader keeps no note of the row order, but a file that loads has
    // its whole header (a shorter one leaves no bytes for the pixels), and
    // the loader turns the rows over exactly when the descriptor's bit 5 says
    // that the top row comes first.
    const bool turnedOver = (header.bytes[17] & kTopLeftOrigin) != 0;
    const bool rgba = image.format == TGA::rgba;
    std::snprintf(line, sizeof line, "loads\t%d\t%d\t%d\t%s\t%s", image.width, image.height,
                  rgba ? 32 : 24, rgba ? "RGBA" : "RGB", turnedOver ? "turned over" : "stored");
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: tgainspect FILE\n", stderr);
        return 2;
    }
    const char* path = argv[1];

    // The loader goes first: it refuses a named pipe or a device before it
    // opens anything, where opening one here could wait forever.
    TGA image;
    const int result = image.readTGA(path);
    Header header;
    if (result != TGA::cannotOpen) {
        header = readHeader(path);
        for (const HeaderRow& row : headerTable(header.bytes, header.size)) {
            std::printf("row\t%s\t%s\t%s\t%s\n", row.offsets.c_str(), row.bytes.c_str(),
                        row.field.c_str(), row.value.c_str());
        }
    }
    std::printf("%s\n", verdict(image, result, header).c_str());
    return 0;
}
