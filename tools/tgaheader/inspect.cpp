// usage: tgainspect FILE
// What the loader makes of a file, for a page's script to read: one line for
// each thing that it says, its fields tab-separated, in this order:
//   kind    WORDS                        what the file is, in a sentence or two
//   row     OFFSETS  BYTES  FIELD  VALUE  one per header field that the loader
//                                        looks at and the file has, in file order
//   loads   WIDTH  HEIGHT  BITS  RGB|RGBA  stored|turned over
//   refused CODE [short]                 13 to 17, as the programs report it;
//                                        "short": the check that refused the
//                                        file looks at bytes past its end
// A file refused at check 2 (code 14) has rows for its bytes 1 and 2 alone,
// the only ones that the loader looks at. A file that the loader cannot open
// (13) gets the verdict alone. Exit status 0 with a verdict, 2 for a usage
// error.
#include <cstdio>
#include <string>

#include "file_kind.h"
#include "header_table.h"
#include "tga.h"

namespace {

constexpr unsigned char kTopLeftOrigin = 0x20;  // image descriptor, bit 5

// The header bytes that the loader's checks look at last.
constexpr std::size_t kImageType = 2;      // check 2: the colour-map type, then this
constexpr std::size_t kWidthEnd = 13;      // check 3: the width (12-13),
constexpr std::size_t kHeightEnd = 15;     // then the height (14-15) if the width passed
constexpr std::size_t kBitsPerPixel = 16;  // check 4
constexpr std::size_t kDescriptor = 17;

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

// The last header byte that the failing check looks at, where one of them
// decided it: bytes that the file lacks are read as 0.
std::size_t lastByteLookedAt(TGA& image, int result) {
    switch (result) {
        case TGA::notTrueColour:
            return kImageType;
        case TGA::badSize:
            return image.checkSize(image.width) != 0 ? kHeightEnd : kWidthEnd;
        case TGA::badDepth:
            return kBitsPerPixel;
        default:  // nothing in the header, or the pixels: its own words say so
            return 0;
    }
}

std::string verdict(TGA& image, int result, const Header& header) {
    char line[64];
    if (result != TGA::loaded) {
        const std::size_t last = lastByteLookedAt(image, result);
        const bool tooShort = last > 0 && header.size <= last;
        std::snprintf(line, sizeof line, "refused\t%d%s", result, tooShort ? "\tshort" : "");
        return line;
    }
    // The loader keeps no note of the row order, but a file that loads has
    // its whole header (a shorter one leaves no bytes for the pixels), and
    // the loader turns the rows over exactly when the descriptor's bit 5 says
    // that the top row comes first.
    const bool turnedOver = (header.bytes[kDescriptor] & kTopLeftOrigin) != 0;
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
        const bool refusedAtCheck2 = result == TGA::notTrueColour;
        std::string kind = fileKind(header.bytes, header.size, !refusedAtCheck2);
        if (refusedAtCheck2 && header.size >= 2) {
            kind += " The loader looks at its bytes 1 and 2 only.";
        }
        std::printf("kind\t%s\n", kind.c_str());
        for (const HeaderRow& row : headerTable(header.bytes, header.size)) {
            if (refusedAtCheck2 && (row.offset == 0 || row.offset > kImageType)) {
                continue;
            }
            std::printf("row\t%s\t%s\t%s\t%s\n", row.offsets.c_str(), row.bytes.c_str(),
                        row.field.c_str(), row.value.c_str());
        }
    }
    std::printf("%s\n", verdict(image, result, header).c_str());
    return 0;
}
